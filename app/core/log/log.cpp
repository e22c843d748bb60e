/*
 * Forwards each line to the toolkit's single log service, moving the optional data along. The
 * tagged lines take one more step: logUI calls Log::i, which puts the label in brackets and goes
 * through info.
 */
#include "core/log/log.h"

#include "merrow/log/log_service.h"

namespace kds {

namespace {
merrow::LogService &toolkit()
{
    return merrow::LogService::instance();
}
} // namespace

void Log::debug(const QString &message, std::optional<Json> data)
{
    toolkit().debug(message, std::move(data));
}

void Log::info(const QString &message, std::optional<Json> data)
{
    toolkit().info(message, std::move(data));
}

void Log::warning(const QString &message, std::optional<Json> data)
{
    toolkit().warning(message, std::move(data));
}

void Log::error(const QString &message, std::optional<Json> data, const QString &stackTrace)
{
    toolkit().error(message, std::move(data), stackTrace);
}

QString Log::label(LogType type)
{
    switch (type) {
    case LogType::ui:
        return QStringLiteral("UI");
    case LogType::performance:
        return QStringLiteral("PERFORMANCE");
    case LogType::security:
        return QStringLiteral("SECURITY");
    }
    // Reached only for a value outside the enum; Log::i would then write "[] " before the message.
    return {};
}

void Log::i(LogType type, const QString &message)
{
    // For LogType::performance and the message "done" the line reads "[PERFORMANCE] done".
    info(u'[' + label(type) + QStringLiteral("] ") + message);
}

void logUI(const QString &message)
{
    Log::i(LogType::ui, message);
}

} // namespace kds
