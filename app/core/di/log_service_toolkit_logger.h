#pragma once

#include "app_entry.h"
#include "merrow/core/toolkit_bridge.h"

namespace kds {

// The toolkit's logger as the application installs it: every call goes to the toolkit's LogService at
// the same level, so the toolkit's own lines land in the same console and files as the application's.
class KDS_APP_EXPORT LogServiceToolkitLogger final : public merrow::ToolkitLogger
{
public:
    void debug(const QString &message, std::optional<Json> data = std::nullopt) override;
    void info(const QString &message) override;
    void warning(const QString &message) override;
    void error(const QString &message, std::optional<Json> data = std::nullopt,
               const QString &stackTrace = QString()) override;

    // The one instance of the process.
    static const std::shared_ptr<LogServiceToolkitLogger> &instance();
};

} // namespace kds
