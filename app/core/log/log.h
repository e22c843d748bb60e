#pragma once

#include "app_entry.h"

#include <QString>

namespace kds {

// Tags of the application's short information lines (router, login guard).
enum class LogTag { ui, performance, security };

// Static shortcuts for tagged information lines: one toolkit info line "[UI] message".
struct KDS_APP_EXPORT Log
{
    static QString label(LogTag tag); // "UI", "PERFORMANCE", "SECURITY"
    static void i(LogTag tag, const QString &message);
};

// Log::i with the ui tag.
KDS_APP_EXPORT void logUI(const QString &message);

} // namespace kds
