/*
 * Turns log entries, their levels and their categories into text and JSON. The enum values serve
 * as indexes into fixed text tables, and both toMap and toString build on the same helpers, so
 * their timestamps and labels match.
 */
#include "core/log/log_entry.h"

namespace kds {

namespace {
QString isoText(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
} // namespace

QString logLevelText(LogLevel level)
{
    // The order must follow LogLevel: warning has the value 2 and picks "WARNING". A new level
    // needs its text at the same place, or the index runs past the table.
    static const char *const texts[] = {"DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL"};
    return QString::fromLatin1(texts[int(level)]);
}

QString logCategoryText(LogCategory category)
{
    static const char *const texts[] = {"系统", "订单", "商品", "库存", "打印", "网络", "用户"};
    // These texts are not Latin-1, so they need the UTF-8 conversion.
    return QString::fromUtf8(texts[int(category)]);
}

QString logCategoryName(LogCategory category)
{
    static const char *const names[] = {"system", "order", "product", "inventory", "printer", "network", "user"};
    return QString::fromLatin1(names[int(category)]);
}

Json LogEntry::toMap() const
{
    Json m = Json::object();
    m["timestamp"] = isoText(timestamp);
    m["level"] = logLevelText(level);
    m["category"] = logCategoryText(category);
    m["message"] = message;
    // An absent value is written as an explicit null, so the key is present in every map.
    m["details"] = details ? Json(*details) : Json(nullptr);
    m["orderId"] = orderId ? Json(*orderId) : Json(nullptr);
    return m;
}

QString LogEntry::toString() const
{
    return u'[' + isoText(timestamp) + QStringLiteral("] [") + logLevelText(level) + QStringLiteral("] [")
        + logCategoryText(category) + QStringLiteral("] ") + message;
}

} // namespace kds
