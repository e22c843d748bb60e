/*
 * Runs the file log output against real folders and files on disk, with a manual clock deciding
 * the date and time it sees. Qt Test calls init and cleanup around each test slot, so a test
 * starts with its own sandbox and clock. A typical test prepares files, awaits the output's init,
 * awaits one output call per record, then compares file names and bytes on disk. Other tests cover
 * the gzip helpers that rotation depends on, and the path through LogService up to a flush.
 */
#include "await.h"
#include "manual_clock.h"
#include "merrow/log/file_log_output.h"
#include "merrow/log/gzip.h"
#include "merrow/log/log_service.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// The fixed day lets the tests spell out file names such as app_2026-12-14.log.
const QDate dayD(2026, 12, 14);

// Gives an empty array when the file can't be opened, so a missing file and an empty one read the
// same.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folder must exist, since QFile doesn't create it; callers run mkpath first where
// needed. A failing QVERIFY here returns from this helper, not from the calling test.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Lists plain files and leaves folders out. In name order '.' comes before '_', so the unnumbered
// segment precedes _1, _2 and so on.
QStringList filesIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    return names;
}

// Stamps the record with the clock's present time. Two calls with the same message give the same
// line as long as the clock hasn't moved, which lets a test rebuild the line it expects.
LogRecord record(const Clock &clock, const QString &message)
{
    LogRecord r;
    r.timestampMicros = clock.nowMicros();
    r.level = LogLevel::info;
    r.message = message;
    return r;
}

// Every line written to a log file has the log line's form.
const QRegularExpression lineForm(
    u"^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}(\\d{3})?\\] (DEBUG|INFO|WARNING|ERROR) \\[\\w+\\]: "_s);

} // namespace

class FileLogOutputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<kdstest::ToolkitSandbox>();
        // Supplies the log folder provider; the fallback test builds a second sandbox without this
        // call.
        m_sandbox->useLogDir();
        m_clock = std::make_unique<kdstest::ManualClock>(QDateTime(dayD, QTime(9, 30)));
    }
    void cleanup()
    {
        m_clock.reset();
        m_sandbox.reset();
    }

    void records_areAppendedAsLinesOfTheDayFile()
    {
        FileLogOutput out({}, *m_clock);
        kdstest::awaitTask(out.init());
        QVERIFY(m_sandbox->consoleLines.contains(u"[FileLogOutput] 日志目录: "_s + m_sandbox->logDir()));
        LogRecord r = record(*m_clock, u"[DB] 数据库已打开"_s);
        // The non-ASCII value puts the data part through UTF-8 encoding as well as the message.
        r.data = Json{{"path", "C:/数据"}};
        kdstest::awaitTask(out.output(r));
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 二"_s)));
        const QString path = m_sandbox->logDir() + u"/app_2026-12-14.log"_s;
        QCOMPARE(out.currentFilePath(), path);
        const QByteArray content = readFile(path);
        // Compares whole bytes, so an extra line or a "\r\n" ending would fail. The expected text
        // comes from toLine itself, so the shape of a line is checked separately below.
        QCOMPARE(content, (r.toLine() + u"\n"_s + record(*m_clock, u"[T] 二"_s).toLine() + u"\n"_s).toUtf8());
        // Splitting after the last newline leaves an empty final piece, which the check lets
        // through.
        for (const QByteArray &line : content.split('\n'))
            QVERIFY(line.isEmpty() || lineForm.match(QString::fromUtf8(line)).hasMatch());
    }

    void newDay_goesToTheNewDaysFile()
    {
        FileLogOutput out({}, *m_clock);
        kdstest::awaitTask(out.init());
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 昨天"_s)));
        // One second past midnight is enough to change the file, with no second init.
        m_clock->setWallTime(QDateTime(dayD.addDays(1), QTime(0, 0, 1)));
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 今天"_s)));
        QCOMPARE(out.currentFilePath(), m_sandbox->logDir() + u"/app_2026-12-15.log"_s);
        QVERIFY(readFile(m_sandbox->logDir() + u"/app_2026-12-15.log"_s).contains("[T] 今天"));
        QVERIFY(!readFile(m_sandbox->logDir() + u"/app_2026-12-14.log"_s).contains("[T] 今天"));
    }

    void startup_reopensTheHighestSegment()
    {
        QDir().mkpath(m_sandbox->logDir());
        writeFile(m_sandbox->logDir() + u"/app_2026-12-14.log.gz"_s, *gzipCompress("a\n"));
        writeFile(m_sandbox->logDir() + u"/app_2026-12-14_1.log.gz"_s, *gzipCompress("b\n"));
        writeFile(m_sandbox->logDir() + u"/app_2026-12-14_2.log"_s, "c\n");
        // The number 9 belongs to another day and must not count, or the output would open a
        // segment above 2.
        writeFile(m_sandbox->logDir() + u"/app_2026-12-13_9.log"_s, "other day\n");
        FileLogOutput out({}, *m_clock);
        kdstest::awaitTask(out.init());
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 续写"_s)));
        QCOMPARE(out.currentFilePath(), m_sandbox->logDir() + u"/app_2026-12-14_2.log"_s);
        // The old content followed by "[" shows that the segment is appended to, not truncated.
        QVERIFY(readFile(out.currentFilePath()).startsWith("c\n["));
    }

    // When the day's last file is an archive, a new number is opened rather than the first name, whose
    // later rotation would overwrite app_D.log.gz.
    void startup_withOnlyArchives_opensTheNextNumber()
    {
        QDir().mkpath(m_sandbox->logDir());
        writeFile(m_sandbox->logDir() + u"/app_2026-12-14.log.gz"_s, *gzipCompress("a\n"));
        FileLogOutput out({}, *m_clock);
        kdstest::awaitTask(out.init());
        // The unnumbered archive counts as segment 0, so the next one is 1. The path is already
        // set before a record is written.
        QCOMPARE(out.currentFilePath(), m_sandbox->logDir() + u"/app_2026-12-14_1.log"_s);
    }

    void segmentOfExactlyTheLimit_isRotatedBeforeTheNextRecord()
    {
        const LogRecord r = record(*m_clock, u"[T] 0123456789"_s);
        // The limit is in bytes, so the line is measured as UTF-8, plus one for its newline.
        const qint64 lineSize = r.toLine().toUtf8().size() + 1;
        FileLogOutput out({.maxFileSize = 2 * lineSize, .retentionDays = 15}, *m_clock);
        kdstest::awaitTask(out.init());
        kdstest::awaitTask(out.output(r));
        kdstest::awaitTask(out.output(r));
        QCOMPARE(QFileInfo(out.currentFilePath()).size(), 2 * lineSize); // exactly the limit: not yet
        QCOMPARE(out.currentFilePath(), m_sandbox->logDir() + u"/app_2026-12-14.log"_s);
        // The size is checked before the write: with two lines the file has reached the limit, so
        // it is archived and the third line starts _1.
        kdstest::awaitTask(out.output(r));
        QCOMPARE(out.currentFilePath(), m_sandbox->logDir() + u"/app_2026-12-14_1.log"_s);
        QCOMPARE(QFileInfo(out.currentFilePath()).size(), lineSize);
        QCOMPARE(*gzipDecompress(readFile(m_sandbox->logDir() + u"/app_2026-12-14.log.gz"_s)),
                 (r.toLine() + u"\n"_s).toUtf8().repeated(2));
    }

    // Three rotations on one day leave three archives and the fourth segment open; writing stays in
    // the newest segment and no archive is ever overwritten.
    void threeRotations_keepEveryArchive()
    {
        // With a limit of one byte, a single line fills a segment. Record 0 goes into the empty
        // first file, and records 1 to 3 each cause a rotation first.
        FileLogOutput out({.maxFileSize = 1, .retentionDays = 15}, *m_clock);
        kdstest::awaitTask(out.init());
        for (int i = 0; i < 4; ++i)
            kdstest::awaitTask(out.output(record(*m_clock, u"[T] 第"_s + QString::number(i))));
        // The exact list also shows that the plain .log files are gone once archived.
        QCOMPARE(filesIn(m_sandbox->logDir()),
                 (QStringList{u"app_2026-12-14.log.gz"_s, u"app_2026-12-14_1.log.gz"_s, u"app_2026-12-14_2.log.gz"_s,
                              u"app_2026-12-14_3.log"_s}));
        for (int i = 0; i < 3; ++i) {
            // Segment 0 has no number in its name.
            const QString name = i == 0 ? u"app_2026-12-14.log.gz"_s : u"app_2026-12-14_%1.log.gz"_s.arg(i);
            const auto text = gzipDecompress(readFile(m_sandbox->logDir() + u'/' + name));
            QVERIFY2(text && text->contains(u"[T] 第%1"_s.arg(i).toUtf8()), qPrintable(name));
        }
        QVERIFY(readFile(out.currentFilePath()).contains("[T] 第3"));
    }

    void gzip_roundTripAndCutStreams()
    {
        QByteArray big;
        // Builds about 1.09 MB of nearly identical lines, which is why a ratio above five to one
        // can be expected.
        for (int i = 0; i < 20000; ++i)
            big += "[2026-12-14 09:30:00.000] INFO [system]: [T] 行 " + QByteArray::number(i) + '\n';
        const auto packed = gzipCompress(big);
        QVERIFY(packed && packed->size() < big.size() / 5);
        // These two bytes open a gzip stream.
        QVERIFY(packed->startsWith("\x1f\x8b"));
        QCOMPARE(*gzipDecompress(*packed), big);
        // Empty input is a valid round trip, distinct from the missing result that a failure
        // gives.
        QCOMPARE(*gzipDecompress(*gzipCompress(QByteArray())), QByteArray());
        // A cut stream must be reported as a failure, not returned as partial text.
        QVERIFY(!gzipDecompress(packed->left(packed->size() / 2)));
        QVERIFY(!gzipDecompress("not gzip at all"));
    }

    void failedCompression_keepsTheSegmentAsCompressedLog()
    {
        // A folder in the archive's place makes the compression fail.
        QVERIFY(QDir().mkpath(m_sandbox->logDir() + u"/app_2026-12-14.log.gz"_s));
        FileLogOutput out({.maxFileSize = 1, .retentionDays = 15}, *m_clock);
        kdstest::awaitTask(out.init());
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 一"_s)));
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 二"_s)));
        // The blocking folder isn't listed because filesIn skips folders. The first record sits in
        // the unnumbered segment, so init didn't take the folder for an archive, and writing moves
        // on to _1 although compression failed.
        QCOMPARE(filesIn(m_sandbox->logDir()),
                 (QStringList{u"app_2026-12-14_1.log"_s, u"app_2026-12-14_compressed.log"_s}));
        QVERIFY(readFile(m_sandbox->logDir() + u"/app_2026-12-14_compressed.log"_s).contains("[T] 一"));
    }

    void startup_purgesOnlyOldLogFiles()
    {
        const QString dir = m_sandbox->logDir();
        QDir().mkpath(dir);
        // The cut-off is 15 days before now (2026-11-29 09:30); a file's date counts from its midnight.
        const QStringList old = {u"app_2020-01-01_7.log.gz"_s, u"app_2026-11-29.log"_s};
        // Each name misses one condition: no date, a date still inside the period (midnight of
        // 11-30 is after the cut-off), an impossible date, another prefix, another extension.
        const QStringList kept = {u"app_notes.log"_s, u"app_2026-11-30_2.log.gz"_s, u"app_2026-13-45.log"_s,
                                  u"other_2020-01-01.log"_s, u"app_2020-01-01.txt"_s};
        for (const QString &n : old + kept)
            writeFile(dir + u'/' + n, "x\n");
        QVERIFY(QDir().mkpath(dir + u"/app_2020-01-02.log"_s)); // a folder named like a log file
        FileLogOutput out({}, *m_clock);
        kdstest::awaitTask(out.init());
        for (const QString &n : old)
            QVERIFY2(!QFileInfo::exists(dir + u'/' + n), qPrintable(n));
        for (const QString &n : kept)
            QVERIFY2(QFileInfo::exists(dir + u'/' + n), qPrintable(n));
        QVERIFY(QFileInfo(dir + u"/app_2020-01-02.log"_s).isDir());
    }

    void withoutProvider_fallsBackUnderTheUserProfileOnce()
    {
        kdstest::ToolkitSandbox sandbox; // no log folder provider
        const QByteArray previous = qgetenv("USERPROFILE");
        // Points the fallback at the sandbox, so the test doesn't write into the real user
        // profile.
        qputenv("USERPROFILE", sandbox.path().toUtf8());
        FileLogOutput first({}, *m_clock);
        kdstest::awaitTask(first.init());
        FileLogOutput second({}, *m_clock);
        kdstest::awaitTask(second.init());
        // Restored before the checks, because a failing check returns from the slot at once. A
        // null value means the variable was unset, which differs from being empty.
        if (previous.isNull())
            qunsetenv("USERPROFILE");
        else
            qputenv("USERPROFILE", previous);
        QCOMPARE(first.folder(), sandbox.path() + u"/merrow_logs"_s);
        QVERIFY(QFileInfo::exists(sandbox.path() + u"/merrow_logs/app_2026-12-14.log"_s));
        const QStringList notices = sandbox.consoleLines.filter(u"[merrow.FileLogOutput] 未配置 LogDirProvider"_s);
        // Two outputs were started, yet the notice appears once.
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().contains(sandbox.path() + u"/merrow_logs（Android 可能无写入权限）"_s));
    }

    // A folder that cannot be made fails the start-up quietly; each record tries again.
    void unusableFolder_dropsRecordsUntilItWorks()
    {
        QDir().mkpath(m_sandbox->path());
        writeFile(m_sandbox->logDir(), "a file where the folder should be");
        FileLogOutput out({}, *m_clock);
        kdstest::awaitTask(out.init());
        QVERIFY(!m_sandbox->consoleLines.filter(u"[FileLogOutput] 初始化失败: "_s).isEmpty());
        // This attempt fails too, and the record is dropped rather than kept for later, as the
        // last check confirms.
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 丢失"_s)));
        QVERIFY(out.currentFilePath().isEmpty());
        QVERIFY(QFile::remove(m_sandbox->logDir()));
        // No second init is needed: the output call itself sets up the folder and file.
        kdstest::awaitTask(out.output(record(*m_clock, u"[T] 写入"_s)));
        const QByteArray content = readFile(m_sandbox->logDir() + u"/app_2026-12-14.log"_s);
        QVERIFY(content.contains("[T] 写入"));
        QVERIFY(!content.contains("[T] 丢失"));
    }

    // Records that arrive while the first one waits for its folder are written after it, in order.
    void writes_areServedInArrivalOrder()
    {
        // Replaces the provider that the sandbox installed with one that answers after 10 on the
        // manual clock.
        ToolkitBridge::init(
            {.logDirProvider = std::make_shared<kdstest::SlowDirProvider>(*m_clock, m_sandbox->logDir(), 10)});
        FileLogOutput out({}, *m_clock); // not started: the first record looks the folder up
        // The tasks are held rather than awaited, so that all three are pending before the clock
        // moves.
        merrow::Task<void> a = out.output(record(*m_clock, u"[T] 1"_s));
        merrow::Task<void> b = out.output(record(*m_clock, u"[T] 2"_s));
        merrow::Task<void> c = out.output(record(*m_clock, u"[T] 3"_s));
        QVERIFY(!a.isReady() && !b.isReady() && !c.isReady());
        m_clock->advance(10);
        QVERIFY(a.isReady() && b.isReady() && c.isReady());
        const QList<QByteArray> lines = readFile(m_sandbox->logDir() + u"/app_2026-12-14.log"_s).split('\n');
        // Three lines plus the empty piece after the last newline.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].endsWith("[T] 1") && lines[1].endsWith("[T] 2") && lines[2].endsWith("[T] 3"));
    }

    // Through the service: the flush marker on disk means every earlier record is there too.
    void flush_leavesEverythingOnDisk()
    {
        LogService &log = LogService::instance();
        log.setClock(m_clock.get());
        kdstest::awaitTask(log.initialize(LogInitOptions{.enableFileLog = true, .enableConsole = false}));
        for (int i = 0; i < 5; ++i)
            log.info(u"[T] 行"_s + QString::number(i), Json{{"i", i}});
        // The info calls give nothing to await, so this is the point where the test waits for the
        // writes.
        kdstest::awaitTask(log.flush());
        const QList<QByteArray> lines = readFile(m_sandbox->logDir() + u"/app_2026-12-14.log"_s).split('\n');
        // Five records, the flush marker and the empty last piece.
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[4].endsWith("[T] 行4 - {\"i\":4}"));
        QVERIFY(lines[5].endsWith("INFO [system]: [merrow] flush 标记"));
    }

private:
    std::unique_ptr<kdstest::ToolkitSandbox> m_sandbox;
    std::unique_ptr<kdstest::ManualClock> m_clock;
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in this source file
// rather than in a header.
KDS_TEST_CLASS(FileLogOutputTest)
#include "file_log_output_test.moc"
