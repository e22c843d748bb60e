#include "json.h"

#include "format_quantity.h"

namespace merrow {

const Json *jsonFind(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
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
    return qs(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Json> jsonParse(const QString &text)
{
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

} // namespace merrow
