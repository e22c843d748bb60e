#pragma once

#include "core/app_export.h"
#include "engine/state/kds_board_records.h"
#include "records/kds_config.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <variant>

namespace kds {

struct KdsState;

// What the served-dish history lists and works on: its rows per grouping and production mode, the time
// and keyword filters, the pages and the dish lines a selection or a batch undo acts on. Pure functions of
// the display state and the configuration that keep nothing between calls (the screen reads the rows once per
// publish and filters them on every change of its own).

// One row of the history: a served dish line (normal mode by dish), a dish of the split board (split mode
// by dish), a table or an order (with its served lines). Each a shared record: a keystroke filters thousands
// of rows, and copies handles rather than records.
using KdsHistoryRow = std::variant<KdsLine, Shared<KdsSplitDish>, Shared<SalesTable>, Shared<Salesh>>;

// The time-range chips, in order: 5, 15, 30, 60 minutes and none (everything).
KDS_APP_EXPORT const QList<std::optional<int>> &kdsHistoryRanges();

// The rows of the grouping in the configured production mode, in the display state's order.
KDS_APP_EXPORT QList<KdsHistoryRow> kdsHistoryOutItems(const KdsConfig &config, const KdsState &state,
                                                       DisplayItemMode grouping);

// The served lines a row carries (a dish line carries itself).
KDS_APP_EXPORT QList<KdsLine> kdsHistoryServedLines(const KdsHistoryRow &row);

// When a row last changed: a line's lastUpdateTime; for a table or an order the latest of its served lines,
// else its own; for a dish the latest of its served lines. Epoch milliseconds; none when nothing parses.
KDS_APP_EXPORT std::optional<qint64> kdsHistoryRowTime(const KdsHistoryRow &row);

// Stamps already read, by text: reading a local time asks the system for its time zone every time, and a
// stamp's text always stands for the same instant.
using KdsHistoryTimes = QHash<QString, std::optional<qint64>>;

// The time of each row (kdsHistoryRowTime), each stamp read once; times, when given, keeps the stamps read
// between calls.
KDS_APP_EXPORT QList<std::optional<qint64>> kdsHistoryRowTimes(const QList<KdsHistoryRow> &rows,
                                                               KdsHistoryTimes *times = nullptr);

// The rows changed at most rangeMinutes whole minutes before nowMs (a time in the future passes); every row
// without a range. nowMs is on the cashier's clock, as the stamps of the rows are. times, when given, keeps
// the stamps read between calls (a screen filtering the same rows again reads none of them twice).
KDS_APP_EXPORT QList<KdsHistoryRow> kdsHistoryFilterByRange(const QList<KdsHistoryRow> &rows,
                                                            std::optional<int> rangeMinutes, qint64 nowMs,
                                                            KdsHistoryTimes *times = nullptr);
// The same with the rows' times already read (rowTimes[i] the time of rows[i], as kdsHistoryRowTimes gives).
KDS_APP_EXPORT QList<KdsHistoryRow> kdsHistoryFilterByRange(const QList<KdsHistoryRow> &rows,
                                                            const QList<std::optional<qint64>> &rowTimes,
                                                            std::optional<int> rangeMinutes, qint64 nowMs);

// The rows of which a candidate field contains the keyword (trimmed, case ignored); every row for a blank one.
KDS_APP_EXPORT QList<KdsHistoryRow> kdsHistoryApplySearch(const QList<KdsHistoryRow> &rows, const QString &keyword);

// Columns × rows of a page of the grouping, clamped to 1 … 2^20.
KDS_APP_EXPORT int kdsHistoryPageSize(const KdsConfig &config, DisplayItemMode grouping);
KDS_APP_EXPORT int kdsHistoryColumns(const KdsConfig &config, DisplayItemMode grouping);
KDS_APP_EXPORT int kdsHistoryGridRows(const KdsConfig &config, DisplayItemMode grouping);

// The number of dishes a table card shows: its served lines, or all its lines when none is served.
KDS_APP_EXPORT int kdsHistoryDishCount(const SalesTable &table);

// The identity of a row that a selection keeps: a dish's spuId, a line's, table's or order's id.
KDS_APP_EXPORT QString kdsHistoryRowKey(const KdsHistoryRow &row);

// What the screen has chosen in split mode: the card whose served lines the side panel lists.
struct KDS_APP_EXPORT KdsHistorySelection
{
    std::optional<KdsHistoryRow> chosen;
    QSet<QString> tickedIds; // ids of the dish lines ticked for a batch undo

    bool operator==(const KdsHistorySelection &) const = default;
};

// The dish lines that select-all and the batch undo act on and that the side panel lists: in normal mode the
// served lines of every filtered row; in split mode those of the chosen card.
KDS_APP_EXPORT QList<KdsLine> kdsHistoryGroupLines(const KdsConfig &config, const QList<KdsHistoryRow> &filtered,
                                                   const KdsHistorySelection &selection);

// The group lines that are ticked, in group-line order.
KDS_APP_EXPORT QList<KdsLine> kdsHistoryBatchTargets(const QList<KdsLine> &groupLines, const QSet<QString> &ticked);

// Select-all: when every group line is ticked the whole selection is emptied, else every group line is ticked.
KDS_APP_EXPORT void kdsHistoryToggleAll(QSet<QString> &ticked, const QList<KdsLine> &groupLines);

// After a reload: the row among the new ones with the chosen card's identity (the last such row), or none.
KDS_APP_EXPORT std::optional<KdsHistoryRow> kdsHistoryReselect(const std::optional<KdsHistoryRow> &chosen,
                                                               const QList<KdsHistoryRow> &rows);

} // namespace kds
