/*
 * Composes the wording for a dish line from its optional name, number and quantity fields, for
 * labels, notices and returns. Nothing here changes a line or keeps state between calls; the only
 * shared data is a fixed list of return reasons, whose order the label lookup relies on. A notice
 * is built in layers: the subject comes first, then the action and the quantity are put after it.
 */
#include "engine/orders/kds_line_texts.h"

#include "core/l10n/kds_localizations.h"
#include "merrow/utils/format_quantity.h"
#include "records/kds_models.h"
#include "records/queue_models.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Presence decides, not content: a present but empty first value still wins over a filled second
// one.
QString firstOf(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a ? *a : b ? *b : QString();
}

} // namespace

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
        // The table form is reached only when the serial is empty, so here it carries the meal
        // number instead.
        candidates = {serialForm, tableForm(meal), mealForm};
        break;
    }
    for (const QString &c : candidates)
        if (!c.isEmpty())
            return c;
    return {};
}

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
    // Without a dish name the text would end in the connector's blank; trimming leaves "A1 的".
    return subject.trimmed();
}

QString kdsActionLabel(const QString &action, const std::optional<SalesDetail> &item, std::optional<double> qty,
                       const std::optional<QString> &scopeTitle, const QString &unit)
{
    // A given item decides the subject even if its own comes out empty; the scope title counts
    // only without an item.
    const QString subject = item ? kdsSubjectOf(*item) : scopeTitle ? scopeTitle->trimmed() : QString();
    std::optional<double> quantity = qty;
    // An explicit quantity wins, even 0, which then shows no suffix. Otherwise the line supplies
    // it: currCrossoutNum 0 with productionNum -2 gives 2, since a negative value means out of
    // making.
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

double returnableQty(const SalesDetail &line)
{
    return line.salesQty - line.returnQty - line.crossoutNum - line.productionNum;
}

// The order of the tests matters: with 3 sold and 3 returned, the second test would hold too (0 >=
// 0) and report the line as served.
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

const QStringList &kdsRetreatReasons()
{
    static const QStringList reasons = {u"食材不足"_s, u"食材损坏"_s, u"设备故障"_s, u"制作失败"_s, u"客人退菜"_s,
                                        u"菜品问题"_s, u"出菜太慢"_s, u"下错单"_s,   u"其他"_s};
    return reasons;
}

QString kdsRetreatReasonLabel(const KdsLocalizations &texts, const QString &reason)
{
    // Paired by position with kdsRetreatReasons(): a reason added or moved there needs the same
    // change here, or the index picks a wrong key or runs past the array.
    static const TextKey keys[] = {
        tk::retreat_reason_insufficient, tk::retreat_reason_damaged,     tk::retreat_reason_equipment,
        tk::retreat_reason_make_failed,  tk::retreat_reason_guest,       tk::retreat_reason_dish_issue,
        tk::retreat_reason_too_slow,     tk::retreat_reason_wrong_order, tk::retreat_reason_other};
    const qsizetype i = kdsRetreatReasons().indexOf(reason);
    return i < 0 ? reason : texts.text(keys[i]);
}

Json kdsCallDetailPayloadOf(const SalesDetail &line)
{
    return line.toFullMap();
}

} // namespace kds
