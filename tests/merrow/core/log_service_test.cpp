/*
 * Checks logging from a single record up to the shared log service: the text line and JSON a
 * record gives, console colours, the bounded memory output, and the service's start-up, level
 * filter and flush. The service hands records to its installed outputs, whose output() is a
 * coroutine, so the tests drive it with awaitTask or with a ManualClock they advance by hand.
 * There is one service instance for the whole process, so each test that uses it creates a
 * ToolkitSandbox first and reads captured lines and records from there.
 */
#include "await.h"
#include "manual_clock.h"
#include "merrow/log/console.h"
#include "merrow/log/file_log_output.h"
#include "merrow/log/log_outputs.h"
#include "merrow/log/log_service.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QRegularExpression>
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// Builds a record for a local time. QDateTime holds no more than milliseconds, so the microseconds
// below that come separately and should stay within 0 to 999, or they would run into the
// millisecond digits.
LogRecord recordAt(const QDateTime &local, int micros, LogLevel level, LogType type, const QString &message,
                   std::optional<Json> data = std::nullopt, const QString &stack = {})
{
    LogRecord r;
    // With a time ending in 05.042 and micros 7, the stamp ends in 5042007: the milliseconds move
    // up three digits and the 7 fills the lowest.
    r.timestampMicros = local.toMSecsSinceEpoch() * 1000 + micros;
    r.level = level;
    r.type = type;
    r.message = message;
    r.data = std::move(data);
    r.stackTrace = stack;
    return r;
}

// An output that takes each record only after some virtual time has passed.
class SlowOutput final : public LogOutput
{
public:
    explicit SlowOutput(Clock &clock)
        : m_clock(clock)
    { }
    // The record comes by value, so it lives in the coroutine's frame and is still there when the
    // sleep ends.
    merrow::Task<void> output(LogRecord record) override
    {
        // The message is added only after the sleep, so an empty list shows that the output has
        // the record but has not finished with it.
        co_await m_clock.sleep(50);
        taken.append(record.message);
    }
    QStringList taken;

private:
    // Held by reference, so the clock has to outlive the output and its pending sleeps.
    Clock &m_clock;
};

// Counts the outputs whose real type is T or derives from it; dynamic_cast gives null for the
// others, which add 0.
template <typename T> int countOf(const QList<std::shared_ptr<LogOutput>> &outputs)
{
    int n = 0;
    for (const auto &o : outputs)
        n += dynamic_cast<T *>(o.get()) ? 1 : 0;
    return n;
}

} // namespace

class LogServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void line_format_data()
    {
        QTest::addColumn<int>("micros");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data"); // JSON text, empty for none
        QTest::addColumn<QString>("expected");
        // The closing bracket is left off, so that rows can continue the text from there.
        const QString t = u"[2026-12-14 09:30:05.042"_s;
        QTest::newRow("debug, no data") << 0 << int(LogLevel::debug) << int(LogType::system) << QString()
                                        << t + u"] DEBUG [system]: [DB] 数据库已打开"_s;
        // The three microsecond digits appear only when they are not zero: 7 gives .042007, while
        // the rows with 0 stop at .042.
        QTest::newRow("microseconds shown") << 7 << int(LogLevel::info) << int(LogType::system) << QString()
                                            << u"[2026-12-14 09:30:05.042007] INFO [system]: [DB] 数据库已打开"_s;
        QTest::newRow("one text entry") << 0 << int(LogLevel::warning) << int(LogType::system)
                                        << u"{\"path\":\"C:/db\"}"_s
                                        << t + u"] WARNING [system]: [DB] 数据库已打开 - {\"path\":\"C:/db\"}"_s;
        // The keys come out as z, a, 名, in the order they were written; a Json type that sorts its
        // keys would put a first and fail this row.
        QTest::newRow("key order kept, unicode kept")
            << 0 << int(LogLevel::error) << int(LogType::operation) << u"{\"z\":1,\"a\":[true,null],\"名\":\"值\"}"_s
            << t + u"] ERROR [operation]: [DB] 数据库已打开 - {\"z\":1,\"a\":[true,null],\"名\":\"值\"}"_s;
    }
    void line_format()
    {
        QFETCH(int, micros);
        QFETCH(int, level);
        QFETCH(int, type);
        QFETCH(QString, data);
        QFETCH(QString, expected);
        // Stays unset for an empty column, which is how a row asks for a record without data and a
        // line without the " - " part.
        std::optional<Json> json;
        if (!data.isEmpty())
            json = Json::parse(data.toStdString());
        // The record always carries a stack trace here, and no expected line contains one, so each
        // row also shows that toLine leaves it out.
        const LogRecord r = recordAt(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5, 42)), micros, LogLevel(level),
                                     LogType(type), u"[DB] 数据库已打开"_s, json, u"#0 somewhere"_s);
        QCOMPARE(r.toLine(), expected);
    }

    // The date and time are formatted once a second: lines in the same second, the one before, one far away and
    // ones before 1970 (rounded down to their millisecond) each show their own time, one after another.
    void lineTime_eachLineItsOwn()
    {
        // A whole second, so that the offsets below can be read directly as microseconds into it
        // or away from it.
        const qint64 base = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)).toMSecsSinceEpoch() * 1000;
        // The order matters: neighbours share a second, step back by one microsecond, or jump a
        // day or decades, so a time text kept from an earlier call and wrongly used again shows up
        // in the next comparison. The last entry returns to the first second after the times
        // before 1970.
        const QList<qint64> times{base + 42'007,
                                  base + 42'000,
                                  base + 999'999,
                                  base,
                                  base - 1,
                                  base + 1'000'000,
                                  base + 86'400'000'000,
                                  0,
                                  -1,
                                  -1'000'000,
                                  -1'000'001,
                                  base + 1};
        for (const qint64 micros : times) {
            // Division in C++ rounds toward zero, so negative times are shifted first to round
            // down. For -1 this gives (-1 - 999) / 1000 = -1 ms, and the fraction is -1 + 1000 =
            // 999; plain division would give 0 ms and a fraction of -1.
            const qint64 ms = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
            const int fraction = int(micros - ms * 1000);
            // The expected text is formatted afresh for each entry, independent of the calls
            // before it. The fraction is padded to three digits, so 7 becomes 007, and left out
            // when it is 0.
            const QString expected = QDateTime::fromMSecsSinceEpoch(ms).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s)
                + (fraction ? QString::number(fraction).rightJustified(3, u'0') : QString());
            QCOMPARE(formatLogTime(micros), expected);
        }
    }

    void record_toJson_keysAndStack()
    {
        const LogRecord r = recordAt(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5, 42)), 0, LogLevel::error,
                                     LogType::system, u"[X] 失败"_s, Json{{"k", 1}}, u"#0 main"_s);
        const Json j = r.toJson();
        QStringList keys;
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // Compares the order of the keys as well as their names. The extra parentheses keep the
        // commas of the braced list from being taken as separate macro arguments.
        QCOMPARE(
            keys,
            (QStringList{u"id"_s, u"timestamp"_s, u"level"_s, u"type"_s, u"message"_s, u"data"_s, u"stackTrace"_s}));
        QCOMPARE(j.at("timestamp").get<QString>(), u"2026-12-14T09:30:05.042"_s);
        QCOMPARE(j.at("level").get<QString>(), u"error"_s);
        QCOMPARE(j.at("stackTrace").get<QString>(), u"#0 main"_s);
        // The stack trace belongs to the JSON form only; the text line stays one line without it.
        QVERIFY(!r.toLine().contains(u"#0 main"_s));
    }

    void console_coloursByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("prefix");
        // An empty prefix stands for a line without any escape sequence, so the check expects no
        // reset at its end either.
        QTest::newRow("debug") << int(LogLevel::debug) << QString();
        QTest::newRow("info") << int(LogLevel::info) << u"\033[34m"_s;
        QTest::newRow("warning") << int(LogLevel::warning) << u"\033[33m"_s;
        QTest::newRow("error") << int(LogLevel::error) << u"\033[31m"_s;
        // Levels above error switch from a coloured text (31) to a coloured background (41).
        QTest::newRow("above error") << int(LogLevel::fatal) << u"\033[41m"_s;
    }
    void console_coloursByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, prefix);
        const LogRecord r =
            recordAt(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 0, LogLevel(level), LogType::system, u"[T] x"_s);
        const QString line = ConsoleOutput::colouredLine(r);
        if (prefix.isEmpty()) {
            QCOMPARE(line, r.toLine());
        } else {
            QCOMPARE(line, prefix + r.toLine() + u"\033[0m"_s);
        }
    }

    // Colours only on a terminal: a console output made for a pipe or file prints the plain line.
    void console_plainWithoutATerminal()
    {
        QStringList printed;
        // The sink writes into the local list by reference, so it has to be taken out again before
        // this function returns.
        merrow::setConsoleSink([&printed](const QString &l) { printed.append(l); });
        const LogRecord r =
            recordAt(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), 0, LogLevel::error, LogType::system, u"[T] x"_s);
        ConsoleOutput plain(false);
        kdstest::awaitTask(plain.output(r));
        ConsoleOutput coloured(true);
        kdstest::awaitTask(coloured.output(r));
        // Removed before the comparison, because a failing QCOMPARE leaves the function at once
        // and would skip any clean-up after it.
        merrow::setConsoleSink({});
        QCOMPARE(printed, (QStringList{r.toLine(), ConsoleOutput::colouredLine(r)}));
        // By default it follows stderr.
        QCOMPARE(ConsoleOutput().colours(), ConsoleOutput::stderrIsTerminal());
    }

    // Uses a clock that stands still, so the whole id can be predicted: the milliseconds of the
    // stamp, a dash, then six characters drawn from the microsecond part. All six are the same
    // because the clock gives the same reading for each.
    void recordId_millisecondsAndSixCharacters()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        clock.setWallMicros(1700000000123000 + 1); // micros part 1 -> 'b'
        LogService::instance().setClock(&clock);
        LogService::instance().info(u"[T] a"_s);
        QCOMPARE(sandbox.logCapture->records().size(), 1);
        QCOMPARE(sandbox.logCapture->records().first().id, u"1700000000123-bbbbbb"_s);
        // The id stops at milliseconds, while the record's own stamp keeps the last microsecond.
        QCOMPARE(sandbox.logCapture->records().first().timestampMicros, 1700000000123001);
    }

    // A log before initialize installs console and memory output and warns once; initialize starts
    // again from an empty list.
    void lazyMode_warnsOnceThenInitializeReplaces()
    {
        kdstest::ToolkitSandbox sandbox;
        // Drops the outputs the sandbox put in, so that the next log call finds none and has to
        // install its own.
        LogService::resetForTests();
        LogService &log = LogService::instance();
        log.info(u"[T] 一"_s);
        log.info(u"[T] 二"_s);
        QVERIFY(log.outputsInstalled());
        QCOMPARE(log.outputs().size(), 2);
        QCOMPARE(countOf<ConsoleOutput>(log.outputs()), 1);
        auto *memory = dynamic_cast<MemoryOutput *>(log.outputs().at(1).get());
        QVERIFY(memory);
        // Two calls leave three records: the warning goes in ahead of the message that caused it,
        // and the second call adds no other.
        QCOMPARE(memory->records().size(), size_t(3));
        QCOMPARE(memory->records().at(0).level, LogLevel::warning);
        QVERIFY(memory->records().at(0).message.startsWith(u"[merrow] 懒加载已启用（仅控制台+内存输出）"_s));
        QCOMPARE(memory->records().at(1).message, u"[T] 一"_s);
        // The console got the same lines, the warning in yellow when stderr is a terminal.
        QCOMPARE(sandbox.consoleLines.size(), 3);
        QCOMPARE(sandbox.consoleLines.at(0),
                 ConsoleOutput::stderrIsTerminal() ? ConsoleOutput::colouredLine(memory->records().at(0))
                                                   : memory->records().at(0).toLine());

        kdstest::awaitTask(log.initialize(false));
        QCOMPARE(log.outputs().size(), 2);
        QCOMPARE(countOf<MemoryOutput>(log.outputs()), 1);
        // Looked up again instead of using the pointer from above, which belongs to the list that
        // initialize replaced.
        QVERIFY(dynamic_cast<MemoryOutput *>(log.outputs().at(1).get())->records().empty());
        log.info(u"[T] 三"_s);
        // Three lines from before and this one; a repeated warning would make it five.
        QCOMPARE(sandbox.consoleLines.size(), 4); // no second lazy warning
    }

    void initialize_fileOutputIsThird()
    {
        kdstest::ToolkitSandbox sandbox;
        sandbox.useLogDir();
        LogService &log = LogService::instance();
        // The argument asks for the file output, which is placed after console and memory; the
        // lookups below rely on that order.
        kdstest::awaitTask(log.initialize(true));
        QCOMPARE(log.outputs().size(), 3);
        QVERIFY(dynamic_cast<ConsoleOutput *>(log.outputs().at(0).get()));
        QVERIFY(dynamic_cast<MemoryOutput *>(log.outputs().at(1).get()));
        auto *file = dynamic_cast<FileLogOutput *>(log.outputs().at(2).get());
        QVERIFY(file);
        // 100 * 1024 * 1024 bytes, the limit used when none is given.
        QCOMPARE(file->options().maxFileSize, qint64(104857600));
        QCOMPARE(file->options().retentionDays, 15);
        QCOMPARE(file->folder(), sandbox.logDir());
    }

    // One record more than the limit is enough to show which end gives way: message 1 is dropped,
    // so the list runs from 2 to 1001.
    void memory_keepsTheLast1000()
    {
        MemoryOutput memory;
        for (int i = 1; i <= 1001; ++i) {
            LogRecord r;
            r.message = QString::number(i);
            kdstest::awaitTask(memory.output(r));
        }
        QCOMPARE(memory.records().size(), size_t(1000));
        QCOMPARE(memory.records().front().message, u"2"_s);
        QCOMPARE(memory.records().back().message, u"1001"_s);
    }

    void levelBelowDebug_isDropped()
    {
        kdstest::ToolkitSandbox sandbox;
        // Verbose lies below debug and must not reach any output, while the debug call after it
        // shows that the limit itself still passes.
        LogService::instance().log(LogLevel::verbose, LogType::system, u"[T] 不会出现"_s);
        LogService::instance().debug(u"[T] 会出现"_s);
        QCOMPARE(sandbox.logCapture->messages(), QStringList{u"[T] 会出现"_s});
    }

    // The slow output finishes only when the clock moves, so the test can look at the moment
    // between the log call and its delivery. flush logs a marker record of its own and is ready
    // once the outputs have taken everything up to it.
    void log_doesNotWaitForOutputs_flushDoes()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        auto slow = std::make_shared<SlowOutput>(clock);
        LogService::instance().addOutput(slow);
        LogService::instance().info(u"[T] 前"_s);
        QVERIFY(slow->taken.isEmpty()); // log returned before the output took the record
        merrow::Task<void> flush = LogService::instance().flush();
        QVERIFY(!flush.isReady());
        // One step of 50 finishes both records, since both sleeps began at the same virtual time;
        // the order in the list is still the order of logging.
        clock.advance(50);
        QVERIFY(flush.isReady());
        QCOMPARE(slow->taken, (QStringList{u"[T] 前"_s, u"[merrow] flush 标记"_s}));
        QCOMPARE(sandbox.logCapture->records().last().level, LogLevel::info);
    }
};

KDS_TEST_CLASS(LogServiceTest)
#include "log_service_test.moc"
