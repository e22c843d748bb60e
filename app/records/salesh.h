#pragma once

#include "records/record_fields.h"
#include "records/sales_detail.h"

#include <QList>

namespace kds {

// clang-format off
#define KDS_SALESH_FIELDS(X)                                                                                          \
    X(Text, id, 1) X(Text, salesNo, 1) X(Text, storeId, 1) X(Text, staffId, 1) X(Text, mealNo, 1) X(Text, remark, 1)   \
    X(Text, serialNum, 1) X(Text, status, 1) X(Text, orderType, 1) X(Text, salesType, 1) X(Text, originSalesId, 1)     \
    X(Text, createdTime, 1) X(Text, lastUpdateTime, 1) X(RealOpt, salesAmt, 1) X(RealOpt, retailAmt, 1)               \
    X(IntOpt, itemQty, 1) X(IntOpt, personNum, 1) X(Text, showTableName, 1) X(Text, tableName, 1) X(Text, tableId, 1)  \
    X(Real, outNum, 1) X(Real, crossoutNum, 1) X(Real, productionNum, 1) X(Real, tmpCrossoutNum, 1)                   \
    X(RealOpt, tmpQueueQty, 1) X(RealOpt, tmpProductionQty, 1) X(RealOpt, tmpCrossoutQty, 1) X(Text, channel, 0)      \
    X(IntOpt, optStatus, 1) X(IntOpt, rushNum, 1)
// clang-format on

// One order head from the cashier PC, with the lists of dish lines the order engine attaches for display.
struct KDS_APP_EXPORT Salesh
{
    KDS_SALESH_FIELDS(KDS_DECLARE_FIELD)

    // Display lists (not on the wire; empty when read): the lines of the order's card, its served lines,
    // its waiting lines and its lines in making.
    QList<KdsLine> salesDetailList;
    QList<KdsLine> outSalesDetailList;
    QList<KdsLine> queueSalesDetailList;
    QList<KdsLine> makeSalesDetailList;

    static Salesh fromMap(const Json &map);
    // The same from the values found under its keys (fieldKeys' numbering).
    static Salesh fromFields(const FieldValues &fields);
    static const FieldKeys &fieldKeys();
    // The 29 wire keys (everything but channel).
    Json toMap() const;

    bool operator==(const Salesh &) const = default;
};

} // namespace kds
