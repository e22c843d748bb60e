#pragma once

#include "core/app_export.h"
#include "link/cashier_messages.h"
#include "records/store_master.h"

#include <QList>
#include <QString>
#include <optional>

namespace kds {

// The rules of the sold-out list: goods and categories from the store's master data, the goods pages, the
// working list and the cashier's rows. Pure functions; the screen keeps the results. A goods item and an entry
// of the working list are the cashier's SoldoutItem.

// One category chip.
struct KDS_APP_EXPORT SoldoutCategory
{
    QString id;
    QString cateName;
    bool operator==(const SoldoutCategory &) const = default;
};

inline constexpr int kSoldoutGoodsPerPage = 12;
inline constexpr int kSoldoutChipsPerPage = 7;

// The goods: the store's sizes that are neither system items nor of the excluded use, once per spuId.
KDS_APP_EXPORT QList<SoldoutItem> soldoutGoodsOf(const QList<ItemSku> &skus);
// The category chips: every category but the boards' own "全部" ("999999"), named cateName, else name.
KDS_APP_EXPORT QList<SoldoutCategory> soldoutCategoriesOf(const QList<Category> &categories);

// Cut into pages of size (the last may be shorter); none for an empty list.
template <typename T> QList<QList<T>> soldoutPages(const QList<T> &items, int size)
{
    QList<QList<T>> pages;
    for (qsizetype i = 0; i < items.size(); i += size)
        pages.append(items.mid(i, size));
    return pages;
}

// The goods of a category (all of them without one or for "999999"), in goods order.
KDS_APP_EXPORT QList<SoldoutItem> soldoutGoodsIn(const QList<SoldoutItem> &goods, const std::optional<QString> &cateId);

// A goods tile tapped: one more of an entry already listed, else a new entry with the goods' quantity (1 when
// it has none).
KDS_APP_EXPORT void soldoutAdd(QList<SoldoutItem> &working, const SoldoutItem &goods);

// The cashier's sold-out rows as working entries: each matched to the first goods item of its exact name
// (rows without a match are dropped), with the row's quantity.
KDS_APP_EXPORT QList<SoldoutItem> soldoutFromCashier(const QList<SoldoutItem> &rows, const QList<SoldoutItem> &goods);

} // namespace kds
