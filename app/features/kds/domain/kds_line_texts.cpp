/*
 * Builds the texts for an order line: its label on screen and in speech, the description of an
 * action on it, and the reasons around returning a dish. The two label functions line up
 * candidates in the order of the priority mode and take the first that is not empty. KdsAttrUtils
 * turns attribute text, either JSON or a plain comma list, into one readable string. Apart from
 * constant lists built on first use, nothing is kept between calls.
 */
#include "kds_line_texts.h"

#include "l10n/kds_localizations.h"
#include "merrow/utils/format_quantity.h"
#include "models/kds_models.h"
#include "models/queue_models.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Presence decides, not content: a value that is set but empty still wins over the second one.
QString firstOf(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a ? *a : b ? *b : QString();
}

} // namespace

// Each candidate is empty when its main value is, so the loop at the end skips it. With table A3
// and serial 12, table mode gives A3, the table suffix in brackets, then /12. Without a table it
// falls to the meal number, then the serial.
QString kdsTableLabel(const SalesDetail &line, PriorityMode priority, const KdsLocalizations &texts)
{
    const QString table = firstOf(line.showTableName, line.tableName);
    const QString serial = firstOf(line.showSerial, line.printSerial);
    const QString meal = firstOf(line.showMealNo, line.mealNo);
    const QString t = texts.text(tk::kds_table_suffix_table);
    const QString m = texts.text(tk::kds_table_suffix_meal_no);
    const QString s = texts.text(tk::kds_table_suffix_serial);
    auto tableForm = [&](const QString &after) -> QString {
        return table.isEmpty() ? QString() : table + u'(' + t + u")/"_s + after;
    };
    const QString mealForm = meal.isEmpty() ? QString() : meal + u'(' + m + u')';
    const QString serialForm = serial.isEmpty() ? QString() : serial + u'(' + s + u')';
    QStringList candidates;
    switch (priority) {
    case PriorityMode::table:
        candidates = {tableForm(serial), mealForm, serialForm};
        break;
    case PriorityMode::mealNo:
        candidates = {mealForm, tableForm(serial), serialForm};
        break;
    case PriorityMode::serial:
        // The table form is reached here only when the serial is empty, so it carries the meal
        // number instead.
        candidates = {serialForm, tableForm(meal), mealForm};
        break;
    }
    for (const QString &c : candidates)
        if (!c.isEmpty())
            return c;
    return {};
}

// Uses the same order of priority as the on-screen label but leaves out suffixes and slashes, so
// that the bare number is spoken. A line without table, meal number or serial falls back to its
// channel.
QString kdsOrderLabelForSpeech(const std::optional<SalesDetail> &line, PriorityMode priority)
{
    if (!line)
        return {};
    const QString table = firstOf(line->showTableName, line->tableName);
    const QString meal = firstOf(line->showMealNo, line->mealNo);
    const QString serial = firstOf(line->showSerial, line->printSerial);
    QStringList candidates;
    switch (priority) {
    case PriorityMode::table:
        candidates = {table, meal, serial};
        break;
    case PriorityMode::mealNo:
        candidates = {meal, table, serial};
        break;
    case PriorityMode::serial:
        candidates = {serial, table, meal};
        break;
    }
    for (const QString &c : candidates)
        if (!c.isEmpty())
            return c;
    if (!line->channel || line->channel->isEmpty())
        return {};
    // A known channel code gives its spoken name; an unknown one is returned as it stands.
    if (const std::optional<Channel> channel = channelFromCode(line->channel))
        return channelInfo(*channel).spoken;
    return *line->channel;
}

// The queue number field can also hold event markers, which must not be taken for a number to
// call. The match is exact, including case.
bool isRealCallNo(const std::optional<QString> &queueNo)
{
    if (!queueNo || queueNo->isEmpty())
        return false;
    static const QStringList markers = {CallInfo::markerNewOrder, CallInfo::markerNewItem, CallInfo::markerTimeout,
                                        CallInfo::markerUrge,     CallInfo::markerCalledDish, u"rush_order"_s};
    return !markers.contains(*queueNo);
}

// Table A3, sales number 1001 and item Noodles give "A3 | 1001 的 Noodles". With neither table nor
// number, the item name stands alone.
QString kdsSubjectOf(const SalesDetail &line)
{
    QStringList parts;
    const QString table = firstOf(line.showTableName, line.tableName).trimmed();
    if (!table.isEmpty())
        parts.append(table);
    const QString salesNo = line.salesNo.value_or(QString()).trimmed();
    if (!salesNo.isEmpty())
        parts.append(salesNo);
    QString subject;
    if (!parts.isEmpty())
        subject = parts.join(u" | "_s) + u" 的 "_s;
    subject += line.itemName.value_or(QString()).trimmed();
    // Removes the space left after 的 when the item has no name.
    return subject.trimmed();
}

// The quantity comes from the caller first, then from a positive currCrossoutNum, then from
// productionNum without its sign, so -2 counts as 2. A caller's 0 is a set value: it stops the
// fallback and leaves the suffix out.
QString kdsActionLabel(const QString &action, const std::optional<SalesDetail> &item, std::optional<double> qty,
                       const std::optional<QString> &scopeTitle, const QString &unit)
{
    // scopeTitle counts only when there is no item, even if the item yields an empty subject.
    const QString subject = item ? kdsSubjectOf(*item) : scopeTitle ? scopeTitle->trimmed() : QString();
    std::optional<double> quantity = qty;
    if (!quantity && item) {
        if (item->currCrossoutNum > 0)
            quantity = item->currCrossoutNum;
        else if (item->productionNum != 0)
            quantity = std::fabs(item->productionNum);
    }
    const QString suffix =
        quantity && *quantity != 0 ? QString(u" x"_s + merrow::formatQuantity(*quantity) + unit) : QString();
    return subject.isEmpty() ? QString(action + suffix) : QString(subject + u' ' + action + suffix);
}

// With 5 sold, 1 returned, 2 crossed out and 1 in production, 1 is left. The result is not
// clamped, so it can be zero or negative.
double returnableQty(const SalesDetail &line)
{
    return line.salesQty - line.returnQty - line.crossoutNum - line.productionNum;
}

// The order of the checks matters. With 5 sold and 5 returned, the second check would also hold,
// as 0 >= 0, and give the wrong reason.
QString kdsRetreatSkipReason(const SalesDetail &line)
{
    if (line.returnQty >= line.salesQty)
        return u"已全部退菜"_s;
    if (line.crossoutNum >= line.salesQty - line.returnQty)
        return u"已全部出品"_s;
    if (line.productionNum > 0)
        return u"制作中，不可退"_s;
    return u"无可退数量"_s;
}

// The position of each reason is its link to a text key in kdsRetreatReasonLabel, so both lists
// must be changed together and kept the same length.
const QStringList &kdsRetreatReasons()
{
    static const QStringList reasons = {u"食材不足"_s, u"食材损坏"_s, u"设备故障"_s, u"制作失败"_s, u"客人退菜"_s,
                                        u"菜品问题"_s, u"出菜太慢"_s, u"下错单"_s,   u"其他"_s};
    return reasons;
}

QString kdsRetreatReasonLabel(const KdsLocalizations &texts, const QString &reason)
{
    static const TextKey keys[] = {tk::retreat_reason_insufficient, tk::retreat_reason_damaged,
                                   tk::retreat_reason_equipment,    tk::retreat_reason_make_failed,
                                   tk::retreat_reason_guest,        tk::retreat_reason_dish_issue,
                                   tk::retreat_reason_too_slow,     tk::retreat_reason_wrong_order,
                                   tk::retreat_reason_other};
    const qsizetype i = kdsRetreatReasons().indexOf(reason);
    // A reason outside the list, such as free text, is shown unchanged.
    return i < 0 ? reason : texts.text(keys[i]);
}

Json kdsCallDetailPayloadOf(const SalesDetail &line)
{
    return line.toFullMap();
}

namespace KdsAttrUtils {

namespace {

// Splits strings at commas, so "hot,sour" adds two values, and takes numbers and booleans as text.
// Null and nested objects or arrays add nothing.
void collect(const Json &value, QStringList &out)
{
    if (value.is_string()) {
        for (const QString &piece : merrow::qs(value.get<std::string>()).split(u','))
            if (!piece.trimmed().isEmpty())
                out.append(piece.trimmed());
    } else if (value.is_number() || value.is_boolean()) {
        const QString text = merrow::jsonTextForm(value).trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
}

QStringList splitPlain(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u','))
        if (!piece.trimmed().isEmpty())
            out.append(piece.trimmed());
    return out;
}

// A key holding null counts as absent, so the search goes on to the next key.
const Json *firstPresent(const Json &map, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (const Json *v = merrow::jsonFind(map, key); v && !v->is_null())
            return v;
    return nullptr;
}

QString attrTextOf(const Json *value)
{
    return value && !value->is_null() ? merrow::jsonTextForm(*value).trimmed() : QString();
}

} // namespace

// Text that is not JSON is split as a comma list. [{"value":"hot,sour"},"large"] gives hot, sour
// and large. A bare JSON scalar such as 5 gives an empty list, which formatText makes up for.
QStringList parseValues(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<Json> decoded = merrow::jsonParse(text.trimmed());
    if (!decoded)
        return splitPlain(text);
    QStringList out;
    if (decoded->is_object()) {
        for (auto it = decoded->begin(); it != decoded->end(); ++it)
            collect(it.value(), out);
    } else if (decoded->is_array()) {
        for (const Json &element : *decoded) {
            if (element.is_object()) {
                // Takes one value per object, preferring value over the two name keys.
                if (const Json *v = firstPresent(element, {"value", "itemName", "name"}))
                    collect(*v, out);
            } else {
                collect(element, out);
            }
        }
    }
    return out;
}

// Like parseValues, but keeps names: both {"Spice":"hot"} and [{"name":"Spice","value":"hot"}]
// give Spice:hot. An entry without a value is dropped, and one without a name shows its value
// alone.
QStringList parseNameValues(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<Json> decoded = merrow::jsonParse(text.trimmed());
    if (!decoded)
        return parseValues(text);
    QStringList out;
    auto add = [&out](const QString &name, const QString &value) {
        if (!value.isEmpty())
            out.append(name.isEmpty() ? value : name + u':' + value);
    };
    if (decoded->is_object()) {
        for (auto it = decoded->begin(); it != decoded->end(); ++it)
            add(merrow::qs(it.key()).trimmed(), attrTextOf(&it.value()));
    } else if (decoded->is_array()) {
        for (const Json &element : *decoded) {
            if (element.is_object())
                add(attrTextOf(firstPresent(element, {"name", "itemName"})), attrTextOf(merrow::jsonFind(element, "value")));
            else
                out.append(parseValues(merrow::jsonDump(element)));
        }
    }
    return out;
}

// Tries three readings, richest first. [{"name":"Large"}] has no value, so the name form is empty
// and parseValues supplies Large. For the text 5 both lists are empty and the trimmed text itself
// is returned.
QString formatText(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    QStringList parts = parseNameValues(*text);
    if (parts.isEmpty())
        parts = parseValues(*text);
    if (parts.isEmpty())
        return text->trimmed();
    return parts.join(u"、"_s);
}

} // namespace KdsAttrUtils

} // namespace kds
