#pragma once

#include "core/app_export.h"
#include "merrow/core/toolkit_bridge.h"

namespace kds {

// The toolkit's logger as the application installs it: every call goes through the application's log
// facade to the toolkit's LogService at the same level, so the toolkit's own lines land in the same
// console and files as the application's. Stateless: the start-up installs one in the toolkit bridge.
class KDS_APP_EXPORT LogServiceToolkitLogger final : public merrow::ToolkitLogger
{
public:
    void debug(const QString &message, std::optional<Json> data = std::nullopt) override;
    void info(const QString &message) override;
    void warning(const QString &message) override;
    void error(const QString &message, std::optional<Json> data = std::nullopt,
               const QString &stackTrace = QString()) override;
};

} // namespace kds
