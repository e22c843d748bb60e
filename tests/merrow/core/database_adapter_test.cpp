/*
 * Exercises the plain and the encrypted SQLite adapter against real files in a sandbox folder that
 * is new for each test. An adapter opens its file on the first statement if open() was not called,
 * so many tests simply construct one and start working. Calls return tasks: awaitTask() gives the
 * result of one that succeeds and failureOf() the error text of one that fails. Where the SQL
 * itself matters, a statement observer is attached after the set-up statements, so that the log
 * holds just the calls under test.
 */
#include "await.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/adapters/encrypted_sqlite_adapter.h"
#include "merrow/database/adapters/sqlite_database_adapter.h"
#include "merrow/database/database_error.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_json.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;
using kdstest::awaitTask;
using kdstest::failureOf;

// SQL text comes from the program only: runtime strings do not convert.
static_assert(std::is_convertible_v<const char (&)[8], SqlText>);
static_assert(!std::is_convertible_v<QString, SqlText>);
// A literal would decay to this pointer type, so the conversion must depend on the array type:
// text that has already become a pointer is refused.
static_assert(!std::is_convertible_v<const char *, SqlText>);
static_assert(!std::is_convertible_v<std::string, SqlText>);

namespace {

// Initialised before main(), so defaultKey() must not depend on anything a test sets up.
const QString key = DbEncryptionConfig::defaultKey();

// Statements seen by an adapter, texts only.
struct StatementLog
{
    QStringList texts;
    void attach(SqliteAdapterBase &adapter)
    {
        // The observer keeps a pointer to this log, so the log must stay in place and alive while
        // the adapter runs statements.
        adapter.setStatementObserver([this](const QString &sql) { texts.append(sql); });
    }
};

} // namespace

class DatabaseAdapterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<kdstest::ToolkitSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void encryptedFile_needsItsKey()
    {
        const QString path = m_sandbox->dbDir() + u"/pos_base.db"_s;
        {
            // The block ends this adapter before the file is read as raw bytes and opened by other
            // connections.
            EncryptedSqliteAdapter adapter(path, key);
            awaitTask(adapter.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
            awaitTask(adapter.insert("t", Json{{"name", "秘密"}}));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An unencrypted SQLite file begins with this text, so its absence shows that even the
        // first page is encrypted.
        QVERIFY(!file.read(16).startsWith("SQLite format 3"));

        // The same engine without a key cannot read it.
        SqliteDatabaseAdapter plain(path);
        // Counting sqlite_master forces a read of the first page; SQLite may open a file without
        // noticing that it cannot read it.
        QVERIFY(failureOf(plain.rawQuery("SELECT count(*) FROM sqlite_master")).contains(u"not a database"_s));

        // Nor can the system's own SQLite.
        const QString sqlite3 = QStandardPaths::findExecutable(u"sqlite3"_s);
        // The command line tool is optional, so this part is skipped on a machine without it.
        if (!sqlite3.isEmpty()) {
            QProcess cli;
            cli.start(sqlite3, {path, u"SELECT count(*) FROM sqlite_master;"_s});
            QVERIFY(cli.waitForFinished(5000));
            QVERIFY(cli.exitCode() != 0);
            QVERIFY(cli.readAllStandardError().contains("not a database"));
        }

        // Another key fails with the toolkit's message and leaves the adapter closed.
        EncryptedSqliteAdapter wrong(path, u"another-key"_s);
        // The wrong key is reported by open() itself, not by the first query that follows.
        const QString failure = failureOf(wrong.open());
        QVERIFY2(failure.startsWith(u"SQLCipher 打开数据库失败，密钥可能不正确或文件非加密格式: "_s + path + u" ("_s),
                 qPrintable(failure));
        QVERIFY(!wrong.isOpen());
        QVERIFY(!failure.contains(key));

        // The failed attempts above must not have changed the file: the right key still finds the
        // row.
        EncryptedSqliteAdapter right(path, key);
        const SqlRows rows = awaitTask(right.query("t"));
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows.front().at("name").get<QString>(), u"秘密"_s);
    }

    void plainFile_isNotEncryptedWithTheKey()
    {
        const QString path = m_sandbox->dbDir() + u"/plain.db"_s;
        // Constructing the adapter does not touch the file, so the plain one below can still
        // create it first.
        EncryptedSqliteAdapter encrypted(path, key);
        {
            SqliteDatabaseAdapter plain(path);
            awaitTask(plain.execute("CREATE TABLE t (id INTEGER)"));
        }
        QVERIFY(failureOf(encrypted.open()).startsWith(u"SQLCipher 打开数据库失败"_s));
    }

    // The key reaches the engine through its key call only: no statement, console line or log record
    // carries it.
    void key_neverAppearsInStatementsOrLogs()
    {
        const QString path = m_sandbox->dbDir() + u"/pos_base.db"_s;
        EncryptedSqliteAdapter adapter(path, key);
        StatementLog log;
        // Attached before open(), because the statements of interest are those that the opening
        // itself runs.
        log.attach(adapter);
        awaitTask(adapter.open());
        // Without this, the loop below would pass on an empty log and prove nothing.
        QVERIFY(!log.texts.isEmpty());
        QVERIFY(log.texts.contains(u"PRAGMA cipher_page_size = 4096;"_s));
        for (const QString &text : log.texts)
            QVERIFY2(!text.contains(key) && !text.contains(u"PRAGMA key"_s), qPrintable(text));
        for (const QString &line : m_sandbox->consoleLines)
            QVERIFY(!line.contains(key));
        // The expected text includes the engine's version, so replacing the engine means updating
        // this line.
        QVERIFY(m_sandbox->consoleLines.contains(u"[DB] SQLite 引擎已打开（加密/SQLCipher） path="_s + path
                                                 + u" version=3.15.2"_s));
        // The opening is recorded once in the log, besides the console line checked above.
        QCOMPARE(m_sandbox->logCapture->messages().filter(u"[DB] SQLite 引擎已打开"_s).size(), 1);
    }

    void open_appliesTheConnectionPragmas_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("encrypted") << true;
        QTest::newRow("plain") << false;
    }
    void open_appliesTheConnectionPragmas()
    {
        // Both kinds of adapter must give the same connection settings, so the checks are shared
        // through the base class.
        QFETCH(bool, encrypted);
        const QString path = m_sandbox->dbDir() + u"/p.db"_s;
        std::unique_ptr<SqliteAdapterBase> adapter;
        if (encrypted)
            adapter = std::make_unique<EncryptedSqliteAdapter>(path, key);
        else
            adapter = std::make_unique<SqliteDatabaseAdapter>(path);
        auto value = [&](SqlText pragma) {
            const SqlRows rows = awaitTask(adapter->rawQuery(pragma));
            return jsonTextForm(rows.front().begin().value());
        };
        QCOMPARE(value("PRAGMA journal_mode"), u"wal"_s);
        QCOMPARE(value("PRAGMA synchronous"), u"1"_s);
        QCOMPARE(value("PRAGMA busy_timeout"), u"5000"_s);
        // A negative cache size is counted in KiB, so this is 8000 KiB and not 8000 pages.
        QCOMPARE(value("PRAGMA cache_size"), u"-8000"_s);
        // SQLite keeps this setting per connection and not in the file, so each opening has to
        // apply it again.
        QCOMPARE(value("PRAGMA foreign_keys"), u"1"_s);
    }

    void query_buildsOnlyTheClausesGiven()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/q.db"_s, key);
        awaitTask(adapter.execute("CREATE TABLE dish (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"));
        for (int i = 1; i <= 5; ++i)
            awaitTask(adapter.insert("dish", Json{{"name", "菜" + std::to_string(i)}, {"qty", i}}));
        StatementLog log;
        log.attach(adapter);
        // An empty where text counts as none given, and no WHERE appears in the statement.
        QCOMPARE(awaitTask(adapter.query("dish", {.where = ""})).size(), size_t(5));
        // Quantities 2 to 5 match; in descending order with a limit of 2, the rows 5 and 4 remain.
        // The argument is bound as "?", while the limit is written into the statement text.
        const SqlRows rows = awaitTask(
            adapter.query("dish", {.where = "qty >= ?", .whereArgs = {2}, .orderBy = "qty DESC", .limit = 2}));
        QCOMPARE(
            log.texts,
            (QStringList{u"SELECT * FROM dish"_s, u"SELECT * FROM dish WHERE qty >= ? ORDER BY qty DESC LIMIT 2"_s}));
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0], Json::parse(R"({"id":5,"name":"菜5","qty":5})"));
        QCOMPARE(rows[1].at("qty").get<int>(), 4);
    }

    void insertUpdateDelete_giveIdsAndCounts()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/w.db"_s, key);
        awaitTask(adapter.execute("CREATE TABLE p (id INTEGER PRIMARY KEY, name TEXT, ip TEXT, port INTEGER)"));
        StatementLog log;
        log.attach(adapter);
        const qint64 first = awaitTask(adapter.insert("p", Json{{"name", "后厨"}, {"ip", "10.0.0.9"}, {"port", 9100}}));
        // The columns follow the order in which the keys were given, not the alphabet, so the Json
        // type must keep insertion order.
        QCOMPARE(log.texts.last(), u"INSERT INTO p (name, ip, port) VALUES (?, ?, ?)"_s);
        const qint64 second =
            awaitTask(adapter.insert("p", Json{{"name", "凉菜"}, {"ip", "10.0.0.8"}, {"port", 9100}}));
        QCOMPARE(first, 1);
        QCOMPARE(second, 2);
        // The new values are bound before the where arguments: 9101 goes to the first "?" and the
        // id 2 to the second.
        QCOMPARE(awaitTask(adapter.update("p", Json{{"port", 9101}}, "id = ?", {second})), 1);
        QCOMPARE(log.texts.last(), u"UPDATE p SET port = ? WHERE id = ?"_s);
        // The other row keeps its port, so the where clause did take effect.
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT port FROM p WHERE id = ?", {first})).front().at("port").get<int>(),
                 9100);
        QCOMPARE(awaitTask(adapter.rawUpdate("UPDATE p SET ip = ?", {"0.0.0.0"})), 2);
        QCOMPARE(awaitTask(adapter.remove("p", "name = ?", {"凉菜"})), 1);
        // An empty where text removes all rows. One of the two is already gone, hence the count of
        // 1.
        QCOMPARE(awaitTask(adapter.remove("p", "", {})), 1);
        QCOMPARE(log.texts.last(), u"DELETE FROM p"_s);
    }

    void values_roundTripByType()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/v.db"_s, key);
        // The columns have no declared type, so SQLite applies no conversion and each value comes
        // back in the type it was stored with.
        awaitTask(adapter.execute("CREATE TABLE v (a, b, c, d, e, f, g)"));
        // The leading zero byte would expose code that treats the blob as zero-terminated text.
        const std::vector<std::uint8_t> bytes = {0, 1, 254, 255};
        // The quotes and the SQL inside must come back unchanged, which holds only if values are
        // bound and not pasted into the statement.
        const QString tricky = u"O'Brien\"); DROP TABLE v; --"_s;
        awaitTask(adapter.insert("v",
                                 Json{{"a", nullptr},
                                      {"b", qint64(9007199254740993)},
                                      {"c", 2.5},
                                      {"d", tricky},
                                      {"e", Json::binary(bytes)},
                                      {"f", true},
                                      {"g", "中文"}}));
        const Json row = awaitTask(adapter.query("v")).front();
        QVERIFY(row.at("a").is_null());
        // This is 2^53 + 1, which a double cannot hold; a detour through floating point would
        // return 9007199254740992.
        QCOMPARE(row.at("b").get<qint64>(), qint64(9007199254740993));
        QCOMPARE(row.at("c").get<double>(), 2.5);
        QCOMPARE(row.at("d").get<QString>(), tricky);
        QCOMPARE(row.at("e").get_binary(), Json::binary_t(bytes));
        // SQLite has no boolean type, so true is stored and read back as the integer 1.
        QCOMPARE(row.at("f").get<int>(), 1);
        QCOMPARE(row.at("g").get<QString>(), u"中文"_s);
        // A nested list has no column form and is refused instead of being stored as text.
        QVERIFY(failureOf(adapter.insert("v", Json{{"a", Json::array({1, 2})}})).contains(u"list or map"_s));
    }

    // Column names come from map keys at run time: only plain names pass, and nothing runs otherwise.
    void columnNames_mustBePlainIdentifiers()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/i.db"_s, key);
        awaitTask(adapter.execute("CREATE TABLE t (a TEXT)"));
        StatementLog log;
        log.attach(adapter);
        // In turn: embedded SQL, a space, a leading digit, an empty name and a letter outside
        // ASCII.
        const QStringList bad = {u"a) VALUES ('x'); DROP TABLE t; --"_s, u"a b"_s, u"1a"_s, u""_s, u"列"_s};
        for (const QString &column : bad) {
            QVERIFY(
                failureOf(adapter.insert("t", Json{{column.toStdString(), 1}})).startsWith(u"not a plain SQL name"_s));
            QVERIFY(failureOf(adapter.update("t", Json{{column.toStdString(), 1}}, "", {}))
                        .startsWith(u"not a plain SQL name"_s));
            QVERIFY(failureOf(adapter.batchInsert("t", {column}, {{1}})).startsWith(u"not a plain SQL name"_s));
        }
        // The names are checked before anything is sent; not even the BEGIN of batchInsert() was
        // seen.
        QVERIFY(log.texts.isEmpty());
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT count(*) AS n FROM sqlite_master WHERE name = 't'"))
                     .front()
                     .at("n")
                     .get<int>(),
                 1);
    }

    void oneStatementPerCall()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/s.db"_s, key);
        QVERIFY(failureOf(adapter.execute("CREATE TABLE a (x); CREATE TABLE b (y)"))
                    .startsWith(u"more than one statement"_s));
        // The first of the two statements did not run either, or table a would be counted here.
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT count(*) AS n FROM sqlite_master")).front().at("n").get<int>(), 0);
    }

    // 500 rows of 8 columns: floor(999 / 8) = 124 rows per statement, in one transaction.
    void batchInsert_chunksByTheVariableLimit()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/b.db"_s, key);
        awaitTask(adapter.execute("CREATE TABLE log (c1, c2, c3, c4, c5, c6, c7, c8)"));
        std::vector<SqlArgs> rows;
        // Row r holds the values r * 8 to r * 8 + 7, so a value in the wrong row or column changes
        // the sum checked at the end.
        for (int r = 0; r < 500; ++r) {
            SqlArgs row;
            for (int c = 0; c < 8; ++c)
                row.push_back(r * 8 + c);
            rows.push_back(row);
        }
        StatementLog log;
        log.attach(adapter);
        awaitTask(
            adapter.batchInsert("log", {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c5"_s, u"c6"_s, u"c7"_s, u"c8"_s}, rows));
        // BEGIN, five INSERT statements and COMMIT.
        QCOMPARE(log.texts.size(), 7);
        QCOMPARE(log.texts.first(), u"BEGIN"_s);
        QCOMPARE(log.texts.last(), u"COMMIT"_s);
        // Four full statements cover 4 * 124 = 496 rows and the last one takes the remaining 4. A
        // full one binds 124 * 8 = 992 values; one more row would make 1000 and pass the limit of
        // 999.
        const QList<int> expected = {124, 124, 124, 124, 4};
        for (int i = 0; i < 5; ++i) {
            const QString &text = log.texts[i + 1];
            QVERIFY(
                text.startsWith(u"INSERT INTO log (c1, c2, c3, c4, c5, c6, c7, c8) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s));
            // Each row's group of values starts with "(?", while the column list starts with
            // "(c1", so this counts the rows in the statement.
            QCOMPARE(int(text.count(u"(?"_s)), expected[i]);
        }
        // The row numbers 0 to 499 add up to 124750, so the sum is 8 * 124750 + 500 * 7 = 1001500.
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT count(*) AS n, sum(c8) AS s FROM log")).front(),
                 Json::parse(R"({"n":500,"s":1001500})")); // sum of r * 8 + 7
    }

    void batchInsert_failedChunkLeavesNoRow()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/r.db"_s, key);
        awaitTask(adapter.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, c2, c3, c4, c5, c6, c7, c8)"));
        std::vector<SqlArgs> rows;
        for (int r = 0; r < 500; ++r)
            rows.push_back({r, 2, 3, 4, 5, 6, 7, 8});
        // The third chunk holds the rows 248 to 371. Row 5 has already taken this id in the first
        // chunk, so two chunks have succeeded when the failure comes.
        rows[300][0] = 5; // a duplicate key in the third chunk
        const QString failure = failureOf(
            adapter.batchInsert("t", {u"id"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c5"_s, u"c6"_s, u"c7"_s, u"c8"_s}, rows));
        QVERIFY2(failure.contains(u"UNIQUE"_s), qPrintable(failure));
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT count(*) AS n FROM t")).front().at("n").get<int>(), 0);
        // The connection is usable again: the transaction was rolled back, not left open.
        awaitTask(adapter.insert("t", Json{{"id", 1}}));
        // COMMIT has to fail here: the insert above was committed by itself and no transaction is
        // left open.
        QCOMPARE(failureOf(adapter.execute("COMMIT")).contains(u"no transaction"_s), true);
    }

    void batchInsert_edgeCases()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/e.db"_s, key);
        // Table t does not exist yet, so this succeeds only because no statement is run for an
        // empty list of rows.
        awaitTask(adapter.batchInsert("t", {u"a"_s}, {}));
        QVERIFY(!adapter.isOpen()); // no rows: returns at once, without opening
        awaitTask(adapter.execute("CREATE TABLE t (a, b)"));
        // The first row is well formed, yet it is not kept either: one row of the wrong length
        // refuses the whole batch.
        QVERIFY(failureOf(adapter.batchInsert("t", {u"a"_s, u"b"_s}, {{1, 2}, {3}})).contains(u"row of 1 values"_s));
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT count(*) AS n FROM t")).front().at("n").get<int>(), 0);
    }

    // A second connection works on the same encrypted file and prints nothing; a statement prepared once runs once
    // per row, in a transaction that takes the write lock at its start; one that fails keeps none of its rows.
    void newConnection_preparedRowsInOneTransaction()
    {
        EncryptedSqliteAdapter adapter(m_sandbox->dbDir() + u"/n.db"_s, key);
        awaitTask(adapter.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
        // The first connection has announced its opening here; clearing the lines leaves only what
        // the second one might print.
        m_sandbox->consoleLines.clear();
        const std::shared_ptr<SqliteAdapterBase> second = adapter.newConnection();
        StatementLog log;
        log.attach(*second);
        second->inTransaction([&second] {
            // The prepared statement lives inside the callback, so it is gone before
            // inTransaction() commits or rolls back.
            SqliteAdapterBase::Prepared insert = second->prepareStatement("INSERT INTO t (id, name) VALUES (?, ?)");
            for (int id = 1; id <= 3; ++id)
                insert.run({id, u"第%1行"_s.arg(id)});
        });
        QVERIFY(m_sandbox->consoleLines.isEmpty());
        // The observer is told of each run, not of the single preparation.
        QCOMPARE(log.texts.filter(u"INSERT"_s).size(), 3);
        QCOMPARE(log.texts.filter(u"BEGIN"_s), QStringList{u"BEGIN IMMEDIATE"_s});
        QCOMPARE(log.texts.last(), u"COMMIT"_s);
        // Read through the first connection, which sees the rows only because the second has
        // committed them.
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT name FROM t WHERE id = 3")).front().at("name"), Json("第3行"));

        // Id 4 goes in first and id 1 then collides. The count of 3 below shows that row 4 was
        // rolled back with it.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, second->inTransaction([&second] {
            SqliteAdapterBase::Prepared insert = second->prepareStatement("INSERT INTO t (id) VALUES (?)");
            insert.run({4});
            insert.run({1}); // taken
        }));
        QCOMPARE(awaitTask(adapter.rawQuery("SELECT count(*) AS n FROM t")).front().at("n").get<int>(), 3);
        // Rolled back, not left open: the first connection writes again.
        awaitTask(adapter.insert("t", Json{{"id", 5}}));
    }

private:
    std::unique_ptr<kdstest::ToolkitSandbox> m_sandbox;
};

KDS_TEST_CLASS(DatabaseAdapterTest)
#include "database_adapter_test.moc"
