/*
 * Builds a fixed sample order whose title alone depends on the template id, so the same id gives
 * the same order each time.
 */
#include "engine/printing/print_samples.h"

#include "engine/state/kds_print_type.h"

using namespace Qt::StringLiterals;

namespace kds::PrintSamples {

// Only the part before the first "_" is looked up: "kitchen_1755" is read as "kitchen", and an id
// without "_" is used whole. A name that is no known purpose falls back to production.
QString templateTitle(const QString &templateId)
{
    // A template's id is its purpose's name, or that name, "_" and when it was made.
    if (const std::optional<KdsPrintType> type = printTypeFromName(templateId.section(u'_', 0, 0)))
        return docTypeOf(*type);
    return docTypeOf(KdsPrintType::production);
}

PrintDataContext templateOrder(const QString &templateId)
{
    PrintDataContext c;
    c.title = templateTitle(templateId);
    c.storeName = u"Vazzik智能餐厅"_s;
    c.tabSerial = u"20260815001"_s;
    c.tabNameOrMealNo = u"5号桌"_s;
    c.personNum = u"3"_s;
    c.areaName = u"大厅A区"_s;
    c.salesNo = u"20260815-001"_s;
    c.user = u"李四"_s;
    c.channel = u"Vazzik智能餐厅"_s;
    c.salesTime = u"2026-08-15 18:30:00"_s;
    c.doPrintTime = u"2026-08-15 18:32:10"_s;
    c.remark = u"少辣，不要香菜"_s;
    c.salesQty = u"4"_s;
    c.salesAmt = u"168.00"_s;
    c.ttlTeaAmt = u"12.00"_s;
    c.retailAmt = u"180.00"_s;
    c.totalOneCampaignPrice = u"6.00"_s;
    c.allCampaignPrice = u"6.00"_s;
    c.expectedAmount = u"168.00"_s;
    c.retailPrice = u"168.00"_s;
    c.payList = u"微信支付：168.00"_s;
    c.statusName = u"已完成"_s;
    // The quantities 2 + 1 + 1 match the salesQty of "4" above; change them together.
    c.items = {{u"红烧肉"_s, 2, u"份"_s, 58, u"少辣"_s, {}, {u"加米饭"_s}},
               {u"清蒸鱼"_s, 1, u"条"_s, 42, {}, {}, {}},
               {u"时令蔬菜"_s, 1, u"份"_s, 18, {}, {}, {}}};
    return c;
}

} // namespace kds::PrintSamples
