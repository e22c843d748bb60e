#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace kds {

// Levels and categories of the application's own log queue (not the toolkit logger's).
enum class LogLevel { debug, info, warning, error, critical };
enum class LogCategory { system, order, product, inventory, printer, network, user };

KDS_APP_EXPORT QString logLevelText(LogLevel level); // "DEBUG", "INFO", ...
KDS_APP_EXPORT QString logCategoryText(LogCategory category); // "系统", "订单", ...
KDS_APP_EXPORT QString logCategoryName(LogCategory category); // "system", "order", ...

// One structured entry of the application's log queue.
struct KDS_APP_EXPORT LogEntry
{
    QDateTime timestamp; // local
    LogLevel level = LogLevel::info;
    LogCategory category = LogCategory::system;
    QString message;
    std::optional<QString> details;
    std::optional<QString> orderId;
    bool synced = false;

    // timestamp (ISO-8601 local), level, category (shown texts), message, details, orderId.
    Json toMap() const;
    // "[2026-03-05T07:08:09.000] [INFO] [系统] message"
    QString toString() const;

    bool operator==(const LogEntry &) const = default;
};

} // namespace kds
