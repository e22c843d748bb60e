/*
 * Appends log records to daily files, starting a numbered segment when the open one is full and
 * archiving the old one. init() finds the folder, deletes expired logs and opens a segment;
 * output() takes the lock, opens a file if there is none, rotates if needed and writes one line.
 * The next segment number is worked out from the file names in the folder, so numbering continues
 * after a restart. Helpers report trouble by throwing, and init() and output() turn that into a
 * console line or a dropped record.
 */
#include "file_log_output.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/log/console.h"
#include "merrow/log/gzip.h"
#include "merrow/utils/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

namespace merrow {

namespace {

// Shared by all outputs in the process, so the fallback notice is printed once, not once per
// output.
bool &fallbackNoticeShown()
{
    static bool shown = false;
    return shown;
}

QString dateText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString firstSegmentName(const QDate &day)
{
    return QStringLiteral("app_") + dateText(day) + QStringLiteral(".log");
}

QString numberedSegmentName(const QDate &day, int n)
{
    return QStringLiteral("app_") + dateText(day) + u'_' + QString::number(n) + QStringLiteral(".log");
}

// One file of a day: its segment number (0 for the un-numbered first) and whether it is still a
// plain segment or already an archive (gzipped, or left as "_compressed.log").
struct DayFile
{
    int number = 0;
    bool segment = false;
};

// For the given day, "_3.log.gz" gives number 3 as an archive and a plain ".log" gives number 0 as
// a segment. Names of other days, and numbers too large for an int, give nullopt and take no part
// in numbering.
std::optional<DayFile> parseDayFile(const QString &name, const QDate &day)
{
    static const QRegularExpression pattern(
        QStringLiteral("^app_(\\d{4}-\\d{2}-\\d{2})(?:_(\\d+))?(\\.log|\\.log\\.gz|_compressed\\.log)$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch() || m.captured(1) != dateText(day))
        return std::nullopt;
    DayFile f;
    bool ok = true;
    f.number = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    f.segment = m.captured(3) == QLatin1String(".log");
    return f;
}

[[noreturn]] void fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

} // namespace

FileLogOutput::FileLogOutput(FileLogOptions options, Clock &clock)
    : m_options(options)
    , m_clock(clock)
{ }

FileLogOutput::~FileLogOutput() = default;

QString FileLogOutput::currentFilePath() const
{
    return m_file.isOpen() ? m_file.fileName() : QString();
}

QString FileLogOutput::fallbackFolder()
{
    QString base = qEnvironmentVariable("USERPROFILE");
    if (base.isEmpty()) {
#ifdef Q_OS_WIN
        base = QStringLiteral("C:\\");
#else
        base = qEnvironmentVariable("HOME", QDir::homePath());
#endif
    }
    return base + QStringLiteral("/merrow_logs");
}

void FileLogOutput::resetFallbackNoticeForTests()
{
    fallbackNoticeShown() = false;
}

QDate FileLogOutput::today() const
{
    return m_clock.now().date();
}

merrow::Task<QString> FileLogOutput::lookUpFolder()
{
    QString folder;
    if (const auto provider = ToolkitBridge::logDirProvider()) {
        folder = co_await provider->logDirPath();
    } else {
        folder = fallbackFolder();
        if (!fallbackNoticeShown()) {
            fallbackNoticeShown() = true;
            printConsoleLine(QStringLiteral("[merrow.FileLogOutput] 未配置 LogDirProvider，文件日志回退到 ") + folder
                             + QStringLiteral("（Android 可能无写入权限）。请调用 Merrow.init(config: "
                                              "MerrowConfig(logDirProvider: DefaultLogDirProvider(), "
                                              "enableFileLog: true))"));
        }
    }
    // Applies to the provider's path and the fallback alike; the caller stores the folder only if
    // both checks pass.
    if (folder.isEmpty())
        fail(QStringLiteral("empty log folder"));
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create folder ") + folder);
    co_return folder;
}

merrow::Task<void> FileLogOutput::init()
{
    try {
        // Must come first, since the cleaning and the opening both work in m_folder. If the lookup
        // throws, m_folder is not assigned and output() can look it up again.
        m_folder = co_await lookUpFolder();
        cleanOldLogs();
        rotateIfNeeded();
        printConsoleLine(QStringLiteral("[FileLogOutput] 日志目录: ") + m_folder);
    } catch (const std::exception &e) {
        printConsoleLine(QStringLiteral("[FileLogOutput] 初始化失败: ") + QString::fromUtf8(e.what()));
    }
}

merrow::Task<void> FileLogOutput::output(LogRecord record)
{
    // The lock stays held across the folder lookup below, so records that arrive meanwhile wait
    // and are written in the order they came. The holder only releases, so it must be created
    // after the lock is obtained.
    co_await m_lock.acquire();
    FifoLockHolder holder(m_lock);
    if (!m_file.isOpen()) {
        // Tried again for each record while no file is open, so logging starts once the folder
        // becomes usable. A failure here prints nothing.
        try {
            if (m_folder.isEmpty())
                m_folder = co_await lookUpFolder();
            rotateIfNeeded();
        } catch (...) { }
        if (!m_file.isOpen())
            co_return; // no file to write to: the record is dropped
    }
    try {
        rotateIfNeeded();
        const QByteArray line = record.toLine().toUtf8() + '\n';
        // A partial write counts as a failure too. The flush then hands each record to the system
        // at once instead of leaving it in the buffer.
        if (m_file.write(line) != line.size())
            fail(m_file.errorString());
        if (!m_file.flush())
            fail(m_file.errorString());
    } catch (const std::exception &e) {
        printConsoleLine(QStringLiteral("[FileLogOutput] 写入失败: ") + QString::fromUtf8(e.what()));
    }
}

void FileLogOutput::rotateIfNeeded()
{
    const QDate day = today();
    // Switch files only when the open segment belongs to another day. After a rotation the open
    // segment is a numbered one of today, and writing goes on there.
    if (m_file.isOpen() && (m_fileDay != day || !QFileInfo::exists(m_file.fileName())))
        closeSegment();
    if (!m_file.isOpen())
        openSegment(chooseSegmentName(day), day);
    // Tested after opening, so a full segment that was reopened is rotated as well. It runs before
    // the write, so a segment can pass the limit by one line: with a limit of 1000, a 50-byte line
    // added at 990 gives 1040, and the next record rotates.
    if (m_file.size() >= m_options.maxFileSize)
        compressAndRotate();
}

QString FileLogOutput::chooseSegmentName(const QDate &day) const
{
    // The highest segment of the day is reopened. When an archive carries the highest number (its
    // segment is gone), a new number is opened instead, so that no archive can ever be overwritten.
    int highestSegment = -1;
    int highestArchive = -1;
    const QStringList names = QDir(m_folder).entryList(QDir::Files);
    for (const QString &name : names) {
        const auto f = parseDayFile(name, day);
        if (!f)
            continue;
        int &slot = f->segment ? highestSegment : highestArchive;
        slot = std::max(slot, f->number);
    }
    // Segments 0 and 2 with archive 1 reopen number 2. Segment 2 beside archive 2 opens number 3,
    // since a tie means that number is already archived. Archive 0 alone opens number 1.
    if (highestSegment >= 0 && highestSegment > highestArchive)
        return highestSegment == 0 ? firstSegmentName(day) : numberedSegmentName(day, highestSegment);
    if (highestArchive >= 0)
        return numberedSegmentName(day, highestArchive + 1);
    return firstSegmentName(day);
}

// Archives count here as well as segments, so the caller's next number is unused by either. With
// no file for the day it returns 0 and the next number is 1.
int FileLogOutput::highestNumberedSegment(const QDate &day) const
{
    int highest = 0;
    const QStringList names = QDir(m_folder).entryList(QDir::Files);
    for (const QString &name : names) {
        if (const auto f = parseDayFile(name, day))
            highest = std::max(highest, f->number);
    }
    return highest;
}

void FileLogOutput::openSegment(const QString &name, const QDate &day)
{
    if (!QDir().mkpath(m_folder))
        fail(QStringLiteral("cannot create folder ") + m_folder);
    m_file.setFileName(QDir(m_folder).filePath(name));
    // Append keeps the earlier records of a reopened segment. m_fileDay is set only after the open
    // succeeds.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        fail(m_file.errorString());
    m_fileDay = day;
}

void FileLogOutput::closeSegment()
{
    m_file.flush();
    m_file.close();
    m_fileDay = QDate();
}

void FileLogOutput::compressAndRotate()
{
    const QString segment = m_file.fileName();
    closeSegment();

    bool compressed = false;
    {
        QFile source(segment);
        const QString archive = segment + QStringLiteral(".gz");
        // An existing archive is never replaced. QSaveFile puts the data under the final name only
        // on commit, and the segment is removed only after that, so a failed compression does not
        // lose records.
        if (!QFileInfo::exists(archive) && source.open(QIODevice::ReadOnly)) {
            const auto gz = gzipCompress(source.readAll());
            source.close();
            QSaveFile target(archive);
            if (gz && target.open(QIODevice::WriteOnly) && target.write(*gz) == gz->size() && target.commit())
                compressed = QFile::remove(segment);
        }
    }
    if (!compressed && QFileInfo::exists(segment)) {
        QString kept = segment;
        // Replaces the four characters of ".log": "app_x_2.log" becomes "app_x_2_compressed.log",
        // which parseDayFile still counts as number 2.
        kept.replace(kept.size() - 4, 4, QStringLiteral("_compressed.log"));
        QFile::rename(segment, kept); // a failure leaves the segment where it is, under its number
    }

    const QDate day = today();
    // The number is chosen after archiving, from the files now in the folder. The day is read
    // afresh, so a rotation just past midnight opens number 1 of the new day.
    openSegment(numberedSegmentName(day, highestNumberedSegment(day) + 1), day);
}

void FileLogOutput::cleanOldLogs()
{
    static const QRegularExpression pattern(QStringLiteral("^app_(\\d{4}-\\d{2}-\\d{2}).*\\.(log|gz)$"));
    // Age is judged by the day in the file name, counted from its midnight. With 7 days kept and
    // the time noon on the 10th, the cutoff is noon on the 3rd: the file of the 3rd goes and that
    // of the 4th stays. The 64-bit cast keeps the product from overflowing an int.
    const qint64 cutoffMicros = m_clock.nowMicros() - qint64(m_options.retentionDays) * 86400LL * 1000000LL;
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch m = pattern.match(entry.fileName());
        if (!m.hasMatch())
            continue;
        const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            continue;
        if (day.startOfDay().toMSecsSinceEpoch() * 1000 < cutoffMicros)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace merrow
