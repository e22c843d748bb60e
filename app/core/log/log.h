#pragma once

#include "app_entry.h"

#include <QString>

namespace kds {

// Types of the application's short information lines (router, login guard).
enum class LogType { ui, performance, security };

// Static shortcuts for tagged information lines: one toolkit info line "[UI] message".
struct KDS_APP_EXPORT Log
{
    static QString label(LogType type); // "UI", "PERFORMANCE", "SECURITY"
    static void i(LogType type, const QString &message);
};

// Log::i with the ui type.
KDS_APP_EXPORT void logUI(const QString &message);

} // namespace kds
