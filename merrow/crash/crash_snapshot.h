#pragma once

#include "merrow/utils/json.h"

#include <QString>
#include <optional>

namespace merrow {

class Clock;

// What caught an error.
enum class CrashCategory { uiBuild, platformAsync, zoneUncaught };
QString crashCategoryName(CrashCategory category); // "uiBuild", ...

// Set by the application before the handler is installed.
struct CrashAppInfo
{
    QString appName;
    QString appSource;
    QString appVersion;
};

// One crash, as written to the crash files.
struct CrashSnapshot
{
    QString crashId; // epoch milliseconds + "_" + category
    qint64 timestampMicros = 0;
    QString category;
    QString route;
    QString error;
    std::optional<QString> stackTrace; // the first 100 lines
    std::optional<QString> fullDetails; // the UI engine's full description (uiBuild only)
    Json device = Json::object();
    QString appName;
    QString appSource;
    QString appVersion;

    static CrashSnapshot fromException(const CrashAppInfo &appInfo, const QString &categoryName, const QString &error,
                                       const QString &fullDetails, const QString &route, const QString &stack,
                                       const Clock &clock);
    // The machine: platform, OS version, locale, executable, processors.
    static Json deviceInfo();

    // The crash file's JSON object, keys in their fixed order.
    Json toJson() const;
    // The block appended to crash.log, every line ending with a line feed.
    QString toLogBlock() const;
};

} // namespace merrow
