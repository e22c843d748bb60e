// The commands of the cashier link: each builds its content and sends it with its business type.
#include "link/kds_ws_service.h"

#include "core/log/log.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Starting from an array rather than a default Json makes an empty list go out as [] and not as
// null.
Json linesOf(const QList<SalesDetail> &details)
{
    Json lines = Json::array();
    for (const SalesDetail &d : details)
        lines.push_back(d.toMap());
    return lines;
}

// The sold-out entries as the cashier takes them: spuId and itemName, with the quantity for a save.
Json soldoutLinesOf(const QList<SoldoutItem> &entries, bool withQuantity)
{
    Json list = Json::array();
    for (const SoldoutItem &e : entries) {
        Json row = Json::object();
        row["spuId"] = e.spuId;
        row["itemName"] = e.itemName;
        if (withQuantity) {
            row["currentNum"] = e.currentNum;
            // Sent as the text "0", not as a number, the same form loadSoldOut uses for this key.
            row["isNumPerDay"] = "0";
        }
        list.push_back(std::move(row));
    }
    return list;
}

} // namespace

// The shared path of the commands whose reply is decoded into a type of its own. decode is used
// twice: for the reader that exchange() takes along, and in CashierReply<T>::of, which builds the
// result from the message and body that came back. The arguments are taken by value because a
// coroutine keeps its parameters in its own frame; references to a caller's temporaries could
// dangle once it is suspended.
template <typename T>
merrow::Task<CashierReply<T>> KdsWsService::load(QString bizType, Json content, T (*decode)(const Json &data),
                                                 qint64 timeoutMs)
{
    ReplyReader reader = cashierReplyReader(decode);
    Exchange done = co_await exchange(std::move(bizType), std::move(content), timeoutMs, std::move(reader));
    co_return CashierReply<T>::of(std::move(done.message), std::move(done.body), decode);
}

// The content is the bare text "*", where the other LOADDATA commands send a list of table names.
// They share the business type, so the content and the decoder are what set them apart.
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

// Asks for pos_salestable on top of what loadSalesData requests, and decodes with the same
// function, so callers handle both results alike.
merrow::Task<CashierReply<SalesLoad>> KdsWsService::loadSalesDataFull()
{
    Json tables = Json::array({"pos_salesh", "pos_staff", "pos_salestable"});
    co_return co_await load(u"LOADDATA"_s, std::move(tables), decodeSalesLoad);
}

merrow::Task<CashierReply<QueueBoard>> KdsWsService::loadQueueData()
{
    // Json::array keeps a single name a list; plain braces around one value can be taken as a copy
    // of that value.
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
    // Each inner pair starts with a text, so the library builds a map with the keys deviceType and
    // version, not a list of two lists.
    content["platform"] = Json{{"deviceType", toCode(mode)}, {"version", version}};
    // A reply whose data is null carries no body, like one without data.
    co_return co_await load(u"LOGIN"_s, std::move(content), decodeLoginReply);
}

// Not a coroutine itself: the content is complete before sendKdsMessage is called, and its task is
// handed straight to the caller. callInfo and printer are left out of the content when absent,
// rather than sent as null.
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

// Uses the same business type as crossoutItem, but with an empty salesDetail list and a fixed
// optStatus, and without title or printType.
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
    // The time comes from the service's own clock object, to the second, as in 14:07:09.
    content["lastUpdateTime"] = m_clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    content["returnQty"] = qty; // always a real number on the wire, 1.0 for one
    // An empty reason leaves the key out of the request, though the log entry below still shows it
    // as empty.
    if (!reason.isEmpty())
        content["retreatReason"] = reason;
    // Has to come before the send: the ids are read back from content, which is moved away in the
    // last line.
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

// The optional parts are sent just when they are there, and isOut just when it is true, so a false
// value shows as a missing key. The dish line goes out through toFullMap, unlike the toMap used by
// linesOf. This command also passes its own timeout.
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

merrow::Task<CashierReply<SoldoutRows>> KdsWsService::loadSoldOut()
{
    Json content = Json::object();
    content["isNumPerDay"] = "0";
    co_return co_await load(u"LOADSELECTOUT"_s, std::move(content), decodeSoldoutRows);
}

merrow::Task<KdsWsMessage> KdsWsService::saveSoldOut(QList<SoldoutItem> entries)
{
    Json content = Json::object();
    content["content"] = soldoutLinesOf(entries, true);
    return sendKdsMessage(u"SAVESELECTOUT"_s, std::move(content));
}

// Sends the rows without currentNum and isNumPerDay, which saveSoldOut includes; spuId and
// itemName are what remains to name an entry.
merrow::Task<KdsWsMessage> KdsWsService::deleteSoldOut(QList<SoldoutItem> entries)
{
    Json content = Json::object();
    content["content"] = soldoutLinesOf(entries, false);
    return sendKdsMessage(u"DELECTSELECTOUT"_s, std::move(content));
}

// Decodes with the same function as loadSoldOut, so a search result has the same type as the full
// list.
merrow::Task<CashierReply<SoldoutRows>> KdsWsService::searchSoldOut(QString key)
{
    Json content = Json::object();
    content["key"] = key;
    co_return co_await load(u"SEARCHSELECTOUT"_s, std::move(content), decodeSoldoutRows);
}

// The setting travels as a text, "Y" for true and "N" for false, inside a list of one entry under
// content.
merrow::Task<KdsWsMessage> KdsWsService::saveSoldOutRecovery(bool nextDay)
{
    Json setting = Json::object();
    setting["paramType"] = "sysSetting";
    setting["paramKey"] = "clearZeroPerDay";
    setting["paramValue"] = nextDay ? "Y" : "N";
    Json content = Json::object();
    content["content"] = Json::array();
    content["content"].push_back(std::move(setting));
    return sendKdsMessage(u"UPDATESYSSETTING"_s, std::move(content));
}

// The number of persons is passed on as the text it was given, with no check or conversion here.
merrow::Task<KdsWsMessage> KdsWsService::takeNumber(QString persons, QString phone)
{
    Json content = Json::object();
    content["personNum"] = persons;
    content["phone"] = phone;
    return sendKdsMessage(u"TAKEQUEUENUM"_s, std::move(content));
}

merrow::Task<KdsWsMessage> KdsWsService::addCashierPrinter(CashierPrinter printer)
{
    return sendKdsMessage(u"ADDPRINTER"_s, printer.toMap());
}

// A coroutine, unlike addCashierPrinter, because it can finish without sending. The caller then
// gets an ordinary result with success false, and handles it like a failed reply.
merrow::Task<KdsWsMessage> KdsWsService::updateCashierPrinter(CashierPrinter printer)
{
    // Without an id the cashier could match, the request would change no printer or the wrong one.
    if (!printer.hasUsableId())
        co_return KdsWsMessage::failure(u"UPDATEPRINTER"_s, u"the printer has no id to update"_s);
    Json content = printer.toMap();
    co_return co_await sendKdsMessage(u"UPDATEPRINTER"_s, std::move(content));
}

// Sends an empty map as content and replaces load()'s default wait with the scan's own timeout.
merrow::Task<CashierReply<BluetoothScan>> KdsWsService::scanBluetooth()
{
    Json content = Json::object();
    co_return co_await load(u"SCANBLUETOOTH"_s, std::move(content), decodeBluetoothScan, kScanBluetoothTimeoutMs);
}

// The items keep the order of the list, and an empty list is still sent, as [].
merrow::Task<KdsWsMessage> KdsWsService::kdsItemSet(KdsDevice device, QList<KdsItemSetting> items)
{
    Json sent = Json::array();
    for (const KdsItemSetting &item : items)
        sent.push_back(item.toMap());
    Json content = Json::object();
    content["kdsItems"] = std::move(sent);
    content["deviceInfo"] = device.toMap();
    return sendKdsMessage(u"KDSITEMSET"_s, std::move(content));
}

} // namespace kds
