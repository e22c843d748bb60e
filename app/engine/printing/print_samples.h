#pragma once

#include "core/app_export.h"
#include "engine/printing/print_template_renderer.h"
#include "records/sales_detail.h"

namespace kds {

// The made-up orders printed or shown where no real one is at hand: the dish lines the printer pages print to
// try a printer, and the order the template editor previews and prints. What they show is fixed here, beside
// the tickets they imitate, not in the pages that ask for them.
namespace PrintSamples {

// The template editor's sample order (live preview and print preview), titled with the template's purpose.
KDS_APP_EXPORT PrintDataContext templateOrder(const QString &templateId);
// The sample order's title for a template: the document name of the purpose its id names ("kitchen",
// "kitchen_1755..." → "制作单"), "出品单" for any other id.
KDS_APP_EXPORT QString templateTitle(const QString &templateId);

// The dish of the edit page's test print: a whole ticket (table, remark, an add-on) of the page's purpose.
inline SalesDetail editPageTestLine()
{
    using namespace Qt::StringLiterals;
    SalesDetail line;
    line.id = u"mock-test"_s;
    line.salesId = u"mock-sales-1"_s;
    line.spuId = u"mock-spu-1"_s;
    line.itemName = u"红烧肉"_s;
    line.itemCode = u"SPU001"_s;
    line.salesQty = 2;
    line.salesPrice = 58;
    line.productionNum = 2;
    line.currCrossoutNum = 2;
    line.salesNo = u"编辑打印机->测试打印"_s;
    line.showTableName = u"5号桌"_s;
    line.remark = u"少辣"_s;
    line.createdTime = u"2026-08-15 18:30:00"_s;
    line.tableId = u"05"_s;
    line.unitName = u"份"_s;
    SalesDetail addOn;
    addOn.itemName = u"加米饭"_s;
    addOn.salesQty = 1;
    line.addList.push_back(addOn);
    return line;
}

// The dish of a test print from the management page; its order number only for a local printer.
inline SalesDetail managementTestLine(bool local)
{
    using namespace Qt::StringLiterals;
    SalesDetail line;
    line.itemName = u"测试菜品"_s;
    line.salesPrice = 9.9;
    line.currCrossoutNum = 1;
    if (local)
        line.salesNo = u"本机打印机->测试打印"_s;
    return line;
}

} // namespace PrintSamples

} // namespace kds
