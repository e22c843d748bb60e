/*
 * Turns master data and cashier rows into the lists the sold-out screen works with. The functions
 * keep no state: goods and categories are filtered once, then narrowed by category, added to a
 * working list or matched with what the cashier returns. Goods are identified by spuId, except in
 * cashier rows, which are matched by name.
 */
#include "features/soldout/kds_sold_out_rules.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Missing text and text that is no whole number both count as 0.
int soldoutInt(const std::optional<QString> &text)
{
    return text ? int(soldoutWholeNumber(*text).value_or(0)) : 0;
}

} // namespace

QList<SoldoutItem> soldoutGoodsOf(const QList<ItemSku> &skus)
{
    QList<SoldoutItem> goods;
    QSet<QString> seen;
    for (const ItemSku &sku : skus) {
        if (soldoutInt(sku.isSys) == 1 || soldoutInt(sku.useType) == 1)
            continue;
        const QString spuId = sku.spuId.value_or(QString());
        // Several SKUs can share one spuId and the first one wins: ids A, A, B give two items.
        if (seen.contains(spuId))
            continue;
        seen.insert(spuId);
        goods.append(SoldoutItem{spuId, sku.itemName.value_or(QString()), sku.cateId.value_or(QString()),
                                 sku.cateName.value_or(QString()), soldoutInt(sku.soldoutStatus),
                                 soldoutInt(sku.currentNum)});
    }
    return goods;
}

QList<SoldoutCategory> soldoutCategoriesOf(const QList<Category> &categories)
{
    QList<SoldoutCategory> out;
    for (const Category &c : categories) {
        const QString id = c.id.value_or(QString());
        // This id gets no chip of its own; soldoutGoodsIn treats it like no category and returns
        // all goods.
        if (id == u"999999"_s)
            continue;
        out.append(SoldoutCategory{id, c.cateName ? *c.cateName : c.name.value_or(QString())});
    }
    return out;
}

QList<SoldoutItem> soldoutGoodsIn(const QList<SoldoutItem> &goods, const std::optional<QString> &cateId)
{
    if (!cateId || *cateId == u"999999"_s)
        return goods;
    QList<SoldoutItem> out;
    for (const SoldoutItem &item : goods)
        if (item.cateId == *cateId)
            out.append(item);
    return out;
}

// A new entry starts at the goods' own number if that is positive, otherwise at 1. Goods with 5
// start at 5, and adding them again gives 6.
void soldoutAdd(QList<SoldoutItem> &working, const SoldoutItem &goods)
{
    for (SoldoutItem &entry : working) {
        if (entry.spuId == goods.spuId) {
            ++entry.currentNum;
            return;
        }
    }
    SoldoutItem entry = goods;
    entry.currentNum = goods.currentNum > 0 ? goods.currentNum : 1;
    working.append(entry);
}

QList<SoldoutItem> soldoutFromCashier(const QList<SoldoutItem> &rows, const QList<SoldoutItem> &goods)
{
    QList<SoldoutItem> out;
    // The first goods item of each name, found in one step per row (rows x goods comparisons took seconds
    // for a large store).
    QHash<QString, qsizetype> firstByName;
    firstByName.reserve(goods.size());
    for (qsizetype i = 0; i < goods.size(); ++i)
        if (!firstByName.contains(goods[i].itemName))
            firstByName.insert(goods[i].itemName, i);
    for (const SoldoutItem &row : rows) {
        // Rows whose name is not among the goods are dropped; the others keep the cashier's order.
        const auto found = firstByName.constFind(row.itemName);
        if (found == firstByName.cend())
            continue;
        // Ids and category come from the local goods, and only the quantity is taken from the row.
        SoldoutItem entry = goods[*found];
        entry.soldoutStatus = 0;
        entry.currentNum = row.currentNum;
        out.append(entry);
    }
    return out;
}

} // namespace kds
