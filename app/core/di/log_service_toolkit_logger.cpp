/*
 * Forwards the toolkit's log calls to LogService, looking the service up on each call, so the
 * logger holds no state of its own.
 */
#include "log_service_toolkit_logger.h"

#include "merrow/log/log_service.h"

namespace kds {

void LogServiceToolkitLogger::debug(const QString &message, std::optional<Json> data)
{
    merrow::LogService::instance().debug(message, std::move(data));
}

void LogServiceToolkitLogger::info(const QString &message)
{
    merrow::LogService::instance().info(message);
}

void LogServiceToolkitLogger::warning(const QString &message)
{
    merrow::LogService::instance().warning(message);
}

void LogServiceToolkitLogger::error(const QString &message, std::optional<Json> data, const QString &stackTrace)
{
    merrow::LogService::instance().error(message, std::move(data), stackTrace);
}

// The function-local static is built on the first call, and C++ guarantees a single construction
// even when threads race to it.
const std::shared_ptr<LogServiceToolkitLogger> &LogServiceToolkitLogger::instance()
{
    static const std::shared_ptr<LogServiceToolkitLogger> logger = std::make_shared<LogServiceToolkitLogger>();
    return logger;
}

} // namespace kds
