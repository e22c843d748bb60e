#pragma once

#include "core/app_export.h"
#include "link/cashier_messages.h"
#include "records/display_scope.h"
#include "records/store_master.h"

#include <QList>
#include <QString>
#include <optional>

namespace kds {

// The id the boards give their pseudo-category "全部"; a scope never lists or stores it.
inline constexpr QStringView kAllTargetsId = u"999999";

// One switch of the category or the table scope screen: a category (its code), or a table (its table code,
// its area's code and name).
struct ScopeSwitchRow
{
    QString id;
    QString name; // a category's "cateName", else "name"; a table's "name", else "tableName", else "桌台" and the id
    QString code;
    QString areaCode;
    QString areaName;
    bool shown = true;
    bool operator==(const ScopeSwitchRow &) const = default;
};

// One dish of the dish screen: its switch and its minutes over the map the cashier sent.
struct DishScopeRow
{
    QString key; // its place in the whole list, stable while the screen is open
    QString spuId;
    QString itemId;
    QString itemName;
    QString itemCode;
    QString cateId;
    qint64 minutes = 15;
    bool shown = true;
    ItemSku sku; // the dish as the cashier sent it: the list goes back with every key it gave

    // The row as the dish list is sent back.
    KdsItemSetting setting() const;
    bool operator==(const DishScopeRow &) const = default;
};

// The rows read as the board reads the same map (KdsDisplayScope), so a screen shows what the board does.
// A category not in the map starts hidden when ISCATEGORYSHOW is on.
KDS_APP_EXPORT QList<ScopeSwitchRow> categoryScopeRows(const QList<Category> &categories,
                                                       const std::optional<QString> &hiddenMap, bool hideUnlisted);
KDS_APP_EXPORT QList<ScopeSwitchRow> tableScopeRows(const QList<StoreTable> &tables,
                                                    const std::optional<QString> &hiddenMap);
// Minutes: the device item of the dish's itemId, else the dish's own timeout, else 15.
KDS_APP_EXPORT QList<DishScopeRow> dishScopeRows(const QList<ItemSku> &skus, const QList<KdsDeviceItem> &deviceItems,
                                                 const std::optional<QString> &hiddenMap);

// The stored rows of a screen's rows: type "C" or "T" for switches, "I" for dishes (keyed by spuId).
KDS_APP_EXPORT QList<DisplayScope> scopeRowsOf(DisplayScopeType type, const QList<ScopeSwitchRow> &rows);
KDS_APP_EXPORT QList<DisplayScope> scopeRowsOf(const QList<DishScopeRow> &rows);

} // namespace kds
