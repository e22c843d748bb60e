/*
 * Tests the KdsDatabase facade over a real SQLite database: printers, print jobs, display scopes,
 * and the trace of what happened to each dish line. The facade works through a counting adapter,
 * so tests can also check how many statements a call sends, or that it sends none. Work done
 * directly on the base adapter or on a second connection bypasses that count. The push trace tests
 * watch such a second connection through a statement observer, to check batching, transaction size
 * and how writes from the first connection fit in between.
 */
#include "await.h"
#include "log_capture.h"
#include "merrow/database/adapters/sqlite_adapter_base.h"
#include "merrow/database/database_error.h"
#include "print_records.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace kds;
using namespace merrow;
using namespace Qt::StringLiterals;
using kdstest::awaitTask;
using kdstest::CountingAdapter;
using kdstest::failureOf;
using kdstest::printJobAt;

namespace {

// Fills columns of different kinds (lists, JSON, numbers, a flag, a date), so comparing the whole
// object after a round trip covers the conversion of each.
Printer networkPrinter(const QString &id)
{
    Printer p;
    p.id = id;
    p.name = u"热菜打印机"_s;
    p.connectionType = PrinterConnectionType::network;
    p.linkType = PrinterLinkType::network;
    p.printerTypes = {u"kitchen"_s, u"label"_s};
    p.copyConfig = Json{{"kitchen", 2}};
    p.templateConfig = Json{{"label", "tpl-label-1"}};
    p.address = u"192.168.1.50"_s;
    p.port = 9100;
    p.isEnabled = true;
    p.paperWidth = 80;
    p.createdTime = QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9));
    return p;
}

ItemTraceLog trace(qint64 ms, const QString &itemId, const QString &event)
{
    ItemTraceLog log;
    log.traceTime = ms;
    log.eventType = event;
    log.itemId = itemId;
    return log;
}

// n pushed dish lines L0, L1, ..., every third taken into making.
QList<KdsLine> pushedLines(int n)
{
    QList<KdsLine> lines;
    for (int i = 0; i < n; ++i) {
        SalesDetail line;
        line.id = u"L%1"_s.arg(i);
        line.itemName = u"红烧肉"_s;
        line.salesQty = 2;
        line.productionNum = i % 3 == 0 ? 1 : 0;
        lines.append(share(line));
    }
    return lines;
}

// The query must name its count column "n" and must return a row, since front() is taken without a
// check; a COUNT without grouping gives one even for an empty table.
qint64 rowsOf(merrow::SqliteAdapterBase &db, merrow::SqlText sql)
{
    return db.select(sql).front().at("n").get<qint64>();
}

} // namespace

class DatabaseFacadeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test gets its own databases. The facade is built on the counting wrapper, not on the
    // adapter below it, so that its statements are seen. The clock is kept across tests, which is
    // harmless because none of them advances it.
    void init()
    {
        m_db = std::make_unique<kdstest::ShellDatabases>();
        m_counting = std::make_shared<CountingAdapter>(m_db->adapter(DatabaseCategory::base));
        m_facade = std::make_unique<KdsDatabase>(m_counting, m_clock);
    }
    // Released from the top down: the facade uses the wrapper, and the wrapper uses the adapter
    // that belongs to the databases.
    void cleanup()
    {
        m_facade.reset();
        m_counting.reset();
        m_db.reset();
    }

    void printers_roundTripThroughTheTable()
    {
        const Printer printer = networkPrinter(u"S9KDSD1@2026030507080900042"_s);
        QVERIFY(awaitTask(m_facade->insertPrinter(printer)) > 0);
        QCOMPARE(awaitTask(m_facade->getPrinters()), QList<Printer>{printer});

        Printer changed = printer;
        changed.isEnabled = false;
        changed.paperWidth = 58;
        QCOMPARE(awaitTask(m_facade->updatePrinter(changed)), 1);
        QCOMPARE(awaitTask(m_facade->getPrinters()).first(), changed);
        // The result is the number of rows changed, so an unknown id gives 0 and not an error.
        QCOMPARE(awaitTask(m_facade->updatePrinter(networkPrinter(u"missing"_s))), 0);

        // The id is unique in the table: inserting the same printer again fails instead of
        // replacing the row.
        QVERIFY(failureOf(m_facade->insertPrinter(printer)).contains(u"UNIQUE"_s, Qt::CaseInsensitive));
        QCOMPARE(awaitTask(m_facade->deletePrinter(*printer.id)), 1);
        QVERIFY(awaitTask(m_facade->getPrinters()).isEmpty());
    }

    void recentPrintJobs_areThe200Newest_newestFirst()
    {
        const qint64 now = m_clock.nowMs();
        // Job i is i seconds older than job 0, so the 200 newest of the 250 are job0 to job199,
        // and the 50 oldest drop out.
        for (int i = 0; i < 250; ++i)
            awaitTask(m_facade->insertPrintJob(printJobAt(now - qint64(i) * 1000, u"job%1"_s.arg(i))));
        const QList<PrintJob> recent = awaitTask(m_facade->getRecentPrintJobs());
        QCOMPARE(recent.size(), 200);
        QCOMPARE(recent.first().id, u"job0"_s);
        QCOMPARE(recent.last().id, u"job199"_s);
    }

    void deletionsByAge_keepWhatIsStampedAtTheCutOff()
    {
        const qint64 now = m_clock.nowMs();
        const qint64 day = KdsDatabase::kDayMs;
        awaitTask(m_facade->insertPrintJob(printJobAt(now - 1, u"a moment ago"_s)));
        awaitTask(m_facade->insertPrintJob(printJobAt(now, u"now"_s)));
        awaitTask(m_facade->insertPrintJob(printJobAt(now + 5, u"later"_s)));
        // With 0 days the cut-off is the present moment, and only what is strictly older goes: the
        // job stamped 1 ms earlier is deleted, while those at now and now + 5 stay.
        QCOMPARE(awaitTask(m_facade->deletePrintJobsOlderThanDays(0)), 1);
        QCOMPARE(awaitTask(m_db->adapter(DatabaseCategory::base)->rawQuery("SELECT id FROM print_jobs ORDER BY time"))
                     .size(),
                 size_t(2));

        awaitTask(m_facade->insertPrintJob(printJobAt(now - 30 * day - 60000, u"30 days and a minute"_s)));
        awaitTask(m_facade->insertPrintJob(printJobAt(now - 30 * day + 3600000, u"29 days 23 hours"_s)));
        // The cut-off is now a full 30 days back. The job one minute before it goes; the one an
        // hour after it stays, as do the two left from the first part.
        QCOMPARE(awaitTask(m_facade->deletePrintJobsOlderThanDays(30)), 1);

        awaitTask(m_facade->appendItemTrace(trace(now - 30 * day - 1, u"L1"_s, u"push"_s)));
        awaitTask(m_facade->appendItemTrace(trace(now - 29 * day, u"L2"_s, u"push"_s)));
        awaitTask(m_facade->itemTraceStateDao().upsertState(u"L1"_s, TraceQtyDetail{3, 0, 1, 0}, now - 30 * day - 1));
        // Stamped exactly at the cut-off, so this state must stay, while that of L1, 1 ms older,
        // must go.
        awaitTask(m_facade->itemTraceStateDao().upsertState(u"L2"_s, TraceQtyDetail{2, 0, 0, 0}, now - 30 * day));
        // The result counts trace rows alone: the state of L1 is deleted in the same call but not
        // added to the 1.
        QCOMPARE(awaitTask(m_facade->deleteItemTracesOlderThanDays(30)), 1);
        QVERIFY(!awaitTask(m_facade->itemTraceLogDao().hasEvent(u"L1"_s, u"push"_s)));
        QVERIFY(awaitTask(m_facade->itemTraceLogDao().hasEvent(u"L2"_s, u"push"_s)));
        // A line's last quantities go with its trace rows, at the same cut-off.
        const QHash<QString, TraceQtyDetail> states = awaitTask(m_facade->getItemTraceStates({u"L1"_s, u"L2"_s}));
        QCOMPARE(states.keys(), QStringList{u"L2"_s});
    }

    void itemTraceSearch_matchesItemTableAndOrder_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("salesNo");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected"); // item ids, oldest first
        // The spaces around the text must be trimmed before the exact comparisons with item id and
        // spu, or those two rows would be missed.
        QTest::newRow("item id or spu exact, code or name containing")
            << u" A1 "_s << QString() << QString() << QStringList{u"A1"_s, u"spu"_s, u"code"_s, u"name"_s};
        // The two conditions must both hold. The table text may match the table's name or its
        // code: "spu" has it inside the name, "name" as the code, and "code" has no table at all.
        QTest::newRow("item and table") << u"A1"_s << QString() << u"3号"_s << QStringList{u"spu"_s, u"name"_s};
        QTest::newRow("order number") << QString() << u"0042"_s << QString() << QStringList{u"code"_s};
        // The text is bound as a value, so it finds nothing and the table is still there: the body
        // counts its 5 rows afterwards.
        QTest::newRow("a pattern typed by the user stays a value")
            << u"'; DROP TABLE item_trace_log; --"_s << QString() << QString() << QStringList{};
        QTest::newRow("no text at all") << u"  "_s << QString() << QString() << QStringList{};
    }
    void itemTraceSearch_matchesItemTableAndOrder()
    {
        QFETCH(QString, item);
        QFETCH(QString, salesNo);
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        const qint64 t = m_clock.nowMs();
        // Each of the first four rows carries A1 in a different column, and the fifth carries a
        // near miss (A2). The times rise by 1 ms, so the expected lists also check the order.
        ItemTraceLog byId = trace(t, u"A1"_s, u"push"_s);
        ItemTraceLog bySpu = trace(t + 1, u"spu"_s, u"make"_s);
        bySpu.spuId = u"A1"_s;
        bySpu.tableName = u"大厅3号桌"_s;
        ItemTraceLog byCode = trace(t + 2, u"code"_s, u"crossout"_s);
        byCode.itemCode = u"XA1Y"_s;
        byCode.salesNo = u"S20260042"_s;
        ItemTraceLog byName = trace(t + 3, u"name"_s, u"print"_s);
        byName.itemName = u"宫保A1鸡丁"_s;
        byName.tableCode = u"3号"_s;
        ItemTraceLog other = trace(t + 4, u"other"_s, u"push"_s);
        other.itemCode = u"A2"_s;
        for (const ItemTraceLog &log : {byId, bySpu, byCode, byName, other})
            awaitTask(m_facade->appendItemTrace(log));

        // The inserts above went through the counting adapter as well, so their statements are
        // dropped before the search.
        m_counting->statements.clear();
        QStringList found;
        for (const ItemTraceLog &log : awaitTask(m_facade->searchItemTraces(item, std::nullopt, salesNo, table)))
            found.append(*log.itemId);
        QCOMPARE(found, expected);
        // A search with nothing to look for must return empty without asking the database, rather
        // than match all rows.
        if (item.trimmed().isEmpty() && salesNo.isEmpty() && table.isEmpty())
            QVERIFY(m_counting->statements.isEmpty());
        QCOMPARE(awaitTask(m_facade->itemTraceLogDao().count()), 5);
    }

    void itemTraceSearch_givesTheEarliest500_fromATimeOn()
    {
        const qint64 t = m_clock.nowMs();
        std::vector<SqlArgs> rows;
        for (int i = 0; i < 620; ++i) {
            SqlArgs row;
            // The offset falls as i grows (i = 0 gives 0, i = 1 gives 309, i = 310 gives 0 again),
            // so rows are not inserted in time order and the result can't be sorted by accident.
            // Offsets run from 0 to 309, two rows each.
            row.push_back(t + (620 - i) % 310); // two rows share each time: the row number breaks the tie
            row.push_back(u"push"_s);
            row.push_back(u"L%1"_s.arg(i));
            row.push_back(u"红烧肉"_s);
            rows.push_back(row);
        }
        awaitTask(m_db->adapter(DatabaseCategory::base)
                      ->batchInsert("item_trace_log", {u"trace_time"_s, u"event_type"_s, u"item_id"_s, u"item_name"_s},
                                    rows));
        const QList<ItemTraceLog> found = awaitTask(m_facade->searchItemTraces(u"红烧"_s, std::nullopt, {}, {}));
        QCOMPARE(found.size(), 500);
        for (qsizetype i = 1; i < found.size(); ++i) {
            const auto &a = found.at(i - 1);
            const auto &b = found.at(i);
            // The comparison is strict in time and then id, so it also rules out a row returned
            // twice.
            QVERIFY(a.traceTime < b.traceTime || (a.traceTime == b.traceTime && *a.id < *b.id));
        }
        QCOMPARE(found.first().traceTime, t);
        const QList<ItemTraceLog> late = awaitTask(m_facade->searchItemTraces(u"红烧"_s, t + 300, {}, {}));
        // The start time is included: offsets 300 to 309 remain, two rows each, which makes 20.
        QCOMPARE(late.size(), 20);
    }

    // A trace row that cannot be stored (a full disk; here its table is gone) is logged, not lost unsaid.
    void failedTraceWrite_isLogged()
    {
        auto logs = kdstest::LogCapture::attach();
        awaitTask(m_db->adapter(DatabaseCategory::base)->execute("DROP TABLE item_trace_log"));
        // The error reaches the caller too; the log entry comes in addition and names the item and
        // the event that were lost.
        QVERIFY(!failureOf(m_facade->appendItemTrace(trace(m_clock.nowMs(), u"L1"_s, u"push"_s))).isEmpty());
        const auto lines = logs->starting(u"[TRACE] 商品操作流水写入失败"_s);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].data->at("itemId"), Json("L1"));
        QCOMPARE(lines[0].data->at("event"), Json("push"));
    }

    // A push's trace reads what the tables hold of its lines in two queries a batch of 500, outside any transaction,
    // and writes through one prepared statement a table in short transactions: a first push of 1,200 lines writes
    // their rows and states, no transaction past the budget nor splitting a line; the same push again asks six
    // queries and takes no write lock; one changed line takes one.
    void pushTrace_readsTwoQueriesABatchAndWritesInShortTransactions()
    {
        const std::shared_ptr<merrow::SqliteAdapterBase> aside = m_db->adapter(DatabaseCategory::base)->newConnection();
        aside->ensureOpen(); // the statements of its opening are not the trace's
        QStringList statements;
        // The first 30 characters are enough to tell statements apart by how they begin, and they
        // leave BEGIN IMMEDIATE and COMMIT whole for the exact comparisons below.
        aside->setStatementObserver([&statements](const QString &sql) { statements.append(sql.left(30)); });
        const PushTraceContext context{m_clock.nowMs(), u"2026-12-14 09:00:00"_s, u"张师傅"_s, u"N"_s, u"byDish"_s,
                                       u"dev1"_s};
        const PushTraceCounts first = writePushTrace(*aside, pushedLines(1200), context);
        // One "push" row for each of the 1200 lines and one "make" row for each of the 400 in
        // making.
        QCOMPARE(first.rows, 1200 + 400);
        QCOMPARE(first.states, 1200);
        // 1200 lines make batches of 500, 500 and 200, with two queries each.
        QCOMPARE(statements.filter(u"SELECT"_s).size(), 6);
        QCOMPARE(statements.count(u"BEGIN IMMEDIATE"_s), statements.count(u"COMMIT"_s));
        // The first push writes 1600 rows and 1200 states, 2800 statements. With a fixed budget
        // for each transaction, that sets the least number of transactions.
        QVERIFY(statements.count(u"BEGIN IMMEDIATE"_s) >= (1200 + 400 + 1200) / kPushTraceWritesPerTransaction);
        qsizetype inTransaction = -1; // statements of the transaction open, -1 outside one
        for (const QString &statement : std::as_const(statements)) {
            if (statement == u"BEGIN IMMEDIATE"_s) {
                inTransaction = 0;
            } else if (statement == u"COMMIT"_s) {
                // Anything that is not BEGIN, COMMIT or SELECT counts as a write. The lower bound
                // rejects a transaction opened for nothing, the upper one a transaction past the
                // budget.
                QVERIFY(inTransaction > 0 && inTransaction <= kPushTraceWritesPerTransaction);
                inTransaction = -1;
            } else if (statement.startsWith(u"SELECT"_s)) {
                // Reading inside a transaction would lengthen the time the write lock is held.
                QCOMPARE(inTransaction, -1);
            } else {
                ++inTransaction;
            }
        }
        QCOMPARE(rowsOf(*aside, "SELECT COUNT(*) AS n FROM item_trace_log WHERE event_type = 'make'"), 400);
        // Every line has its rows and its quantities.
        QCOMPARE(rowsOf(*aside, "SELECT COUNT(DISTINCT item_id) AS n FROM item_trace_log WHERE event_type = 'push'"),
                 1200);

        statements.clear();
        const PushTraceCounts again = writePushTrace(*aside, pushedLines(1200), context);
        QCOMPARE(again.rows, 0);
        QCOMPARE(again.states, 0);
        // The total equals the number of queries, so there was no BEGIN: the lock is not taken
        // when nothing has changed.
        QCOMPARE(statements.size(), 6);
        QCOMPARE(statements.filter(u"SELECT"_s).size(), 6);

        statements.clear();
        QList<KdsLine> oneChanged = pushedLines(1200);
        // The lines are shared, so the change is made on a copy that is then put in place of the
        // old one. L700 is not in making; its new crossout quantity gives one trace row and one
        // state.
        SalesDetail served = *oneChanged.at(700);
        served.crossoutNum = 2;
        oneChanged[700] = share(served);
        const PushTraceCounts changed = writePushTrace(*aside, oneChanged, context);
        QCOMPARE(changed.rows, 1);
        QCOMPARE(changed.states, 1);
        QCOMPARE(statements.count(u"BEGIN IMMEDIATE"_s), 1);
        QCOMPARE(statements.filter(u"SELECT"_s).size(), 6);
    }

    // A transaction of a push's trace that fails keeps none of its rows, and the rows of those before it: every
    // line is whole or absent, those before the failed transaction written, none after it.
    void pushTrace_failedTransactionKeepsTheEarlierOnes()
    {
        const std::shared_ptr<merrow::SqliteAdapterBase> aside = m_db->adapter(DatabaseCategory::base)->newConnection();
        // The trigger aborts the insert of L700's trace row and with it the transaction in
        // progress. Being a TEMP trigger, it exists for this connection alone.
        aside->run("CREATE TEMP TRIGGER refuse AFTER INSERT ON main.item_trace_log WHEN NEW.item_id = 'L700' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        QVERIFY_THROWS_EXCEPTION(merrow::DatabaseError, writePushTrace(*aside, pushedLines(1200), PushTraceContext{}));
        // A line's rows and its state share a transaction, so the number of states is the number
        // of whole lines. They are written in order, which makes them L0 to L(written - 1).
        const qint64 written = rowsOf(*aside, "SELECT COUNT(*) AS n FROM item_trace_state");
        // A line writes two statements at least: the transaction that failed began at most half a budget before it.
        QVERIFY(written < 700 && written >= 700 - kPushTraceWritesPerTransaction / 2);
        QCOMPARE(rowsOf(*aside, "SELECT COUNT(*) AS n FROM item_trace_log WHERE event_type = 'push'"), written);
        // One line in three is in making, beginning with L0, so the count is rounded up: 600 lines
        // would give 200 "make" rows, 601 would give 201.
        QCOMPARE(rowsOf(*aside, "SELECT COUNT(*) AS n FROM item_trace_log WHERE event_type = 'make'"),
                 (written + 2) / 3);
        const merrow::SqlRows last = aside->select("SELECT item_id FROM item_trace_log ORDER BY id DESC LIMIT 1");
        // The newest row belongs to the last whole line, so nothing of the failed transaction or
        // of later lines is left behind.
        QCOMPARE(last.front().at("item_id").get<QString>(), u"L%1"_s.arg(written - 1));
    }

    // The facade writes the traces aside, one push after another in the order asked: a line's first push, then
    // its quantities changed.
    void pushTraces_writtenAsideInTheOrderAsked()
    {
        QList<KdsLine> changed = pushedLines(1);
        SalesDetail served = *changed.first();
        served.crossoutNum = 2;
        changed = {share(served)};
        QStringList failures;
        const merrow::ErrorSink sink = [&failures](std::exception_ptr) { failures.append(u"failed"_s); };
        // Neither trace is awaited here, so the second is asked for without waiting for the first.
        // Errors can reach the test just through the sink, which is why it is checked after the
        // wait.
        merrow::runDetached(m_facade->tracePushedLines(pushedLines(1), PushTraceContext{}), sink);
        merrow::runDetached(m_facade->tracePushedLines(changed, PushTraceContext{}), sink);
        awaitTask(m_facade->pushTracesWritten());
        QVERIFY(failures.isEmpty());
        QStringList events;
        for (const ItemTraceLog &row : awaitTask(m_facade->searchItemTraces(u"L0"_s, std::nullopt, {}, {})))
            events.append(row.eventType);
        // The first push of L0 gives "push" and "make", as the line is in making. The second finds
        // the line known and gives the change of quantities, "state". Written the other way round,
        // the rows would differ.
        QCOMPARE(events, (QStringList{u"push"_s, u"make"_s, u"state"_s}));
    }

    // A write of the UI thread while a push's trace is written aside waits for the trace's transaction in progress
    // at most, never for the whole trace, and never fails for it: each of its statements goes between two of the
    // trace's transactions. Each transaction aside here holds the file 30 ms before its commit.
    void uiWriteDuringAPushTrace_waitsForOneTransactionAtMost_data()
    {
        QTest::addColumn<QString>("write");
        for (const char *write : {"cook's trace row", "print job", "scope save", "daily clean-up", "checkpoint"})
            QTest::newRow(write) << QString::fromLatin1(write);
    }
    void uiWriteDuringAPushTrace_waitsForOneTransactionAtMost()
    {
        QFETCH(QString, write);
        const std::shared_ptr<merrow::DatabaseAdapter> base = m_db->adapter(DatabaseCategory::base);
        auto *ui = dynamic_cast<merrow::SqliteAdapterBase *>(base.get());
        QVERIFY(ui);
        const std::shared_ptr<merrow::SqliteAdapterBase> aside = ui->newConnection();
        // Guards the list of statements, which the observers of both connections fill from two
        // threads.
        std::mutex mutex;
        QStringList order; // the statements of both connections as they ran
        std::atomic_int commits = 0;
        std::atomic_bool writing = false;
        // Together with the commit counter this measures waiting: if 3 commits were counted at one
        // UI statement and 4 at the next, the wait in between was for 1 transaction.
        int uiPoint = 0; // the commits aside before the UI's last statement began
        QList<int> waits; // the commits aside each of the UI's statements (and its end) waited for
        aside->setStatementObserver([&](const QString &sql) {
            {
                const std::lock_guard lock(mutex);
                order.append(u"aside "_s + sql.left(15));
            }
            // Set at the first insert, when the transaction aside already holds the write lock, so
            // the UI's write starts while there is something to wait for.
            if (sql.startsWith(u"INSERT"_s))
                writing = true;
            if (sql == u"COMMIT"_s) {
                // Holding the lock a while longer makes an overlap with the UI's write likely, and
                // makes waiting for several transactions visible in the count.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ++commits;
            }
        });
        ui->setStatementObserver([&](const QString &sql) {
            const std::lock_guard lock(mutex);
            order.append(u"ui "_s + sql.left(15));
            waits.append(commits - uiPoint);
            uiPoint = commits;
        });
        // The observer refers to local variables of this test, while the connection belongs to the
        // fixture and lives on. It has to be removed on each way out, including an early return
        // from a failed check.
        auto resetObservers = qScopeGuard([&] { ui->setStatementObserver({}); });
        constexpr int lines = 1000;
        PushTraceCounts counts;
        PushTraceContext context;
        context.ms = m_clock.nowMs();
        context.timeText = u"2026-12-14 09:00:00"_s;
        std::thread tracing([&] { counts = writePushTrace(*aside, pushedLines(lines), context); });
        // A failed check returns early, and destroying a thread that has not been joined ends the
        // program. The guard is declared after the thread, so it runs before the thread is
        // destroyed.
        auto joinTrace = qScopeGuard([&] { tracing.join(); });
        QVERIFY(QTest::qWaitFor([&] { return writing.load(); }, 5000));

        uiPoint = commits;
        // Failures are brought back as text, so the trace can finish and be joined before anything
        // is compared.
        const QString failure = [&]() -> QString {
            try {
                if (write == u"cook's trace row"_s) {
                    awaitTask(m_facade->appendItemTrace(trace(m_clock.nowMs(), u"L3"_s, u"make"_s)));
                } else if (write == u"print job"_s) {
                    awaitTask(m_facade->insertPrintJob(printJobAt(m_clock.nowMs(), u"J1"_s)));
                } else if (write == u"scope save"_s) {
                    DisplayScope scope;
                    scope.type = u"C"_s;
                    scope.targetId = u"1"_s;
                    awaitTask(m_facade->saveDisplayScopes({scope}));
                } else if (write == u"daily clean-up"_s) {
                    awaitTask(m_facade->deleteItemTracesOlderThanDays(30));
                    awaitTask(m_facade->deletePrintJobsOlderThanDays(30));
                } else {
                    // A checkpoint that is skipped or fails is logged rather than thrown, so the
                    // log has to be read: a skip returns its data, and a missing completion line
                    // counts as a failure too.
                    auto logs = kdstest::LogCapture::install();
                    awaitTask(merrow::MultiDatabaseManager::instance().checkpointAll());
                    for (const merrow::LogRecord &skipped : logs->starting(u"WAL checkpoint 跳过/失败"_s))
                        return QString::fromStdString(skipped.data->dump());
                    if (logs->starting(u"WAL checkpoint 完成"_s).isEmpty())
                        return u"no checkpoint"_s;
                }
            } catch (const std::exception &e) {
                return QString::fromUtf8(e.what());
            }
            return {};
        }();
        // The observer records a wait when the next statement comes, so the last statement's wait
        // has to be added by hand. This also keeps the list from being empty when its maximum is
        // taken.
        waits.append(commits - uiPoint);
        const int waitedFor = *std::max_element(waits.cbegin(), waits.cend());
        // The guard is dismissed first because a thread can be joined just once. The counts are
        // written by that thread and may be read only after the join.
        joinTrace.dismiss();
        tracing.join();

        QCOMPARE(failure, QString());
        QVERIFY2(waitedFor <= 1, qPrintable(u"waited for %1 transactions"_s.arg(waitedFor)));
        QCOMPARE(counts.states, lines);
        // Its writes ran between two of the trace's transactions.
        bool inTransaction = false;
        for (const QString &statement : order) {
            // Replays the merged order to find UI statements that fell between a BEGIN and a
            // COMMIT aside. Reads are exempt: with a write-ahead log, a reader does not have to
            // wait for the writer.
            if (statement.startsWith(u"aside BEGIN"_s))
                inTransaction = true;
            else if (statement == u"aside COMMIT"_s)
                inTransaction = false;
            else if (statement.startsWith(u"ui "_s) && !statement.startsWith(u"ui SELECT"_s))
                QVERIFY2(!inTransaction, qPrintable(statement + u" inside a transaction aside"_s));
        }
    }

    void hasEvent_answersWithoutAskingForAnEmptyId()
    {
        awaitTask(m_facade->appendItemTrace(trace(m_clock.nowMs(), u"L1"_s, u"push"_s)));
        QVERIFY(awaitTask(m_facade->itemTraceLogDao().hasEvent(u"L1"_s, u"push"_s)));
        QVERIFY(!awaitTask(m_facade->itemTraceLogDao().hasEvent(u"L1"_s, u"make"_s)));
        m_counting->statements.clear();
        // An empty id can be answered with false right away, so no statement may be sent for it.
        QVERIFY(!awaitTask(m_facade->itemTraceLogDao().hasEvent(QString(), u"push"_s)));
        QVERIFY(m_counting->statements.isEmpty());
    }

    // SQLite binds at most 999 values per statement: long id lists are asked in chunks.
    void itemTraceStates_ofLongIdListsAreAskedInChunksOf999()
    {
        QStringList ids;
        for (int i = 0; i < 2500; ++i)
            ids.append(u"L%1"_s.arg(i));
        // These ids sit on the edges of the chunks: 998 is the last of the first, 999 the first of
        // the second, and 2499 the last of all. A chunk cut one off would lose one of them.
        for (int i : {0, 998, 999, 2499})
            awaitTask(m_facade->itemTraceStateDao().upsertState(ids.at(i), TraceQtyDetail{double(i), 1, 0.5, 0}, 7));
        // Adds a row with a NULL total, which must read as default quantities, and one with an
        // empty id, which is not asked for and must not appear.
        awaitTask(m_db->adapter(DatabaseCategory::base)
                      ->execute("INSERT INTO item_trace_state (item_id, total) VALUES ('L5', NULL), ('', 3)"));

        m_counting->statements.clear();
        m_counting->argCounts.clear();
        const QHash<QString, TraceQtyDetail> states = awaitTask(m_facade->getItemTraceStates(ids));
        // 2500 ids are asked as 999 + 999 + 502.
        QCOMPARE(m_counting->argCounts, (QList<int>{999, 999, 502}));
        // The four states stored above and L5; ids without a row are left out of the result rather
        // than filled with zeros.
        QCOMPARE(states.size(), 5);
        QCOMPARE(states.value(u"L2499"_s), (TraceQtyDetail{2499, 1, 0.5, 0}));
        QCOMPARE(states.value(u"L999"_s).total, 999.0);
        QCOMPARE(states.value(u"L5"_s), TraceQtyDetail{});

        m_counting->statements.clear();
        // An empty list needs no query; a query with an empty list of ids would be pointless.
        QVERIFY(awaitTask(m_facade->getItemTraceStates({})).isEmpty());
        QVERIFY(m_counting->statements.isEmpty());
        QVERIFY(awaitTask(m_facade->getItemTraceStates({u"nobody"_s})).isEmpty());

        // A second upsert for L0 replaces its quantities as a whole and does not add to the old
        // ones.
        awaitTask(m_facade->itemTraceStateDao().upsertState(u"L0"_s, TraceQtyDetail{4, 1, 0, 2}, 9));
        QCOMPARE(awaitTask(m_facade->getItemTraceStates({u"L0"_s})).value(u"L0"_s), (TraceQtyDetail{4, 1, 0, 2}));
    }

    void saveDisplayScopes_updatesAnExistingRowAndKeepsItsIdAndCreatedTime()
    {
        DisplayScope first;
        first.type = u"C"_s;
        first.targetId = u"12"_s;
        first.targetName = u"凉菜"_s;
        first.isShow = false;
        first.createdTime = u"2026-03-01 08:00:00"_s;
        first.lastUpdateTime = u"2026-03-01 08:00:00"_s;
        awaitTask(m_facade->saveDisplayScopes({first}));
        const DisplayScope stored = awaitTask(m_facade->displayScopeDao().getByType(u"C"_s)).first();

        // The same type and target as the stored scope, with new texts and later times: the save
        // has to find the old row by these two fields, since no id is given.
        DisplayScope again = first;
        again.targetName = u"冷菜"_s;
        again.targetCode = u"LC"_s;
        again.isShow = true;
        again.createdTime = u"2026-03-09 10:00:00"_s;
        again.lastUpdateTime = u"2026-03-09 10:00:00"_s;
        DisplayScope table;
        table.type = u"T"_s;
        // The same target id under another type is a different scope and must get a row of its
        // own.
        table.targetId = u"12"_s;
        awaitTask(m_facade->saveDisplayScopes({again, table}));

        const QList<DisplayScope> categories = awaitTask(m_facade->displayScopeDao().getByType(u"C"_s));
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.first().id, stored.id);
        // The created time stays that of the first save although the second brought a later one;
        // the update time and the texts come from the second.
        QCOMPARE(categories.first().createdTime, u"2026-03-01 08:00:00"_s);
        QCOMPARE(categories.first().lastUpdateTime, u"2026-03-09 10:00:00"_s);
        QCOMPARE(categories.first().targetName, u"冷菜"_s);
        QCOMPARE(categories.first().targetCode, u"LC"_s);
        QVERIFY(categories.first().isShow);
        QCOMPARE(awaitTask(m_facade->displayScopeDao().getByType(u"T"_s)).size(), 1);
    }

private:
    kdstest::ManualClock m_clock;
    std::unique_ptr<kdstest::ShellDatabases> m_db;
    std::shared_ptr<CountingAdapter> m_counting;
    std::unique_ptr<KdsDatabase> m_facade;
};

KDS_TEST_CLASS(DatabaseFacadeTest)
#include "database_facade_test.moc"
