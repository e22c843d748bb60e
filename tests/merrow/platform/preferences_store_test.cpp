/*
 * Runs one shared set of checks over the file store and the memory store, then tests what is
 * particular to each. For the file store that is reopening, setting unreadable files aside and
 * reporting failed writes; for the memory store, refusing writes on request. The file tests open
 * several stores one after another on the same path, so what a later one reads must have come from
 * the disk. A manual clock supplies the time used in the names of the set-aside copies.
 */
#include "log_capture.h"
#include "manual_clock.h"
#include "merrow/platform/preferences_store.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using merrow::FilePreferencesStore;
using merrow::MemoryPreferencesStore;
using merrow::PreferencesStore;

namespace {
// The contract every store keeps, whatever holds the values.
void exerciseContract(PreferencesStore &store)
{
    // The comma, quotes, line break and non-ASCII text must survive whatever escaping the store
    // uses. This value, the number and the list stay in the store afterwards, and the callers read
    // some of them again; only the flag is removed.
    QVERIFY(store.setString(u"text"_s, u"排队, \"quoted\"\n"_s));
    QVERIFY(store.setBool(u"flag"_s, true));
    // Larger than a signed 32-bit number can hold (2147483647): a store that narrowed it to 32
    // bits would give back -29696.
    QVERIFY(store.setInt(u"count"_s, 4294937600));
    QVERIFY(store.setStringList(u"ips"_s, {u"192.168.1.5"_s, u"192.168.1.6"_s}));
    QCOMPARE(store.getString(u"text"_s), std::optional<QString>(u"排队, \"quoted\"\n"_s));
    QCOMPARE(store.getBool(u"flag"_s), std::optional<bool>(true));
    QCOMPARE(store.getInt(u"count"_s), std::optional<qint64>(4294937600));
    QCOMPARE(store.getStringList(u"ips"_s), std::optional<QStringList>({u"192.168.1.5"_s, u"192.168.1.6"_s}));
    // A value of another kind reads as nothing.
    QVERIFY(!store.getInt(u"text"_s));
    // The flag holds true, and it must not be turned into the text "true".
    QVERIFY(!store.getString(u"flag"_s));
    QVERIFY(!store.getString(u"missing"_s));
    QVERIFY(store.contains(u"flag"_s));
    QVERIFY(store.remove(u"flag"_s));
    QVERIFY(!store.contains(u"flag"_s));
    // Removing a key that does not exist counts as success.
    QVERIFY(store.remove(u"never-there"_s));
}
} // namespace

class PreferencesStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileStore_keepsItsValuesAcrossInstances()
    {
        QTemporaryDir dir;
        kdstest::ManualClock clock;
        // The folder "sub" does not exist yet, so the store has to create it for its first write
        // to succeed.
        const QString path = dir.filePath(u"sub/preferences.json"_s);
        {
            // The block ends this instance before the next one opens the file, so nothing can be
            // handed over in memory.
            FilePreferencesStore store(path, clock);
            exerciseContract(store);
            // A failed QVERIFY in the helper returns only from the helper, so the test has to ask
            // for the failure itself and stop.
            if (QTest::currentTestFailed())
                return;
        }
        FilePreferencesStore reopened(path, clock);
        QCOMPARE(reopened.getString(u"text"_s), std::optional<QString>(u"排队, \"quoted\"\n"_s));
        QCOMPARE(reopened.getInt(u"count"_s), std::optional<qint64>(4294937600));
        QVERIFY(!reopened.contains(u"flag"_s));
        QVERIFY(reopened.clear());
        // A third instance proves that clear() reached the file and not just the memory of the
        // reopened store.
        QVERIFY(!FilePreferencesStore(path, clock).contains(u"text"_s));
        // Written atomically: no temporary file is left beside it.
        QCOMPARE(QDir(dir.filePath(u"sub"_s)).entryList(QDir::Files), QStringList({u"preferences.json"_s}));
    }

    // Each unreadable file is kept under a dated name and logged by name (never by content); earlier
    // copies survive later corruptions, up to the newest few.
    void fileStore_keepsDatedCopiesOfUnreadableFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"preferences.json"_s);
        // The file is closed when the lambda returns, so the store opened next sees the full text.
        const auto corrupt = [&path](const QByteArray &text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        };
        // The marker lets a failed comparison tell a copy that is missing from one that is empty.
        const auto copyText = [&dir](const QString &name) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        kdstest::ManualClock clock;
        const std::shared_ptr<kdstest::LogCapture> log = kdstest::LogCapture::install();

        // JSON cut off inside a string, so it cannot be parsed; the half value doubles as the text
        // searched for in the log below.
        corrupt("{\"kds_config\": \"secret-half");
        {
            FilePreferencesStore store(path, clock);
            QVERIFY(!store.loadError().isEmpty());
            QVERIFY(!store.contains(u"kds_config"_s));
            QCOMPARE(store.unreadableCopy(), dir.filePath(u"preferences.json.unreadable-20261214-093000"_s));
            QVERIFY(store.setString(u"a"_s, u"1"_s)); // the store goes on with an empty, valid file
        }
        QCOMPARE(copyText(u"preferences.json.unreadable-20261214-093000"_s),
                 QByteArray("{\"kds_config\": \"secret-half"));
        const QList<merrow::LogRecord> warned = log->matching(u"[Preferences] 偏好设置文件无法读取"_s);
        QCOMPARE(warned.size(), 1);
        QCOMPARE(warned.first().level, merrow::LogLevel::warning);
        QVERIFY(warned.first().message.contains(path));
        QVERIFY(warned.first().message.contains(u"preferences.json.unreadable-20261214-093000"_s));
        QVERIFY(!log->anywhere(u"secret-half"_s));

        // A second corruption in the same second gets a name of its own.
        corrupt("[1,2]");
        // A JSON array parses, but it is no set of keys and values, so it counts as unreadable
        // too. The clock has not moved, the first name is taken, and the copy gets the ending -2.
        QCOMPARE(FilePreferencesStore(path, clock).unreadableCopy(),
                 dir.filePath(u"preferences.json.unreadable-20261214-093000-2"_s));
        QCOMPARE(copyText(u"preferences.json.unreadable-20261214-093000"_s),
                 QByteArray("{\"kds_config\": \"secret-half"));
        QCOMPARE(copyText(u"preferences.json.unreadable-20261214-093000-2"_s), QByteArray("[1,2]"));

        // Only the newest copies stay.
        for (int i = 0; i < FilePreferencesStore::keptUnreadableCopies; ++i) {
            // One minute per round gives each copy its own stamp: 093100 for the first, up to
            // 093500 for "broken 4". These new copies alone reach the limit, so both copies from
            // 093000 must go.
            clock.advance(60000);
            corrupt("broken " + QByteArray::number(i));
            FilePreferencesStore store(path, clock);
        }
        // The stamp runs from year down to second with fixed widths, so sorting by name is sorting
        // by age and the last entry is the newest.
        const QStringList kept =
            QDir(dir.path()).entryList({u"preferences.json.unreadable-*"_s}, QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), FilePreferencesStore::keptUnreadableCopies);
        QVERIFY(!kept.contains(u"preferences.json.unreadable-20261214-093000"_s));
        QVERIFY(!kept.contains(u"preferences.json.unreadable-20261214-093000-2"_s));
        QCOMPARE(kept.last(), u"preferences.json.unreadable-20261214-093500"_s);
        QCOMPARE(copyText(kept.last()), QByteArray("broken 4"));
    }

    void fileStore_reportsAFailedWriteAndKeepsTheOldValue()
    {
        QTemporaryDir dir;
        kdstest::ManualClock clock;
        // The file's place is taken by a folder, so nothing can be written there.
        const QString path = dir.filePath(u"preferences.json"_s);
        FilePreferencesStore store(path, clock);
        // This first write must succeed, so that there is an old value to fall back on when the
        // next one fails.
        QVERIFY(store.setString(u"a"_s, u"1"_s));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        auto logs = kdstest::LogCapture::attach();
        QStringList told;
        store.setFirstWriteFailureHandler([&told](const QString &error) { told.append(error); });
        QVERIFY(!store.setString(u"a"_s, u"secret-2"_s));
        QVERIFY(!store.lastError().isEmpty());
        // A value that could not be saved must not be served from memory either, or it would be
        // gone after a restart without notice.
        QCOMPARE(store.getString(u"a"_s), std::optional<QString>(u"1"_s));
        // A second failure under another key: it adds a log line but must not call the handler
        // again.
        QVERIFY(!store.setBool(u"consent"_s, true));
        // Every failure is logged by key (never by value); the person is told once.
        const auto lines = logs->starting(u"[Preferences] 偏好设置保存失败: "_s);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].message.contains(u": a ("_s));
        QVERIFY(lines[1].message.contains(u": consent ("_s));
        QVERIFY(!logs->anywhere(u"secret-2"_s));
        QCOMPARE(told.size(), 1);
        QVERIFY(!told.first().isEmpty());
    }

    void memoryStore_keepsTheContractAndCanRefuseWrites()
    {
        MemoryPreferencesStore store;
        exerciseContract(store);
        // From here on both setting and clearing must fail and leave the text stored by the
        // contract checks as it was.
        store.setFailWrites(true);
        QVERIFY(!store.setString(u"text"_s, u"other"_s));
        QVERIFY(!store.clear());
        QCOMPARE(store.getString(u"text"_s), std::optional<QString>(u"排队, \"quoted\"\n"_s));
    }
};

KDS_TEST_CLASS(PreferencesStoreTest)
#include "preferences_store_test.moc"
