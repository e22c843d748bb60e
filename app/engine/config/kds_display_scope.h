#pragma once

#include "core/app_export.h"
#include "engine/state/kds_filters.h"
#include "merrow/utils/text_hash.h"
#include "records/kds_config.h"
#include "records/sales_detail.h"
#include "records/salesh.h"

#include <QHash>
#include <QSet>
#include <map>

namespace kds {

class KdsLocalizations;

// A hide map of the display-scope settings: id to its flag as text ("1" hidden, "0" shown).
using HideMap = merrow::TextHash<QString>;

// Which dish lines this display may show at all: the categories, tables and dishes its scope settings
// hide, and the kind rules (ordinary dishes only, in status "0" or "1", not voided, not origin copies).
struct KDS_APP_EXPORT KdsDisplayScope
{
    static inline const QString reasonCategory = QStringLiteral("分类定位");
    static inline const QString reasonTable = QStringLiteral("桌台定位");
    static inline const QString reasonDish = QStringLiteral("菜品设置");

    HideMap categories; // DW_CATEGORY_ISSHOW_MAP, by category id
    HideMap tables; // DW_TABLE_ISSHOW_MAP, by table id
    HideMap dishes; // DW_SKU_ISSHOW_MAP, by spuId

    // The map of a JSON object text, keys and values as text; empty for an empty text, invalid JSON or
    // anything but an object.
    static HideMap parseHideMap(const QString &text);
    // The key is present with a value other than "0" (categories and tables).
    static bool isHidden(const HideMap &map, const QString &key);
    // The key is present, whatever its value (dishes).
    static bool isDishHidden(const HideMap &map, const QString &key) { return map.contains(key); }

    // The first rule that applies decides: kind, add-on, voided, category, table, dish, status, origin.
    bool isVisible(const SalesDetail &line) const;
    // The scope rule that hides the line (category, table, dish), nothing otherwise.
    std::optional<QString> hiddenReasonOf(const SalesDetail &line) const;

    bool operator==(const KdsDisplayScope &) const = default;
};

// The engine's caches of the scope: parsed hide maps by their text (emptied when more than 31 are
// held) and the last scope with the three texts it was built from.
class KDS_APP_EXPORT KdsScopeCache
{
public:
    static constexpr int kMaxParsed = 31;

    // The hide map of a configuration text; nothing or "" gives an empty map (not cached).
    HideMap parseJsonMap(const std::optional<QString> &text);
    // The scope of the configuration's three texts.
    const KdsDisplayScope &scope(const KdsConfig &config);

    int parsedCount() const { return int(m_parsed.size()); }
    int parseCount() const { return m_parses; }

private:
    QHash<QString, HideMap> m_parsed;
    std::optional<QString> m_scopeKey;
    KdsDisplayScope m_scope;
    int m_parses = 0;
};

// The orders (ids) of sale type "N" that have a line needing a meal box ("2"): they count as packed.
KDS_APP_EXPORT QSet<QString> packedOrderIds(const QList<KdsLine> &lines);
// The sale-type class of an order head: takeout for "T"/"O", packing for "N" when the order has a
// meal-box line (given as packedOrders), else dine-in. Never all.
KDS_APP_EXPORT TakeoutFilter classifyTakeout(const Salesh &order, const QSet<QString> &packedOrders);

// Whether an enriched line passes a dish-status filter value; addDishIds: the recently added lines.
KDS_APP_EXPORT bool matches(DishStatusFilter filter, const SalesDetail &line, const QSet<QString> &addDishIds);
// The chip counts: one walk, a line counted under every value it matches; no entry for all.
KDS_APP_EXPORT std::map<DishStatusFilter, int> countDishStatus(const QList<KdsLine> &lines,
                                                               const QSet<QString> &addDishIds);

// The chips' labels in the current language.
KDS_APP_EXPORT QString labelOf(TakeoutFilter filter, const KdsLocalizations &texts);
KDS_APP_EXPORT QString labelOf(DishStatusFilter filter, const KdsLocalizations &texts);

// Overdue levels: 1, 3 and 4 (2 is the early level and is not overdue).
inline bool isOverdueLevel(qint64 level)
{
    return level == 1 || level == 3 || level == 4;
}

} // namespace kds
