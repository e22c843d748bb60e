/*
 * Collects the facts of one crash in a value and renders them in two forms, a JSON object and a
 * text block. fromException() fills the value with the time, the shortened stack and the machine's
 * data; toJson() and toLogBlock() then only read it. An empty stack or empty full details stay
 * unset, which becomes null in the JSON and a left-out section in the text.
 */
#include "crash_snapshot.h"

#include "merrow/crash/stack_trace.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

namespace merrow {

QString crashCategoryName(CrashCategory category)
{
    switch (category) {
    case CrashCategory::uiBuild:
        return QStringLiteral("uiBuild");
    case CrashCategory::platformAsync:
        return QStringLiteral("platformAsync");
    case CrashCategory::zoneUncaught:
        return QStringLiteral("zoneUncaught");
    }
    // Reached for a value outside the enumeration; the name is then empty.
    return QString();
}

Json CrashSnapshot::deviceInfo()
{
#ifdef Q_OS_WIN
    const QString platform = QStringLiteral("windows");
#else
    const QString platform = QSysInfo::kernelType();
#endif
    // The executable's path needs an application object; without one the entry is an empty text.
    return Json{{"platform", platform},
                {"version", QString(QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion())},
                {"locale", QLocale::system().name()},
                {"executable", QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString()},
                {"processors", QThread::idealThreadCount()}};
}

CrashSnapshot CrashSnapshot::fromException(const CrashAppInfo &appInfo, const QString &categoryName,
                                           const QString &error, const QString &fullDetails, const QString &route,
                                           const QString &stack, const Clock &clock)
{
    CrashSnapshot s;
    s.timestampMicros = clock.nowMicros();
    // For example 1700000000000_uiBuild. Two crashes of one category within the same millisecond
    // share an id.
    s.crashId = QString::number(clock.nowMs()) + u'_' + categoryName;
    s.category = categoryName;
    s.route = route;
    s.error = error;
    if (!stack.isEmpty())
        s.stackTrace = firstLines(stack, 100);
    if (!fullDetails.isEmpty())
        s.fullDetails = fullDetails;
    s.device = deviceInfo();
    s.appName = appInfo.appName;
    s.appSource = appInfo.appSource;
    s.appVersion = appInfo.appVersion;
    return s;
}

Json CrashSnapshot::toJson() const
{
    QString stamp = formatLogTime(timestampMicros);
    // Index 10 is the character right after a date such as 2024-01-05; replacing it with T gives
    // the ISO 8601 form. The line relies on formatLogTime() starting with a ten-character date.
    stamp[10] = u'T';
    Json j = Json::object();
    j["crashId"] = crashId;
    j["timestamp"] = stamp;
    j["appName"] = appName;
    j["appSource"] = appSource;
    j["appVersion"] = appVersion;
    j["category"] = category;
    j["route"] = route;
    j["error"] = error;
    j["stackTrace"] = stackTrace ? Json(*stackTrace) : Json(nullptr);
    j["fullDetails"] = fullDetails ? Json(*fullDetails) : Json(nullptr);
    j["device"] = device;
    j["recentLogs"] = Json::array();
    return j;
}

QString CrashSnapshot::toLogBlock() const
{
    const QString rule(60, QChar(0x2550));
    // A key missing from device gives an empty text, so the block can still be written.
    const auto text = [this](const char *key) {
        const Json *v = jsonFind(device, key);
        return v ? jsonTextForm(*v) : QString();
    };
    QStringList lines = {
        rule,
        QStringLiteral("  崩溃时间: ") + formatLogTime(timestampMicros),
        QStringLiteral("  崩溃ID:   ") + crashId,
        QStringLiteral("  分类:     ") + category,
        QStringLiteral("  页面:     ") + route,
        QStringLiteral("  平台:     ") + text("platform") + u' ' + text("version"),
        rule,
        QString(),
        QStringLiteral("[错误信息]"),
        error,
        QString(),
    };
    if (fullDetails && !fullDetails->isEmpty())
        lines << QStringLiteral("[完整详情（含出错 widget 源码位置）]") << *fullDetails << QString();
    if (stackTrace && !stackTrace->isEmpty())
        lines << QStringLiteral("[堆栈跟踪]") << *stackTrace << QString();
    // Each section ends with an empty entry, so the block closes with a blank line: an error "X"
    // with no further sections ends as "X" and two line feeds.
    return lines.join(u'\n') + u'\n';
}

} // namespace merrow
