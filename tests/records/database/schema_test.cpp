/*
 * Opens database files through the encrypted adapter and checks the schema they end up with:
 * tables, indexes, columns, user_version and the migrations that were logged. Each test gets its
 * own ShellDatabases from init(). The tests of older files first write a file by hand in the
 * sandbox folder, close it, and then ask for the adapter, so that opening the file runs the
 * migrations. The versions that ran are read back from the info log, which makes the wording of
 * those messages part of what is tested. The last test works on the schema provider alone, without
 * a file.
 */
#include "await.h"
#include "merrow/database/adapters/encrypted_sqlite_adapter.h"
#include "records/print_job.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace merrow;
using namespace Qt::StringLiterals;
using kdstest::awaitTask;
using kdstest::columnsOf;
using kdstest::namesOf;
using kdstest::userVersion;

namespace {

// The space after the file name keeps a file whose name merely starts the same from matching. The
// version is whatever follows the first "-> v", so the message has to end with the number: "->
// v10" gives 10, while trailing text would make toLongLong return 0.
QList<qint64> migratedVersions(const kdstest::ToolkitSandbox &sandbox, const QString &file)
{
    QList<qint64> versions;
    for (const auto &entry : sandbox.logger->find(u"info"_s, u"迁移完成: "_s + file + u' '))
        versions.append(entry.message.section(u"-> v"_s, 1).toLongLong());
    return versions;
}

// Both ends are included, so range(2, 20) has 19 entries; from greater than to gives an empty
// list.
QList<qint64> range(qint64 from, qint64 to)
{
    QList<qint64> out;
    for (qint64 v = from; v <= to; ++v)
        out.append(v);
    return out;
}

} // namespace

class SchemaTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function and each data row, so log
    // entries of one run cannot be counted by the next.
    void init() { m_db = std::make_unique<kdstest::ShellDatabases>(); }
    void cleanup() { m_db.reset(); }

    void newBaseFile_hasEveryTableAtVersion20_andASecondOpenChangesNothing()
    {
        auto base = m_db->adapter(DatabaseCategory::base);
        QCOMPARE(userVersion(*base), 20);
        QCOMPARE(namesOf(*base, "table"),
                 (QStringList{u"categories"_s, u"display_scope"_s, u"item_trace_log"_s, u"item_trace_state"_s,
                              u"metric_samples"_s, u"migrations"_s, u"order_items"_s, u"orders"_s, u"print_jobs"_s,
                              u"printers"_s, u"products"_s, u"system_settings"_s}));
        QCOMPARE(namesOf(*base, "index"),
                 (QStringList{u"idx_display_scope_type"_s, u"idx_item_trace_item_code"_s, u"idx_item_trace_item_id"_s,
                              u"idx_item_trace_sales_no"_s, u"idx_item_trace_spu_id"_s, u"idx_item_trace_time"_s,
                              u"idx_metric_samples_time"_s, u"idx_print_jobs_time"_s}));
        QCOMPARE(columnsOf(*base, "print_jobs"),
                 (QStringList{u"id"_s,          u"time"_s,   u"docType"_s,       u"salesNo"_s,    u"channel"_s,
                              u"status"_s,      u"copies"_s, u"printerName"_s,   u"driverName"_s, u"ip"_s,
                              u"port"_s,        u"mac"_s,    u"bleMac"_s,        u"cloudId"_s,    u"linkType"_s,
                              u"detailLines"_s, u"error"_s,  u"reprint_count"_s, u"paperFeed"_s,  u"beep"_s,
                              u"templateId"_s}));
        QCOMPARE(columnsOf(*base, "printers").size(), 28);
        QCOMPARE(columnsOf(*base, "item_trace_log").size(), 26);
        // at() counts from zero, so this is the 21st of the 26 columns. Together with the check of
        // the last column it pins the order and not just the number.
        QCOMPARE(columnsOf(*base, "item_trace_log").at(20), u"printer_link_type"_s);
        QCOMPARE(columnsOf(*base, "item_trace_log").last(), u"qty_detail"_s);
        QCOMPARE(columnsOf(*base, "metric_samples").size(), 14);
        // A new file does not start at the current version: it logs one migration for each step
        // from 2 to 20, the same path an old file takes.
        QCOMPARE(migratedVersions(*m_db->sandbox, u"pos_base"_s), range(2, 20));
        QVERIFY(m_db->sandbox->logger->find(u"error"_s, u""_s).isEmpty());
        // Asking for the base category must not create the file of another category as a side
        // effect.
        QVERIFY(!QFile::exists(m_db->sandbox->dbDir() + u"/pos_business.db"_s));

        MultiDatabaseManager::resetForTests();
        // The log has to be emptied before the second open, or the 19 messages of the first one
        // would still be found by the search below.
        m_db->sandbox->logger->entries.clear();
        auto again = m_db->adapter(DatabaseCategory::base);
        QCOMPARE(userVersion(*again), 20);
        QVERIFY(m_db->sandbox->logger->find(u"info"_s, u"迁移完成"_s).isEmpty());
        QCOMPARE(namesOf(*again, "table").size(), 12);
    }

    // A file written by an older release: its print jobs gain the four later columns, rows kept.
    void baseFileAtVersion9_runsMigrations10To20InOrder()
    {
        {
            // The file name and the key have to be the ones the shell uses for this category, or
            // the open below would not pick this file up. The inner block destroys this adapter
            // before the shell opens the same file.
            EncryptedSqliteAdapter old(m_db->sandbox->dbDir() + u"/pos_base.db"_s, kdstest::rigDatabaseKey());
            // These 17 columns take the positions 0 to 16, which is why the check below looks at
            // mid(17) for the columns added later.
            awaitTask(
                old.execute("CREATE TABLE print_jobs (id TEXT PRIMARY KEY, time INTEGER NOT NULL, docType TEXT NOT "
                            "NULL, salesNo TEXT NOT NULL DEFAULT '', channel TEXT NOT NULL DEFAULT '', status INTEGER "
                            "NOT NULL DEFAULT 0, copies INTEGER NOT NULL DEFAULT 1, printerName TEXT NOT NULL DEFAULT "
                            "'', driverName TEXT NOT NULL DEFAULT '', ip TEXT NOT NULL DEFAULT '', port INTEGER NOT "
                            "NULL DEFAULT 0, mac TEXT NOT NULL DEFAULT '', bleMac TEXT NOT NULL DEFAULT '', cloudId "
                            "TEXT NOT NULL DEFAULT '', linkType TEXT NOT NULL DEFAULT '', detailLines TEXT NOT NULL "
                            "DEFAULT '[]', error TEXT NOT NULL DEFAULT '')"));
            // This table has 27 columns and ends with beep; the migrations append paperWidth,
            // which gives the 28 columns a new file has.
            awaitTask(
                old.execute("CREATE TABLE printers (id TEXT PRIMARY KEY, name TEXT NOT NULL, connectionType INTEGER "
                            "NOT NULL, usageType INTEGER NOT NULL DEFAULT 0, address TEXT, port INTEGER DEFAULT 9100, "
                            "isDefault INTEGER DEFAULT 0, isEnabled INTEGER DEFAULT 1, linkType TEXT, printerTypes "
                            "TEXT DEFAULT '', copies INTEGER DEFAULT 1, templateId TEXT, driverName TEXT, mac TEXT, "
                            "brand TEXT, model TEXT, deviceNo TEXT, copyConfig TEXT DEFAULT '', templateConfig TEXT "
                            "DEFAULT '', spoolerName TEXT, printMode TEXT DEFAULT 'command', createdTime TEXT, "
                            "createdBy TEXT, lastUpdateBy TEXT, lastUpdateTime TEXT, paperFeed INTEGER DEFAULT 0, "
                            "beep INTEGER DEFAULT 1)"));
            // Just the three columns without a default are given, so the rest of the row comes
            // from the defaults of the table.
            awaitTask(
                old.execute("INSERT INTO print_jobs (id, time, docType) VALUES ('1765700000000_2_A1', 1765700000000, "
                            "'制作单')"));
            // The stored version decides where the migrations start: 9 means that 10 is the first
            // to run. It is set last, after the tables that version stands for exist.
            awaitTask(old.execute("PRAGMA user_version = 9"));
        }
        auto base = m_db->adapter(DatabaseCategory::base);
        QCOMPARE(userVersion(*base), 20);
        QCOMPARE(migratedVersions(*m_db->sandbox, u"pos_base"_s), range(10, 20));
        const QStringList jobColumns = columnsOf(*base, "print_jobs");
        QCOMPARE(jobColumns.mid(17), (QStringList{u"reprint_count"_s, u"paperFeed"_s, u"beep"_s, u"templateId"_s}));
        QCOMPARE(columnsOf(*base, "printers").last(), u"paperWidth"_s);
        QVERIFY(namesOf(*base, "table").contains(u"item_trace_state"_s));

        PrintJobDao jobs(base);
        // Reading through the DAO shows that the old row survives and that the added columns carry
        // usable defaults: reprintCount 0 and beep 1.
        const QList<PrintJob> kept = awaitTask(jobs.getAll());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().docType, u"制作单"_s);
        QCOMPARE(kept.first().reprintCount, 0);
        QCOMPARE(kept.first().beep, 1);
        QVERIFY(m_db->sandbox->logger->find(u"error"_s, u""_s).isEmpty());
    }

    // The log file has no printer tables: their migrations are empty there, so it too reaches the
    // current version, with the sample table widened by version 13.
    void logFile_reachesVersion20WithTheWidenedSampleTable()
    {
        {
            // The table below has 12 columns, so the two added ones are found at mid(12), giving
            // the same 14 columns as in a new base file.
            EncryptedSqliteAdapter old(m_db->sandbox->dbDir() + u"/pos_log.db"_s, kdstest::rigDatabaseKey());
            awaitTask(old.execute(
                "CREATE TABLE metric_samples (id INTEGER PRIMARY KEY AUTOINCREMENT, sample_time INTEGER NOT "
                "NULL, period TEXT NOT NULL, cpu_percent REAL, mem_used_mb REAL, mem_total_mb REAL, "
                "mem_percent REAL, disk_total_gb REAL, disk_free_gb REAL, disk_percent REAL, "
                "net_latency_ms REAL, raw_json TEXT)"));
            awaitTask(old.execute("PRAGMA user_version = 12"));
        }
        auto log = m_db->adapter(DatabaseCategory::log);
        QCOMPARE(userVersion(*log), 20);
        QCOMPARE(migratedVersions(*m_db->sandbox, u"pos_log"_s), range(13, 20));
        // The old file held metric_samples alone, so the other four tables are created while it is
        // opened.
        QCOMPARE(namesOf(*log, "table"),
                 (QStringList{u"app_logs"_s, u"display_scope"_s, u"item_trace_log"_s, u"item_trace_state"_s,
                              u"metric_samples"_s}));
        QCOMPARE(columnsOf(*log, "metric_samples").mid(12),
                 (QStringList{u"net_gateway_latency_ms"_s, u"net_public_dns_latency_ms"_s}));
        QCOMPARE(columnsOf(*log, "app_logs"),
                 (QStringList{u"id"_s, u"level"_s, u"message"_s, u"data"_s, u"stackTrace"_s, u"timestamp"_s, u"route"_s,
                              u"userId"_s}));
        QVERIFY(m_db->sandbox->logger->find(u"error"_s, u""_s).isEmpty());
    }

    void migrationsOfEachFile_keepOnlyStatementsForItsTables_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QList<int>>("emptyVersions");
        QTest::newRow("base") << int(DatabaseCategory::base) << QList<int>{};
        // The versions left out of this list (13 and 16 to 20) must keep their statements
        // unchanged for the log file.
        QTest::newRow("log") << int(DatabaseCategory::log) << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
        QTest::newRow("print") << int(DatabaseCategory::print) << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 14};
    }
    void migrationsOfEachFile_keepOnlyStatementsForItsTables()
    {
        QFETCH(int, category);
        QFETCH(QList<int>, emptyVersions);
        const KdsSchemaProvider schema;
        const auto all = schema.migrations();
        const auto mine = schema.migrationsFor(DatabaseCategory(category));
        // The versions are distinct map keys, so 19 entries with 2 as the lowest and 20 as the
        // highest leave no gap. A new migration changes both this count and the upper end.
        QCOMPARE(int(all.size()), 19);
        QCOMPARE(all.begin()->first, 2);
        QCOMPARE(all.rbegin()->first, 20);
        QCOMPARE(int(mine.size()), 19); // every version is still passed through
        // For these three files a version is kept whole or emptied whole, so a kept one is
        // compared with the full list. The version number is the failure message, as the loop
        // would not show it otherwise.
        for (const auto &[version, statements] : mine) {
            if (emptyVersions.contains(version))
                QVERIFY2(statements.isEmpty(), qPrintable(QString::number(version)));
            else
                QCOMPARE(statements, all.at(version));
        }
    }

private:
    // Owned by the running test: created in init(), released in cleanup() and null in between.
    std::unique_ptr<kdstest::ShellDatabases> m_db;
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file, and it
// has to come after the class it describes.
KDS_TEST_CLASS(SchemaTest)
#include "schema_test.moc"
