// The commands of the cashier link: each builds its content and sends it with its business type.
#include "link/kds_ws_service.h"

#include "core/log/log.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

Json linesOf(const QList<SalesDetail> &details)
{
    Json lines = Json::array();
    for (const SalesDetail &d : details)
        lines.push_back(d.toMap());
    return lines;
}

} // namespace

template <typename T>
merrow::Task<CashierReply<T>> KdsWsService::load(QString bizType, Json content, T (*decode)(const Json &data))
{
    ReplyReader reader = cashierReplyReader(decode);
    Exchange done = co_await exchange(std::move(bizType), std::move(content), kDefaultTimeoutMs, std::move(reader));
    co_return CashierReply<T>::of(std::move(done.message), std::move(done.body), decode);
}

merrow::Task<CashierReply<StoreData>> KdsWsService::loadData()
{
    co_return co_await load(u"LOADDATA"_s, Json("*"), decodeStoreData);
}

merrow::Task<CashierReply<SalesLoad>> KdsWsService::loadSalesData()
{
    // Built before the wait: g++ 12 mishandles braced temporaries inside a co_await.
    Json tables = Json::array({"pos_salesh", "pos_staff"});
    co_return co_await load(u"LOADDATA"_s, std::move(tables), decodeSalesLoad);
}

merrow::Task<CashierReply<SalesLoad>> KdsWsService::loadSalesDataFull()
{
    Json tables = Json::array({"pos_salesh", "pos_staff", "pos_salestable"});
    co_return co_await load(u"LOADDATA"_s, std::move(tables), decodeSalesLoad);
}

merrow::Task<CashierReply<QueueBoard>> KdsWsService::loadQueueData()
{
    Json tables = Json::array({"pos_queueOrder"});
    co_return co_await load(u"LOADDATA"_s, std::move(tables), decodeQueueBoard);
}

merrow::Task<CashierReply<PickupLoad>> KdsWsService::loadKqdSalesData()
{
    Json tables = Json::array({"pos_salesh", "pos_storeparam"});
    co_return co_await load(u"LOADDATA"_s, std::move(tables), decodePickupLoad);
}

merrow::Task<CashierReply<LoginReply>> KdsWsService::login(QString staffCode, QString password, qint64 loginNowTime,
                                                           SysModelType mode, QString version)
{
    Json content = Json::object();
    content["staffCode"] = staffCode;
    content["password"] = password;
    content["loginNowTime"] = loginNowTime;
    content["platform"] = Json{{"deviceType", toCode(mode)}, {"version", version}};
    // A reply whose data is null carries no body, like one without data.
    co_return co_await load(u"LOGIN"_s, std::move(content), decodeLoginReply);
}

merrow::Task<KdsWsMessage> KdsWsService::crossoutItem(std::optional<CallInfo> callInfo, QList<SalesDetail> details,
                                                      QString title, int printType, std::optional<Json> printer)
{
    Json content = Json::object();
    content["salesDetail"] = linesOf(details);
    content["title"] = title;
    content["printType"] = printType;
    if (callInfo)
        content["callInfo"] = callInfo->toMap();
    if (printer)
        content["printer"] = *printer;
    return sendKdsMessage(u"UPDATECROSSITEM"_s, std::move(content));
}

merrow::Task<KdsWsMessage> KdsWsService::completePickup(Json callInfo)
{
    Json content = Json::object();
    content["salesDetail"] = Json::array();
    content["optStatus"] = 3;
    content["callInfo"] = std::move(callInfo);
    return sendKdsMessage(u"UPDATECROSSITEM"_s, std::move(content));
}

merrow::Task<KdsWsMessage> KdsWsService::resumeCrossItem(QList<SalesDetail> details, int optProcess)
{
    Json content = Json::object();
    content["salesDetail"] = linesOf(details);
    content["optProcess"] = optProcess;
    return sendKdsMessage(u"RESUMECROSSITEM"_s, std::move(content));
}

merrow::Task<KdsWsMessage> KdsWsService::retreatFood(SalesDetail detail, QString reason, QString staffCode, double qty)
{
    Json content = Json::object();
    content["salesId"] = toJson(detail.salesId);
    content["salesDetailId"] = toJson(detail.id);
    content["lastUpdateBy"] = staffCode;
    content["lastUpdateTime"] = m_clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    content["returnQty"] = qty; // always a real number on the wire, 1.0 for one
    if (!reason.isEmpty())
        content["retreatReason"] = reason;
    Log::info(u"[KDS] 退菜请求 RETURNDETAIL"_s,
              Json{{"salesId", content["salesId"]},
                   {"salesDetailId", content["salesDetailId"]},
                   {"returnQty", qty},
                   {"staffCode", staffCode},
                   {"retreatReason", reason}});
    return sendKdsMessage(u"RETURNDETAIL"_s, std::move(content));
}

merrow::Task<KdsWsMessage> KdsWsService::cancelTable(QString salesId)
{
    return sendKdsMessage(u"CANCELTABLE"_s, Json{{"salesId", salesId}});
}

merrow::Task<KdsWsMessage> KdsWsService::playCallNo(QString callNo, std::optional<SalesDetail> detail, bool isOut,
                                                    std::optional<Salesh> salesh)
{
    Json content = Json::object();
    content["callNo"] = callNo;
    if (detail)
        content["detail"] = detail->toFullMap();
    if (salesh)
        content["salesH"] = salesh->toMap();
    if (isOut)
        content["isOut"] = true;
    return sendKdsMessage(u"PLAYCALLNO"_s, std::move(content), kPlayCallNoTimeoutMs);
}

merrow::Task<KdsWsMessage> KdsWsService::addPrinter(Json printer)
{
    return sendKdsMessage(u"ADDPRINTER"_s, std::move(printer));
}

merrow::Task<KdsWsMessage> KdsWsService::updatePrinter(Json printer)
{
    return sendKdsMessage(u"UPDATEPRINTER"_s, std::move(printer));
}

merrow::Task<KdsWsMessage> KdsWsService::scanBluetoothDevices()
{
    return sendKdsMessage(u"SCANBLUETOOTH"_s, Json::object(), kScanBluetoothTimeoutMs);
}

merrow::Task<KdsWsMessage> KdsWsService::kdsItemSet(KdsDevice device, Json items)
{
    Json content = Json::object();
    content["kdsItems"] = std::move(items);
    content["deviceInfo"] = device.toMap();
    return sendKdsMessage(u"KDSITEMSET"_s, std::move(content));
}

} // namespace kds
