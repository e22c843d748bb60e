/*
 * Converts between stored display settings and the rows of on/off switches for categories, tables
 * and dishes. The row builders combine the store's records with a parsed hide map to decide what
 * is shown, and the scopeRowsOf overloads turn the rows back into DisplayScope records. The
 * functions keep no state, and the rows come out in the order of the input.
 */
#include "features/scope/display_scope_rows.h"

#include "engine/config/kds_display_scope.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QString scopeText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString firstScopeText(const std::optional<QString> &first, const std::optional<QString> &second)
{
    // Only an unset first value falls through to the second; one that is set but empty is used as
    // it is.
    return first ? *first : scopeText(second);
}

HideMap hideMapOf(const std::optional<QString> &text)
{
    // An unset text gives an empty map, in which no id is listed.
    return text ? KdsDisplayScope::parseHideMap(*text) : HideMap();
}

DisplayScope scopeRow(DisplayScopeType type, const QString &id, const QString &name, const QString &code, bool shown)
{
    DisplayScope row;
    row.type = displayScopeTypeCode(type);
    row.targetId = id;
    row.targetName = name;
    row.targetCode = code;
    row.isShow = shown;
    return row;
}

} // namespace

KdsItemSetting DishScopeRow::setting() const
{
    return KdsItemSetting{sku, shown, minutes};
}

QList<ScopeSwitchRow> categoryScopeRows(const QList<Category> &categories, const std::optional<QString> &hiddenMap,
                                        bool hideUnlisted)
{
    const HideMap hidden = hideMapOf(hiddenMap);
    QList<ScopeSwitchRow> rows;
    for (const Category &category : categories) {
        const QString id = scopeText(category.id);
        // The entry that stands for all targets gets no switch of its own, since each row controls
        // a single category.
        if (id == kAllTargetsId)
            continue;
        // A listed id follows its entry in the map; hideUnlisted decides only for ids missing from
        // it. With hideUnlisted true, a category not in the map starts hidden.
        const bool shown = hidden.contains(id) ? !KdsDisplayScope::isHidden(hidden, id) : !hideUnlisted;
        rows.append(
            {id, firstScopeText(category.cateName, category.name), scopeText(category.cateCode), {}, {}, shown});
    }
    return rows;
}

QList<ScopeSwitchRow> tableScopeRows(const QList<StoreTable> &tables, const std::optional<QString> &hiddenMap)
{
    const HideMap hidden = hideMapOf(hiddenMap);
    QList<ScopeSwitchRow> rows;
    for (const StoreTable &table : tables) {
        const QString id = scopeText(table.id);
        if (id == kAllTargetsId)
            continue;
        // A table without either name is labelled by its id, so id 7 reads 桌台7.
        const QString name = table.name ? *table.name : table.tableName ? *table.tableName : u"桌台"_s + id;
        rows.append({id, name, scopeText(table.tableCode), scopeText(table.areaCode), scopeText(table.areaName),
                     !KdsDisplayScope::isHidden(hidden, id)});
    }
    return rows;
}

QList<DishScopeRow> dishScopeRows(const QList<ItemSku> &skus, const QList<KdsDeviceItem> &deviceItems,
                                  const std::optional<QString> &hiddenMap)
{
    const HideMap hidden = hideMapOf(hiddenMap);
    QHash<QString, qint64> deviceMinutes;
    for (const KdsDeviceItem &item : deviceItems) {
        // Entries with an empty item id are left out, because a sku without an item id is looked
        // up under the empty text below and would pick up their minutes. For a repeated id the
        // last entry wins.
        if (item.itemId && !item.itemId->isEmpty() && item.timeout)
            deviceMinutes.insert(*item.itemId, *item.timeout);
    }
    QList<DishScopeRow> rows;
    rows.reserve(skus.size());
    for (const ItemSku &sku : skus) {
        DishScopeRow row;
        // The key is the row's position, counted from 0, so it stays unique even when several skus
        // share a dish id.
        row.key = QString::number(rows.size());
        row.spuId = scopeText(sku.spuId);
        row.itemId = scopeText(sku.itemId);
        row.itemName = scopeText(sku.itemName);
        row.itemCode = scopeText(sku.itemCode);
        row.cateId = scopeText(sku.cateId);
        // The device's own minutes come first, then the sku's, then 15: a device value of 8 beats
        // a sku value of 20.
        row.minutes = deviceMinutes.value(row.itemId, sku.timeout.value_or(15));
        row.shown = !KdsDisplayScope::isDishHidden(hidden, row.spuId);
        row.sku = sku;
        rows.append(std::move(row));
    }
    return rows;
}

QList<DisplayScope> scopeRowsOf(DisplayScopeType type, const QList<ScopeSwitchRow> &rows)
{
    QList<DisplayScope> out;
    for (const ScopeSwitchRow &r : rows)
        out.append(scopeRow(type, r.id, r.name, r.code, r.shown));
    return out;
}

QList<DisplayScope> scopeRowsOf(const QList<DishScopeRow> &rows)
{
    QList<DisplayScope> out;
    // The target is the spuId, the same id dishScopeRows looks up in the hide map, so a saved
    // switch is found again under that id.
    for (const DishScopeRow &r : rows)
        out.append(scopeRow(DisplayScopeType::item, r.spuId, r.itemName, r.itemCode, r.shown));
    return out;
}

} // namespace kds
