#include "log.h"

#include "merrow/log/log_service.h"

namespace kds {

QString Log::label(LogTag tag)
{
    switch (tag) {
    case LogTag::ui:
        return QStringLiteral("UI");
    case LogTag::performance:
        return QStringLiteral("PERFORMANCE");
    case LogTag::security:
        return QStringLiteral("SECURITY");
    }
    return {};
}

void Log::i(LogTag tag, const QString &message)
{
    merrow::LogService::instance().info(u'[' + label(tag) + QStringLiteral("] ") + message);
}

void logUI(const QString &message)
{
    Log::i(LogTag::ui, message);
}

} // namespace kds
