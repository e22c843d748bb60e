/*
 * Turns a dish's attribute text into lists and one display line. formatText tries parseNameValues
 * first, then parseValues, then the raw text, so each step catches what the one before left empty.
 * Both parsers try JSON first and treat text that does not parse as comma-separated pieces.
 */
#include "engine/state/kds_attr_utils.h"

#include "merrow/utils/json.h"

namespace kds::KdsAttrUtils {

namespace {

QStringList commaPieces(const QString &text)
{
    QStringList out;
    const QStringList pieces = text.split(u',');
    for (const QString &piece : pieces)
        if (!piece.trimmed().isEmpty())
            out.append(piece.trimmed());
    return out;
}

// A string may hold several values, so "hot, sweet" adds two entries, while a number or boolean
// adds one. Null, nested objects and nested lists add nothing.
void collectValue(QStringList &out, const Json &value)
{
    if (value.is_string()) {
        out += commaPieces(QString::fromStdString(value.get<std::string>()));
    } else if (value.is_number() || value.is_boolean()) {
        const QString text = merrow::jsonTextForm(value).trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
}

const Json *firstPresent(const Json &map, std::initializer_list<const char *> keys)
{
    // A null counts as absent, so {"value":null,"itemName":"Hot"} yields "Hot"; an empty string
    // counts as present and ends the search.
    for (const char *key : keys)
        if (const Json *v = merrow::jsonFind(map, key); v && !v->is_null())
            return v;
    return nullptr;
}

QString textOf(const Json *value)
{
    return value && !value->is_null() ? merrow::jsonTextForm(*value).trimmed() : QString();
}

} // namespace

QStringList parseValues(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const std::optional<Json> parsed = merrow::jsonParse(trimmed);
    if (!parsed)
        return commaPieces(trimmed);
    QStringList out;
    if (parsed->is_object()) {
        for (const Json &value : *parsed)
            collectValue(out, value);
    } else if (parsed->is_array()) {
        for (const Json &item : *parsed) {
            if (item.is_object()) {
                if (const Json *v = firstPresent(item, {"value", "itemName", "name"}))
                    collectValue(out, *v);
            } else {
                collectValue(out, item);
            }
        }
    }
    return out;
}

QStringList parseNameValues(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const std::optional<Json> parsed = merrow::jsonParse(trimmed);
    if (!parsed)
        return parseValues(text);
    QStringList out;
    auto add = [&out](const QString &name, const QString &value) {
        // A pair without a value is dropped even when it has a name, which can leave the whole
        // list empty.
        if (!value.isEmpty())
            out.append(name.isEmpty() ? value : name + u':' + value);
    };
    if (parsed->is_object()) {
        for (auto it = parsed->begin(); it != parsed->end(); ++it)
            add(QString::fromStdString(it.key()).trimmed(), textOf(&it.value()));
    } else if (parsed->is_array()) {
        for (const Json &item : *parsed) {
            if (!item.is_object()) {
                out += parseValues(merrow::jsonDump(item));
                continue;
            }
            add(textOf(firstPresent(item, {"name", "itemName"})), textOf(merrow::jsonFind(item, "value")));
        }
    }
    return out;
}

QString formatText(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return QString();
    QStringList parts = parseNameValues(*text);
    // Needed for items that have only a name: [{"name":"Hot"}] gives no pair, but parseValues
    // falls back to the name and yields "Hot".
    if (parts.isEmpty())
        parts = parseValues(*text);
    // JSON without any usable value, such as "{}", is shown as it stands.
    if (parts.isEmpty())
        return text->trimmed();
    return parts.join(QStringLiteral("、"));
}

} // namespace kds::KdsAttrUtils
