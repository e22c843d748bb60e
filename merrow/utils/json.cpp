/*
 * Looks up values in JSON maps, turns values into text and parses text into values. Both
 * jsonParse() overloads end in the UTF-8 one, which checks the nesting depth before the parser
 * runs, so too deep a text never becomes a value. Missing keys come back as nullptr, unusable text
 * as nullopt.
 */
#include "json.h"

#include "format_quantity.h"

namespace merrow {

const Json *jsonFind(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    // The pointer leads into the map itself: ordered_json keeps its entries in a vector, so
    // inserting a key may leave it dangling.
    return it == map.end() ? nullptr : &*it;
}

const Json *jsonPresent(const Json &map, std::string_view key)
{
    const Json *v = jsonFind(map, key);
    return v && !v->is_null() ? v : nullptr;
}

bool jsonAbsent(const Json &map, std::string_view key)
{
    const Json *v = jsonFind(map, key);
    return v == nullptr || v->is_null();
}

QString jsonTextForm(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return qs(value.get_ref<const std::string &>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        QString text = ecmaNumberToString(d);
        const bool plainWhole =
            !text.contains(u'.') && !text.contains(u'e') && !text.contains(u'N') && !text.contains(u'I');
        // 3.0 gives "3" and becomes "3.0"; 1e21 gives "1e+21" and stays, as do NaN and Infinity,
        // recognised by their N and I.
        if (plainWhole)
            text += QStringLiteral(".0");
        return text;
    }
    case Json::value_t::null:
        return QStringLiteral("null");
    default:
        return jsonDump(value);
    }
}

QString jsonDump(const Json &value)
{
    // Invalid UTF-8 is replaced by U+FFFD, where the default handler would throw.
    return qs(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool jsonDepthWithin(std::string_view utf8, int maxDepth)
{
    int depth = 0;
    JsonTextTracker text;
    for (const char c : utf8) {
        if (!text.structural(c))
            continue;
        if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // An unmatched closer leaves depth at 0; a negative depth would let later openers nest
            // past maxDepth unnoticed.
            --depth;
        }
    }
    return true;
}

std::optional<Json> jsonParse(std::string_view utf8)
{
    if (!jsonDepthWithin(utf8))
        return std::nullopt;
    Json parsed = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::optional<Json> jsonParse(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return jsonParse(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace merrow
