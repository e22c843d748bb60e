#include "engine/orders/kds_trace_rows.h"

using namespace Qt::StringLiterals;

namespace kds {

QString kdsDisplayModeName(DisplayItemMode mode)
{
    switch (mode) {
    case DisplayItemMode::byDish:
        return u"byDish"_s;
    case DisplayItemMode::byTable:
        return u"byTable"_s;
    case DisplayItemMode::byOrder:
        return u"byOrder"_s;
    }
    return {};
}

ItemTraceLog kdsTraceRowOf(const SalesDetail &line, qint64 ms, const QString &text, const QString &event,
                           const KdsState &state, const KdsConfig &config)
{
    ItemTraceLog row;
    row.traceTime = ms;
    row.traceTimeText = text;
    row.eventType = event;
    row.itemId = line.id;
    row.spuId = line.spuId;
    row.itemCode = line.itemCode;
    row.itemName = line.itemName;
    row.salesId = line.salesId;
    row.salesNo = line.salesNo;
    row.tableId = line.tableId;
    row.tableName = line.showTableName ? line.showTableName : line.tableName;
    for (const Shared<SalesTable> &table : state.salesTableList)
        if (line.salesId && table->salesId == line.salesId) {
            row.tableCode = table->tableCode;
            row.salesTableId = table->id;
            break;
        }
    row.outModel = toCode(config.outModelType);
    row.displayMode = kdsDisplayModeName(state.showItemMode);
    if (state.staff)
        row.operatorName = state.staff->staffName ? state.staff->staffName : state.staff->staffCode;
    row.deviceId = config.deviceId;
    return row;
}

} // namespace kds
