// The order engine's writes (make, serve, undo, return, clear table, pickup, calls), the local tickets
// printed after them and their item trace.
#include "engine/orders/kds_order_writes.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_trace_rows.h"
#include "engine/state/kds_engine_text.h"
#include "engine/state/kds_state_notifier.h"
#include "link/kds_ws_service.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"
#include "records/kds_database.h"

#include <QScopeGuard>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Amount written to the trace when the caller gives none. A positive currCrossoutNum wins,
// otherwise productionNum stands in: 2 with productionNum 5 gives 2, while 0 with productionNum 5
// gives 5.
double lineQuantity(const SalesDetail &line)
{
    return line.currCrossoutNum > 0 ? line.currCrossoutNum : line.productionNum;
}

} // namespace

KdsOrderWrites::KdsOrderWrites(Deps deps, QObject *parent)
    : QObject(parent)
    , m(std::move(deps))
{ }

KdsOrderWrites::~KdsOrderWrites() = default;

const KdsState &KdsOrderWrites::state() const
{
    return m.state.state();
}

// Hands out a reference rather than a snapshot, so a value needed after a co_await should be
// copied first, as crossoutItem does with its print switch.
const KdsConfig &KdsOrderWrites::config() const
{
    return m.config.state();
}

bool KdsOrderWrites::makeMode() const
{
    return kdsMakeMode(config());
}

// For work nobody awaits: an exception goes to m.errors when one was supplied, otherwise to the
// log under this class's tag. The caller learns nothing of the outcome, so a task that has to
// report back does it through a signal or the log.
void KdsOrderWrites::runDetachedTask(merrow::Task<void> task)
{
    merrow::runDetached(std::move(task), m.errors ? m.errors : merrow::logErrors(u"[KDS] KdsOrderWrites"_s));
}

// ---- shared steps ---------------------------------------------------------------------------------------

void KdsOrderWrites::showReturnedLines(const KdsWsMessage &reply, const QString &source)
{
    // Redisplayed once the lines are in: after a push still merged aside, when it comes before them.
    m.loads.updateLocalSalesDetail(returnedLinesOf(reply), source);
}

// The stand flag counts in make mode alone, where true gives kitchen and false gives label;
// outside it both give production. The same number goes to the server with the write and later
// selects the local printers.
int KdsOrderWrites::getPrintType(bool stand) const
{
    if (!makeMode())
        return int(KdsPrintType::production);
    return int(stand ? KdsPrintType::kitchen : KdsPrintType::label);
}

// Looks up the configured printer id among the POS printers and describes the first match as JSON
// for the server. An empty id, or an id not in the list, gives nullopt, and the write then goes
// out without a printer.
std::optional<Json> KdsOrderWrites::getOutPrinter() const
{
    const QString id = config().outPtinter;
    if (id.isEmpty())
        return std::nullopt;
    for (const StorePrinter &p : state().posPrinterList) {
        if (p.id != id)
            continue;
        Json types = Json::array();
        for (const QString &t : p.printerTypes())
            types.push_back(t);
        Json map = Json::object();
        map["id"] = toJson(p.id);
        map["name"] = toJson(p.name);
        map["linkType"] = toJson(p.linkType);
        map["printerTypes"] = types;
        map["copies"] = p.quantity;
        map["copyConfig"] = nullptr; // the cashier's printer map fills neither of these
        map["templateConfig"] = nullptr;
        map["address"] = toJson(p.ip);
        map["port"] = toJson(p.port);
        map["mac"] = nullptr;
        map["driverName"] = toJson(p.driverName);
        map["printMode"] = "command";
        map["paperWidth"] = toJson(p.paperWidth);
        return map;
    }
    return std::nullopt;
}

// Logs a server reply in one fixed shape. A missing data part is written as null, a missing msg as
// a dash, and a blank subject is left out together with its separating space.
void KdsOrderWrites::logResponseData(const QString &action, const KdsWsMessage &reply, const QString &subject)
{
    const QString data = reply.data ? merrow::jsonDump(*reply.data) : u"null"_s;
    Log::info(u"[KDS] "_s + action + (subject.trimmed().isEmpty() ? QString() : u' ' + subject)
              + u" 响应验证: success="_s + engineBool(reply.success) + u", msg="_s + engineText(reply.msg, u"-"_s)
              + u", data="_s + data);
}

void KdsOrderWrites::logCrossoutAction(const SalesDetail &line, bool stand)
{
    // A non-empty showTableName is preferred over tableName. The table part of the text is dropped
    // when both this label and the table id are empty, though the JSON fields still carry them.
    const QString table =
        line.showTableName && !line.showTableName->isEmpty() ? *line.showTableName : engineText(line.tableName);
    QString text = u"[KDS] 划菜操作: 对 订单号:"_s + engineText(line.salesNo, u"-"_s);
    if (!table.isEmpty() || !engineText(line.tableId).isEmpty())
        text += u'/' + table + u'(' + engineText(line.tableId) + u')';
    text += u' ' + engineText(line.itemName) + u'(' + engineText(line.itemCode, u"-"_s) + u") x"_s
        + decimalText(line.currCrossoutNum) + u' ' + (stand ? u"制作"_s : u"出品"_s);
    Log::info(text,
              Json{{"action", stand ? "制作" : "出品"},
                   {"salesNo", toJson(line.salesNo)},
                   {"tableName", table},
                   {"tableId", toJson(line.tableId)},
                   {"itemName", toJson(line.itemName)},
                   {"itemCode", toJson(line.itemCode)},
                   {"qty", line.currCrossoutNum},
                   {"createdTime", toJson(line.createdTime)}});
}

// Brings the local orders back in line after the server refused a write. It loads up to three
// times, waiting 1 s after the first failure and 2 s after the second, so three failures cost 3 s
// of waiting on top of the loads. The boards are refreshed on the first success; after a third
// failure it returns without an error.
merrow::Task<void> KdsOrderWrites::reloadWithRetry()
{
    static constexpr qint64 waits[] = {1'000, 2'000};
    QPointer<KdsOrderWrites> self(this);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const bool loaded = co_await m.loads.loadSalesData(true);
        // The object can be destroyed while the load is pending, so no member is touched before
        // this check.
        if (!self)
            co_return;
        if (loaded) {
            m.display.getShowData({.source = u"RELOAD_RETRY"_s});
            co_return;
        }
        // No wait follows the last attempt; the test also keeps the index inside the two entries
        // of waits.
        if (attempt < 2)
            co_await m.clock.sleep(waits[attempt]);
        if (!self)
            co_return;
    }
}

// ---- making and serving ---------------------------------------------------------------------------------

QString KdsOrderWrites::cashierTime() const
{
    // Combines the local clock with differenceTime, the offset in milliseconds to the cashier's
    // clock, so that written lines carry the cashier's time.
    return kdsCashierTime(m.clock.nowMs(), state().differenceTime);
}

// Writes a single line exactly as the caller holds it, without the latestDetail lookup that
// writeCard makes. The quantity is passed on to kdsWriteCopy, which builds the copy that is sent.
merrow::Task<KdsWriteResult> KdsOrderWrites::writeLine(KdsWriteStep step, SalesDetail line, std::optional<double> qty,
                                                       bool print)
{
    QList<SalesDetail> copies;
    copies.append(kdsWriteCopy(std::move(line), step, qty, config().isShowByProduction, cashierTime()));
    co_return co_await sendWrite(kdsWriteStands(step), std::move(copies), print);
}

// Writes a whole card in one request. The caller's lines may be older than the loaded data, so
// they are first swapped for their latest versions, and the choice of lines still pending for this
// step is made on those.
merrow::Task<KdsWriteResult> KdsOrderWrites::writeCard(KdsWriteStep step, QList<SalesDetail> lines)
{
    QList<SalesDetail> current;
    for (const SalesDetail &l : std::as_const(lines))
        current.append(m.loads.latestDetail(l));
    // One cashier time for the whole write.
    const QString time = cashierTime();
    const bool showByProduction = config().isShowByProduction;
    QList<SalesDetail> copies;
    for (const SalesDetail &l : kdsPendingLines(current, step))
        copies.append(kdsWriteCopy(l, step, std::nullopt, showByProduction, time));
    // Nothing on the card is pending for this step, so no request is made and the result stays at
    // its defaults.
    if (copies.isEmpty())
        co_return KdsWriteResult();
    co_return co_await sendWrite(kdsWriteStands(step), std::move(copies), true);
}

// Turns the ways a write can end into one result. An answered write fills reply, including a
// refusal by the server; a write dropped before sending leaves reply empty without an error; an
// exception fills error.
merrow::Task<KdsWriteResult> KdsOrderWrites::sendWrite(bool stand, QList<SalesDetail> copies, bool print)
{
    KdsWriteResult result;
    // Taken before copies is moved into the arguments below. These are the lines as handed in, so
    // they can include some that crossoutItem filters out before sending.
    result.lines = copies;
    try {
        // Named first: g++ 12 mishandles a braced list inside a co_await.
        CrossoutArgs args{.items = std::move(copies), .stand = stand};
        result.reply = co_await crossoutItem(print, std::move(args));
    } catch (const std::exception &e) {
        // The boards report it like a refused write, so the cook sees it.
        result.error = QString::fromUtf8(e.what());
    }
    co_return result;
}

// Sends a make or serve write and does all that follows from the answer. The order is filter,
// duplicate check, request, then either the returned lines, trace and tickets, or a reload. The
// result is nullopt when the write was dropped before it reached the server.
merrow::Task<std::optional<KdsWsMessage>> KdsOrderWrites::crossoutItem(bool doPrint, CrossoutArgs args)
{
    // A non-empty items list takes precedence and item is then ignored. With neither, the
    // exception ends up in sendWrite's result when the call came from there.
    QList<SalesDetail> lines = args.items;
    if (lines.isEmpty()) {
        if (!args.item)
            throw std::invalid_argument("必须提供 item 或 items 参数");
        lines = {*args.item};
    }
    const bool stand = args.stand;
    // Filtering comes before the guard, so the duplicate check and everything after it see just
    // the lines that will really be sent.
    lines = filterValidWriteItems(lines, stand);
    if (lines.isEmpty()) {
        Log::info(u"[KDS] 划菜请求已丢弃：无有效数量明细 stand="_s + engineBool(stand));
        co_return std::nullopt;
    }
    // The empty third argument marks a make or serve, where resumeCrossoutItems passes its
    // optProcess. The time is monotonic, so a change of the wall clock cannot distort the guard's
    // timing.
    if (const std::optional<QString> reason = m_guard.shouldSkip(lines, stand, std::nullopt, m.clock.monotonicMs())) {
        Log::info(u"[KDS] 划菜请求已丢弃："_s + *reason + u" 商品="_s + engineText(lines.first().itemName));
        co_return std::nullopt;
    }
    // There is no co_await between shouldSkip and this call, so another write on the same thread
    // cannot slip in between the check and the mark.
    m_guard.markStart(lines, stand, std::nullopt, m.clock.monotonicMs());
    QPointer<KdsOrderWrites> self(this);
    // Released however the write ends, reload retries included.
    const auto end = qScopeGuard([self, this] {
        // The guard is a member, so it may be released only while the object exists; the coroutine
        // can end after it has been destroyed.
        if (self)
            m_guard.markEnd();
    });

    const int printType = getPrintType(stand);
    const KdsConfig &c = config();
    // Either switch is enough to turn printing on. It is copied to a plain bool because it is
    // needed again after the reply, when the configuration may have changed.
    const bool printSwitch = c.dyCpd || c.dyCpdL;
    Log::info(u"[KDS] 检查打印开关 出品小票(DY_CPD):"_s + engineBool(c.dyCpd) + u" 出品标签(DY_CPD_L):"_s
              + engineBool(c.dyCpdL) + u" 总开关:"_s + engineBool(printSwitch) + u" 批量出品数量: "_s
              + QString::number(lines.size()));
    // With the switch off the server is given no printer and no local ones are gathered. The
    // doPrint argument does not matter here: it holds back just the local tickets, not the printer
    // named to the server.
    const std::optional<Json> outPrinter = printSwitch ? getOutPrinter() : std::nullopt;
    const QList<Printer> localPrinters = printSwitch ? getAllLocalPrinters() : QList<Printer>();
    logCrossoutAction(lines.first(), stand);
    const KdsWsMessage reply =
        co_await m.ws.crossoutItem(std::nullopt, lines, kdsTicketTitle(stand), printType, outPrinter);
    // After destruction the reply is still handed to the awaiting caller, but nothing is shown,
    // traced or printed.
    if (!self)
        co_return reply;
    logResponseData(u"划菜(制作/出品)"_s, reply);
    if (reply.success) {
        m.state.clearCallInfo();
        showReturnedLines(reply, u"CROSSOUTITEM"_s);
        traceCrossoutItems(lines, stand);
        // The reply goes back while the tickets print.
        if (doPrint && printSwitch)
            printAfterCrossoutBatch(lines, stand, localPrinters);
    } else {
        // The refused write leaves the boards possibly out of date, so the search is cleared and
        // the orders are reloaded. The guard stays held and the caller waits for its reply until
        // the reload retries are over.
        m.state.updateSearchText(QString());
        co_await reloadWithRetry();
    }
    co_return reply;
}

// Takes served lines back. The mode decides where they return to: optProcess 3 in make mode, 1
// otherwise. All lines of one undo share a single stamp.
merrow::Task<std::optional<KdsWsMessage>> KdsOrderWrites::undoServe(QList<SalesDetail> lines)
{
    const bool stand = makeMode();
    // The clock gives microseconds and differenceTime is in milliseconds, hence the factor: an
    // offset of 250 becomes 250,000 microseconds.
    const QString stamp = kdsUndoStamp(m.clock.nowMicros() + state().differenceTime * 1000);
    for (SalesDetail &line : lines)
        line = kdsUndoCopy(std::move(line), stand, stamp);
    co_return co_await resumeCrossoutItems(std::move(lines), stand ? 3 : 1);
}

// Sends a step back for a batch of lines, following the same course as crossoutItem: filter,
// guard, request, then returned lines and trace, or a reload. No tickets are printed, and nullopt
// means that nothing was sent.
merrow::Task<std::optional<KdsWsMessage>> KdsOrderWrites::resumeCrossoutItems(QList<SalesDetail> lines, int optProcess)
{
    lines = filterValidResumeItems(lines, optProcess);
    if (lines.isEmpty()) {
        Log::info(u"[KDS] 回退请求已丢弃：无有效明细 optProcess="_s + QString::number(optProcess));
        co_return std::nullopt;
    }
    // The stand flag is fixed at false for every resume, so it is optProcess that tells the guard
    // which kind of step back this is.
    if (const std::optional<QString> reason = m_guard.shouldSkip(lines, false, optProcess, m.clock.monotonicMs())) {
        Log::info(u"[KDS] 回退请求已丢弃："_s + *reason + u" 商品="_s + engineText(lines.first().itemName));
        co_return std::nullopt;
    }
    m_guard.markStart(lines, false, optProcess, m.clock.monotonicMs());
    QPointer<KdsOrderWrites> self(this);
    // Released however the write ends, reload retries included.
    const auto end = qScopeGuard([self, this] {
        // The same rule as for a make or serve: the guard belongs to the object and is released
        // only if that still exists.
        if (self)
            m_guard.markEnd();
    });
    const KdsWsMessage reply = co_await m.ws.resumeCrossItem(lines, optProcess);
    if (!self)
        co_return reply;
    logResponseData(u"批量恢复划菜"_s, reply);
    if (reply.success) {
        showReturnedLines(reply, u"RESUMECROSSOUTITEM"_s);
        traceResumeItems(lines, optProcess);
    } else {
        co_await reloadWithRetry();
    }
    co_return reply;
}

merrow::Task<std::optional<KdsWsMessage>> KdsOrderWrites::resumeCrossoutItem(SalesDetail line, int optProcess)
{
    QList<SalesDetail> lines;
    lines.append(std::move(line));
    co_return co_await resumeCrossoutItems(std::move(lines), optProcess);
}

// Moves a line from making back to the queue, wholly or in part. With productionNum 3, a qty of 2
// is sent as 2, while 3, 5, 0 or no qty is sent as 0.
merrow::Task<std::optional<KdsWsMessage>> KdsOrderWrites::resumeMakeToStand(SalesDetail line, std::optional<double> qty)
{
    SalesDetail copy = line;
    // 0 stands for the whole quantity in making.
    copy.currCrossoutNum = (!qty || *qty <= 0 || *qty >= line.productionNum) ? 0 : *qty;
    // Logs the quantity asked for beside the one sent, since the clamping above can make them
    // differ.
    Log::info(u"[KDS-回退] 制作→排队 请求: id="_s + engineText(line.id) + u" 商品="_s + engineText(line.itemName)
              + u" productionNum="_s + decimalText(line.productionNum) + u" crossoutNum="_s
              + decimalText(line.crossoutNum) + u" currCrossoutNum="_s + decimalText(copy.currCrossoutNum)
              + u" optProcess=2 qty="_s + (qty ? decimalText(*qty) : u"null"_s));
    co_return co_await resumeCrossoutItem(std::move(copy), 2);
}

// ---- returns, table clearing, pickup, calls --------------------------------------------------------------

merrow::Task<KdsWsMessage> KdsOrderWrites::retreatFood(SalesDetail line, QString reason, double qty)
{
    if (!state().staff) {
        Log::warning(u"[KDS] 退菜请求已丢弃：员工信息未加载（staff == null）"_s);
        KdsWsMessage refused = KdsWsMessage::failure(u"RETURNDETAIL"_s, u"员工信息未加载，无法退菜"_s);
        refused.swapType = 0;
        co_return refused;
    }
    // Taken as a value before the request is sent, from the staff entry whose presence was checked
    // above.
    const QString staffCode = engineText(state().staff->staffCode);
    QPointer<KdsOrderWrites> self(this);
    const KdsWsMessage reply = co_await m.ws.retreatFood(line, reason, staffCode, qty);
    if (!self)
        co_return reply;
    logResponseData(u"退菜"_s, reply, kdsSubjectOf(line));
    if (reply.success) {
        showReturnedLines(reply, u"RETREATFOOD"_s);
        // The returned quantity is passed explicitly, because the trace would otherwise take
        // currCrossoutNum or productionNum from the line. The current display mode replaces the
        // one set by traceRowOf.
        traceItems({line}, kdsDisplayModeName(state().showItemMode), itemTraceEventCode(ItemTraceEventType::retreat),
                   qty, std::nullopt);
    } else {
        co_await reloadWithRetry();
    }
    co_return reply;
}

// Returns the lines one after another, each waiting for the reply to the one before. A refusal
// does not stop the batch, but its reload retries delay the next line. Of four lines with one not
// returnable and one refused, three are submitted, two succeed and one is skipped.
merrow::Task<RetreatBatchResult> KdsOrderWrites::retreatFoodBatch(QList<SalesDetail> lines, QString reason)
{
    RetreatBatchResult result;
    QStringList skipTexts;
    int submitted = 0;
    QPointer<KdsOrderWrites> self(this);
    for (const SalesDetail &line : std::as_const(lines)) {
        const double qty = returnableQty(line);
        if (qty > 0) {
            ++submitted;
            const KdsWsMessage reply = co_await retreatFood(line, reason, qty);
            // The object is gone, so the batch stops with the counts reached so far and without
            // the summary log.
            if (!self)
                co_return result;
            if (reply.success) {
                ++result.successCount;
            } else if (!result.firstFailReply) {
                // The first failure is kept and later ones are just left out of successCount.
                // firstFailReply doubles as the marker that a failure has been recorded, so it is
                // set together with the reason.
                result.firstFailReason = reply.msg && !reply.msg->isEmpty() ? *reply.msg : u"（服务端未返回原因）"_s;
                result.firstFailReply = reply;
            }
        } else {
            const QString name = line.itemName && !line.itemName->isEmpty() ? *line.itemName : u"(未命名)"_s;
            const QString text = name + u"（"_s + kdsRetreatSkipReason(line) + u"）"_s;
            skipTexts.append(text);
            // The caller gets the first skipped line; the full list goes into the log below.
            if (!result.firstSkipText)
                result.firstSkipText = text;
        }
    }
    Json data = Json::object();
    data["明细总数"] = lines.size();
    data["跳过条数"] = skipTexts.size();
    if (!skipTexts.isEmpty())
        data["跳过明细"] = skipTexts.join(u"、"_s);
    data["实际提交"] = submitted;
    data["成功条数"] = result.successCount;
    data["首条失败原因"] = result.firstFailReason.value_or(QString());
    data["退菜原因"] = reason;
    Log::info(u"[KDS] 批量退菜完成"_s, data);
    co_return result;
}

// Clears a table by its sales id. On success the pending call information is dropped before the
// returned lines are shown; a refusal leads to the usual reload.
merrow::Task<KdsWsMessage> KdsOrderWrites::cancelTable(QString salesId)
{
    QPointer<KdsOrderWrites> self(this);
    const KdsWsMessage reply = co_await m.ws.cancelTable(salesId);
    if (!self)
        co_return reply;
    logResponseData(u"撤台"_s, reply);
    if (reply.success) {
        m.state.clearCallInfo();
        showReturnedLines(reply, u"CANCELTABLE"_s);
    } else {
        co_await reloadWithRetry();
    }
    co_return reply;
}

merrow::Task<KdsWsMessage> KdsOrderWrites::completePickup(SalesDetail line)
{
    // The first one present; an empty text counts as present.
    const QString number = line.showMealNo ? *line.showMealNo
        : line.mealNo                      ? *line.mealNo
        : line.showSerial                  ? *line.showSerial
                                           : engineText(line.printSerial);
    // The serial number becomes a prefix when it is not empty: serialNum A with number 12 gives
    // A-12, and without it the call number is 12.
    const QString callNo = line.serialNum && !line.serialNum->isEmpty() ? *line.serialNum + u'-' + number : number;
    Log::info(u"[KDS-完成] 取餐完成 请求: id="_s + engineText(line.id) + u" 商品="_s + engineText(line.itemName)
              + u" callNo="_s + callNo);
    Json call = Json::object();
    call["callNo"] = callNo;
    QPointer<KdsOrderWrites> self(this);
    const KdsWsMessage reply = co_await m.ws.completePickup(std::move(call));
    // A completed pickup recomputes the boards from the data already held. A refusal goes back to
    // the caller without a reload.
    if (self && reply.success)
        m.display.getShowData({.source = u"COMPLETE_PICKUP"_s});
    co_return reply;
}

// Calls the number belonging to a line. Without a number, quiet ends here silently; otherwise an
// empty number goes on to sendCallNum, which logs a warning and makes no call. Any sample already
// in args is replaced by this line.
void KdsOrderWrites::callLine(const SalesDetail &line, CallArgs args, bool quiet)
{
    const std::optional<QString> number = kdsCallNumberOf(line);
    if (!number && quiet)
        return;
    args.sample = line;
    sendCallNum(number.value_or(QString()), std::move(args));
}

// Announces a number either on the cashier PC or here, as playtopc decides. Both ways run
// detached, so the search and barcode are cleared without waiting for an answer. An empty number
// returns before anything is cleared.
void KdsOrderWrites::sendCallNum(QString number, CallArgs args)
{
    if (number.isEmpty()) {
        Log::warning(u"[KDS] 叫号被忽略：号码为空"_s,
                     Json{{"tableName", args.tableName.value_or(QString())}, {"queueName", ""}});
        return;
    }
    const KdsConfig &c = config();
    const KdsCallBroadcastTarget target =
        c.playtopc ? KdsCallBroadcastTarget::cashierPc : KdsCallBroadcastTarget::local;
    // The same text is logged and, for a local call, sent to the server as the call's content.
    const QString text = m.audio.buildCallText(number, args.sample, args.tableName);
    Log::info(u"[KDS] 叫号"_s,
              Json{{"号码", number},
                   {"桌台", args.tableName.value_or(QString())},
                   {"队列", ""},
                   {"人数", ""},
                   {"商品", args.sample ? engineText(args.sample->itemName) : QString()},
                   {"文案", text},
                   {"本机播报", c.isCall},
                   {"播报去向", target == KdsCallBroadcastTarget::cashierPc ? "cashierPc" : "local"}});
    if (target == KdsCallBroadcastTarget::cashierPc) {
        // The outcome arrives later through the callResult signal. The isCall switch is not
        // consulted on this path.
        runDetachedTask(sendCallToCashierPc(number, args.isOut, args.sample));
    } else {
        // isCall governs the sound on this device alone; the server is notified below whether or
        // not it is on.
        if (c.isCall)
            m.audio.playCallNumber(number, args.tableName, std::nullopt, std::nullopt, args.sample, std::nullopt);
        else
            Log::warning(u"[KDS] 叫号仅通知服务端：本机播报已关闭(isCall=false)"_s, Json{{"号码", number}});
        CallInfo call;
        call.content = text;
        call.queueNo = number;
        // The lambda captures nothing and takes its data as parameters, because those are kept in
        // the coroutine's frame while captures would vanish with the temporary lambda. The service
        // is passed by reference and so has to outlive the request.
        runDetachedTask([](KdsWsService &ws, CallInfo info, QString no) -> merrow::Task<void> {
            // An empty line list with call information makes this a notification of the call, with
            // no line made or served. A refusal is just logged.
            const KdsWsMessage reply = co_await ws.crossoutItem(info, QList<SalesDetail>(), QString());
            if (!reply.success)
                Log::warning(u"[KDS-操作失败] 叫号通知服务端 - "_s + no,
                             Json{{"stage", "server"},
                                  {"reason", reply.msg.value_or(u"(服务端未返回原因)"_s)},
                                  {"success", false}});
        }(m.ws, std::move(call), number));
    }
    // One publish: the boards follow the cleared search once.
    KdsStateNotifier::Batch batch(m.state);
    m.state.updateSearchText(QString());
    m.state.updateBarcodeValue(QString());
}

// Has the cashier PC announce the number and reports the outcome through callResult. A refusal and
// an exception both arrive as false; nothing is emitted once the object is gone.
merrow::Task<void> KdsOrderWrites::sendCallToCashierPc(QString number, bool isOut, std::optional<SalesDetail> sample)
{
    QPointer<KdsOrderWrites> self(this);
    try {
        // The order is looked up through the sample's sales id. Without a sample, or without a
        // match, the call is still sent and the log notes the order as unmatched.
        const std::optional<Salesh> order = sample ? m.loads.saleshOf(sample->salesId) : std::nullopt;
        const KdsWsMessage reply = co_await m.ws.playCallNo(number, sample, isOut, order);
        if (!self)
            co_return;
        Log::info(u"[KDS] 叫号-收银台播报"_s,
                  Json{{"号码", number},
                       {"商品", sample ? engineText(sample->itemName) : QString()},
                       {"订单", order ? engineText(order->id) : u"(未匹配)"_s},
                       {"已出品叫号", isOut},
                       {"结果", reply.success ? "成功" : "失败"},
                       {"原因", reply.msg.value_or(QString())}});
        Q_EMIT callResult(reply.success);
    } catch (const std::exception &e) {
        Log::warning(u"[KDS] 叫号-收银台播报异常"_s, Json{{"号码", number}, {"error", QString::fromUtf8(e.what())}});
        // The exception can arrive after the object was destroyed, so the check is needed here as
        // well.
        if (self)
            Q_EMIT callResult(false);
    }
}

// ---- printing after writes -------------------------------------------------------------------------------

QList<Printer> KdsOrderWrites::getAllLocalPrinters() const
{
    // Disabled printers are left out and default ones come first, with the list order kept inside
    // both groups: B, default A and disabled C give A, B.
    QList<Printer> defaults;
    QList<Printer> others;
    try {
        for (const Printer &p : state().localPrinterList)
            if (p.isEnabled)
                (p.isDefault ? defaults : others).append(p);
    } catch (const std::exception &e) {
        Log::info(u"[KDS] 从内存获取本机打印机列表失败: "_s + QString::fromUtf8(e.what()));
        return {};
    }
    defaults.append(others);
    Log::info(u"[KDS] 获取本机打印机列表 总数:"_s + QString::number(defaults.size()));
    return defaults;
}

// Keeps the printers whose printerTypes contain the name of this print type. A printer with no
// purposes set therefore never matches.
QList<Printer> KdsOrderWrites::filterPrintersByType(const QList<Printer> &printers, int printType)
{
    const QString purpose = nameOf(printTypeFromCode(printType));
    QList<Printer> kept;
    for (const Printer &printer : printers)
        if (printer.printerTypes.contains(purpose))
            kept.append(printer);
    return kept;
}

// Starts the printing and returns at once, so slow or failing printers do not hold up the reply to
// the write.
void KdsOrderWrites::printAfterCrossoutBatch(QList<SalesDetail> lines, bool stand, QList<Printer> localPrinters)
{
    runDetachedTask(doPrintAfterCrossoutBatch(std::move(lines), stand, std::move(localPrinters)));
}

// Prints the lines on every local printer with the matching purpose, one queue for each printer,
// and reports the failures together at the end. Without lines or a matching printer it ends early
// and no signal is sent.
merrow::Task<void> KdsOrderWrites::doPrintAfterCrossoutBatch(QList<SalesDetail> lines, bool stand,
                                                             QList<Printer> localPrinters)
{
    if (lines.isEmpty())
        co_return;
    // crossoutItem passes the printers gathered before its request. An empty list leads to a
    // second look, which finds printers that have been loaded or enabled since.
    if (localPrinters.isEmpty())
        localPrinters = getAllLocalPrinters();
    if (localPrinters.isEmpty()) {
        Log::info(u"[KDS] 未配置本机打印机或打印机已禁用，跳过批量本地打印"_s);
        co_return;
    }
    const int printType = getPrintType(stand);
    const QString title = kdsTicketTitle(stand);
    const QList<Printer> printers = filterPrintersByType(localPrinters, printType);
    if (printers.isEmpty()) {
        Log::info(u"[KDS] 无匹配用途["_s + nameOf(printTypeFromCode(printType))
                  + u"]的本机打印机，跳过批量本地打印 总数:"_s + QString::number(lines.size()));
        co_return;
    }
    Log::info(u"[KDS] 开始批量队列打印 总数:"_s + QString::number(lines.size()) + u" 标题:"_s + title + u" 打印机数:"_s
              + QString::number(printers.size()) + u"(过滤前:"_s + QString::number(localPrinters.size()) + u')');
    // Shared by the printers' queues, which all run at once.
    struct Batch
    {
        QList<KdsPrintFailure> failures;
        bool dialogAllowed = false;
    };
    // Shared ownership, because the failure callback is copied into every queue and all copies
    // must add to the same record.
    auto batch = std::make_shared<Batch>();
    // The callback captures this reference instead of the whole object, so the printing service
    // has to live as long as the queues.
    KdsTicketPrinting &printing = m.printing;
    auto onFailure = [batch, &printing](QString printer, QString item, QString error) {
        batch->failures.append(KdsPrintFailure{printer, item, error});
        // Every failure is reported and recorded, but the dialog needs just one for which
        // reportFailure returns true. If it returns false for two failures and true for a third,
        // the dialog lists all three.
        if (printing.reportFailure(error, item, printer))
            batch->dialogAllowed = true;
    };
    QPointer<KdsOrderWrites> self(this);
    std::vector<merrow::Task<void>> queues;
    for (const Printer &printer : printers)
        queues.push_back(printToSinglePrinterWithQueue(lines, onFailure, printType, printer, title));
    // Waits for the queues in turn, so the summary and the signal come after the slowest printer
    // has finished.
    for (merrow::Task<void> &queue : queues)
        co_await std::move(queue);
    if (!self)
        co_return;
    Log::info(u"[KDS] 批量打印完成 打印机数量:"_s + QString::number(localPrinters.size()));
    if (!batch->failures.isEmpty() && batch->dialogAllowed)
        Q_EMIT printFailed(batch->failures, title);
}

// Works through the lines for one printer in order, a ticket for each. A failed ticket is logged,
// passed to onFailure and traced, and the queue then goes on with the next line.
merrow::Task<void>
KdsOrderWrites::printToSinglePrinterWithQueue(QList<SalesDetail> lines,
                                              std::function<void(QString, QString, QString)> onFailure, int printType,
                                              Printer printer, QString title)
{
    const QString name = printer.name;
    const QString linkType = toCode(printer.linkType).value_or(QString());
    const QString n = QString::number(lines.size());
    QPointer<KdsOrderWrites> self(this);
    Log::info(u"[KDS] 开始向打印机 ["_s + name + u"] 发送队列打印 总数:"_s + n);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SalesDetail &line = lines[i];
        const QString position = u"[KDS] 打印机["_s + name + u"] 队列打印["_s + QString::number(i) + u'/' + n + u']';
        Log::info(position + u" 菜品:"_s + engineText(line.itemName) + u" 数量:"_s + decimalText(line.currCrossoutNum));
        // Stays empty when the ticket printed; a refused outcome and an exception both fill it, so
        // the code below handles them alike.
        std::optional<QString> failure;
        bool thrown = false;
        try {
            // One line to a print call, so that a failure can be tied to a single item.
            QList<SalesDetail> one;
            one.append(line);
            const KdsPrintOutcome outcome =
                co_await m.printing.printCrossItem(std::move(one), printTypeFromCode(printType), printer, title);
            // An outcome without an error text gets a general one, so the cook's notice never
            // shows an empty reason.
            if (!outcome.ok)
                failure = outcome.error && !outcome.error->isEmpty() ? *outcome.error
                                                                     : u"打印失败（请查看日志获取详细原因）"_s;
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
            thrown = true;
        }
        // Once the object is gone the remaining lines of this queue are not printed.
        if (!self)
            co_return;
        if (!failure) {
            tracePrintItem(line, linkType, name, true, std::nullopt);
            continue;
        }
        Log::info(position + (thrown ? u" 异常: "_s : u" 失败: "_s) + *failure);
        onFailure(name, engineText(line.itemName), *failure);
        tracePrintItem(line, linkType, name, false, failure);
    }
    Log::info(u"[KDS] 打印机["_s + name + u"] 队列打印完成 总数:"_s + n);
}

// Joins the failures into one line of printer and error pairs. Item names are left out, so two
// items failing on the same printer appear as two entries with its name.
QString KdsOrderWrites::printFailedNoticeText(const QList<KdsPrintFailure> &failures, const QString &title)
{
    QStringList parts;
    for (const KdsPrintFailure &f : failures)
        parts.append(f.printer + u"："_s + f.error);
    return u"打印失败（"_s + title + u"）："_s + parts.join(u"；"_s);
}

QString KdsOrderWrites::printFailedDialogLead(const QString &title)
{
    return title + u" 以下商品打印失败："_s;
}

QString KdsOrderWrites::callResultText(bool success)
{
    return success ? u"呼叫:成功"_s : u"呼叫:失败"_s;
}

// ---- item trace ----------------------------------------------------------------------------------------

ItemTraceLog KdsOrderWrites::traceRowOf(const SalesDetail &line, qint64 ms, const QString &text,
                                        const QString &event) const
{
    return kdsTraceRowOf(line, ms, text, event, state(), config());
}

// Stores a row in the background, so a write never waits for its trace. Without a database the row
// is dropped.
void KdsOrderWrites::appendTrace(ItemTraceLog row)
{
    KdsDatabase *database = m.loads.database();
    if (!database)
        return;
    // A failed insert is ignored.
    merrow::runDetached(
        [](KdsDatabase &database, ItemTraceLog log) -> merrow::Task<void> {
            // The row was moved into this coroutine's own parameter, so it stays valid after
            // appendTrace has returned. The database is held by reference and must outlive the
            // insert.
            co_await database.appendItemTrace(std::move(log));
        }(*database, std::move(row)),
        [](std::exception_ptr) {});
}

// Writes one success row for each line. An absent displayMode keeps the one set by traceRowOf, and
// an absent qty falls back to lineQuantity; a given qty applies to every line in the list.
void KdsOrderWrites::traceItems(const QList<SalesDetail> &lines, const std::optional<QString> &displayMode,
                                const QString &event, std::optional<double> qty, std::optional<QString> stage)
{
    try {
        // Read once, so that all rows of one write carry the same time.
        const qint64 ms = m.clock.nowMs();
        const QString text = kdsClockText(m.clock);
        for (const SalesDetail &line : lines) {
            ItemTraceLog row = traceRowOf(line, ms, text, event);
            if (displayMode)
                row.displayMode = displayMode;
            row.stage = stage;
            row.qty = qty ? *qty : lineQuantity(line);
            row.result = u"success"_s;
            appendTrace(std::move(row));
        }
    } catch (...) {
        // Nothing of the trace reaches the cook.
    }
}

// Records a make as coming from the queue. For a serve the stage depends on the mode and on what
// was in making.
void KdsOrderWrites::traceCrossoutItems(const QList<SalesDetail> &lines, bool stand)
{
    if (stand) {
        traceItems(lines, std::nullopt, itemTraceEventCode(ItemTraceEventType::make), std::nullopt, u"queue"_s);
        return;
    }
    // One answer covers the whole batch: in make mode, lines with productionNum 0 and 2 are both
    // recorded with stage make. Outside make mode the stage is queue whatever the quantities.
    const bool fromMaking = makeMode()
        && std::any_of(lines.cbegin(), lines.cend(), [](const SalesDetail &l) { return l.productionNum != 0; });
    traceItems(lines, std::nullopt, itemTraceEventCode(ItemTraceEventType::crossout), std::nullopt,
               fromMaking ? u"make"_s : u"queue"_s);
}

// The stage is the one the lines leave: optProcess 2 takes them out of making, while the 1 and 3
// used by undoServe take back served lines and are recorded as out.
void KdsOrderWrites::traceResumeItems(const QList<SalesDetail> &lines, int optProcess)
{
    traceItems(lines, std::nullopt, itemTraceEventCode(ItemTraceEventType::resume), std::nullopt,
               optProcess == 2 ? u"make"_s : u"out"_s);
}

// Records one ticket on one printer, so three lines sent to two printers leave six rows.
// Exceptions are swallowed, which keeps a trace problem from interrupting the print queue.
void KdsOrderWrites::tracePrintItem(const SalesDetail &line, const QString &linkType, const QString &printerName,
                                    bool success, const std::optional<QString> &error)
{
    try {
        ItemTraceLog row =
            traceRowOf(line, m.clock.nowMs(), kdsClockText(m.clock), itemTraceEventCode(ItemTraceEventType::print));
        // Clears the display mode that traceRowOf may have set, so print rows carry none.
        row.displayMode.reset();
        row.qty = lineQuantity(line);
        row.result = success ? u"success"_s : u"failed"_s;
        row.printerName = printerName;
        row.printerLinkType = linkType;
        if (!success)
            row.error = error;
        appendTrace(std::move(row));
    } catch (...) { }
}

} // namespace kds
