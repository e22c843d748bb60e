#pragma once

#include "core/app_export.h"
#include "core/log/log.h"
#include "merrow/log/log_service.h"

namespace kds {

class AppLogQueue;

// The logging facade of the printer services and screens: one toolkit log line per call (through Log),
// plus the printer's entries in the application's log queue. Any number may exist over the container's one
// queue. Never fails towards its caller.
class KDS_APP_EXPORT AppLogger
{
public:
    explicit AppLogger(AppLogQueue &queue);

    void info(const QString &message);
    void warn(const QString &message);
    void error(const QString &message); // without a stack trace
    void log(const QString &message); // debug level
    // "[UI] message" at info level.
    void i(LogType type, const QString &message);
    // "[Printer] message" at the toolkit level the level maps to (error and above -> error, warning,
    // info, below info -> debug), then the bare message into the log queue at the same mapped level.
    void printerLog(const QString &message, merrow::LogLevel level = merrow::LogLevel::info);

private:
    AppLogQueue &m_queue;
};

} // namespace kds
