#pragma once

// The kitchen boards' redisplay as a computation of its own: it reads a snapshot of what it needs and the memos
// it keeps between runs, and writes nothing else, so that it may run off the UI thread for a large store; what it
// gives back is written into the display state on the UI thread.

#include "core/app_export.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_board_pages.h"
#include "engine/orders/kds_enrichment.h"
#include "engine/state/kds_state.h"

#include <map>
#include <optional>

namespace kds {

// What a redisplay reads, taken on the UI thread: copies of the display state's lists (implicitly shared with
// atomic counts, so the copies may be read on another thread while the UI thread goes on writing), the
// configuration, the display scope and the clock, each read once.
struct KdsShowInputs
{
    QString source; // only names the redisplay in the log
    QList<KdsLine> lines;
    QList<Shared<Salesh>> orders;
    QList<Shared<SalesTable>> tables;
    QList<KdsDeviceItem> deviceItems;
    QList<Category> categories;
    QList<StoreArea> areas;
    QString searchText;
    QString barcode;
    TakeoutFilter takeout = TakeoutFilter::all;
    DishStatusFilter dishStatus = DishStatusFilter::all;
    KdsConfig config;
    KdsDisplayScope scope;
    HideMap hiddenCategories; // the category bar's hide map
    qint64 nowMicros = 0;
    qint64 nowMs = 0;
    QString clockText; // the production display's time of making
};

// What one redisplay keeps for the next, so that it rebuilds only what changed. Only the computation running
// touches them.
struct KdsShowMemos
{
    KdsLineEnricher enricher;
    KdsTablePagesMemo tablePages;
    KdsOrderPagesMemo orderPages;
    KdsHistoryPagesMemo servedPages;
    KdsHistoryPagesMemo makingPages;
    // The tables' labels by order id as the last computation of the tables left them: the order cards take
    // their labels from there (also when the table pages are not computed).
    merrow::TextHash<QString> tableNames;
    // The raw lines of the last computation.
    QList<KdsLine> lines;

    // Whether these memos are all that still holds a large store that the lines now replaced (a reload's new
    // day, or an emptied one): then they are better let go aside than freed piece by piece by the next
    // computation, on whatever thread it runs.
    bool holdReplacedStore(const QList<KdsLine> &now) const;
};

// What a redisplay computed: the writes of the display state (each present only when it is to be written) and
// the log lines, in order, that come before them.
struct KdsShowOutcome
{
    QString source;
    // What the computation read of the search: a matched scan clears them only where they still hold it.
    QString searchText;
    QString barcode;
    KdsOverdueLines overdue;
    int positiveLevels = 0;
    bool scanMatched = false;
    std::optional<std::map<DishStatusFilter, int>> dishStatusCounts;
    bool split = false;
    // The normal board: the category bar, the history pages, the table pages unless the tables are not shown.
    QList<KdsCategoryPages> pagingCategories;
    Pages<KdsLine> servedHistory;
    Pages<KdsLine> makingHistory;
    std::optional<KdsTablePages> tablePages;
    // The split board.
    QList<KdsSplitCategory> splitCategories;
    std::optional<QList<KdsSplitArea>> splitAreas;
    std::optional<KdsOrderPages> orderPages; // unless the orders are not shown
    int lineCount = 0; // the lines and tables the boards were computed from, and the orders read, for the log
    int tableCount = 0;
    int orderCount = 0;
    QList<KdsLogText> logs;
};

// The kitchen boards from the inputs.
KDS_APP_EXPORT KdsShowOutcome computeShowData(const KdsShowInputs &in, KdsShowMemos &memos);

// The recently added lines (created within windowMs of nowMs, or in the future) for the added-dish filter; the
// creation times read through the enricher's cache.
KDS_APP_EXPORT QSet<QString> addDishIdsOf(const QList<KdsLine> &lines, qint64 windowMs, qint64 nowMs,
                                          KdsLineEnricher &times);

} // namespace kds
