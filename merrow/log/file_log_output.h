#pragma once

#include "merrow/log/fifo_lock.h"
#include "merrow/log/log_service.h"

#include <QDate>
#include <QFile>
#include <QString>

namespace merrow {

class Clock;

struct FileLogOptions
{
    qint64 maxFileSize = 104857600; // 100 MiB
    int retentionDays = 15;
};

// The daily log files: "app_<date>.log", then "app_<date>_<n>.log" segments; a full segment is gzipped
// beside itself ("….log.gz"), and files older than the retention are removed at start-up. Writes are
// served one at a time in arrival order, each flushed when written.
class FileLogOutput : public LogOutput
{
public:
    FileLogOutput(FileLogOptions options, Clock &clock);
    ~FileLogOutput() override;

    // Finds and creates the folder, purges old files, opens the current segment. Never throws: a
    // failure is printed and the first record tries again.
    virtual merrow::Task<void> init();
    merrow::Task<void> output(LogRecord record) override;

    QString folder() const { return m_folder; }
    QString currentFilePath() const;
    const FileLogOptions &options() const { return m_options; }

    // USERPROFILE (HOME outside Windows) + "/merrow_logs": used when no log folder provider is set.
    static QString fallbackFolder();
    static void resetFallbackNoticeForTests();

private:
    merrow::Task<QString> lookUpFolder();
    void rotateIfNeeded();
    void compressAndRotate();
    void openSegment(const QString &name, const QDate &day);
    void closeSegment();
    QString chooseSegmentName(const QDate &day) const;
    int highestNumberedSegment(const QDate &day) const;
    void cleanOldLogs();
    QDate today() const;

    FileLogOptions m_options;
    Clock &m_clock;
    FifoLock m_lock;
    QString m_folder;
    QFile m_file;
    QDate m_fileDay; // the day the open segment belongs to
};

} // namespace merrow
