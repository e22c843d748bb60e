#pragma once

#include "merrow/core/task.h"
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace merrow {

class Clock;

struct CollectedFiles
{
    QList<QFileInfo> files; // in the order the folder listing gives them (by name)
    qint64 totalSize = 0;
};

// Chooses the files of one diagnostics upload.
class LogFileCollector
{
public:
    virtual ~LogFileCollector() = default;
    virtual merrow::Task<CollectedFiles> collectLogs(int days, bool includeDb) = 0;
};

// The daily log files of the last `days` days from the bridge's log folder. A file's age is the first
// yyyy-MM-dd date in its name (local midnight); a name without a date counts as recent.
class LogDirFileCollector final : public LogFileCollector
{
public:
    // The application's: prefix "app_", suffixes ".log" and ".log.gz", name "LogDirFileCollector".
    LogDirFileCollector(QString prefix, QStringList suffixes, QString name, Clock &clock);
    merrow::Task<CollectedFiles> collectLogs(int days, bool includeDb) override;

    // Pure rule: taken when the name fits and its date is not before cutoff.
    bool accepts(const QString &fileName, const QDateTime &cutoff) const;

private:
    QString m_prefix;
    QStringList m_suffixes;
    QString m_name;
    Clock &m_clock;
};

// Every crash file (name starting with the prefix, compared in lower case) of the crash folder.
class CrashDirFileCollector final : public LogFileCollector
{
public:
    // crashDir gives the folder cached by the crash file writer ("" or "未初始化" when unknown).
    CrashDirFileCollector(QString prefix, std::function<QString()> crashDir);
    merrow::Task<CollectedFiles> collectLogs(int days, bool includeDb) override;

private:
    QString m_prefix;
    std::function<QString()> m_crashDir;
};

// No files: an upload of the databases alone.
class EmptyLogFileCollector final : public LogFileCollector
{
public:
    merrow::Task<CollectedFiles> collectLogs(int, bool) override { co_return CollectedFiles{}; }
};

} // namespace merrow
