/*
 * Passes messages on to the static Log functions, one line per call. printerLog alone also feeds
 * the application's queue, which is held by reference and must outlive this object.
 */
#include "core/log/app_logger.h"

#include "core/log/app_log_queue.h"

namespace kds {

AppLogger::AppLogger(AppLogQueue &queue)
    : m_queue(queue)
{ }

void AppLogger::info(const QString &message)
{
    Log::info(message);
}

void AppLogger::warn(const QString &message)
{
    Log::warning(message);
}

void AppLogger::error(const QString &message)
{
    Log::error(message);
}

void AppLogger::log(const QString &message)
{
    Log::debug(message);
}

void AppLogger::i(LogType type, const QString &message)
{
    Log::i(type, message);
}

void AppLogger::printerLog(const QString &message, merrow::LogLevel level)
{
    const QString line = QStringLiteral("[Printer] ") + message;
    // Two enums share the name here: the unqualified LogLevel is the queue's, merrow::LogLevel the
    // toolkit's. Each branch picks both the toolkit call and the queue's level, so the two records
    // agree.
    LogLevel queued;
    if (level >= merrow::LogLevel::error) {
        Log::error(line);
        queued = LogLevel::error;
    } else if (level == merrow::LogLevel::warning) {
        Log::warning(line);
        queued = LogLevel::warning;
    } else if (level == merrow::LogLevel::info) {
        Log::info(line);
        queued = LogLevel::info;
    } else {
        Log::debug(line);
        queued = LogLevel::debug;
    }
    // The queue gets the message without the "[Printer] " tag, since its entry carries the printer
    // category instead.
    m_queue.printerLog(message, queued);
}

} // namespace kds
