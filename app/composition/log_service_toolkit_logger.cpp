/*
 * Forwards each toolkit log call to the Log function of the same level, moving the optional data
 * on; of the four levels, only error passes a stack trace.
 */
#include "composition/log_service_toolkit_logger.h"

#include "core/log/log.h"

namespace kds {

void LogServiceToolkitLogger::debug(const QString &message, std::optional<Json> data)
{
    Log::debug(message, std::move(data));
}

void LogServiceToolkitLogger::info(const QString &message)
{
    Log::info(message);
}

void LogServiceToolkitLogger::warning(const QString &message)
{
    Log::warning(message);
}

void LogServiceToolkitLogger::error(const QString &message, std::optional<Json> data, const QString &stackTrace)
{
    Log::error(message, std::move(data), stackTrace);
}

} // namespace kds
