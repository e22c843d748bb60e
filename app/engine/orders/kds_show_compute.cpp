// The kitchen boards' redisplay as a computation of its own (filters, enrichment, pages).
#include "engine/orders/kds_show_compute.h"

#include "engine/orders/kds_line_writes.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Keeps the items whose key is in keys.
template <typename T, typename Key> QList<T> keptBy(const QList<T> &items, const QSet<QString> &keys, Key key)
{
    QList<T> kept;
    for (const T &item : items) {
        const std::optional<QString> &k = key(item);
        if (k && keys.contains(*k))
            kept.append(item);
    }
    return kept;
}

} // namespace

QSet<QString> addDishIdsOf(const QList<KdsLine> &lines, qint64 windowMs, qint64 nowMs, KdsLineEnricher &times)
{
    QSet<QString> ids;
    for (const KdsLine &line : lines) {
        if (!line->id || line->id->isEmpty() || line->isDelete == 1)
            continue;
        if (!line->createdTime)
            continue;
        const std::optional<qint64> created = times.createdMs(*line->createdTime);
        // Exactly the window counts; a creation time in the future counts as just added.
        if (created && nowMs - *created <= windowMs)
            ids.insert(*line->id);
    }
    return ids;
}

bool KdsShowMemos::holdReplacedStore(const QList<KdsLine> &now) const
{
    // Freeing fewer lines than this takes less than a millisecond or so.
    constexpr qsizetype largeStore = 2000;
    if (lines.size() < largeStore || lines.isSharedWith(now))
        return false;
    // A push keeps the known lines in their places: lines that differ at every one of a few places spread over
    // the list tell a store replaced whole.
    constexpr qsizetype samples = 8;
    const qsizetype common = std::min(lines.size(), now.size());
    for (qsizetype i = 0; i < samples && common > 0; ++i) {
        const qsizetype at = i * (common - 1) / (samples - 1);
        if (lines[at].sameAs(now[at]))
            return false;
    }
    return true;
}

KdsShowOutcome computeShowData(const KdsShowInputs &in, KdsShowMemos &memos)
{
    const KdsConfig &c = in.config;
    KdsShowOutcome out;
    out.source = in.source;
    out.searchText = in.searchText;
    out.barcode = in.barcode;
    out.orderCount = int(in.orders.size());

    QList<Shared<Salesh>> orders = in.orders;
    QSet<QString> orderIds;
    if (in.takeout != TakeoutFilter::all) {
        const QSet<QString> packed = packedOrderIds(in.lines);
        QList<Shared<Salesh>> kept;
        for (const Shared<Salesh> &order : std::as_const(orders))
            if (classifyTakeout(*order, packed) == in.takeout) {
                kept.append(order);
                if (order->id)
                    orderIds.insert(*order->id);
            }
        orders = std::move(kept);
    }

    const KdsEnrichInput input{in.lines, in.orders, in.deviceItems, in.searchText, in.barcode, in.source};
    KdsEnrichResult enriched = memos.enricher.enrich(input, in.scope, c, in.nowMicros);
    out.overdue = std::move(enriched.overdue);
    out.positiveLevels = enriched.positiveLevels;
    out.scanMatched = enriched.scanMatched;
    out.logs = std::move(enriched.logs);
    QList<KdsLine> shown = std::move(enriched.shown);

    QList<Shared<SalesTable>> tables = in.tables;
    if (in.takeout != TakeoutFilter::all) {
        QList<KdsLine> kept;
        for (const KdsLine &line : std::as_const(shown))
            if (!line->salesId || orderIds.contains(*line->salesId))
                kept.append(line);
        shown = std::move(kept);
        tables = keptBy(
            tables, orderIds, [](const Shared<SalesTable> &t) -> const auto & { return t->salesId; });
    }

    const bool countChips = c.isDishStatusFilter;
    const QSet<QString> addDishIds = countChips || in.dishStatus == DishStatusFilter::addDish
        ? addDishIdsOf(in.lines, c.addDishWindowMinutes * 60'000, in.nowMs, memos.enricher)
        : QSet<QString>();
    if (countChips)
        out.dishStatusCounts = countDishStatus(shown, addDishIds);
    if (in.dishStatus != DishStatusFilter::all) {
        QList<KdsLine> kept;
        QSet<QString> ids;
        for (const KdsLine &line : std::as_const(shown))
            if (matches(in.dishStatus, *line, addDishIds)) {
                kept.append(line);
                if (line->salesId)
                    ids.insert(*line->salesId);
            }
        shown = std::move(kept);
        orders = keptBy(
            orders, ids, [](const Shared<Salesh> &o) -> const auto & { return o->id; });
        tables = keptBy(
            tables, ids, [](const Shared<SalesTable> &t) -> const auto & { return t->salesId; });
    }

    const bool make = kdsMakeMode(c);
    out.split = c.outModelType != OutModelType::normal;
    out.lineCount = int(shown.size());
    out.tableCount = int(tables.size());
    const QList<KdsLine> lines = c.isShowByProduction ? inProductionMode(shown, in.clockText) : shown;
    QList<KdsCategoryPages> categories = showCategories(in.categories, in.hiddenCategories);
    KdsOrderAggMap aggs;
    if (!out.split) {
        KdsNormalBoard board =
            computeNormalBoard(lines, std::move(categories), pageSize(c.orderRowsNum, c.orderCloumnsNum, 3, 4), make);
        QStringList categoryIds;
        for (const KdsCategoryPages &entry : std::as_const(board.categories))
            categoryIds.append(entry.id);
        // The production display copies lines without touching their categories: the board's list is the input's.
        out.logs.append({false,
                         u"[KDS] 分类联动: 分类id="_s + listText(categoryIds) + u" 明细cateId="_s
                             + setText(board.lineCategories) + u" copSpuMap keys="_s + keysText(board.aggregateKeys)});
        aggs = std::move(board.orders);
        out.pagingCategories = std::move(board.categories);

        // The served history follows the same lines: its pages are brought up to date with every computation
        // (published only when a page differs), so that no screen has to ask for them. Without such lines on
        // the board, the raw lines' own.
        const qsizetype historySize = 2 * pageSize(c.orderRowsNum, c.orderCloumnsNum, 3, 4);
        QList<KdsLine> served = std::move(board.served);
        if (served.isEmpty())
            for (const KdsLine &line : in.lines)
                if (line->crossoutNum > 0)
                    served.append(line);
        QList<KdsLine> making = std::move(board.making);
        if (making.isEmpty() && make)
            for (const KdsLine &line : in.lines)
                if (line->productionNum > 0)
                    making.append(line);
        // Sorted again only when the lines differ.
        out.servedHistory = historyPages(served, historySize, memos.servedPages);
        out.makingHistory = historyPages(making, historySize, memos.makingPages);

        if (!c.dyDpbytableshow) {
            KdsTablePages pages =
                computeTablePages(tables, aggs, pageSize(c.rowNum, c.columnNum, 5, 4), make, memos.tablePages);
            memos.tableNames = std::move(pages.tableNames);
            out.tablePages = std::move(pages);
        }
    } else {
        KdsSplitBoard board = computeSplitBoard(lines, categories);
        aggs = std::move(board.orders);
        out.splitCategories = std::move(board.categories);
        if (!c.dyDpbytableshow) {
            KdsSplitAreas areas = computeSplitAreas(tables, in.orders, aggs, in.areas, make);
            memos.tableNames = std::move(areas.tableNames);
            out.splitAreas = std::move(areas.areas);
        }
    }
    if (!c.dyDpbyordershow)
        out.orderPages = computeOrderPages(orders, aggs, memos.tableNames, pageSize(c.rowNum, c.columnNum, 5, 4), make,
                                           memos.orderPages);
    memos.lines = in.lines;
    return out;
}

} // namespace kds
