/*
 * Turns the JSON map of one digital menu into a KdmMenuItem, replacing what is absent or unusable
 * by defaults. The settings come as a text or as an object: a text first goes through
 * parseSettings, and both forms then end in intervalOf, which alone decides what counts as an
 * interval.
 */
#include "records/kdm_menu_item.h"

#include "records/map_read.h"

#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

std::optional<Json> KdmMenuItem::parseSettings(const QString &text)
{
    // The text is searched, not parsed as JSON, so a brace text cut off after "time": 8 still
    // gives 8. No sign is matched: the plain text "-3" gives 3, while a brace text with "time": -3
    // gives nothing.
    static const QRegularExpression timeKey(u"\"time\"\\s*:\\s*(\\d+(?:\\.\\d+)?)"_s);
    static const QRegularExpression number(u"(\\d+(?:\\.\\d+)?)"_s);
    const QRegularExpressionMatch m = (text.trimmed().startsWith(u'{') ? timeKey : number).match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    return Json{{"time", ok ? value : 0.0}};
}

qint64 KdmMenuItem::intervalOf(const Json *time)
{
    constexpr qint64 fallback = 5;
    if (!time)
        return fallback;
    if (time->is_number_integer()) {
        const qint64 n = saturatedInteger(*time);
        return n >= 1 ? n : fallback;
    }
    if (time->is_number_float()) {
        // 2.5 becomes 3. The bound 9.2e18 lies just below 2^63, from where on the conversion to
        // qint64 would be undefined.
        const double d = time->get<double>();
        // std::round rounds halves away from zero; a real too large to convert falls back.
        if (!(d > 0) || !std::isfinite(d) || d >= 9.2e18)
            return fallback;
        return qint64(std::round(d));
    }
    return fallback;
}

KdmMenuItem KdmMenuItem::fromMap(const Json &map)
{
    KdmMenuItem item;
    if (const Json *urls = merrow::jsonFind(map, "urls"); urls && urls->is_array()) {
        for (const Json &u : *urls) {
            const QString text = u.is_null() ? u"null"_s : merrow::jsonTextForm(u);
            if (!text.isEmpty())
                item.urls.append(text);
        }
    }
    const Json *settings = merrow::jsonFind(map, "settings");
    // An empty text, like settings of another kind, leaves the member's initial 5 in place.
    if (settings && settings->is_string() && !settings->get_ref<const std::string &>().empty()) {
        const std::optional<Json> parsed = parseSettings(merrow::qs(settings->get<std::string>()));
        item.intervalSeconds = parsed ? intervalOf(merrow::jsonFind(*parsed, "time")) : 5;
    } else if (settings && settings->is_object()) {
        item.intervalSeconds = intervalOf(merrow::jsonFind(*settings, "time"));
    }
    const Json *id = merrow::jsonFind(map, "id");
    // A missing id becomes the text "null", so two menus without one share the same id.
    item.id = id && !id->is_null() ? merrow::jsonTextForm(*id) : u"null"_s;
    const Json *name = merrow::jsonFind(map, "menuName");
    item.menuName = name && !name->is_null() ? merrow::jsonTextForm(*name) : QString();
    const Json *mode = merrow::jsonFind(map, "menuMode");
    item.menuMode = mode && !mode->is_null() ? merrow::jsonTextForm(*mode) : u"SP"_s;
    return item;
}

} // namespace kds
