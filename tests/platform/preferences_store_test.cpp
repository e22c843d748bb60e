/*
 * Checks one contract against both the file store and the memory store, then what is particular to
 * each. For the file store that is persistence across instances, a damaged file and a write that
 * fails; for the memory store it is refusing writes on demand.
 */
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
    QVERIFY(store.setString(u"text"_s, u"排队, \"quoted\"\n"_s));
    QVERIFY(store.setBool(u"flag"_s, true));
    // Larger than a signed 32-bit integer can hold (2147483647), so a store that narrows the value
    // would fail here.
    QVERIFY(store.setInt(u"count"_s, 4294937600));
    QVERIFY(store.setStringList(u"ips"_s, {u"192.168.1.5"_s, u"192.168.1.6"_s}));
    QCOMPARE(store.getString(u"text"_s), std::optional<QString>(u"排队, \"quoted\"\n"_s));
    QCOMPARE(store.getBool(u"flag"_s), std::optional<bool>(true));
    QCOMPARE(store.getInt(u"count"_s), std::optional<qint64>(4294937600));
    QCOMPARE(store.getStringList(u"ips"_s), std::optional<QStringList>({u"192.168.1.5"_s, u"192.168.1.6"_s}));
    // A value of another kind reads as nothing.
    QVERIFY(!store.getInt(u"text"_s));
    QVERIFY(!store.getString(u"flag"_s));
    QVERIFY(!store.getString(u"missing"_s));
    QVERIFY(store.contains(u"flag"_s));
    // The contract leaves "text", "count" and "ips" in the store and "flag" removed; the tests
    // that call it go on to check these leftovers.
    QVERIFY(store.remove(u"flag"_s));
    QVERIFY(!store.contains(u"flag"_s));
    // Removing a key that is not there counts as success.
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
        // The folder "sub" does not exist yet, so the store has to create it before its first
        // write.
        const QString path = dir.filePath(u"sub/preferences.json"_s);
        {
            FilePreferencesStore store(path);
            exerciseContract(store);
            // A failed QVERIFY in the helper returns from the helper alone, so the caller has to
            // ask whether the test has already failed.
            if (QTest::currentTestFailed())
                return;
        }
        FilePreferencesStore reopened(path);
        QCOMPARE(reopened.getString(u"text"_s), std::optional<QString>(u"排队, \"quoted\"\n"_s));
        QCOMPARE(reopened.getInt(u"count"_s), std::optional<qint64>(4294937600));
        QVERIFY(!reopened.contains(u"flag"_s));
        QVERIFY(reopened.clear());
        // A fresh instance reads from disk, which proves that clear reached the file and not just
        // the values in memory.
        QVERIFY(!FilePreferencesStore(path).contains(u"text"_s));
        // Written atomically: no temporary file is left beside it.
        QCOMPARE(QDir(dir.filePath(u"sub"_s)).entryList(QDir::Files), QStringList({u"preferences.json"_s}));
    }

    void fileStore_keepsAnUnreadableFileAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"preferences.json"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The JSON breaks off inside a string, as after an interrupted write. The store must start
        // empty, report the error and leave these exact bytes under the ".unreadable" name.
        f.write("{\"kds_config\": \"half");
        f.close();
        FilePreferencesStore store(path);
        QVERIFY(!store.loadError().isEmpty());
        QVERIFY(!store.contains(u"kds_config"_s));
        QFile aside(path + u".unreadable"_s);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"kds_config\": \"half"));
    }

    void fileStore_reportsAFailedWriteAndKeepsTheOldValue()
    {
        QTemporaryDir dir;
        // The file's place is taken by a folder, so nothing can be written there.
        const QString path = dir.filePath(u"preferences.json"_s);
        FilePreferencesStore store(path);
        QVERIFY(store.setString(u"a"_s, u"1"_s));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!store.setString(u"a"_s, u"2"_s));
        QVERIFY(!store.lastError().isEmpty());
        // After the failed write the value in memory is still the old one, so readers do not see
        // something that was not stored.
        QCOMPARE(store.getString(u"a"_s), std::optional<QString>(u"1"_s));
    }

    void memoryStore_keepsTheContractAndCanRefuseWrites()
    {
        MemoryPreferencesStore store;
        exerciseContract(store);
        store.setFailWrites(true);
        QVERIFY(!store.setString(u"text"_s, u"other"_s));
        // clear is a write too: it is refused like the others and leaves the values in place.
        QVERIFY(!store.clear());
        QCOMPARE(store.getString(u"text"_s), std::optional<QString>(u"排队, \"quoted\"\n"_s));
    }
};

KDS_TEST_CLASS(PreferencesStoreTest)
#include "preferences_store_test.moc"
