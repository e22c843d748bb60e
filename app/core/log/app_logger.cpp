#include "app_logger.h"

#include "app_log_service.h"

namespace kds {

namespace {
merrow::LogService &toolkit()
{
    return merrow::LogService::instance();
}
} // namespace

void AppLogger::info(const QString &message)
{
    toolkit().info(message);
}

void AppLogger::warn(const QString &message)
{
    toolkit().warning(message);
}

void AppLogger::error(const QString &message)
{
    toolkit().error(message);
}

void AppLogger::log(const QString &message)
{
    toolkit().debug(message);
}

void AppLogger::i(LogType type, const QString &message)
{
    toolkit().info(u'[' + Log::label(type) + QStringLiteral("] ") + message);
}

void AppLogger::printerLog(const QString &message, merrow::LogLevel level)
{
    const QString line = QStringLiteral("[Printer] ") + message;
    LogLevel queued;
    if (level >= merrow::LogLevel::error) {
        toolkit().error(line);
        queued = LogLevel::error;
    } else if (level == merrow::LogLevel::warning) {
        toolkit().warning(line);
        queued = LogLevel::warning;
    } else if (level == merrow::LogLevel::info) {
        toolkit().info(line);
        queued = LogLevel::info;
    } else {
        toolkit().debug(line);
        queued = LogLevel::debug;
    }
    LogService::instance().printerLog(message, queued);
}

} // namespace kds
