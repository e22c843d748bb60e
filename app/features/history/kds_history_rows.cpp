/*
 * Gathers the served dishes, tables or orders of the display state as rows, dates them, narrows
 * them by time range and keyword, and works out which served lines a selection acts on. A row is a
 * variant over four shared record types; the functions that look inside one test for a line, a
 * split dish and a table in turn and take the order as what is left. Stamps are parsed through a
 * hash that the caller may own, so repeated filtering can reuse them. Row times are matched to
 * rows by index, so both lists must keep the same order until the range filter has run.
 */
#include "features/history/kds_history_rows.h"

#include "engine/orders/kds_enrichment.h"
#include "engine/state/kds_state.h"

#include <QHash>
#include <algorithm>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Folds a missing value into an empty text, so that callers test only isEmpty() for both cases.
QString historyText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

using HistoryTimes = KdsHistoryTimes;

std::optional<qint64> historyReadTime(const QString &text, HistoryTimes *times)
{
    // Without a keeper each call parses afresh, which suits the reading of a single row.
    if (!times)
        return parseIsoDateTimeMs(text);
    if (const auto it = times->constFind(text); it != times->cend())
        return *it;
    const std::optional<qint64> ms = parseIsoDateTimeMs(text);
    // A failed parse is stored too, as an empty optional. The lookup above compares with cend()
    // rather than testing the value, so an unreadable text is also parsed only once.
    times->insert(text, ms);
    return ms;
}

// The latest parsable lastUpdateTime of the lines; of equal instants the first wins.
std::optional<qint64> historyLatestLineTime(const QList<KdsLine> &lines, HistoryTimes *times)
{
    std::optional<qint64> latest;
    for (const KdsLine &line : lines) {
        // A line with a missing, empty or unreadable stamp is passed over, so it does not hide the
        // times of the other lines.
        if (!line->lastUpdateTime || line->lastUpdateTime->isEmpty())
            continue;
        const std::optional<qint64> ms = historyReadTime(*line->lastUpdateTime, times);
        if (ms && (!latest || *ms > *latest))
            latest = ms;
    }
    return latest;
}

std::optional<qint64> historyOwnTime(const std::optional<QString> &text, HistoryTimes *times)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return historyReadTime(*text, times);
}

bool historyFieldMatches(const QString &field, const QString &needle)
{
    // The needle must already be lower case, because only the field is lowered here. The empty
    // check matters since every string contains an empty needle.
    return !field.isEmpty() && field.toLower().contains(needle);
}

bool historyFieldMatches(const std::optional<QString> &field, const QString &needle)
{
    return field && historyFieldMatches(*field, needle);
}

// The split board's tables: each area's served tables once (by id, else order id); when none has any, the
// queue tables of which something was served.
QList<KdsHistoryRow> historySplitTables(const KdsState &state)
{
    QList<KdsHistoryRow> rows;
    // The set of taken keys spans all areas within one pass, so a table listed in two areas gives
    // one row, from the area that comes first.
    const auto gather = [&](auto listOf, bool servedOnly) {
        QSet<QString> taken;
        for (const KdsSplitArea &area : state.showSplitAreaList) {
            for (const SalesTable &table : listOf(area)) {
                if (servedOnly && !(table.crossoutNum > 0))
                    continue;
                // The order id stands in only when the table id is absent, not when it is present
                // but empty.
                const QString key = table.id ? *table.id : historyText(table.salesId);
                // Tables without a key cannot be told apart, so each of them is kept rather than
                // all but the first being dropped.
                if (!key.isEmpty()) {
                    if (taken.contains(key))
                        continue;
                    taken.insert(key);
                }
                rows.append(share(table));
            }
        }
    };
    // The queue pass below runs only if this one found nothing in any area: a single served table
    // in one area is enough to leave out the queue tables of all the others.
    gather([](const KdsSplitArea &a) -> const QList<SalesTable> & { return a.outTableList; }, false);
    if (rows.isEmpty())
        gather([](const KdsSplitArea &a) -> const QList<SalesTable> & { return a.tableList; }, true);
    return rows;
}

template <typename T> void historyAppendPages(QList<KdsHistoryRow> &rows, const Pages<T> &pages)
{
    // The pages are counted first so that the list grows once. The existing rows are part of the
    // reserved size, because the pages are appended after them.
    qsizetype count = 0;
    for (const QList<T> &page : pages)
        count += page.size();
    rows.reserve(rows.size() + count);
    for (const QList<T> &page : pages) {
        for (const T &item : page) {
            // The pages hold their tables and orders by value; a dish line is shared already.
            if constexpr (std::is_same_v<T, KdsLine>)
                rows.append(item);
            else
                rows.append(share(item));
        }
    }
}

} // namespace

const QList<std::optional<int>> &kdsHistoryRanges()
{
    static const QList<std::optional<int>> ranges{5, 15, 30, 60, std::nullopt};
    return ranges;
}

QList<KdsHistoryRow> kdsHistoryOutItems(const KdsConfig &config, const KdsState &state, DisplayItemMode grouping)
{
    QList<KdsHistoryRow> rows;
    const bool split = config.outModelType == OutModelType::split;
    switch (grouping) {
    case DisplayItemMode::byDish:
        if (!split) {
            historyAppendPages(rows, state.showOutSalesDetailList);
        } else {
            for (const KdsSplitCategory &category : state.showSplitCateList) {
                // Dishes are taken from the first category with the all id and from no other; if
                // there is none, the list stays empty.
                if (category.id != KdsCategoryPages::allId)
                    continue;
                for (const Shared<KdsSplitDish> &dish : category.spuOutList)
                    rows.append(dish);
                break;
            }
        }
        break;
    case DisplayItemMode::byTable:
        if (split)
            rows = historySplitTables(state);
        else
            historyAppendPages(rows, state.showOutSalesTableList);
        break;
    case DisplayItemMode::byOrder:
        // Orders come from the same pages in both production modes; split makes no difference
        // here.
        historyAppendPages(rows, state.showOutSalesOrderList);
        break;
    }
    return rows;
}

QList<KdsLine> kdsHistoryServedLines(const KdsHistoryRow &row)
{
    if (const auto *line = std::get_if<KdsLine>(&row))
        return {*line};
    if (const auto *dish = std::get_if<Shared<KdsSplitDish>>(&row))
        return (*dish)->outSalesDetailList;
    if (const auto *table = std::get_if<Shared<SalesTable>>(&row))
        return (*table)->outSalesDetailList;
    // The last alternative is fetched without a test, so a fifth type added to the variant would
    // make std::get throw here. The same holds for the other chains that end this way.
    return std::get<Shared<Salesh>>(row)->outSalesDetailList;
}

namespace {

std::optional<qint64> historyRowTime(const KdsHistoryRow &row, HistoryTimes *times)
{
    if (const auto *line = std::get_if<KdsLine>(&row))
        return historyOwnTime((*line)->lastUpdateTime, times);
    // A dish has no stamp of its own to fall back on, so without a readable served line it has no
    // time.
    if (const auto *dish = std::get_if<Shared<KdsSplitDish>>(&row))
        return historyLatestLineTime((*dish)->outSalesDetailList, times);
    if (const auto *table = std::get_if<Shared<SalesTable>>(&row)) {
        const std::optional<qint64> latest = historyLatestLineTime((*table)->outSalesDetailList, times);
        // The table's own stamp counts only when no served line gives a time, even if it is the
        // newer of the two.
        return latest ? latest : historyOwnTime((*table)->lastUpdateTime, times);
    }
    const Salesh &order = *std::get<Shared<Salesh>>(row);
    const std::optional<qint64> latest = historyLatestLineTime(order.outSalesDetailList, times);
    return latest ? latest : historyOwnTime(order.lastUpdateTime, times);
}

} // namespace

std::optional<qint64> kdsHistoryRowTime(const KdsHistoryRow &row)
{
    return historyRowTime(row, nullptr);
}

QList<std::optional<qint64>> kdsHistoryRowTimes(const QList<KdsHistoryRow> &rows, KdsHistoryTimes *times)
{
    // The lines of an order or a table are often served under one stamp: read each once even without a keeper.
    HistoryTimes ownTimes;
    HistoryTimes *read = times ? times : &ownTimes;
    QList<std::optional<qint64>> rowTimes;
    rowTimes.reserve(rows.size());
    for (const KdsHistoryRow &row : rows)
        rowTimes.append(historyRowTime(row, read));
    return rowTimes;
}

QList<KdsHistoryRow> kdsHistoryFilterByRange(const QList<KdsHistoryRow> &rows, std::optional<int> rangeMinutes,
                                             qint64 nowMs, KdsHistoryTimes *times)
{
    // Leaves before any stamp is read, so showing everything costs no parsing.
    if (!rangeMinutes)
        return rows;
    return kdsHistoryFilterByRange(rows, kdsHistoryRowTimes(rows, times), rangeMinutes, nowMs);
}

QList<KdsHistoryRow> kdsHistoryFilterByRange(const QList<KdsHistoryRow> &rows,
                                             const QList<std::optional<qint64>> &rowTimes,
                                             std::optional<int> rangeMinutes, qint64 nowMs)
{
    if (!rangeMinutes)
        return rows;
    QList<KdsHistoryRow> kept;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // rowTimes must be at least as long as rows. A row without a time fails every finite
        // range. With a range of 5, a stamp 5 min 59 s old gives 359,000 / 60,000 = 5 and stays,
        // while one 6 min old gives 6 and goes.
        const std::optional<qint64> &time = rowTimes.at(i);
        // Whole minutes truncated toward zero, so a stamp slightly ahead of the clock counts as now.
        if (time && (nowMs - *time) / 60'000 <= *rangeMinutes)
            kept.append(rows.at(i));
    }
    return kept;
}

QList<KdsHistoryRow> kdsHistoryApplySearch(const QList<KdsHistoryRow> &rows, const QString &keyword)
{
    // Trimmed and lowered once here, as the field matching expects.
    const QString needle = keyword.trimmed().toLower();
    if (needle.isEmpty())
        return rows;
    QList<KdsHistoryRow> kept;
    for (const KdsHistoryRow &row : rows) {
        bool hit = false;
        // Each kind of row is matched on its own fields only; the names of the dishes inside a
        // table or an order are not searched.
        if (const auto *line = std::get_if<KdsLine>(&row)) {
            const SalesDetail &d = **line;
            hit = historyFieldMatches(d.itemName, needle) || historyFieldMatches(d.itemCode, needle)
                || historyFieldMatches(d.spuId, needle);
        } else if (const auto *dish = std::get_if<Shared<KdsSplitDish>>(&row)) {
            const KdsSplitDish &d = **dish;
            hit = historyFieldMatches(d.itemName, needle) || historyFieldMatches(d.spuCode, needle)
                || historyFieldMatches(d.spuId, needle);
        } else if (const auto *shared = std::get_if<Shared<SalesTable>>(&row)) {
            const SalesTable &table = **shared;
            hit = historyFieldMatches(table.showTableName, needle) || historyFieldMatches(table.tableName, needle)
                || historyFieldMatches(table.tableCode, needle);
        } else {
            const Salesh &order = *std::get<Shared<Salesh>>(row);
            hit = historyFieldMatches(order.salesNo, needle) || historyFieldMatches(order.showTableName, needle)
                || historyFieldMatches(order.tableName, needle);
        }
        if (hit)
            kept.append(row);
    }
    return kept;
}

int kdsHistoryColumns(const KdsConfig &config, DisplayItemMode grouping)
{
    // Split mode has one grid for every grouping; normal mode has one for dishes and another
    // shared by tables and orders.
    if (config.outModelType == OutModelType::split)
        return int(config.splitColumnNum);
    return int(grouping == DisplayItemMode::byDish ? config.orderCloumnsNum : config.columnNum);
}

int kdsHistoryGridRows(const KdsConfig &config, DisplayItemMode grouping)
{
    if (config.outModelType == OutModelType::split)
        return int(config.splitRowNum);
    return int(grouping == DisplayItemMode::byDish ? config.orderRowsNum : config.rowNum);
}

int kdsHistoryPageSize(const KdsConfig &config, DisplayItemMode grouping)
{
    // Widened before multiplying, since 70,000 × 70,000 would overflow an int; here it is clamped
    // to 1,048,576. A grid of 4 × 3 gives 12, and one with 0 columns gives 1, so the size can be
    // divided by.
    const qint64 size = qint64(kdsHistoryColumns(config, grouping)) * kdsHistoryGridRows(config, grouping);
    return int(std::clamp<qint64>(size, 1, qint64(1) << 20));
}

int kdsHistoryDishCount(const SalesTable &table)
{
    // With 2 of a table's dishes in the served list the card shows 2, whatever the full list
    // holds.
    return int(table.outSalesDetailList.isEmpty() ? table.salesDetailList.size() : table.outSalesDetailList.size());
}

QString kdsHistoryRowKey(const KdsHistoryRow &row)
{
    // An empty key means the row has no identity, and kdsHistoryReselect gives up on such a row.
    if (const auto *line = std::get_if<KdsLine>(&row))
        return historyText((*line)->id);
    if (const auto *dish = std::get_if<Shared<KdsSplitDish>>(&row))
        return historyText((*dish)->spuId);
    if (const auto *table = std::get_if<Shared<SalesTable>>(&row))
        return historyText((*table)->id);
    return historyText(std::get<Shared<Salesh>>(row)->id);
}

QList<KdsLine> kdsHistoryGroupLines(const KdsConfig &config, const QList<KdsHistoryRow> &filtered,
                                    const KdsHistorySelection &selection)
{
    if (config.outModelType == OutModelType::split) {
        // A chosen dish line opens no group in split mode, just like no choice at all.
        if (!selection.chosen || std::holds_alternative<KdsLine>(*selection.chosen))
            return {};
        return kdsHistoryServedLines(*selection.chosen);
    }
    // Normal mode ignores the selection and joins the lines in row order, without removing
    // duplicates.
    QList<KdsLine> lines;
    for (const KdsHistoryRow &row : filtered)
        lines.append(kdsHistoryServedLines(row));
    return lines;
}

QList<KdsLine> kdsHistoryBatchTargets(const QList<KdsLine> &groupLines, const QSet<QString> &ticked)
{
    QList<KdsLine> targets;
    // Walking the group lines rather than the ticked ids leaves out ticks whose line is no longer
    // in the group, such as one filtered away.
    for (const KdsLine &line : groupLines)
        if (line->id && ticked.contains(*line->id))
            targets.append(line);
    return targets;
}

void kdsHistoryToggleAll(QSet<QString> &ticked, const QList<KdsLine> &groupLines)
{
    // all_of is true for an empty list, so without this return an empty group would wipe the
    // ticks.
    if (groupLines.isEmpty())
        return;
    const bool all = std::all_of(groupLines.cbegin(), groupLines.cend(),
                                 [&](const KdsLine &line) { return line->id && ticked.contains(*line->id); });
    if (all) {
        // Ticks outside the group go as well: with lines a and b and ticks a, b and x, nothing
        // stays ticked.
        ticked.clear();
        return;
    }
    // Ticks already there are kept: with lines a and b and ticks a and x, the result is a, b and
    // x.
    for (const KdsLine &line : groupLines)
        if (line->id)
            ticked.insert(*line->id);
}

std::optional<KdsHistoryRow> kdsHistoryReselect(const std::optional<KdsHistoryRow> &chosen,
                                                const QList<KdsHistoryRow> &rows)
{
    // A dish line chosen in place of a split dish has no identity that survives a reload.
    if (!chosen || std::holds_alternative<KdsLine>(*chosen))
        return std::nullopt;
    const QString key = kdsHistoryRowKey(*chosen);
    // Rows without an id all share the empty key, so matching on it could pick an unrelated row.
    if (key.isEmpty())
        return std::nullopt;
    std::optional<KdsHistoryRow> found;
    // The variant index is compared as well, because a table and an order may carry the same id.
    // The result is the new row, not the old handle, so it carries the reloaded served lines.
    for (const KdsHistoryRow &row : rows)
        if (row.index() == chosen->index() && kdsHistoryRowKey(row) == key)
            found = row;
    return found;
}

} // namespace kds
