#pragma once

#include "log_capture.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/log/log_service.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace kdstest {

// A ToolkitLogger that keeps what it is told.
class RecordingToolkitLogger final : public merrow::ToolkitLogger
{
public:
    struct Entry
    {
        QString level; // "debug", "info", "warning", "error"
        QString message;
        std::optional<Json> data;
        QString stackTrace;
    };

    void debug(const QString &message, std::optional<Json> data = std::nullopt) override;
    void info(const QString &message) override;
    void warning(const QString &message) override;
    void error(const QString &message, std::optional<Json> data = std::nullopt,
               const QString &stackTrace = QString()) override;

    QList<Entry> entries;
    // The entries of one level whose message starts with prefix.
    QList<Entry> find(const QString &level, const QString &prefix) const;
};

// Gives one test a clean toolkit: everything process-wide is reset, the database and log folders point
// into a fresh temporary folder, console lines are captured instead of printed, the toolkit logger
// records, and a log capture sees every log record. Undone when it goes out of scope.
class ToolkitSandbox
{
public:
    ToolkitSandbox();
    ~ToolkitSandbox();

    QString path() const { return m_dir.path(); }
    QString dbDir() const { return m_dir.path() + QStringLiteral("/databases"); }
    QString logDir() const { return m_dir.path() + QStringLiteral("/logs"); }

    // Points the log folder provider at logDir() (ToolkitBridge::init keeps the others).
    void useLogDir();
    // Points the database folder at dbDir(); call again after anything that runs ToolkitBridge::init.
    void useDbDir();

    std::shared_ptr<RecordingToolkitLogger> logger;
    std::shared_ptr<LogCapture> logCapture;
    QStringList consoleLines;

private:
    static void resetAll();
    QTemporaryDir m_dir;
};

} // namespace kdstest
