/*
 * Decodes a table record and derives its label from the table name and virtual id. Texts are read
 * leniently and status strictly, while the display lists and sums keep their defaults.
 */
#include "records/sales_table.h"

namespace kds {

namespace {
// The integer 3 gives "3", 0 or -3 gives "", and a text is kept; a real such as 2.0 or a boolean
// also gives "".
QString readVirtualId(const Json &map)
{
    const Json *v = merrow::jsonFind(map, "virtualId");
    if (!v || v->is_null())
        return {};
    if (v->is_number_integer()) {
        const qint64 n = saturatedInteger(*v);
        return n > 0 ? QString::number(n) : QString();
    }
    if (v->is_string())
        return merrow::jsonTextForm(*v);
    return {};
}
} // namespace

QString SalesTable::composeShowTableName(const QString &tableName, const QString &virtualId)
{
    return virtualId.isEmpty() ? tableName : tableName + u'-' + virtualId;
}

void SalesTable::ownTexts(TextCopies &texts)
{
    // The number runs on through both loops, 0 to 8 and then 9 to 11, so a field has the same
    // number for every table.
    int field = 0;
    for (std::optional<QString> *text :
         {&id, &salesId, &tableId, &tableCode, &storeId, &areaId, &areaName, &createdTime, &lastUpdateTime})
        texts.own(field++, *text);
    for (QString *text : {&tableName, &virtualId, &showTableName})
        texts.own(field++, *text);
}

SalesTable SalesTable::fromMap(const Json &map)
{
    SalesTable t;
    t.id = lenient::text(map, "id");
    t.salesId = lenient::text(map, "salesId");
    t.tableId = lenient::text(map, "tableId");
    t.tableCode = lenient::text(map, "tableCode");
    t.tableName = lenient::text(map, "tableName").value_or(QString());
    t.virtualId = readVirtualId(map);
    t.storeId = lenient::text(map, "storeId");
    t.areaId = lenient::text(map, "areaId");
    t.areaName = lenient::text(map, "areaName");
    t.status = strict::integerOpt(map, "status");
    t.createdTime = lenient::text(map, "createdTime");
    t.lastUpdateTime = lenient::text(map, "lastUpdateTime");
    // Needs tableName and virtualId already read: "A1" and 2 give "A1-2".
    t.showTableName = composeShowTableName(t.tableName, t.virtualId);
    return t;
}

} // namespace kds
