// The writer a crash past every handler goes through (a fatal signal here, a structured exception on Windows):
// what it writes through the system's file calls, its clock and its error texts. The Windows exception filter
// hands it the Win32 file calls, the system time as a FILETIME and the exception's code; here the same writer
// runs over recording calls.
#include "merrow/crash/fatal_signal.h"
#include "merrow/crash/last_words.h"
#include "merrow/utils/json.h"
#include "test_registry.h"

#include <QDir>
#include <QTest>

#include <map>
#include <string>
#include <vector>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// Files as the writer opened and wrote them, in order.
struct WrittenFile
{
    // The path as the writer passed it to open, so the tests see its separators unchanged.
    std::string path;
    // True when the writer asked to add to the end of the file, false when it asked to replace it.
    bool append = false;
    std::string bytes;
    bool closed = false;
};
// Global because the writer takes plain function pointers, which carry no state. A file's index
// here is the handle the writer gets for it.
std::vector<WrittenFile> g_files;
std::string g_standardError;
// Must never equal an index of g_files, or text for standard error would land in a file. The
// writer opens four files at most here, so 1000 is far outside.
constexpr std::intptr_t kStandardError = 1000;

// The first file gets handle 0, so the writer has to accept 0 as a good handle.
std::intptr_t recordOpen(const char *path, bool append)
{
    g_files.push_back({path, append, {}, false});
    return std::intptr_t(g_files.size() - 1);
}

// Text for standard error is kept apart. For any other handle, at() throws if no such file was
// opened, so a wrong handle cannot go unnoticed.
void recordWrite(std::intptr_t file, const char *data, size_t size)
{
    if (file == kStandardError)
        g_standardError.append(data, size);
    else
        g_files.at(size_t(file)).bytes.append(data, size);
}

// Closing standard error would throw here as well, since 1000 is no index of g_files: the writer
// may close only what it opened.
void recordClose(std::intptr_t file)
{
    g_files.at(size_t(file)).closed = true;
}

const last_words::Files kRecording{&recordOpen, &recordWrite, &recordClose, kStandardError};

// Takes the bytes by size and not up to a zero. It does not suit exceptionError, whose size counts
// its closing zero.
std::string text(const last_words::Out &out)
{
    return std::string(out.bytes.data(), out.size);
}

// 100 ns ticks since 1601 of a moment given since 1970.
unsigned long long fileTimeOf(long long seconds, long long ticks)
{
    return 116444736000000000ULL + static_cast<unsigned long long>(seconds * 10000000 + ticks);
}

} // namespace

// The prepared record and the recorded calls are process-wide, so the tests share them and depend
// on cleanup between them.
class LastWordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test and each data row. Without clear() the record prepared by one test
    // would still be there for the next, and write_nothingWithoutAWholeRecord would find something
    // to write.
    void cleanup()
    {
        last_words::clear();
        g_files.clear();
        g_standardError.clear();
    }

    // The system time a Windows crash reads (a FILETIME) as the log writes local time.
    void fileTime_asTheLogsLocalTime_data()
    {
        QTest::addColumn<qulonglong>("fileTime");
        QTest::addColumn<int>("utcOffset");
        QTest::addColumn<QString>("logTime");
        QTest::newRow("the epoch") << qulonglong(fileTimeOf(0, 0)) << 0 << u"1970-01-01 00:00:00.000"_s;
        // 1230000 ticks of 100 ns are 0.123 s. Nothing is left below the millisecond, so three
        // decimals are written.
        QTest::newRow("milliseconds only")
            << qulonglong(fileTimeOf(1765792800, 1230000)) << 0 << u"2025-12-15 10:00:00.123"_s;
        // 1234560 ticks are 123456 microseconds. The last three digits are not zero, so all six
        // decimals appear.
        QTest::newRow("microseconds kept")
            << qulonglong(fileTimeOf(1765792800, 1234560)) << 0 << u"2025-12-15 10:00:00.123456"_s;
        // The moment is 2025-12-16 16:00 UTC. Eight hours on is midnight, so the date has to move
        // with the hour.
        QTest::newRow("China, into the next day")
            << qulonglong(fileTimeOf(1765843200 + 16 * 3600, 0)) << 8 * 3600 << u"2025-12-17 00:00:00.000"_s;
        // Midnight UTC on 2025-12-16 less five hours falls on the evening of the 15th.
        QTest::newRow("west of UTC, back a day")
            << qulonglong(fileTimeOf(1765843200, 0)) << -5 * 3600 << u"2025-12-15 19:00:00.000"_s;
        QTest::newRow("a leap day") << qulonglong(fileTimeOf(1709208000, 0)) << 0 << u"2024-02-29 12:00:00.000"_s;
        // One second before the epoch has to round down to the previous day. Division that cuts
        // towards zero would leave it on 1970-01-01.
        QTest::newRow("before 1970") << qulonglong(fileTimeOf(-1, 0)) << 0 << u"1969-12-31 23:59:59.000"_s;
    }
    void fileTime_asTheLogsLocalTime()
    {
        QFETCH(qulonglong, fileTime);
        QFETCH(int, utcOffset);
        QFETCH(QString, logTime);
        const last_words::Moment moment = last_words::momentFromFileTime(fileTime);
        QCOMPARE(QString::fromStdString(text(last_words::localTime(moment, utcOffset, ' '))), logTime);
    }

    void exceptionError_namesTheCode_data()
    {
        QTest::addColumn<qulonglong>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("access violation")
            << qulonglong(0xC0000005) << u"unhandled exception EXCEPTION_ACCESS_VIOLATION (0xC0000005)"_s;
        QTest::newRow("stack overflow") << qulonglong(0xC00000FD)
                                        << u"unhandled exception EXCEPTION_STACK_OVERFLOW (0xC00000FD)"_s;
        QTest::newRow("heap corruption") << qulonglong(0xC0000374)
                                         << u"unhandled exception STATUS_HEAP_CORRUPTION (0xC0000374)"_s;
        // A code without a name of its own still gives a full text, its number padded to eight hex
        // digits.
        QTest::newRow("a code not named") << qulonglong(0x1234) << u"unhandled exception EXCEPTION (0x00001234)"_s;
    }
    void exceptionError_namesTheCode()
    {
        QFETCH(qulonglong, code);
        QFETCH(QString, error);
        const last_words::Out out = last_words::exceptionError(static_cast<unsigned long>(code));
        // The size includes the closing zero, which lets the text be handed to write() as a plain
        // C string.
        QCOMPARE(out.bytes[out.size - 1], '\0');
        QCOMPARE(QString::fromUtf8(out.bytes.data()), error);
    }

    // What the Windows filter writes of a prepared record: the failed start first, then the record, its
    // crash.log block, the daily log line and the same line to standard error, every file closed.
    void write_thePreparedRecordThroughTheGivenCalls()
    {
        FatalSignal::Record record;
        record.crashDir = u"C:/kds/crashes"_s;
        record.countFile = u"C:/kds/crash_count.txt"_s;
        record.logFile = u"C:/kds/logs/app_20251215.log"_s;
        // One failed start is already counted, so the crash below must write 2.
        record.failedStarts = 1;
        record.appName = u"Vazzik辅助收银"_s;
        record.appSource = u"qt"_s;
        record.appVersion = u"1.0.3"_s;
        record.route = u"/kds/normal"_s;
        // Has to come before write(), which is given only the error text, the moment and the file
        // calls. Everything else must be ready by then.
        FatalSignal::prepare(record);

        const last_words::Moment moment = last_words::momentFromFileTime(fileTimeOf(1765792800, 1230000));
        const last_words::Out error = last_words::exceptionError(0xC0000005);
        last_words::write(error.bytes.data(), moment, kRecording);

        // Checked first, because the lines below index g_files up to 3.
        QCOMPARE(g_files.size(), size_t(4));
        for (const WrittenFile &file : g_files)
            QVERIFY2(file.closed, file.path.c_str());
        // The id is the moment in milliseconds since 1970, 1765792800 s and 123 ms, followed by
        // the category.
        const std::string id = "1765792800123_platformAsync";
        const QString sep = QDir::separator();
        // The record's paths use forward slashes, while the writer opens them with the platform's
        // own separator.
        const auto native = [&sep](QString path) { return path.replace(u'/', sep).toStdString(); };
        QCOMPARE(g_files[0].path, native(record.countFile));
        QVERIFY(!g_files[0].append);
        QCOMPARE(g_files[0].bytes, std::string("2"));
        QCOMPARE(g_files[1].path, native(record.crashDir + u"/crash_"_s) + id + ".json");
        QVERIFY(!g_files[1].append);
        // Parsing without exceptions gives a discarded value for bad text, so a failure can print
        // the bytes that were written.
        const Json json = Json::parse(g_files[1].bytes, nullptr, false);
        QVERIFY2(!json.is_discarded(), g_files[1].bytes.c_str());
        QCOMPARE(json.at("crashId").get<std::string>(), id);
        QCOMPARE(json.at("category").get<std::string>(), std::string("platformAsync"));
        QCOMPARE(json.at("error").get<std::string>(),
                 std::string("unhandled exception EXCEPTION_ACCESS_VIOLATION (0xC0000005)"));
        QCOMPARE(json.at("appVersion").get<std::string>(), std::string("1.0.3"));
        QCOMPARE(json.at("route").get<std::string>(), std::string("/kds/normal"));
        QVERIFY(json.at("timestamp").get<std::string>().find("T") != std::string::npos);
        QCOMPARE(g_files[2].path, native(record.crashDir + u"/crash.log"_s));
        // Appending keeps the blocks of earlier crashes, whereas the count and the JSON record are
        // written as whole files.
        QVERIFY(g_files[2].append);
        QVERIFY(g_files[2].bytes.find("[错误信息]\nunhandled exception EXCEPTION_ACCESS_VIOLATION")
                != std::string::npos);
        QVERIFY(g_files[2].bytes.find(id) != std::string::npos);
        QCOMPARE(g_files[3].path, native(record.logFile));
        QVERIFY(g_files[3].append);
        // The match starts after the time of the line, which is not compared, and ends with the
        // line break, so the line must be complete.
        QVERIFY2(g_files[3].bytes.find("] ERROR [system]: [CRASH] platformAsync @route=/kds/normal - "
                                       "{\"error\":\"unhandled exception EXCEPTION_ACCESS_VIOLATION (0xC0000005)\","
                                       "\"stack\":null}\n")
                     != std::string::npos,
                 g_files[3].bytes.c_str());
        QCOMPARE(g_standardError, g_files[3].bytes);
    }

    // Nothing prepared, or a record too large for the space kept aside: a crash writes nothing at all rather
    // than a cut record.
    void write_nothingWithoutAWholeRecord()
    {
        const last_words::Out error = last_words::exceptionError(0xC0000005);
        // Nothing is published yet. The empty moment does not matter, as no file may even be
        // opened.
        last_words::write(error.bytes.data(), {}, kRecording);
        QVERIFY(g_files.empty());

        last_words::Input input;
        input.countFile = "crash_count.txt";
        input.recordJson = std::string(20000, 'x');
        // The count file alone would fit, but publish() refuses the input as a whole, and the
        // write after it must not touch that file either.
        QVERIFY(!last_words::publish(input));
        last_words::write(error.bytes.data(), {}, kRecording);
        QVERIFY(g_files.empty());
        QVERIFY(g_standardError.empty());

        // The same input with a small record is accepted, so a refusal does not block a later
        // publish.
        input.recordJson = "{}";
        QVERIFY(last_words::publish(input));
        last_words::write(error.bytes.data(), {}, kRecording);
        // Only the count file has a path. The outputs without one are skipped, and with no earlier
        // failed start the count is 1.
        QCOMPARE(g_files.size(), size_t(1));
        QCOMPARE(g_files[0].bytes, std::string("1"));
    }
};

KDS_TEST_CLASS(LastWordsTest)
#include "last_words_test.moc"
