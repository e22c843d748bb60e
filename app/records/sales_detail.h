#pragma once

#include "records/record_fields.h"
#include "records/shared_value.h"

#include <QList>
#include <optional>
#include <vector>

namespace kds {

// The wire fields of a dish line, in wire order: X(kind, name, written by toMap).
// Kinds: Text (text form or nothing), Real (lenient real, default 0), StrictInt (integer or nothing,
// anything else fails the read), MinutesOpt / Minutes0 (lenient minutes, nothing resp. 0 when absent),
// IntOpt (lenient integer), PackNum (integer, or a text holding one). addList is declared apart.
// clang-format off
#define KDS_SALES_DETAIL_FIELDS(X)                                                                                    \
    X(Text, id, 1) X(Text, salesId, 1) X(Text, spuId, 1) X(Text, skuId, 1) X(Text, cateId, 1) X(Text, cateId2, 1)      \
    X(Text, itemName, 1) X(Text, itemCode, 1) X(Text, pyCode, 1) X(Real, salesQty, 1) X(Real, salesPrice, 1)          \
    X(Real, salesAmt, 1) X(Real, retailPrice, 1) X(Real, returnQty, 1) X(Real, crossoutNum, 1)                        \
    X(Real, tmpCrossoutNum, 1) X(Real, productionNum, 1) X(Real, outNum, 1) X(Real, currCrossoutNum, 1)               \
    X(Text, measureFlag, 1) X(Text, salesNo, 1) X(Text, tableName, 1) X(Text, showTableName, 1) X(Text, mealNo, 1)    \
    X(Text, showMealNo, 1) X(Text, printSerial, 1) X(Text, showSerial, 1) X(Text, areaName, 1) X(Text, remark, 1)     \
    X(Text, allRemark, 1) X(Text, serialNum, 1) X(Text, lastUpdateBy, 1) X(Text, lastUpdateTime, 1)                   \
    X(Text, createdTime, 1) X(Text, createdBy, 1) X(StrictInt, isDelete, 1) X(Text, parentId, 1)                      \
    X(Text, relatedType, 1) X(Text, imageUrl, 1) X(Text, orgSalesFlag, 1) X(MinutesOpt, timeout, 1)                   \
    X(Minutes0, outMinutes, 1) X(Minutes0, outTimeFlag, 1) X(Text, isWaitingDish, 1) X(Text, isCalledDish, 1)         \
    X(Text, calledDishTime, 1) X(Text, itemType, 1) X(Text, spuCode, 1) X(Text, itemId, 1) X(Text, status, 1)         \
    X(Text, orderType, 1) X(Text, tableId, 1) X(AddList, addList, 0) X(Text, tmpAddText, 0)                           \
    X(Text, retreatReason, 1) X(Text, categoryName, 1) X(Text, categoryCode, 1) X(Text, itemAttr, 1)                  \
    X(Text, unitName, 1) X(Text, ktPrinterName, 1) X(IntOpt, urgeCount, 1) X(Text, specs1, 0) X(Text, channel, 0)     \
    X(Text, campaignType, 0) X(Text, isNeedMealBox, 0) X(PackNum, packNum, 0)
// clang-format on

// One dish line of an order as the cashier PC sends it, with the engine's computed fields.
struct KDS_APP_EXPORT SalesDetail
{
#define KDS_FIELD_AddList(name) std::vector<SalesDetail> name;
    KDS_SALES_DETAIL_FIELDS(KDS_DECLARE_FIELD)

    // Throws TypeError when isDelete is not an integer or addList is not a list of maps.
    static SalesDetail fromMap(const Json &map);
    // The same from the values found under its keys (fieldKeys' numbering).
    static SalesDetail fromFields(const FieldValues &fields);
    static const FieldKeys &fieldKeys();
    // The 59 keys the cashier expects in a send-out request (no addList, tmpAddText, specs1, channel,
    // campaignType, isNeedMealBox, packNum).
    Json toMap() const;
    // toMap completed with the seven keys it leaves out, as the call request sends a line; each add-on line
    // of addList in its plain map form.
    Json toFullMap() const;

    // Each text (of its add-on lines too) in a copy of its own, shared with the lines copied before it where equal.
    void ownTexts(TextCopies &texts);

    // cateId2 when present and non-empty, else cateId.
    const std::optional<QString> &effectiveCateId() const;

    bool operator==(const SalesDetail &) const = default;
};

// A dish line as the display state and the boards hold it: shared, never changed once made.
using KdsLine = Shared<SalesDetail>;

} // namespace kds
