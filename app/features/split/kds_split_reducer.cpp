/*
 * Keeps the split board's selection in step with the display state, as free functions that hold
 * nothing themselves: the caller owns the KdsSplitSelection, and the KdsState is only read. A tap
 * stores a tile through the tap and select functions, chips and page buttons go through
 * kdsSplitReset, and kdsSplitRecheck matches the stored tile against a newer state. The selection
 * holds copies of dishes, tables, orders and lines, so a changed state does not show in it until a
 * recheck or a new tap. The making flag picks the make lists and productionNum on one side, the
 * other lists and outNum on the other. Paging, the panel's lines and the typed quantities are
 * worked out from these values on request.
 */
#include "features/split/kds_split_reducer.h"

#include "engine/state/kds_attr_utils.h"
#include "merrow/utils/format_quantity.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace kds {

KdsSplitStage KdsSplitStage::of(const KdsConfig &config, int makeStatus)
{
    // Either setting alone turns the first value on; which of the two it was matters only to
    // kdsSplitInitialMakeStatus.
    return {config.isStand || config.isProduction, makeStatus};
}

int kdsSplitInitialMakeStatus(const KdsConfig &config)
{
    // Starts at 1 only for production without stand; with both on, or neither, it is 0.
    return !config.isStand && config.isProduction ? 1 : 0;
}

QString kdsSplitSpuId(const KdsSplitDish &dish)
{
    return dish.spuId.value_or(QString());
}

QString kdsSplitTableId(const SalesTable &table)
{
    return table.id.value_or(QString());
}

// The key that ties lines to their order: kdsSplitOrderLines compares it with each line's salesId.
// An empty originSalesId counts as missing, and the result is empty when there is no id either,
// which splitRecheckOrder takes as an order it cannot follow.
QString kdsSplitOrderKey(const Salesh &order)
{
    if (order.originSalesId && !order.originSalesId->isEmpty())
        return *order.originSalesId;
    return order.id.value_or(QString());
}

double kdsSplitQty(const KdsSplitDish &dish, bool making)
{
    return making ? dish.productionNum : dish.outNum;
}

double kdsSplitQty(const SalesTable &table, bool making)
{
    return making ? table.productionNum : table.outNum;
}

double kdsSplitQty(const SalesDetail &line, bool making)
{
    return making ? line.productionNum : line.outNum;
}

// Sorts the dish's lines into tabs by add-on name and attribute value. One line can sit in several
// groups: with the add-on "Egg" and the attribute "Hot" it is listed under allName, "Egg" and
// "Hot", so the group sizes do not add up to the number of lines.
QList<KdsSplitAttrGroup> kdsSplitAttrGroups(const KdsSplitDish &dish, bool making, const QString &allName)
{
    // Insertion-ordered: the names in the order they were first met, "全部" first.
    QStringList order{allName};
    QHash<QString, QList<SalesDetail>> groups;
    const auto join = [&](const QString &name, const SalesDetail &line) {
        // allName is in the order list from the start but has no group until the first line joins,
        // so both checks are needed to keep it from being appended a second time.
        if (!groups.contains(name) && !order.contains(name))
            order.append(name);
        groups[name].append(line);
    };
    for (const KdsLine &l : making ? dish.salesMakeList : dish.salesDetailList) {
        const SalesDetail &line = *l;
        const QString status = line.status.value_or(QString());
        // Lines of status 2 or 3 enter no group, not even allName, so the dish panel does not list
        // them.
        if (status == u"2"_s || status == u"3"_s)
            continue;
        join(allName, line);
        for (const SalesDetail &add : line.addList) {
            if (add.itemName && !add.itemName->isEmpty())
                join(*add.itemName, line);
        }
        if (line.itemAttr && line.itemAttr->size() >= 2) {
            for (const QString &value : KdsAttrUtils::parseValues(*line.itemAttr))
                join(value, line);
        }
    }
    QList<KdsSplitAttrGroup> out;
    for (const QString &name : order) {
        // Drops allName when no line was kept, so a dish without usable lines gives an empty list
        // and not one empty tab.
        const QList<SalesDetail> lines = groups.value(name);
        if (!lines.isEmpty())
            out.append({name, lines});
    }
    return out;
}

// Takes the given group as it is; without one it falls back to the first group, or to none when
// there are no groups.
void kdsSplitSelectAttr(KdsSplitSelection &s, std::optional<KdsSplitAttrGroup> group)
{
    if (group) {
        s.selectedAttr = std::move(group);
        return;
    }
    if (s.attrGroups.isEmpty()) {
        s.selectedAttr.reset();
        return;
    }
    QList<SalesDetail> &lines = s.attrGroups.first().details;
    // Times are compared as text and a missing time sorts first; equal times keep their order. The
    // sort works on the group inside attrGroups and must come before the copy below, or
    // selectedAttr would hold the unsorted lines. The other groups keep the order of the dish's
    // list.
    std::stable_sort(lines.begin(), lines.end(), [](const SalesDetail &a, const SalesDetail &b) {
        return a.createdTime.value_or(QString()) < b.createdTime.value_or(QString());
    });
    s.selectedAttr = s.attrGroups.first();
}

// Makes the dish the one selected tile and opens its first group. Unlike the table and order
// versions it leaves checkedIds as it was.
void kdsSplitTapDish(KdsSplitSelection &s, const KdsSplitDish &dish, bool making, const QString &allName)
{
    s.selectedSpu = dish;
    s.selectedTable.reset();
    s.selectedSalesh.reset();
    s.attrGroups = kdsSplitAttrGroups(dish, making, allName);
    kdsSplitSelectAttr(s, std::nullopt);
}

void kdsSplitSelectTable(KdsSplitSelection &s, const SalesTable &table)
{
    s.selectedTable = table;
    s.selectedSpu.reset();
    s.selectedSalesh.reset();
    s.attrGroups.clear();
    s.selectedAttr.reset();
    s.checkedIds.clear();
}

void kdsSplitSelectOrder(KdsSplitSelection &s, const Salesh &order, const QList<SalesDetail> &lines)
{
    s.selectedSalesh = order;
    s.selectedSpu.reset();
    s.selectedTable.reset();
    s.attrGroups.clear();
    s.selectedAttr.reset();
    s.checkedIds.clear();
    s.orderDetails = lines;
}

QList<SalesDetail> kdsSplitOrderLines(const KdsState &state, const Salesh &order)
{
    QList<SalesDetail> out;
    // An order that carries its own lines is taken at its word; the search through all lines of
    // the state is only for orders that come without them.
    if (!order.salesDetailList.isEmpty()) {
        for (const KdsLine &l : order.salesDetailList)
            out.append(*l);
        return out;
    }
    const QString key = kdsSplitOrderKey(order);
    for (const KdsLine &l : state.salesDetailList) {
        if (l->salesId.value_or(QString()) == key)
            out.append(*l);
    }
    return out;
}

// Index 0 or below means all areas merged, so the real areas start at 1: with three areas, 3 gives
// areas.at(2) and 4 gives nothing. The merge joins the lists in area order and removes no
// duplicates.
std::optional<KdsSplitArea> kdsSplitResolveArea(const KdsState &state, int areaIndex)
{
    const QList<KdsSplitArea> &areas = state.showSplitAreaList;
    if (areas.isEmpty())
        return std::nullopt;
    if (areaIndex < 1) {
        KdsSplitArea all;
        for (const KdsSplitArea &a : areas) {
            all.tableList += a.tableList;
            all.makeList += a.makeList;
        }
        return all;
    }
    if (areaIndex - 1 < areas.size())
        return areas.at(areaIndex - 1);
    return std::nullopt;
}

// Categories count from 0, with no merged entry in front as the areas have. The pointer leads into
// the state's own list, so it must not be kept after that list changes; null means the index is
// out of range.
const KdsSplitCategory *kdsSplitCategory(const KdsState &state, int cateIndex)
{
    const QList<KdsSplitCategory> &cats = state.showSplitCateList;
    if (cateIndex < 0 || cateIndex >= cats.size())
        return nullptr;
    return &cats.at(cateIndex);
}

QList<Shared<KdsSplitDish>> kdsSplitDishList(const KdsState &state, int cateIndex, bool making)
{
    QList<Shared<KdsSplitDish>> out;
    const KdsSplitCategory *cat = kdsSplitCategory(state, cateIndex);
    if (!cat)
        return out;
    for (const Shared<KdsSplitDish> &d : making ? cat->spuMakeList : cat->spuList) {
        // Either quantity keeps the dish in the list, whatever the stage: with outNum 0 and
        // productionNum 3 it is listed for both. splitRecheckDish is stricter and asks for the
        // stage's own quantity.
        if (d->outNum > 0 || d->productionNum > 0)
            out.append(d);
    }
    return out;
}

QList<SalesTable> kdsSplitTableList(const KdsState &state, int areaIndex, bool making)
{
    const std::optional<KdsSplitArea> area = kdsSplitResolveArea(state, areaIndex);
    if (!area)
        return {};
    return making ? area->makeList : area->tableList;
}

// Joins the state's pages into one list, in order, so the caller can page it by its own grid size.
// No filter lets every order through; an order without a channel is compared as empty text.
QList<Salesh> kdsSplitOrderList(const KdsState &state, bool making, const std::optional<QString> &channelFilter)
{
    QList<Salesh> out;
    for (const QList<Salesh> &page : making ? state.showSalesMakeList : state.showSalesOrderList) {
        for (const Salesh &o : page) {
            if (!channelFilter || o.channel.value_or(QString()) == *channelFilter)
                out.append(o);
        }
    }
    return out;
}

namespace {

// Finds the selected dish again by spuId, then spuCode, then itemName, each tried over the whole
// category before the next. With nothing selected, as after a reset, it picks the first dish that
// has a quantity, whereas tables and orders then stay unselected.
void splitRecheckDish(KdsSplitSelection &s, const KdsState &state, bool making, const QString &allName)
{
    const KdsSplitCategory *cat = kdsSplitCategory(state, s.cateIndex);
    // Without a category at this index there is nothing to compare with, so the selection stays as
    // it is.
    if (!cat)
        return;
    const QList<Shared<KdsSplitDish>> &candidates = making ? cat->spuMakeList : cat->spuList;
    std::optional<KdsSplitDish> match;
    if (s.selectedSpu) {
        const QString spuId = s.selectedSpu->spuId.value_or(QString());
        const QString spuCode = s.selectedSpu->spuCode.value_or(QString());
        const QString name = s.selectedSpu->itemName;
        const auto find = [&](auto key, const QString &value) -> std::optional<KdsSplitDish> {
            // An empty value must not match, or a dish without an id would be taken for the first
            // other dish without one.
            if (value.isEmpty())
                return std::nullopt;
            for (const Shared<KdsSplitDish> &d : candidates) {
                if (key(*d) == value)
                    return *d;
            }
            return std::nullopt;
        };
        match = find([](const KdsSplitDish &d) { return d.spuId.value_or(QString()); }, spuId);
        if (!match)
            match = find([](const KdsSplitDish &d) { return d.spuCode.value_or(QString()); }, spuCode);
        if (!match)
            match = find([](const KdsSplitDish &d) { return d.itemName; }, name);
    }
    if (match && kdsSplitQty(*match, making) > 0) {
        // The same dish is still there: its ticks stay, the panel returns to the first group.
        s.selectedSpu = match;
        // The groups hold copies of the lines, so they are built again from the new record even
        // though the dish is the same.
        s.attrGroups = kdsSplitAttrGroups(*match, making, allName);
        kdsSplitSelectAttr(s, std::nullopt);
        return;
    }
    std::optional<KdsSplitDish> first;
    for (const Shared<KdsSplitDish> &d : candidates) {
        if (kdsSplitQty(*d, making) > 0) {
            first = *d;
            break;
        }
    }
    s.selectedSpu = first;
    s.attrGroups = first ? kdsSplitAttrGroups(*first, making, allName) : QList<KdsSplitAttrGroup>();
    // The ticks belong to the lines of the dish that is gone, so they go with it.
    s.checkedIds.clear();
    kdsSplitSelectAttr(s, std::nullopt);
}

// Keeps the table while it still has a quantity for the stage, else moves to the first that has
// one, else to none. The ticks are cleared in each of these cases, even when the same table stays.
void splitRecheckTable(KdsSplitSelection &s, const KdsState &state, bool making)
{
    if (!s.selectedTable || kdsSplitTableId(*s.selectedTable).isEmpty())
        return;
    const std::optional<KdsSplitArea> area = kdsSplitResolveArea(state, s.areaIndex);
    if (!area)
        return;
    const QList<SalesTable> &candidates = making ? area->makeList : area->tableList;
    const QString id = kdsSplitTableId(*s.selectedTable);
    std::optional<SalesTable> next;
    for (const SalesTable &t : candidates) {
        if (kdsSplitTableId(t) == id) {
            if (kdsSplitQty(t, making) > 0)
                next = t;
            // The id is settled here; if its quantity is 0, next stays empty and the loop below
            // looks for a replacement.
            break;
        }
    }
    if (!next) {
        for (const SalesTable &t : candidates) {
            if (kdsSplitQty(t, making) > 0) {
                next = t;
                break;
            }
        }
    }
    s.selectedTable = next;
    s.selectedSpu.reset();
    s.selectedSalesh.reset();
    s.attrGroups.clear();
    s.selectedAttr.reset();
    s.checkedIds.clear();
}

void splitRecheckOrder(KdsSplitSelection &s, const KdsState &state, bool making)
{
    if (!s.selectedSalesh || kdsSplitOrderKey(*s.selectedSalesh).isEmpty())
        return;
    QList<Salesh> candidates;
    // The search ignores the channel filter, so a selected order stays selected when the chosen
    // channel hides it. Orders without a key are left out because they could not be found again.
    for (const Salesh &o : kdsSplitOrderList(state, making, std::nullopt)) {
        if (!kdsSplitOrderKey(o).isEmpty())
            candidates.append(o);
    }
    const QString key = kdsSplitOrderKey(*s.selectedSalesh);
    std::optional<Salesh> next;
    for (const Salesh &o : candidates) {
        if (kdsSplitOrderKey(o) == key) {
            next = o;
            break;
        }
    }
    // Orders have no quantity check: the same order stays as long as it is listed, and otherwise
    // the first one takes its place.
    if (!next && !candidates.isEmpty())
        next = candidates.first();
    s.selectedSalesh = next;
    s.orderDetails = next ? kdsSplitOrderLines(state, *next) : QList<SalesDetail>();
    s.selectedSpu.reset();
    s.selectedTable.reset();
    s.attrGroups.clear();
    s.selectedAttr.reset();
    s.checkedIds.clear();
}

} // namespace

void kdsSplitRecheck(KdsSplitSelection &s, const KdsState &state, bool making, const QString &allName)
{
    switch (state.showItemMode) {
    case DisplayItemMode::byDish:
        splitRecheckDish(s, state, making, allName);
        break;
    case DisplayItemMode::byTable:
        splitRecheckTable(s, state, making);
        break;
    case DisplayItemMode::byOrder:
        splitRecheckOrder(s, state, making);
        break;
    }
}

// Applies one chip, tab or page event. arg is the new stage status for stageTab and the new index
// for the category and area chips; channel is read only by channelChip. The tiles cleared here are
// not replaced until kdsSplitRecheck, which does so in dish mode only.
void kdsSplitReset(KdsSplitSelection &s, KdsSplitEvent event, int arg, const std::optional<QString> &channel)
{
    const auto clearAll = [&s] {
        s.selectedSpu.reset();
        s.selectedTable.reset();
        s.selectedSalesh.reset();
    };
    switch (event) {
    case KdsSplitEvent::viewChange:
        s.page = 0;
        s.cateIndex = 0;
        s.areaIndex = 0;
        s.channelFilter.reset();
        clearAll();
        break;
    case KdsSplitEvent::stageTab:
        s.page = 0;
        s.makeStatus = arg;
        clearAll();
        break;
    case KdsSplitEvent::categoryChip:
        s.page = 0;
        s.cateIndex = arg;
        s.selectedSpu.reset();
        break;
    case KdsSplitEvent::areaChip:
        s.page = 0;
        s.areaIndex = arg;
        s.selectedTable.reset();
        break;
    case KdsSplitEvent::channelChip:
        // Neither this nor takeoutChip touches the page or the selected tile.
        s.channelFilter = channel;
        break;
    case KdsSplitEvent::takeoutChip:
        s.channelFilter.reset();
        break;
    case KdsSplitEvent::dishStatusChip:
        s.page = 0;
        s.areaIndex = 0;
        s.channelFilter.reset();
        clearAll();
        break;
    case KdsSplitEvent::pagePrev:
        // No bounds are checked here or in pageNext, so the page can become -1 or pass the end;
        // kdsSplitPaging clamps the page it is given.
        s.page -= 1;
        break;
    case KdsSplitEvent::pageNext:
        s.page += 1;
        break;
    }
}

int KdsSplitGrid::pageSize() const
{
    // The product is made in 64 bits so that large settings cannot overflow int before the clamp.
    // The lower bound of 1 keeps a page from having no tiles; 5 columns by 6 rows give 30.
    return int(std::clamp<qint64>(qint64(columns) * rows, 1, 1048576));
}

KdsSplitGrid KdsSplitGrid::of(const KdsConfig &config)
{
    // Each setting falls back on its own when it is below 1: 0 columns with 4 rows gives 5 by 4.
    return {config.splitColumnNum >= 1 ? int(config.splitColumnNum) : 5,
            config.splitRowNum >= 1 ? int(config.splitRowNum) : 6};
}

// Returns the clamped page, the number of pages, the index of the first item and the number of
// items on the page. For n 65, pageSize 30 and page 5: (65 + 29) / 30 is 3 pages, the page becomes
// 2, first is 60 and 5 items remain. An empty list still counts as one page.
KdsSplitPaging kdsSplitPaging(int n, int pageSize, int page)
{
    const int size = std::max(1, pageSize);
    if (n <= 0)
        return {0, 1, 0, 0};
    const int pages = (n + size - 1) / size;
    const int p = std::clamp(page, 0, pages - 1);
    const int first = p * size;
    return {p, pages, first, std::min(size, n - first)};
}

double kdsSplitPanelWidth(double screenWidth)
{
    // A third of the screen within limits: 1000 gives 330, widths under about 667 give 220 and
    // widths over about 1394 give 460.
    return std::clamp(screenWidth * 0.33, 220.0, 460.0);
}

// In dish mode the lines are those of the open tab, not of the whole dish. Order mode reads
// orderDetails, which kdsSplitSelectOrder and the recheck fill, so it does not look at the state
// again.
QList<SalesDetail> kdsSplitPanelLines(const KdsSplitSelection &s, DisplayItemMode mode)
{
    switch (mode) {
    case DisplayItemMode::byDish:
        return s.selectedAttr ? s.selectedAttr->details : QList<SalesDetail>();
    case DisplayItemMode::byTable: {
        QList<SalesDetail> out;
        if (s.selectedTable) {
            for (const KdsLine &l : s.selectedTable->salesDetailList)
                out.append(*l);
        }
        return out;
    }
    case DisplayItemMode::byOrder:
        return s.orderDetails;
    }
    return {};
}

bool kdsSplitHasSelection(const KdsSplitSelection &s, DisplayItemMode mode)
{
    switch (mode) {
    case DisplayItemMode::byDish:
        return s.selectedSpu.has_value();
    case DisplayItemMode::byTable:
        return s.selectedTable.has_value();
    case DisplayItemMode::byOrder:
        return s.selectedSalesh.has_value();
    }
    return false;
}

double kdsSplitMaxInput(const SalesDetail &line, bool making)
{
    // Outside making the limit is what kdsRemaining gives, not the outNum that kdsSplitQty reads.
    // A negative, infinite or NaN value becomes 0.
    const double v = making ? line.productionNum : kdsRemaining(line);
    return std::isfinite(v) && v > 0 ? v : 0;
}

std::optional<double> kdsSplitTypedNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString kdsSplitSyncTyped(QHash<QString, QString> &qtyInputs, const QString &lineId, double maximum)
{
    const QString maxText = merrow::formatQuantity(maximum);
    const auto stored = qtyInputs.constFind(lineId);
    // An untouched field is not stored, so its text goes on following the maximum.
    if (stored == qtyInputs.constEnd())
        return maxText;
    const std::optional<double> typed = kdsSplitTypedNumber(*stored);
    // Text that is no number stays as typed, so a half-finished entry is not overwritten.
    if (!typed || *typed <= maximum)
        return *stored;
    // With 5 typed and the maximum down to 3, the text for 3 replaces the entry. It then counts as
    // typed, so it stays at 3 if the maximum rises again.
    qtyInputs.insert(lineId, maxText);
    return maxText;
}

} // namespace kds
