#pragma once

#include "core/app_export.h"
#include "engine/config/kds_display_scope.h"
#include "engine/state/kds_board_records.h"
#include "merrow/utils/text_hash.h"

#include <QHash>
#include <vector>

namespace kds {

// The page size of the boards, with the fixed fallback for a setting that is not positive.
KDS_APP_EXPORT qsizetype pageSize(qint64 rows, qint64 columns, qint64 fallbackRows, qint64 fallbackColumns);

// The lines of one order in the last board computation, by stage, with the sums of the stages.
struct KDS_APP_EXPORT KdsOrderAgg
{
    QList<KdsLine> waiting; // outNum above 0
    QList<KdsLine> making; // productionNum above 0
    QList<KdsLine> served; // crossoutNum above 0
    double waitingSum = 0;
    double servedSum = 0;
    double makingSum = 0;
};
// By the lines' salesId ("" when absent).
using KdsOrderAggMap = merrow::TextHash<KdsOrderAgg>;

// The first list, then the lines of the second whose key (id, spuId and item name) was not seen; the
// first occurrence wins.
KDS_APP_EXPORT QList<KdsLine> mergeDetails(const QList<KdsLine> &first, const QList<KdsLine> &second);

// The category bar: "全部" first, then a copy of each store category that the hide map does not give
// the value "1" (other values, "0" included, show it).
KDS_APP_EXPORT QList<KdsCategoryPages> showCategories(const QList<Category> &categoryList, const HideMap &hidden);

// The by-dish computation of the normal board: every line goes to its category's and the "全部" pages
// by stage, and to its order's aggregate.
struct KDS_APP_EXPORT KdsNormalBoard
{
    KdsOrderAggMap orders;
    QList<KdsCategoryPages> categories;
    QList<KdsLine> served; // crossoutNum above 0
    QList<KdsLine> making; // productionNum above 0, kept in make mode only
    QStringList aggregateKeys; // the categories that got lines, in order of their first line
    QStringList lineCategories; // the lines' category ids ("null" for none), each once, for the log
};
KDS_APP_EXPORT KdsNormalBoard computeNormalBoard(const QList<KdsLine> &lines, QList<KdsCategoryPages> categories,
                                                 qsizetype pageSize, bool makeMode);

// The lines shown as being in making when the production display is on (a waiting line becomes a
// making one); the others as they are.
KDS_APP_EXPORT QList<KdsLine> inProductionMode(const QList<KdsLine> &lines, const QString &nowText);

struct KDS_APP_EXPORT KdsTablePages
{
    Pages<SalesTable> waiting;
    Pages<SalesTable> making;
    Pages<SalesTable> served;
    merrow::TextHash<QString> tableNames; // order id -> the table's label
};
KDS_APP_EXPORT KdsTablePages computeTablePages(const QList<Shared<SalesTable>> &tables, const KdsOrderAggMap &orders,
                                               qsizetype pageSize, bool makeMode);

struct KDS_APP_EXPORT KdsOrderPages
{
    Pages<Salesh> waiting;
    Pages<Salesh> served;
    Pages<Salesh> making;
};
// An order that names an origin order shows that order's lines and label when the origin has lines.
KDS_APP_EXPORT KdsOrderPages computeOrderPages(const QList<Shared<Salesh>> &orders, const KdsOrderAggMap &aggs,
                                               const merrow::TextHash<QString> &tableNames, qsizetype pageSize,
                                               bool makeMode);

// Whether two order aggregates hold the very same lines with the same sums (either may be nothing).
KDS_APP_EXPORT bool sameOrderAgg(const KdsOrderAgg *a, const KdsOrderAgg *b);

// The last table or order pages with what they were made of. Given to the next computation, it keeps the
// cards whose record and lines did not change, and every page whose cards all stayed in place is the very
// page list of the last result: a push rebuilds only the pages it touched, and the state finds the others
// equal without comparing card by card. The result is always the one a computation from scratch gives.
template <typename Record, typename Result> struct KdsPagesMemo
{
    bool valid = false;
    QList<Shared<Record>> records; // the keys below point into these
    KdsOrderAggMap aggs;
    merrow::TextHash<QString> tableNames;
    qsizetype pageSize = 0;
    bool makeMode = false;
    Result pages;
    QList<const Record *> keys[3]; // the record of each card, per list in the order of the result's lists
};
using KdsTablePagesMemo = KdsPagesMemo<SalesTable, KdsTablePages>;
using KdsOrderPagesMemo = KdsPagesMemo<Salesh, KdsOrderPages>;

KDS_APP_EXPORT KdsTablePages computeTablePages(const QList<Shared<SalesTable>> &tables, const KdsOrderAggMap &orders,
                                               qsizetype pageSize, bool makeMode, KdsTablePagesMemo &memo);
KDS_APP_EXPORT KdsOrderPages computeOrderPages(const QList<Shared<Salesh>> &orders, const KdsOrderAggMap &aggs,
                                               const merrow::TextHash<QString> &tableNames, qsizetype pageSize,
                                               bool makeMode, KdsOrderPagesMemo &memo);

// History pages: the lines newest first by lastUpdateTime (as text), cut into pages.
KDS_APP_EXPORT Pages<KdsLine> historyPages(QList<KdsLine> lines, qsizetype pageSize);

// The last history pages with the lines and page size they were made of: every computation of the boards
// brings the history pages up to date. One whose lines are the very same records gives the very same pages
// again; one that served a few more lines puts them in their places in the sorted lines instead of sorting
// them all again.
struct KdsHistoryPagesMemo
{
    // A line with its sort key, a view into the line's own text (the line is kept alive beside it).
    struct Sorted
    {
        KdsLine line;
        QStringView key;
    };
    QList<KdsLine> lines;
    std::vector<Sorted> sorted;
    qsizetype pageSize = -1;
    Pages<KdsLine> pages;
};
KDS_APP_EXPORT const Pages<KdsLine> &historyPages(const QList<KdsLine> &lines, qsizetype pageSize,
                                                  KdsHistoryPagesMemo &memo);

// The split board's computation: dishes by category and the order aggregates.
struct KDS_APP_EXPORT KdsSplitBoard
{
    KdsOrderAggMap orders;
    QList<KdsSplitCategory> categories;
    QList<KdsLine> served;
};
KDS_APP_EXPORT KdsSplitBoard computeSplitBoard(const QList<KdsLine> &lines,
                                               const QList<KdsCategoryPages> &categoryEntries);
KDS_APP_EXPORT Shared<KdsSplitDish> splitDishOf(const KdsSplitDish &dish);

struct KDS_APP_EXPORT KdsSplitAreas
{
    QList<KdsSplitArea> areas;
    merrow::TextHash<QString> tableNames;
};
// Tables by area; allOrders links an order to its origin (and back) for tables whose own order has no
// visible lines.
KDS_APP_EXPORT KdsSplitAreas computeSplitAreas(const QList<Shared<SalesTable>> &tables,
                                               const QList<Shared<Salesh>> &allOrders, const KdsOrderAggMap &aggs,
                                               const QList<StoreArea> &areaList, bool makeMode);

// Dart-like text forms of a list ("[a, b]"), a set ("{a, b}") and map keys ("(a, b)") for the logs.
KDS_APP_EXPORT QString listText(const QStringList &items);
KDS_APP_EXPORT QString setText(const QStringList &items);
KDS_APP_EXPORT QString keysText(const QStringList &items);

} // namespace kds
