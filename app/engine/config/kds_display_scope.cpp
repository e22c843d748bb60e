/*
 * Decides which dish lines a display may show, and sorts orders and lines under the filter chips.
 * KdsScopeCache::scope takes three texts from the configuration, has each turned into a hide map
 * and returns a KdsDisplayScope, whose isVisible then judges single lines. Parsed maps and the
 * last scope are kept, so judging many lines under unchanged texts parses nothing again.
 * packedOrderIds has to run over the lines before classifyTakeout, which looks the order up in the
 * resulting set. countDishStatus counts through matches, so a rule changed there changes the
 * counts too.
 */
#include "engine/config/kds_display_scope.h"
#include "engine/state/kds_engine_text.h"

#include "core/l10n/kds_localizations.h"

using namespace Qt::StringLiterals;

namespace kds {

// Text that is no JSON object ends as an empty map, and an empty map hides nothing: a broken
// setting shows more dishes rather than none.
HideMap KdsDisplayScope::parseHideMap(const QString &text)
{
    HideMap map;
    if (text.isEmpty())
        return map;
    const std::optional<Json> parsed = merrow::jsonParse(text);
    if (!parsed || !parsed->is_object())
        return map;
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        map.insert(merrow::qs(it.key()), merrow::jsonTextForm(it.value()));
    return map;
}

// With {"12":"1","13":"0"}, id 12 is hidden while 13 and the unlisted 14 are shown. Any value text
// other than "0" hides, even an empty one.
bool KdsDisplayScope::isHidden(const HideMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it != map.cend() && *it != u"0"_s;
}

// Each rule can only reject, so a line is visible when it gets past them all.
bool KdsDisplayScope::isVisible(const SalesDetail &line) const
{
    if (!isEngineCode(line.itemType, u'N'))
        return false;
    if (isEngineCode(line.relatedType, u'A'))
        return false;
    if (isEngineCode(line.orderType, u'V'))
        return false;
    // The empty check comes first to save turning the id into text for a map that cannot match.
    if (!categories.isEmpty() && isHidden(categories, engineText(line.effectiveCateId())))
        return false;
    if (!tables.isEmpty() && isHidden(tables, engineText(line.tableId)))
        return false;
    if (!dishes.isEmpty() && isDishHidden(dishes, engineText(line.spuId)))
        return false;
    if (!isEngineCode(line.status, u'0') && !isEngineCode(line.status, u'1'))
        return false;
    if (isEngineCode(line.orgSalesFlag, u'1'))
        return false;
    return true;
}

// Looks at the three maps alone. Nothing returned does not mean visible: a line that isVisible
// drops for its kind or status gets no reason here. When several maps hide a line, the category is
// reported before the table and the table before the dish.
std::optional<QString> KdsDisplayScope::hiddenReasonOf(const SalesDetail &line) const
{
    if (isHidden(categories, engineText(line.effectiveCateId())))
        return reasonCategory;
    if (isHidden(tables, engineText(line.tableId)))
        return reasonTable;
    if (isDishHidden(dishes, engineText(line.spuId)))
        return reasonDish;
    return std::nullopt;
}

HideMap KdsScopeCache::parseJsonMap(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    if (const auto it = m_parsed.constFind(*text); it != m_parsed.cend())
        return *it;
    // Counts real parses only; a hit above leaves it as it was.
    ++m_parses;
    HideMap map = KdsDisplayScope::parseHideMap(*text);
    // Emptied before the insert, so the new text survives: with 32 maps held, the next unknown
    // text clears them and is then the only one.
    if (m_parsed.size() > kMaxParsed)
        m_parsed.clear();
    m_parsed.insert(*text, map);
    return map;
}

// The reference points at the cache's own member, so a later call with other texts changes what an
// earlier caller still holds.
const KdsDisplayScope &KdsScopeCache::scope(const KdsConfig &config)
{
    // An absent text gets the same key part as the text "null". Both parse to an empty map, so
    // sharing a key does no harm.
    auto part = [](const std::optional<QString> &t) { return t ? *t : u"null"_s; };
    const QString key =
        part(config.dwCategoryIsshowMap) + u'|' + part(config.dwTableIsshowMap) + u'|' + part(config.dwSkuIsshowMap);
    if (m_scopeKey && *m_scopeKey == key)
        return m_scope;
    // Goes through the map cache: when only the table text changed, the other two maps are taken
    // as parsed if still held.
    m_scope = KdsDisplayScope{parseJsonMap(config.dwCategoryIsshowMap), parseJsonMap(config.dwTableIsshowMap),
                              parseJsonMap(config.dwSkuIsshowMap)};
    m_scopeKey = key;
    return m_scope;
}

// The sale type is not looked at here; classifyTakeout consults the set only for type "N". Several
// meal-box lines of one order give one entry.
QSet<QString> packedOrderIds(const QList<KdsLine> &lines)
{
    QSet<QString> ids;
    for (const KdsLine &line : lines)
        if (line->isNeedMealBox == u"2"_s && line->salesId)
            ids.insert(*line->salesId);
    return ids;
}

// An "N" order whose id is in packedOrders is packing; one with no id, or not in the set, is
// dine-in. A "T" order is takeout even if it is in the set.
TakeoutFilter classifyTakeout(const Salesh &order, const QSet<QString> &packedOrders)
{
    const QString type = engineText(order.salesType);
    if (type == u"T"_s || type == u"O"_s)
        return TakeoutFilter::takeout;
    if (type != u"N"_s)
        return TakeoutFilter::dineIn;
    return order.id && packedOrders.contains(*order.id) ? TakeoutFilter::packing : TakeoutFilter::dineIn;
}

bool matches(DishStatusFilter filter, const SalesDetail &line, const QSet<QString> &addDishIds)
{
    switch (filter) {
    case DishStatusFilter::all:
        return true;
    case DishStatusFilter::overdue:
        return isOverdueLevel(line.outTimeFlag);
    case DishStatusFilter::waiting:
        return line.isWaitingDish == u"Y"_s;
    case DishStatusFilter::called:
        return line.isCalledDish == u"1"_s;
    case DishStatusFilter::urged:
        // A missing urge count is taken as 0 and does not match.
        return line.urgeCount.value_or(0) >= 1;
    case DishStatusFilter::addDish:
        return line.id && addDishIds.contains(*line.id);
    }
    return false;
}

std::map<DishStatusFilter, int> countDishStatus(const QList<KdsLine> &lines, const QSet<QString> &addDishIds)
{
    static const DishStatusFilter counted[] = {DishStatusFilter::overdue, DishStatusFilter::waiting,
                                               DishStatusFilter::called, DishStatusFilter::urged,
                                               DishStatusFilter::addDish};
    std::map<DishStatusFilter, int> counts;
    // Zeros are set first so that each counted filter has an entry even when there are no lines.
    for (DishStatusFilter f : counted)
        counts[f] = 0;
    // A line with overdue level 3 and an urge count of 2 adds one to overdue and one to urged, so
    // the counts may sum to more than the number of lines.
    for (const KdsLine &line : lines)
        for (DishStatusFilter f : counted)
            if (matches(f, *line, addDishIds))
                ++counts[f];
    return counts;
}

QString labelOf(TakeoutFilter filter, const KdsLocalizations &texts)
{
    switch (filter) {
    case TakeoutFilter::all:
        return texts.text(tk::takeout_filter_all);
    case TakeoutFilter::dineIn:
        return texts.text(tk::takeout_filter_dine_in);
    case TakeoutFilter::takeout:
        return texts.text(tk::takeout_filter_takeout);
    case TakeoutFilter::packing:
        return texts.text(tk::takeout_filter_packing);
    }
    return {};
}

QString labelOf(DishStatusFilter filter, const KdsLocalizations &texts)
{
    switch (filter) {
    case DishStatusFilter::all:
        return texts.text(tk::kds_filter_all);
    case DishStatusFilter::overdue:
        return texts.text(tk::overdue);
    case DishStatusFilter::waiting:
        return texts.text(tk::wait_call);
    case DishStatusFilter::called:
        return texts.text(tk::kds_dish_status_called);
    case DishStatusFilter::urged:
        return texts.text(tk::urgent);
    case DishStatusFilter::addDish:
        return texts.text(tk::add_item);
    }
    return {};
}

} // namespace kds
