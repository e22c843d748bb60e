#pragma once

#include "core/app_export.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"
#include "records/store_master.h"

#include <QList>

namespace kds {

// Pages: a list of pages, each a list of cards, every page full but the last.
template <typename T> using Pages = QList<QList<T>>;

// Adds a card to the last page while it holds fewer than pageSize cards, else starts a new page.
template <typename T> void pagePush(Pages<T> &pages, T card, qsizetype pageSize)
{
    if (pages.isEmpty() || pages.last().size() >= pageSize)
        pages.append(QList<T>());
    pages.last().append(std::move(card));
}

// One entry of the normal board's category bar: the store's category (the first entry is the board's
// own "全部" entry, id "999999") with its pages of waiting and in-making dish lines and their
// sums. A category the computation gave no lines carries no pages or sums (hasLines false); "全部"
// always carries them.
struct KDS_APP_EXPORT KdsCategoryPages
{
    static inline const QString allId = QStringLiteral("999999");

    Category category;
    QString id; // the category's id, "" when absent
    bool hasLines = false;
    Pages<KdsLine> spuList; // waiting lines, by-dish page size
    Pages<KdsLine> spuMakeList; // lines in making
    double outNum = 0; // sum of the waiting quantities
    double productionNum = 0; // sum of the making quantities

    bool operator==(const KdsCategoryPages &) const = default;
};

// One dish of the split board: its lines of one spuId (grouped under the category of its first line) by
// stage, with the sums of the stages.
struct KDS_APP_EXPORT KdsSplitDish
{
    std::optional<QString> spuId;
    QString cateId; // the category key of the dish's first line
    QString itemName;
    std::optional<QString> spuCode;
    double outNum = 0;
    double productionNum = 0;
    double crossoutNum = 0;
    double tmpCrossoutNum = 0;
    double waitingDishNum = 0; // waiting quantity of the lines waiting to be called ("Y")
    double callDishNum = 0; // waiting quantity of the called lines ("1")
    std::optional<QString> isWaitingDish; // "Y" when a waiting line waits to be called
    QList<KdsLine> salesDetailList; // waiting
    QList<KdsLine> salesMakeList; // in making
    QList<KdsLine> outSalesDetailList; // served

    bool operator==(const KdsSplitDish &) const = default;
};

// One entry of the split board's categories: the store's category with its dishes by stage. A
// category without dishes carries none (hasDishes false); "全部" always carries its lists and sums.
struct KDS_APP_EXPORT KdsSplitCategory
{
    Category category;
    QString id;
    bool hasDishes = false;
    QList<Shared<KdsSplitDish>> spuList;
    QList<Shared<KdsSplitDish>> spuMakeList;
    QList<Shared<KdsSplitDish>> spuOutList;
    double outNum = 0;
    double crossoutNum = 0;
    double productionNum = 0;
    double tmpCrossoutNum = 0;

    bool operator==(const KdsSplitCategory &) const = default;
};

// One area of the split board: the store's area with its table cards by stage and their sums. An area
// without an id carries the cards of all areas.
struct KDS_APP_EXPORT KdsSplitArea
{
    StoreArea area;
    QList<SalesTable> tableList; // queue cards
    QList<SalesTable> makeList; // making cards
    QList<SalesTable> outTableList; // served cards
    double outNum = 0;
    double crossoutNum = 0;
    double productionNum = 0;
    double tmpCrossoutNum = 0;

    bool operator==(const KdsSplitArea &) const = default;
};

} // namespace kds
