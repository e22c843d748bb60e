/*
 * Sets up and clears the process-wide toolkit state around one test, and records what the toolkit
 * logger is told. The constructor resets everything before it installs the console sink, the
 * logger, the database folder and the log capture; the destructor resets again and removes the
 * sink.
 */
#include "toolkit_sandbox.h"

#include "merrow/core/merrow.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/database/multi_database_manager.h"
#include "merrow/log/console.h"
#include "merrow/log/file_log_output.h"

#include <QDir>

namespace kdstest {

void RecordingToolkitLogger::debug(const QString &message, std::optional<Json> data)
{
    entries.append({QStringLiteral("debug"), message, std::move(data), {}});
}

void RecordingToolkitLogger::info(const QString &message)
{
    entries.append({QStringLiteral("info"), message, std::nullopt, {}});
}

void RecordingToolkitLogger::warning(const QString &message)
{
    entries.append({QStringLiteral("warning"), message, std::nullopt, {}});
}

void RecordingToolkitLogger::error(const QString &message, std::optional<Json> data, const QString &stackTrace)
{
    entries.append({QStringLiteral("error"), message, std::move(data), stackTrace});
}

// The level must match exactly and the prefix is case-sensitive; an empty prefix matches every
// message of the level. Results keep the order of logging.
QList<RecordingToolkitLogger::Entry> RecordingToolkitLogger::find(const QString &level, const QString &prefix) const
{
    QList<Entry> found;
    for (const Entry &e : entries)
        if (e.level == level && e.message.startsWith(prefix))
            found.append(e);
    return found;
}

ToolkitSandbox::ToolkitSandbox()
    : logger(std::make_shared<RecordingToolkitLogger>())
{
    resetAll();
    merrow::setConsoleSink([this](const QString &line) { consoleLines.append(line); });
    merrow::ToolkitBridge::init({.logger = logger});
    useDbDir();
    logCapture = LogCapture::attach();
}

ToolkitSandbox::~ToolkitSandbox()
{
    // Runs before the members are destroyed, so the temporary folder still exists during the
    // reset.
    resetAll();
    // The sink captures this and must not outlive the sandbox.
    merrow::setConsoleSink({});
}

void ToolkitSandbox::useLogDir()
{
    merrow::ToolkitBridge::init({.logDirProvider = std::make_shared<merrow::FixedDirProvider>(logDir())});
    useDbDir();
}

void ToolkitSandbox::useDbDir()
{
    // mkpath also succeeds when the folder exists, so repeated calls do no harm.
    QDir().mkpath(dbDir());
    merrow::ToolkitBridge::setDbPathProvider(std::make_shared<merrow::FixedDirProvider>(dbDir()));
}

void ToolkitSandbox::resetAll()
{
    merrow::MultiDatabaseManager::resetForTests();
    merrow::CrashHandler::resetForTests();
    merrow::CrashFileWriter::resetForTests();
    merrow::LogService::resetForTests();
    merrow::ToolkitBridge::resetForTests();
    merrow::Merrow::resetForTests();
    merrow::FileLogOutput::resetFallbackNoticeForTests();
}

} // namespace kdstest
