/*
 * Checks how log entries are queued, written in batches and reported, along with the logger in
 * front of the queue and the date and printer id helpers. Entries wait in an AppLogQueue until the
 * hundredth one or an explicit flush hands them to a writer coroutine, which is either scripted
 * here or the real one of the log database. A failed write returns its batch to the front of the
 * queue. Fresh databases and captured output are made for each test, while the manual clock is
 * shared by the whole class and moves when a test advances it.
 */
#include "await.h"
#include "core/log/app_log_queue.h"
#include "core/log/app_logger.h"
#include "core/utils/date_utils.h"
#include "core/utils/id_generator.h"
#include "records/log_dao.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
using kdstest::awaitTask;

namespace {

// The application's writer: the batch goes into the log database.
AppLogQueue::Writer databaseWriter()
{
    // The insert's task is returned as it is, so a database error reaches the queue when it awaits
    // the writer.
    return [](QList<LogEntry> entries) { return LogDao::insertBatch(std::move(entries)); };
}

// A writer that keeps what it got, or refuses, or holds a batch until released.
struct ScriptedWriter
{
    // One inner list per accepted write. A refused batch is not recorded, because the throw comes
    // before the append.
    QList<QList<LogEntry>> batches;
    // Read at the time of each write, so a test can change it between flushes.
    bool fail = false;

    AppLogQueue::Writer writer()
    {
        // Captures this, so the script has to outlive the queue that holds the writer, and tests
        // declare it first. The co_return makes the lambda a coroutine, which sends the throw
        // through the task and not out of the call itself.
        return [this](QList<LogEntry> batch) -> merrow::Task<void> {
            if (fail)
                throw std::runtime_error("disk I/O error");
            batches.append(batch);
            co_return;
        };
    }
};

QStringList messagesOf(const QList<LogEntry> &entries)
{
    QStringList out;
    for (const LogEntry &e : entries)
        out.append(e.message);
    return out;
}

} // namespace

class AppLogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The databases bring the sandbox that captures console and log lines. Rebuilding them keeps
    // one test's output and rows out of the next one's checks.
    void init() { m_db = std::make_unique<kdstest::ShellDatabases>(); }
    void cleanup() { m_db.reset(); }

    void theHundredthEntry_startsAFlushOfAllOfThem()
    {
        ScriptedWriter script;
        AppLogQueue queue(m_clock, script.writer());
        // One short of the threshold: m0 to m98 stay pending and the writer is not called.
        for (int i = 0; i < 99; ++i)
            queue.info(u"m%1"_s.arg(i));
        QVERIFY(script.batches.isEmpty());
        QCOMPARE(queue.pending().size(), 99);
        queue.info(u"m99"_s);
        QTRY_COMPARE(script.batches.size(), 1);
        QCOMPARE(script.batches.first().size(), 100);
        QVERIFY(queue.pending().isEmpty());
        QVERIFY(m_db->sandbox->consoleLines.contains(u"LogService: 批量写入 100 条日志"_s));
    }

    void failedWrite_putsTheBatchBackAheadOfNewerEntries()
    {
        ScriptedWriter script;
        script.fail = true;
        AppLogQueue queue(m_clock, script.writer());
        for (int i = 0; i < 100; ++i)
            queue.info(u"m%1"_s.arg(i));
        QTRY_VERIFY(!queue.isFlushing());
        QVERIFY(m_db->sandbox->consoleLines.contains(u"LogService: 批量写入失败 - disk I/O error"_s));
        queue.info(u"n1"_s); // 101 queued: another attempt, which fails too
        QTRY_VERIFY(!queue.isFlushing());
        script.fail = false;
        // The refused batch m0 to m99 takes positions 0 to 99 again, and n1, logged after it, ends
        // up at position 100.
        const QStringList pending = messagesOf(queue.pending());
        QCOMPARE(pending.size(), 101);
        QCOMPARE(pending.first(), u"m0"_s);
        QCOMPARE(pending.at(99), u"m99"_s);
        QCOMPARE(pending.last(), u"n1"_s);
    }

    // Entries logged while a batch is being written wait behind it; when the write fails the batch goes
    // back ahead of them.
    void entriesLoggedDuringAFailingWrite_stayBehindTheBatch()
    {
        // Suspends on the manual clock, so the batch stays in flight until the test advances 10
        // ms, and fails after that. This opens a window for logging during a write.
        AppLogQueue queue(m_clock, [this](QList<LogEntry>) -> merrow::Task<void> {
            co_await m_clock.sleep(10);
            throw std::runtime_error("database is locked");
        });
        for (int i = 0; i < 100; ++i)
            queue.info(u"m%1"_s.arg(i));
        QVERIFY(queue.isFlushing());
        queue.info(u"a"_s);
        queue.info(u"b"_s);
        queue.info(u"c"_s);
        m_clock.advance(10);
        QTRY_VERIFY(!queue.isFlushing());
        const QStringList pending = messagesOf(queue.pending());
        QCOMPARE(pending.size(), 103);
        // 100 returned entries plus 3 new ones make 103. From position 98 on, this shows the seam
        // between the end of the batch and the entries that waited behind it.
        QCOMPARE(pending.mid(98), (QStringList{u"m98"_s, u"m99"_s, u"a"_s, u"b"_s, u"c"_s}));
    }

    void queueThatCannotBeWritten_dropsItsOldestBeyondTheCap()
    {
        ScriptedWriter script;
        script.fail = true;
        AppLogQueue queue(m_clock, script.writer());
        // Entries p0 to p(kMaxQueued + 29) are logged while writes fail. Batches put back count
        // towards the cap too, so the 30 oldest, p0 to p29, are dropped and p30 becomes the first.
        for (int i = 0; i < AppLogQueue::kMaxQueued + 30; ++i)
            queue.printerLog(u"p%1"_s.arg(i), LogLevel::error);
        QTRY_VERIFY(!queue.isFlushing());
        QCOMPARE(queue.pending().size(), AppLogQueue::kMaxQueued);
        QCOMPARE(queue.pending().last().message, u"p%1"_s.arg(AppLogQueue::kMaxQueued + 29));
        QCOMPARE(queue.pending().first().message, u"p30"_s);
        // The loss is reported in the log, not silent.
        QVERIFY(m_db->sandbox->logCapture->messages().contains(u"[AppLog] 日志队列超出上限，已丢弃最早的日志"_s));
    }

    void listeners_getEntriesOfScreensAndWrittenBatches_aFailingOneDoesNotStopTheOthers()
    {
        ScriptedWriter script;
        AppLogQueue queue(m_clock, script.writer());
        QStringList heard;
        // Added first on purpose: the second listener hears something only if this exception is
        // contained.
        queue.addListener([](const LogEntry &) { throw std::runtime_error("listener broke"); });
        queue.addListener([&heard](const LogEntry &e) { heard.append(e.message); });
        // The third argument ties the entry to a screen, and such an entry is passed to listeners
        // at once. The next one has none and is heard when its batch is written.
        queue.info(u"on screen"_s, std::nullopt, u"kdsHome"_s);
        queue.info(u"off screen"_s);
        QCOMPARE(heard, QStringList{u"on screen"_s});
        awaitTask(queue.flush());
        // The flush announces the whole batch, including what was already heard, so "on screen"
        // appears twice and a listener has to cope with repeats.
        QCOMPARE(heard, (QStringList{u"on screen"_s, u"on screen"_s, u"off screen"_s}));
        QVERIFY(m_db->sandbox->consoleLines.contains(u"LogService: 监听器执行失败 - listener broke"_s));
    }

    // The table of the log database has no category or synced column: both travel in its data column,
    // and the time is stored in epoch milliseconds, so the rows fit the table.
    void batches_landInTheLogDatabaseTable()
    {
        AppLogQueue queue(m_clock, databaseWriter()); // with the real writer
        queue.printerLog(u"打印成功"_s, LogLevel::info);
        queue.log(LogLevel::warning, LogCategory::network, u"网络抖动"_s, u"ping 300ms"_s);
        awaitTask(queue.flush());
        QVERIFY(queue.pending().isEmpty());
        // Sorting by id gives the order of insertion, so row 0 is the printer's entry.
        const merrow::SqlRows rows =
            awaitTask(m_db->adapter(merrow::DatabaseCategory::log)->rawQuery("SELECT * FROM app_logs ORDER BY id"));
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows.at(0).at("level").get<QString>(), u"INFO"_s);
        QCOMPARE(rows.at(0).at("message").get<QString>(), u"打印成功"_s);
        // Nothing advances the clock in this test, so the stored time can be compared exactly.
        QCOMPARE(rows.at(0).at("timestamp").get<qint64>(), m_clock.nowMs());
        // The details key is left out when the entry has none, and present in the second row,
        // which was logged with details.
        QCOMPARE(Json::parse(rows.at(0).at("data").get<std::string>()),
                 (Json{{"category", "printer"}, {"synced", false}}));
        QCOMPARE(Json::parse(rows.at(1).at("data").get<std::string>()),
                 (Json{{"category", "network"}, {"details", "ping 300ms"}, {"synced", false}}));
        QVERIFY(rows.at(1).at("route").is_null());
    }

    void entry_mapAndTextForms()
    {
        LogEntry e;
        e.timestamp = QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9));
        e.level = LogLevel::critical;
        e.category = LogCategory::inventory;
        e.message = u"库存不足"_s;
        // The text and map forms use the category's Chinese label, whereas the database row stores
        // an identifier such as "network". Milliseconds are written even when zero.
        QCOMPARE(e.toString(), u"[2026-03-05T07:08:09.000] [CRITICAL] [库存] 库存不足"_s);
        // Absent details and order id stay in the map as null, unlike the missing details key of
        // the database row.
        QCOMPARE(e.toMap(),
                 (Json{{"timestamp", "2026-03-05T07:08:09.000"},
                       {"level", "CRITICAL"},
                       {"category", "库存"},
                       {"message", "库存不足"},
                       {"details", nullptr},
                       {"orderId", nullptr}}));
    }

    void printerLog_mapsTheLevelForBothOutputs_data()
    {
        // The columns are ints because two different LogLevel enums meet here, the toolkit's and
        // the application's, and plain numbers need no metatype registration.
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("toolkit");
        QTest::addColumn<int>("queued");
        // Neither output is expected to keep fatal apart from error. At the other end, verbose
        // becomes debug in both.
        QTest::newRow("fatal") << int(merrow::LogLevel::fatal) << int(merrow::LogLevel::error) << int(LogLevel::error);
        QTest::newRow("error") << int(merrow::LogLevel::error) << int(merrow::LogLevel::error) << int(LogLevel::error);
        QTest::newRow("warning") << int(merrow::LogLevel::warning) << int(merrow::LogLevel::warning)
                                 << int(LogLevel::warning);
        QTest::newRow("info") << int(merrow::LogLevel::info) << int(merrow::LogLevel::info) << int(LogLevel::info);
        QTest::newRow("verbose") << int(merrow::LogLevel::verbose) << int(merrow::LogLevel::debug)
                                 << int(LogLevel::debug);
    }
    void printerLog_mapsTheLevelForBothOutputs()
    {
        QFETCH(int, given);
        QFETCH(int, toolkit);
        QFETCH(int, queued);
        // A single entry is far below the batch size, so no write starts and the entry can still
        // be read from the pending list.
        AppLogQueue queue(m_clock, databaseWriter());
        AppLogger(queue).printerLog(u"x"_s, merrow::LogLevel(given));
        const auto &records = m_db->sandbox->logCapture->records();
        // The toolkit line carries the "[Printer] " prefix, while the queued entry keeps the bare
        // message and marks its origin by category.
        QCOMPARE(records.last().message, u"[Printer] x"_s);
        QCOMPARE(int(records.last().level), toolkit);
        const LogEntry &entry = queue.pending().last();
        QCOMPARE(entry.message, u"x"_s);
        QCOMPARE(entry.category, LogCategory::printer);
        QCOMPARE(int(entry.level), queued);
    }

    void appLogger_writesOneToolkitLinePerCall()
    {
        AppLogQueue queue(m_clock, databaseWriter());
        AppLogger logger(queue);
        logger.info(u"a"_s);
        logger.warn(u"b"_s);
        logger.error(u"c"_s);
        logger.log(u"d"_s);
        logger.i(LogType::security, u"路由拦截: 未认证用户访问 /kds/home"_s);
        const auto &records = m_db->sandbox->logCapture->records();
        // Five calls give exactly five records, so the positions below follow the order of the
        // calls: log() is written at debug level, and the log type of i() becomes a prefix.
        QCOMPARE(records.size(), 5);
        QCOMPARE(records.at(1).level, merrow::LogLevel::warning);
        QCOMPARE(records.at(2).level, merrow::LogLevel::error);
        QVERIFY(records.at(2).stackTrace.isEmpty());
        QCOMPARE(records.at(3).level, merrow::LogLevel::debug);
        QCOMPARE(records.at(4).message, u"[SECURITY] 路由拦截: 未认证用户访问 /kds/home"_s);
        QVERIFY(queue.pending().isEmpty()); // only the printer's lines are queued
    }

    void formatDateTime_isTheLocalTimeWithSeconds()
    {
        QCOMPARE(DateUtils::formatDateTime(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9))), u"2026-03-05 07:08:09"_s);
        // Midnight UTC is expected to read 08:00, so this check needs a local time zone of UTC+8.
        QCOMPARE(DateUtils::formatDateTime(QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC)),
                 u"2026-03-05 08:00:00"_s);
    }

    void printerId_runsStoreModeAndDeviceTogetherWithTimeAndNumber()
    {
        // The arguments come as device, store, mode, but the id runs store, mode, device. After
        // the @ follow the clock's time, 20261214093000, and the number padded to five digits, so
        // 42 becomes 00042.
        QCOMPARE(IdGenerator::generatePrinterId(u"D1"_s, u"S9"_s, u"KDS"_s, m_clock, [] { return 42; }),
                 u"S9KDSD1@2026121409300000042"_s);
        // Without a number source the last five digits are not predictable, so the pattern checks
        // their form alone.
        const QString id = IdGenerator::generatePrinterId(u"D1"_s, u"S9"_s, u"KDS"_s, m_clock);
        QVERIFY2(QRegularExpression(u"^S9KDSD1@20261214093000\\d{5}$"_s).match(id).hasMatch(), qPrintable(id));
    }

private:
    // Not reset between tests, so advances add up. The 10 ms spent in the failing-write test stay
    // within the second the printer id expects, but advancing by a full second there would break
    // that later check.
    kdstest::ManualClock m_clock;
    std::unique_ptr<kdstest::ShellDatabases> m_db;
};

KDS_TEST_CLASS(AppLogTest)
#include "app_log_test.moc"
