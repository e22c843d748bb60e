// Values freed aside: the last hold on a large store goes on the release thread, and once it has gone the memory
// the allocator holds free goes back to the system (also when asked for, after memory let go elsewhere), so that a
// replaced store does not stay resident as free blocks between the live ones made since.
#include "merrow/core/release_aside.h"
#include "test_registry.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTest>
#include <memory>

namespace {

// The process's resident memory in KiB (Linux).
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

class ReleaseAsideTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A large store handed over is freed on the release thread; one let go piece by piece where it was used (no value
    // large alone to hand over) when the release thread is asked to give the memory back, after what came before.
    void freedStore_givesTheMemoryBack_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("the store handed over") << true;
        QTest::newRow("the store freed in place, then asked") << false;
    }
    void freedStore_givesTheMemoryBack()
    {
        QFETCH(bool, handedOver);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
        // A sanitizer's build allocates through the sanitizer's own allocator.
        QSKIP("only glibc's allocator keeps freed blocks resident until it is asked to trim");
#endif
        if (residentKb() < 0)
            QSKIP("no resident memory to read here");
        const qint64 before = residentKb();
        // A store of many small records (a day of dish lines is tens of thousands of records of sixty texts), then a
        // block made after it, which stays: the store's blocks lie below it once freed, where the heap cannot shrink.
        auto store = std::make_unique<QList<QString>>();
        store->reserve(600'000);
        for (int i = 0; i < 600'000; ++i)
            store->append(QString::number(i).repeated(8));
        auto kept = std::make_unique<QString>(QStringLiteral("made after the store"));
        const qint64 loaded = residentKb();
        QVERIFY2(loaded - before > 40 * 1024, "the store takes tens of MB");
        const quint64 handed = merrow::releasesHandedOver();

        if (handedOver) {
            merrow::releaseAside(std::move(*store));
            store.reset();
        } else {
            store.reset();
            merrow::releaseFreeMemoryAside();
        }
        merrow::waitForReleases();
        const qint64 after = residentKb();
        QVERIFY2(after - before < (loaded - before) / 4,
                 qPrintable(QStringLiteral("resident %1 KiB before the store, %2 with it, %3 after it went")
                                .arg(before)
                                .arg(loaded)
                                .arg(after)));
        QCOMPARE(merrow::releasesHandedOver() - handed, handedOver ? 1u : 0u);
        QCOMPARE(*kept, QStringLiteral("made after the store"));
    }
};

KDS_TEST_CLASS(ReleaseAsideTest)
#include "release_aside_test.moc"
