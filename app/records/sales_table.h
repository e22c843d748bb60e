#pragma once

#include "records/record_fields.h"
#include "records/sales_detail.h"

#include <QList>

namespace kds {

// One table occupied by an order, with the display fields the order engine fills.
struct KDS_APP_EXPORT SalesTable
{
    field::Text id;
    field::Text salesId;
    field::Text tableId;
    field::Text tableCode;
    QString tableName; // "" when absent
    QString virtualId; // "" unless a positive integer or a non-empty text
    field::Text storeId;
    field::Text areaId;
    field::Text areaName;
    field::StrictInt status;
    field::Text createdTime;
    field::Text lastUpdateTime;

    // Display fields (not on the wire): the label, the lines of the table's card with their sums, the
    // served lines and the highest timeout level of the listed lines (0 on records read from the cashier).
    QString showTableName;
    QList<KdsLine> salesDetailList;
    double outNum = 0;
    double crossoutNum = 0;
    double productionNum = 0;
    double tmpCrossoutNum = 0;
    QList<KdsLine> outSalesDetailList;
    qint64 outTimeFlag = 0;

    // Throws TypeError when status is not an integer.
    static SalesTable fromMap(const Json &map);

    // Each text in a copy of its own, shared with the tables copied before it where equal (the dish lines it lists
    // are shared records, left as they are).
    void ownTexts(TextCopies &texts);

    // tableName, then "-" and virtualId when virtualId is non-empty.
    static QString composeShowTableName(const QString &tableName, const QString &virtualId);

    bool operator==(const SalesTable &) const = default;
};

} // namespace kds
