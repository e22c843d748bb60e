#include "log.h"

#include "merrow/log/log_service.h"

namespace kds {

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
    return {};
}

void Log::i(LogType type, const QString &message)
{
    merrow::LogService::instance().info(u'[' + label(type) + QStringLiteral("] ") + message);
}

void logUI(const QString &message)
{
    Log::i(LogType::ui, message);
}

} // namespace kds
