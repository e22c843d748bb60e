/*
 * Tests the manager that opens one database file per category on first request, and the DAO base
 * class on top of it. An opening finds the folder, applies the key, checks the pages, creates
 * tables and indexes, folds an old version table into user_version and runs the migrations still
 * due; the tests check what each step leaves in the file and in the log. If a step fails, the
 * caller gets a DatabaseError and no adapter, and a later request starts afresh. The bridge and
 * the manager are process-wide, so init() configures them anew for each test. Schema changes must
 * be made before the first request for a category, because the opening is what reads them.
 */
#include "await.h"
#include "manual_clock.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/adapters/encrypted_sqlite_adapter.h"
#include "merrow/database/adapters/sqlite_database_adapter.h"
#include "merrow/database/base_dao.h"
#include "merrow/database/database_error.h"
#include "merrow/database/multi_database_manager.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/faulty_vfs.h"
#include "merrow_core/test_schema.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_json.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;
using kdstest::awaitTask;
using kdstest::failureOf;

namespace {

// Waits for the manager's adapter for the category, opening the file if needed. A failed opening
// is thrown here, so tests that expect one use failureOf() or openingError() instead.
std::shared_ptr<DatabaseAdapter> adapterOf(DatabaseCategory category)
{
    return awaitTask(MultiDatabaseManager::instance().getAdapter(category));
}

// The version stored in the file's header. A fresh SQLite file has 0, which the migrations take as
// "none applied yet".
qint64 userVersion(DatabaseAdapter &adapter)
{
    return awaitTask(adapter.rawQuery("PRAGMA user_version")).front().at("user_version").get<qint64>();
}

QList<int> appliedVersions(DatabaseAdapter &adapter)
{
    QList<int> out;
    // Sorting by rowid gives the order in which the migrations ran; sorting by v would hide a
    // wrong order.
    for (const Json &row : awaitTask(adapter.rawQuery("SELECT v FROM applied ORDER BY rowid")))
        out.append(row.at("v").get<int>());
    return out;
}

QStringList columnsOf(DatabaseAdapter &adapter, SqlText table)
{
    QStringList out;
    for (const Json &row : awaitTask(adapter.rawQuery(SqlText("PRAGMA table_info(") + table + SqlText(")"))))
        out.append(row.at("name").get<QString>());
    return out;
}

// Versions 1..20, each recording itself in the "applied" table.
std::map<int, QList<SqlText>> recordingMigrations(int last)
{
    // The map sorts its keys, so the versions are read in ascending order however they were put
    // in.
    std::map<int, QList<SqlText>> map;
    for (int v = last; v >= 1; --v) // built backwards on purpose: the order of building does not matter
        map[v] = {SqlText("INSERT INTO applied (v) VALUES (") + SqlText::integer(v) + SqlText(")")};
    return map;
}

// The error a category's opening fails with; nothing when it opens.
std::optional<DatabaseError> openingError(DatabaseCategory category)
{
    try {
        kdstest::awaitTask(MultiDatabaseManager::instance().getAdapter(category));
    } catch (const DatabaseError &e) {
        // Returned as an object and not as text, so that callers can check the kind of failure
        // too. Other exception types pass through and fail the test.
        return e;
    }
    return std::nullopt;
}

struct Dish
{
    // Zero marks a dish that has no row yet; see toMap().
    qint64 id = 0;
    QString name;
    double price = 0;
};

class DishDao final : public BaseDao<Dish>
{
public:
    explicit DishDao(std::shared_ptr<DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "dish")
    { }
    Json toMap(const Dish &d) const override
    {
        // A null id lets SQLite assign the next one, since the column is an INTEGER PRIMARY KEY.
        // Passing the 0 on would store a row with id 0.
        return Json{{"id", d.id > 0 ? Json(d.id) : Json(nullptr)}, {"name", d.name}, {"price", d.price}};
    }
    Dish fromMap(const Json &row) const override
    {
        // The row must hold all three columns, so a query that selects fewer cannot be mapped by
        // this DAO.
        return Dish{row.at("id").get<qint64>(), row.at("name").get<QString>(), row.at("price").get<double>()};
    }
};

} // namespace

class DatabaseManagerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The sandbox comes first and the bridge is configured on top of it. In this file each
    // ToolkitBridge::init() is followed by useDbDir(), which points the new configuration at the
    // sandbox's folder; keep that pair together in new tests.
    void init()
    {
        m_sandbox = std::make_unique<kdstest::ToolkitSandbox>();
        m_schema = std::make_shared<kdstest::TestSchema>();
        ToolkitBridge::init({.schemaProvider = m_schema, .dbEncryption = DbEncryptionConfig::enabledWithDefaultKey()});
        m_sandbox->useDbDir();
    }
    void cleanup()
    {
        m_sandbox.reset();
        m_schema.reset();
    }

    void freshFolder_getsTablesAndTheSchemaVersion()
    {
        // The tables are created before the migrations run, and this test needs that: version 1
        // already inserts into "applied".
        m_schema->tables[DatabaseCategory::base] = {"CREATE TABLE IF NOT EXISTS applied (v INTEGER)",
                                                    "CREATE TABLE IF NOT EXISTS printer (id INTEGER PRIMARY KEY)",
                                                    "CREATE INDEX IF NOT EXISTS idx_printer ON printer (id)"};
        m_schema->version = 20;
        m_schema->migrationMap = recordingMigrations(20);
        auto base = adapterOf(DatabaseCategory::base);
        const QString path = m_sandbox->dbDir() + u"/pos_base.db"_s;
        QVERIFY(QFile::exists(path));
        QCOMPARE(base->path(), path);
        QCOMPARE(userVersion(*base), 20);
        // A new file goes through all 20 migrations; creating the tables does not jump to the
        // final version.
        QCOMPARE(appliedVersions(*base).size(), 20);
        QCOMPARE(awaitTask(base->rawQuery("SELECT count(*) AS n FROM sqlite_master WHERE name = 'idx_printer'"))
                     .front()
                     .at("n")
                     .get<int>(),
                 1);
        QCOMPARE(m_sandbox->logger->find(u"info"_s, u"数据库 ["_s).first().message,
                 u"数据库 ["_s + path + u"] 使用 SQLCipher 加密"_s);
        // There is one such line per version, and its left side is the version the file had at the
        // opening, so the last reads v0 -> v20 and not v19 -> v20.
        QCOMPARE(m_sandbox->logger->find(u"info"_s, u"迁移完成: "_s).last().message, u"迁移完成: pos_base v0 -> v20"_s);
        // A category nobody asked for gets no file.
        QVERIFY(!QFile::exists(m_sandbox->dbDir() + u"/pos_business.db"_s));
    }

    void categories_haveFilesOfTheirOwn()
    {
        // The schema is empty here: no tables and no migrations are needed for a file to open.
        auto base = adapterOf(DatabaseCategory::base);
        auto log = adapterOf(DatabaseCategory::log);
        QVERIFY(base != log);
        QCOMPARE(log->path(), m_sandbox->dbDir() + u"/pos_log.db"_s);
        QCOMPARE(adapterOf(DatabaseCategory::base), base);
        QCOMPARE(adapterOf(DatabaseCategory::base), base); // still held after being handed out twice
        QVERIFY(MultiDatabaseManager::instance().isOpen(DatabaseCategory::log));
        // Asking whether a category is open does not open it.
        QVERIFY(!MultiDatabaseManager::instance().isOpen(DatabaseCategory::print));
    }

    void fileAtVersion12_runsOnlyTheLaterVersionsInOrder()
    {
        {
            // Prepared with the same key that the manager will use, in a block that ends before
            // the manager opens the file.
            EncryptedSqliteAdapter prepared(m_sandbox->dbDir() + u"/pos_base.db"_s, DbEncryptionConfig::defaultKey());
            awaitTask(prepared.execute("CREATE TABLE applied (v INTEGER)"));
            awaitTask(prepared.execute("PRAGMA user_version = 12"));
        }
        m_schema->version = 20;
        m_schema->migrationMap = recordingMigrations(20);
        auto base = adapterOf(DatabaseCategory::base);
        // Versions 1 to 12 are in the map as well, but the file's own version rules them out.
        QCOMPARE(appliedVersions(*base), (QList<int>{13, 14, 15, 16, 17, 18, 19, 20}));
        QCOMPARE(userVersion(*base), 20);
        QCOMPARE(m_sandbox->logger->find(u"info"_s, u"迁移完成: "_s).first().message,
                 u"迁移完成: pos_base v12 -> v13"_s);
    }

    void legacyVersionTable_isFoldedIntoUserVersion()
    {
        {
            EncryptedSqliteAdapter prepared(m_sandbox->dbDir() + u"/pos_base.db"_s, DbEncryptionConfig::defaultKey());
            awaitTask(prepared.execute("CREATE TABLE applied (v INTEGER)"));
            awaitTask(prepared.execute("CREATE TABLE schema_version (version INTEGER)"));
            // The highest number counts: 7 is neither the last row nor the number of rows, so a
            // wrong way of reading the table would show.
            awaitTask(prepared.execute("INSERT INTO schema_version VALUES (3), (7), (5)"));
        }
        m_schema->version = 10;
        m_schema->migrationMap = recordingMigrations(10);
        auto base = adapterOf(DatabaseCategory::base);
        // The old version was taken over before the migrations were chosen; otherwise versions 1
        // to 7 would have run again.
        QCOMPARE(appliedVersions(*base), (QList<int>{8, 9, 10}));
        // The old table is dropped once its value has moved, so a later opening cannot apply it a
        // second time.
        QCOMPARE(awaitTask(base->rawQuery("SELECT count(*) AS n FROM sqlite_master WHERE name = 'schema_version'"))
                     .front()
                     .at("n")
                     .get<int>(),
                 0);
        QVERIFY(!m_sandbox->logger->find(u"info"_s, u"迁移旧 schema_version -> user_version: 7"_s).isEmpty());
    }

    void legacyVersionTable_isFoldedEvenWithoutASchema()
    {
        // Drops the schema provider set by init(). The bridge is then set up with a logger and
        // encryption only.
        ToolkitBridge::resetForTests();
        ToolkitBridge::init({.logger = m_sandbox->logger, .dbEncryption = DbEncryptionConfig::enabledWithDefaultKey()});
        m_sandbox->useDbDir();
        {
            EncryptedSqliteAdapter prepared(m_sandbox->dbDir() + u"/pos_log.db"_s, DbEncryptionConfig::defaultKey());
            awaitTask(prepared.execute("CREATE TABLE schema_version (version INTEGER)"));
            awaitTask(prepared.execute("INSERT INTO schema_version VALUES (4)"));
        }
        auto log = adapterOf(DatabaseCategory::log);
        QCOMPARE(userVersion(*log), 4);
        // No table is left: the old one is dropped and, without a schema, none is created.
        QCOMPARE(awaitTask(log->rawQuery("SELECT count(*) AS n FROM sqlite_master")).front().at("n").get<int>(), 0);
    }

    void existingColumn_countsAsApplied()
    {
        m_schema->tables[DatabaseCategory::base] = {"CREATE TABLE IF NOT EXISTS t (id INTEGER, extra TEXT)"};
        m_schema->version = 2;
        // The table statement above already builds the final shape, so both migrations meet
        // something that exists. Such errors are skipped and the version still advances, here to
        // 2.
        m_schema->migrationMap = {{1, {"CREATE TABLE t (id INTEGER)"}}, {2, {"ALTER TABLE t ADD COLUMN extra TEXT"}}};
        auto base = adapterOf(DatabaseCategory::base);
        QCOMPARE(userVersion(*base), 2);
        const auto skipped = m_sandbox->logger->find(u"debug"_s, u"迁移 v2 跳过（列已存在，幂等）"_s);
        QCOMPARE(skipped.size(), 1);
        // The record carries the skipped statement as data, so the log shows which one was passed
        // over.
        QCOMPARE(*skipped.first().data, Json::parse(R"({"sql":"ALTER TABLE t ADD COLUMN extra TEXT"})"));
        QCOMPARE(m_sandbox->logger->find(u"debug"_s, u"迁移 v1 跳过"_s).size(), 1); // "table t already exists"
        QVERIFY(m_sandbox->logger->find(u"error"_s, u""_s).isEmpty());
    }

    // A real failure rolls its version back whole and fails the opening: a file that cannot be brought
    // to the schema is not handed out. It keeps its version, and the next opening tries again.
    void failingMigration_failsTheOpeningAndKeepsTheVersion()
    {
        m_schema->tables[DatabaseCategory::base] = {"CREATE TABLE IF NOT EXISTS t (id INTEGER)"};
        m_schema->version = 3;
        // Version 1 succeeds. Version 2 fails at its second statement, after its first has added a
        // column. Version 3 must not be reached.
        m_schema->migrationMap = {{1, {"ALTER TABLE t ADD COLUMN one TEXT"}},
                                  {2, {"ALTER TABLE t ADD COLUMN two TEXT", "UPDATE missing_table SET x = 1"}},
                                  {3, {"ALTER TABLE t ADD COLUMN three TEXT"}}};
        const QString failure = failureOf(MultiDatabaseManager::instance().getAdapter(DatabaseCategory::base));
        QVERIFY2(failure.startsWith(u"数据库打开失败，无法迁移到 v2: "_s), qPrintable(failure));
        // The engine's own message closes the text, in brackets.
        QVERIFY(failure.endsWith(u"(no such table: missing_table)"_s));
        QVERIFY(!MultiDatabaseManager::instance().isOpen(DatabaseCategory::base));
        const auto failed = m_sandbox->logger->find(u"error"_s, u"迁移 v2 执行失败"_s);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(
            *failed.first().data,
            Json::parse(
                R"({"category":"pos_base","sql":"UPDATE missing_table SET x = 1","error":"no such table: missing_table"})"));
        QVERIFY(!failed.first().stackTrace.isEmpty());
        {
            EncryptedSqliteAdapter file(m_sandbox->dbDir() + u"/pos_base.db"_s, DbEncryptionConfig::defaultKey());
            // Each version is committed by itself: version 1 stays although version 2 failed.
            QCOMPARE(userVersion(file), 1);
            // Column "two" had been added before the failure, so its absence shows that the
            // rollback covers table changes as well.
            QCOMPARE(columnsOf(file, "t"), (QStringList{u"id"_s, u"one"_s}));
        }

        // Next opening, with the statement mended.
        m_schema->migrationMap[2] = {"ALTER TABLE t ADD COLUMN two TEXT"};
        auto base = adapterOf(DatabaseCategory::base);
        // The second opening continues from version 1. Running version 1 again would have been
        // skipped at best, as column "one" exists.
        QCOMPARE(userVersion(*base), 3);
        QCOMPARE(columnsOf(*base, "t"), (QStringList{u"id"_s, u"one"_s, u"two"_s, u"three"_s}));
    }

    // Every table statement still runs and each failure is logged, but a file without all its tables
    // is not handed out.
    void failingTableStatement_isLoggedAndFailsTheOpening()
    {
        // The broken statement stands in the middle, so table b shows whether the work goes on
        // after a failure.
        m_schema->tables[DatabaseCategory::base] = {"CREATE TABLE IF NOT EXISTS a (id INTEGER)",
                                                    "CREATE TABLE broken (",
                                                    "CREATE TABLE IF NOT EXISTS b (id INTEGER)"};
        // The index names a table that does not exist; it is still attempted after the table
        // failure and gets its own record.
        m_schema->indexes[DatabaseCategory::base] = {"CREATE INDEX IF NOT EXISTS idx ON nowhere (id)"};
        const QString failure = failureOf(MultiDatabaseManager::instance().getAdapter(DatabaseCategory::base));
        QVERIFY2(failure.startsWith(u"数据库打开失败，无法建立数据表(base): "_s + m_sandbox->dbDir()),
                 qPrintable(failure));
        QVERIFY(!MultiDatabaseManager::instance().isOpen(DatabaseCategory::base));
        const auto table = m_sandbox->logger->find(u"error"_s, u"建表失败(base)"_s);
        QCOMPARE(table.size(), 1);
        QCOMPARE(table.first().data->at("sql").get<QString>(), u"CREATE TABLE broken ("_s);
        QCOMPARE(m_sandbox->logger->find(u"error"_s, u"创建索引失败(base)"_s).size(), 1);
        // The manager does not hand this file out, so it is opened directly. Table b is in it: a
        // failed opening does not undo the table statements that succeeded.
        EncryptedSqliteAdapter file(m_sandbox->dbDir() + u"/pos_base.db"_s, DbEncryptionConfig::defaultKey());
        QCOMPARE(columnsOf(file, "b"), QStringList{u"id"_s}); // the statements after the failure ran
    }

    // Why a file could not be used is told apart, in the error's kind and in its text.
    void openFailures_sayWhatWentWrong_data()
    {
        // The tag selects the branch that prepares the fault in the test below. A tag without a
        // branch would leave the file intact, and the check that an error exists would fail.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("folder is a file")
            << u"folderIsAFile"_s << int(DatabaseFailure::cannotOpen) << u"无法打开数据库文件或所在文件夹: "_s;
        QTest::newRow("wrong key") << u"wrongKey"_s << int(DatabaseFailure::wrongKeyOrNotEncrypted)
                                   << u"SQLCipher 打开数据库失败，密钥可能不正确或文件非加密格式: "_s;
        QTest::newRow("plain, unencrypted file") << u"plainFile"_s << int(DatabaseFailure::wrongKeyOrNotEncrypted)
                                                 << u"SQLCipher 打开数据库失败，密钥可能不正确或文件非加密格式: "_s;
        QTest::newRow("damaged pages") << u"damaged"_s << int(DatabaseFailure::malformed) << u"数据库文件已损坏"_s;
        // Found by the page check at the opening, though nothing at the start reads the damaged table.
        QTest::newRow("damaged pages nothing reads")
            << u"damagedUnread"_s << int(DatabaseFailure::malformed) << u"数据库文件已损坏"_s;
        // The text ends with the step that failed: these two rows fail when the tables are
        // created, after the file itself could be opened.
        QTest::newRow("disk full while creating") << u"diskFull"_s << int(DatabaseFailure::diskFullOrIo)
                                                  << u"磁盘已满或读写出错，无法使用数据库，无法建立数据表(base): "_s;
        QTest::newRow("write error while creating") << u"ioError"_s << int(DatabaseFailure::diskFullOrIo)
                                                    << u"磁盘已满或读写出错，无法使用数据库，无法建立数据表(base): "_s;
    }
    void openFailures_sayWhatWentWrong()
    {
        QFETCH(QString, situation);
        QFETCH(int, failure);
        QFETCH(QString, text);
        const QString path = m_sandbox->dbDir() + u"/pos_base.db"_s;
        m_schema->tables[DatabaseCategory::base] = {
            "CREATE TABLE IF NOT EXISTS dish (id INTEGER PRIMARY KEY, name TEXT)"};
        // Declared outside the branches so that the failing file layer stays in place during the
        // opening further down.
        std::optional<kdstest::FaultyVfs> vfs;
        if (situation == u"folderIsAFile") {
            // An ordinary file stands where the folder should be, so no database can be created
            // beneath it.
            QFile blocker(m_sandbox->path() + u"/notAFolder"_s);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            ToolkitBridge::setDbPathProvider(std::make_shared<FixedDirProvider>(blocker.fileName()));
        } else if (situation == u"wrongKey") {
            // A file encrypted with another key; the manager then tries its own key on it.
            EncryptedSqliteAdapter other(path, u"another-key"_s);
            awaitTask(other.execute("CREATE TABLE x (id INTEGER)"));
        } else if (situation == u"plainFile") {
            // A readable SQLite file without encryption. To the encrypted adapter it looks the
            // same as a wrong key, hence the same kind and text.
            SqliteDatabaseAdapter plain(path);
            awaitTask(plain.execute("CREATE TABLE x (id INTEGER)"));
        } else if (situation == u"damaged" || situation == u"damagedUnread") {
            {
                EncryptedSqliteAdapter prepared(path, DbEncryptionConfig::defaultKey());
                awaitTask(prepared.execute("CREATE TABLE dish (id INTEGER PRIMARY KEY, name TEXT)"));
                // Leaves WAL mode, so that the rows are written to the main file, where the damage
                // is then done, and not to a separate log file.
                awaitTask(prepared.execute("PRAGMA journal_mode = DELETE"));
                awaitTask(prepared.execute("BEGIN"));
                // The character takes 3 bytes in UTF-8, so each row is about 600 bytes and 400
                // rows about 240,000, far beyond the place that gets overwritten.
                for (int i = 0; i < 400; ++i)
                    awaitTask(prepared.execute("INSERT INTO dish (name) VALUES (?)", {QString(200, u'菜')}));
                awaitTask(prepared.execute("COMMIT"));
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Ten pages of 4096 bytes. A shorter file would be extended by the write below instead
            // of damaged within its data.
            QVERIFY(file.size() > 40960);
            // Byte 32868 lies 100 bytes into the ninth page. The 64 bytes end before the next
            // page, so a single page is hit, away from the first one that opening needs.
            file.seek(8 * 4096 + 100);
            file.write(QByteArray(64, char(0xA5)));
            file.close();
            // Reading the damaged table is what finds the damage.
            if (situation == u"damaged")
                m_schema->indexes[DatabaseCategory::base] = {"CREATE INDEX IF NOT EXISTS idx_dish_name ON dish (name)"};
        } else if (situation == u"diskFull") {
            vfs.emplace();
            vfs->failWrites(13); // SQLITE_FULL
        } else if (situation == u"ioError") {
            vfs.emplace();
            // An extended code: 10 + 768 = 778, with the general I/O error 10 in its low byte. The
            // kind must be recognised from an extended code as well as from a plain one.
            vfs->failWrites(10 | (3 << 8)); // SQLITE_IOERR_WRITE
        }

        const std::optional<DatabaseError> error = openingError(DatabaseCategory::base);
        QVERIFY(error);
        QVERIFY2(error->message().startsWith(text), qPrintable(error->message()));
        QCOMPARE(int(error->failure()), failure);
        QVERIFY(!MultiDatabaseManager::instance().isOpen(DatabaseCategory::base));
        // Confirms that a write was really refused, so the error comes from the simulated fault
        // and not from something else.
        if (vfs)
            QVERIFY(vfs->failedWrites() > 0);
    }

    // A real full disk (a small memory file system), where the machine lets a test mount one.
    void realFullDisk_failsTheOpeningAsDiskFull()
    {
        const QString mountPoint = m_sandbox->path() + u"/small"_s;
        QVERIFY(QDir().mkpath(mountPoint));
        QProcess mount;
        // Mounting needs rights that an ordinary user lacks, so the test is skipped, not failed,
        // when the command does not succeed.
        mount.start(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, mountPoint});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("this machine does not let the test mount a small file system (needs root and mount rights)");
        // Runs on every way out, including a failed check, so the small file system is unmounted
        // before cleanup() removes the sandbox.
        const auto unmount = qScopeGuard([&mountPoint] { QProcess::execute(u"umount"_s, {mountPoint}); });
        // More tables than 64 KiB can hold.
        QList<SqlText> tables;
        // Each table needs at least one page of its own: 40 pages of 4 KiB make 160 KiB, more than
        // twice the space.
        for (int i = 0; i < 40; ++i)
            tables.append(SqlText("CREATE TABLE IF NOT EXISTS t") + SqlText::integer(i)
                          + SqlText(" (id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT)"));
        m_schema->tables[DatabaseCategory::base] = tables;
        ToolkitBridge::setDbPathProvider(std::make_shared<FixedDirProvider>(mountPoint));
        const std::optional<DatabaseError> error = openingError(DatabaseCategory::base);
        QVERIFY(error);
        QCOMPARE(error->failure(), DatabaseFailure::diskFullOrIo);
        QVERIFY2(error->message().contains(u"磁盘已满或读写出错"_s), qPrintable(error->message()));
    }

    void wrongKey_keepsNothingAndTheNextCallTriesAgain()
    {
        // Creates the file with the default key. The manager is then reset, so that the next
        // request opens the file again instead of returning the adapter it holds.
        adapterOf(DatabaseCategory::base);
        MultiDatabaseManager::resetForTests();
        ToolkitBridge::init({.dbEncryption = DbEncryptionConfig{.enabled = true, .key = u"not-the-key"_s}});
        m_sandbox->useDbDir();
        const QString failure = failureOf(MultiDatabaseManager::instance().getAdapter(DatabaseCategory::base));
        QVERIFY(failure.startsWith(u"SQLCipher 打开数据库失败，密钥可能不正确或文件非加密格式: "_s));
        QVERIFY(!MultiDatabaseManager::instance().isOpen(DatabaseCategory::base));
        // The manager is not reset this time: the failed attempt must have left nothing behind
        // that blocks a new one.
        ToolkitBridge::init({.dbEncryption = DbEncryptionConfig::enabledWithDefaultKey()});
        m_sandbox->useDbDir();
        QVERIFY(adapterOf(DatabaseCategory::base));
    }

    void requestsDuringAnOpening_shareIt()
    {
        kdstest::ManualClock clock;
        // Answers with the folder after 20 ms of the manual clock, which holds the opening at its
        // first step while the second request arrives.
        auto folder = std::make_shared<kdstest::SlowDirProvider>(clock, m_sandbox->dbDir(), 20);
        ToolkitBridge::setDbPathProvider(folder);
        merrow::Task<std::shared_ptr<DatabaseAdapter>> first =
            MultiDatabaseManager::instance().getAdapter(DatabaseCategory::base);
        merrow::Task<std::shared_ptr<DatabaseAdapter>> second =
            MultiDatabaseManager::instance().getAdapter(DatabaseCategory::base);
        QVERIFY(!first.isReady() && !second.isReady());
        clock.advance(20);
        QVERIFY(first.isReady() && second.isReady());
        // One call for the folder means one opening; a second one would have asked again.
        QCOMPARE(folder->calls, 1);
        auto a = awaitTask(std::move(first));
        auto b = awaitTask(std::move(second));
        // Both waiters get the same adapter, not two connections to one file.
        QVERIFY(a && a == b);
    }

    void checkpointAll_logsEachOpenDatabase()
    {
        adapterOf(DatabaseCategory::base);
        adapterOf(DatabaseCategory::log);
        awaitTask(MultiDatabaseManager::instance().checkpointAll());
        QStringList done;
        for (const auto &e : m_sandbox->logger->find(u"debug"_s, u"WAL checkpoint"_s))
            done.append(e.message);
        // Only the two categories opened above are listed; the checkpoint does not open the
        // others.
        QCOMPARE(done,
                 (QStringList{u"WAL checkpoint 完成: DatabaseCategory.base"_s,
                              u"WAL checkpoint 完成: DatabaseCategory.log"_s}));
    }

    void withoutEncryption_filesArePlainSqlite()
    {
        // Replaces the encrypted configuration from init() with the default one, in which
        // encryption is off.
        ToolkitBridge::init({.dbEncryption = DbEncryptionConfig{}});
        m_sandbox->useDbDir();
        adapterOf(DatabaseCategory::base);
        QFile file(m_sandbox->dbDir() + u"/pos_base.db"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(16).startsWith("SQLite format 3"));
        // The line that announces encryption must be absent for a plain file.
        QVERIFY(m_sandbox->logger->find(u"info"_s, u"数据库 ["_s).isEmpty());
    }

    void emptyFolder_usesTheBareFileName()
    {
        ToolkitBridge::setDbPathProvider(std::make_shared<FixedDirProvider>(QString()));
        const QString previous = QDir::currentPath();
        // A bare file name is resolved against the process's working directory, so the test moves
        // into the sandbox and returns as soon as the file is open. Other tests share that
        // directory.
        QDir::setCurrent(m_sandbox->path());
        auto base = adapterOf(DatabaseCategory::base);
        QDir::setCurrent(previous);
        // The path stays as it was built: no leading slash for an empty folder and no conversion
        // to an absolute path.
        QCOMPARE(base->path(), u"pos_base.db"_s);
        QVERIFY(QFile::exists(m_sandbox->path() + u"/pos_base.db"_s));
    }

    void baseDao_tableOperations()
    {
        m_schema->tables[DatabaseCategory::base] = {
            "CREATE TABLE IF NOT EXISTS dish (id INTEGER PRIMARY KEY, name TEXT, price REAL)"};
        DishDao dao(adapterOf(DatabaseCategory::base));
        QCOMPARE(awaitTask(dao.count()), 0);
        // The id 0 is sent as null, so the three rows get the ids 1, 2 and 3, which the later
        // steps rely on.
        QCOMPARE(awaitTask(dao.insert(Dish{0, u"宫保鸡丁"_s, 28})), 1);
        QCOMPARE(awaitTask(dao.insert(Dish{0, u"麻婆豆腐"_s, 18})), 2);
        QCOMPARE(awaitTask(dao.insert(Dish{0, u"米饭"_s, 2})), 3);
        // The prices 28 and 18 match and 2 does not.
        QCOMPARE(awaitTask(dao.count("price > ?", {10})), 2);

        // The row is found by the object's id, here 2, and its other columns are replaced. The
        // result is the number of rows changed.
        QCOMPARE(awaitTask(dao.update(Dish{2, u"麻婆豆腐（大）"_s, 22})), 1);
        const QList<Dish> all = awaitTask(dao.getAll());
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].name, u"宫保鸡丁"_s); // untouched
        QCOMPARE(all[1].name, u"麻婆豆腐（大）"_s);
        QCOMPARE(all[1].price, 22.0);

        // The prices are now 28, 22 and 2. Two lie below 25, and sorting by price puts the 2
        // first.
        const QList<Dish> cheap = awaitTask(dao.query({.where = "price < ?", .whereArgs = {25}, .orderBy = "price"}));
        QCOMPARE(cheap.size(), 2);
        QCOMPARE(cheap[0].name, u"米饭"_s);
        QCOMPARE(awaitTask(dao.rawQuery("SELECT * FROM dish WHERE name LIKE ?", {"%豆腐%"})).size(), 1);
        // Without a where clause all three rows change, to 29, 23 and 3.
        QCOMPARE(awaitTask(dao.rawUpdate("UPDATE dish SET price = price + 1")), 3);
        QCOMPARE(awaitTask(dao.deleteById(1)), 1);
        // After the row with id 1 is gone, 23 and 3 remain. Only the 3 is below 5, so one row is
        // left for the count.
        QCOMPARE(awaitTask(dao.remove("price < ?", {5})), 1);
        QCOMPARE(awaitTask(dao.count()), 1);
        // The DAO passes the engine's message on without adding text of its own.
        QCOMPARE(failureOf(dao.rawQuery("SELECT * FROM nowhere")), u"no such table: nowhere"_s);
    }

private:
    std::unique_ptr<kdstest::ToolkitSandbox> m_sandbox;
    // Shared with the bridge, so a test can still fill in tables and migrations after init() has
    // registered it.
    std::shared_ptr<kdstest::TestSchema> m_schema;
};

KDS_TEST_CLASS(DatabaseManagerTest)
#include "database_manager_test.moc"
