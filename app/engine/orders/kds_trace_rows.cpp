#include "engine/orders/kds_trace_rows.h"

#include "records/item_trace_push.h"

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
    ItemTraceLog row = itemTraceRowOf(line, ms, text, event);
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
