#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QString>
#include <optional>

namespace kds {

// Types of the application's short information lines (router, login guard).
enum class LogType { ui, performance, security };

// The application's one way into the toolkit logger: every line the application writes (a bracketed tag
// and a sentence, optional data) goes through here, and so do AppLogger and the toolkit's own lines
// (LogServiceToolkitLogger). Never fails towards its caller.
struct KDS_APP_EXPORT Log
{
    static void debug(const QString &message, std::optional<Json> data = std::nullopt);
    static void info(const QString &message, std::optional<Json> data = std::nullopt);
    static void warning(const QString &message, std::optional<Json> data = std::nullopt);
    static void error(const QString &message, std::optional<Json> data = std::nullopt,
                      const QString &stackTrace = QString());

    static QString label(LogType type); // "UI", "PERFORMANCE", "SECURITY"
    // The tagged information line "[UI] message".
    static void i(LogType type, const QString &message);
};

// Log::i with the ui type.
KDS_APP_EXPORT void logUI(const QString &message);

} // namespace kds
