/*
 * Takes each push of the cashier link to the part of the display it changes. The constructor
 * subscribes handlePush, which picks a handler by device mode first and by business type second.
 * Sales pushes are merged through m_loads, queue and call pushes end in m_kqd, and setting pushes
 * become an edit of m_config. A sales merge waits for its turn and can outlast the signal that
 * brought it, so its failure has two ways out: thrown back to the subscription while the push is
 * still being handled, or reported to the link directly afterwards.
 */
#include "engine/orders/kds_push_handler.h"
#include "engine/state/kds_engine_text.h"

#include "engine/boards/kds_customer_boards.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_loads.h"
#include "link/kds_ws_service.h"
#include "merrow/core/release_aside.h"
#include "merrow/log/console.h"
#include "merrow/log/log_service.h"
#include "records/kds_grid_adaptive.h"

using namespace Qt::StringLiterals;

namespace kds {

KdsPushHandler::KdsPushHandler(KdsOrderLoads &loads, KdsConfigNotifier &config, KdsWsService &ws, KqdStateNotifier &kqd,
                               merrow::ErrorSink errors, QObject *parent)
    : QObject(parent)
    , m_loads(loads)
    , m_config(config)
    , m_ws(ws)
    , m_kqd(kqd)
    , m_errors(std::move(errors))
{
    // A push the merge cannot read is reported by the link as an unreadable frame; the link stays up.
    connect(&m_ws, &KdsWsService::pushReceived, this, [this](const CashierPush &push) {
        // Qt does not support exceptions that leave a slot, so a failure of handlePush has to end
        // here.
        try {
            handlePush(push);
        } catch (const std::exception &e) {
            m_ws.reportPushFailure(QString::fromUtf8(e.what()));
        }
    });
}

const QStringList &KdsPushHandler::protectedSettingKeys()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid. The names are compared exactly, capitals included.
    static const QStringList keys = {u"SAVED_STAFF_CODE"_s, u"SAVED_PASSWORD"_s, u"SAVED_IP"_s,
                                     u"DEVICE_ID"_s,        u"SYS_MODEL_TYPE"_s, u"SYS_MODEL_KEY"_s};
    return keys;
}

void KdsPushHandler::handlePush(const CashierPush &push)
{
    const KdsWsMessage &message = push.envelope;
    const SysModelType mode = m_config.state().sysModelType;
    Log::debug(u"[KDS_WS] _handlePush 收到推送"_s,
               Json{{"bizType", message.bizType},
                    {"msgType", toJson(message.msgType)},
                    {"sysModelType", info(mode).name},
                    {"hasData", push.hadData}});
    const QString &biz = message.bizType;
    // The mode decides before the business type, so one type can have different outcomes:
    // UPDATEQUEUE reloads the queue board in tv, tn and kqd mode but is only printed as unhandled
    // in kds mode.
    switch (mode) {
    case SysModelType::kds:
        if (biz == u"PUSHSALESUPDATE"_s)
            handlePushSalesUpdate(push);
        else if (biz == u"PUSHUPDATE"_s)
            Log::info(u"[KDS_WS] 收到 PUSHUPDATE 推送（未处理）"_s, Json{{"msgType", toJson(message.msgType)}});
        else if (biz == u"UPDATESYSSETTING"_s)
            handleSettingPush(push);
        else if (biz == u"RETURNTABLEVIEW"_s)
            merrow::printConsoleLine(u"[WS] 收到餐桌超时通知: "_s + message.pushTime.value_or(u"null"_s));
        else if (biz == u"WHOLEORDERCANCEL"_s)
            merrow::printConsoleLine(u"[WS] 收到餐桌强占通知: "_s + message.pushTime.value_or(u"null"_s));
        else
            merrow::printConsoleLine(u"[WS] KDS 模式未处理的 push: "_s + biz);
        return;
    case SysModelType::tv:
    case SysModelType::tn:
    case SysModelType::kqd:
        if (biz == u"UPDATEQUEUE"_s)
            handleUpdateQueue();
        else if (biz == u"UPDATEQUEUECALLNO"_s)
            handleUpdateQueueCallNo(push);
        else if (biz == u"UPDATEQUEUESETTING"_s)
            handleSettingPush(push);
        else if (biz == u"PUSHSALESUPDATE"_s)
            handlePushSalesUpdate(push);
        else
            merrow::printConsoleLine(u"[WS] TV/KQD 模式未处理的 push: "_s + biz);
        return;
    case SysModelType::kdm:
        merrow::printConsoleLine(u"[WS] KDM 模式跳过 push: "_s + biz);
        return;
    case SysModelType::ksm:
        // The monitor lists the dishes still to make: it follows the sales pushes and nothing else.
        if (biz == u"PUSHSALESUPDATE"_s)
            handlePushSalesUpdate(push);
        else
            merrow::printConsoleLine(u"[WS] KSM 模式跳过 push: "_s + biz);
        return;
    }
}

void KdsPushHandler::handlePushSalesUpdate(const CashierPush &push)
{
    const KdsWsMessage &message = push.envelope;
    // A push without a msgType reads as empty text here, which is not in the accepted list, so it
    // is logged and dropped.
    const QString lower = message.msgType.value_or(QString()).toLower();
    static const QStringList accepted = {u"mobilekds"_s, u"mobilekqd"_s, u"mobilekdm"_s, u"mobileksm"_s};
    if (!accepted.contains(lower)) {
        Log::info(u"[KDS_WS] 过滤 PUSHSALESUPDATE: msgType="_s + message.msgType.value_or(u"-"_s)
                  + u"（非当前项目支持的 msgType）"_s);
        return;
    }
    // The second filter is for kds mode alone: MobileKqd passes the list above, is dropped here on
    // a kds display, and goes on to the merge on a kqd one.
    if (m_config.state().sysModelType == SysModelType::kds && lower != u"mobilekds"_s) {
        Log::info(u"[KDS_WS] 过滤 PUSHSALESUPDATE: msgType="_s + message.msgType.value_or(u"-"_s)
                  + u"（KDS 模式仅处理 MobileKDS）"_s);
        return;
    }
    // Static, so the reference below stays valid whichever side the choice takes.
    static const SalesUpdate nothing; // what a push without data reads as
    const SalesUpdate &update = push.sales ? *push.sales : nothing;
    Log::info(u"[KDS_WS] 收到 PUSHSALESUPDATE 推送"_s,
              Json{{"msgType", toJson(message.msgType)},
                   {"pos_salesh", update.sentHeads},
                   {"pos_salesdetail", update.sentLines},
                   {"pos_salesTable", update.sentTables}});
    // A push whose order lists did not read is reported now, as it came; nothing of it is merged.
    update.sales.get();
    // Merged in its turn, after the changes of the order lists that came before it; a large one aside. A
    // failure while handled here goes to the caller as before; one after a wait is reported by itself.
    struct Handling
    {
        // True while handlePushSalesUpdate is still on the stack, when an error can still be
        // thrown to its caller.
        bool here = true;
        std::exception_ptr error;
    };
    // Shared with the callback, which may run after this function has returned and its locals are
    // gone.
    const auto handling = std::make_shared<Handling>();
    // The task takes the update by value, because the push itself is only borrowed from the signal
    // and may be gone before the merge gets its turn.
    merrow::runDetached(applySalesUpdate(update, message.msgType == u"MobileKqd"_s),
                        [this, handling](std::exception_ptr error) {
                            if (handling->here) {
                                // Only kept here; it is thrown further down, once runDetached has
                                // returned.
                                handling->error = error;
                                return;
                            }
                            try {
                                // An exception_ptr has no readable text, so it is thrown again on
                                // the spot to reach what().
                                std::rethrow_exception(error);
                            } catch (const std::exception &e) {
                                m_ws.reportPushFailure(QString::fromUtf8(e.what()));
                            } catch (...) {
                                m_ws.reportPushFailure(u"unknown error"_s);
                            }
                        });
    // Must come after runDetached returns and before the check below: from now on a failure has no
    // caller to go to and the callback reports it to the link.
    handling->here = false;
    if (handling->error)
        std::rethrow_exception(handling->error);
}

merrow::Task<void> KdsPushHandler::applySalesUpdate(SalesUpdate update, bool pickup)
{
    // The turn is a local of the coroutine, so it lasts beyond the merge and also covers the
    // trace, the log line and the pickup lists.
    const KdsOrdersTurn turn = m_loads.ordersTurn();
    co_await turn;
    // Counted after the wait and before the merge, so that the logged difference belongs to this
    // push and not to changes that were ahead of it.
    const KdsStoreCounts before = m_loads.storeCounts();
    std::optional<Json> pushedIds = co_await m_loads.mergePush(update, turn);
    m_loads.tracePushItems(update.sales.get().lines);
    m_loads.logPushChanges(update.sales.get(), before, std::move(pushedIds));
    // The pickup part follows the merge, so a merge that throws leaves the pickup lists, the queue
    // board and the call untouched.
    if (pickup) {
        if (update.pickupHeads)
            rebuildKqdSalesh(update.pickupHeads->get());
        // Heads, queues and call are independent: a push may bring one without the others, and a
        // missing one leaves its part of the board as it is.
        if (update.queues)
            refreshTvQueueData(*update.queues);
        if (update.call)
            notifyCall(*update.call);
    }
    // The pushed records the merge relabelled are held here last: freed aside.
    merrow::releaseAside(std::move(update));
}

void KdsPushHandler::handleSettingPush(const CashierPush &push)
{
    if (!push.settings || !push.settings->entries)
        return;
    const Json &settings = *push.settings->entries;
    // The cashier may tune the display, not take it over: its own credentials, address, identity and
    // mode stay as this device set them.
    Json allowed = Json::object();
    // A protected key drops only itself. A push with SAVED_IP and one unprotected key logs a
    // warning for the first and still applies the second.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString key = merrow::qs(it.key());
        if (protectedSettingKeys().contains(key)) {
            Log::warning(u"[KDS_WS] 设置推送拒绝修改本机专属配置: "_s + key);
            continue;
        }
        allowed[it.key()] = it.value();
    }
    // With nothing left, no edit is started and so nothing is saved.
    if (allowed.empty())
        return;
    // Each value is read by its setting's own rule; one of the wrong type changes nothing.
    const KdsGridLayout screen = m_config.gridLayout();
    // The small coroutine turns the saving task, which yields a result, into one that yields
    // nothing. The result is dropped, so only an exception reaches the error sink.
    merrow::runDetached(
        [](merrow::Task<KdsConfigResult> saving) -> merrow::Task<void> {
            co_await std::move(saving);
        }(m_config.edit([&allowed, &screen](KdsConfig &c) { c = c.withEntries(allowed, screen); })),
        m_errors ? m_errors : merrow::logErrors(u"[KDS_WS] KdsPushHandler"_s));
}

void KdsPushHandler::handleUpdateQueue()
{
    // The reply may arrive after this handler is destroyed; the QPointer is then null, while a
    // plain this would dangle.
    QPointer<KdsPushHandler> self(this);
    // The lambda captures nothing and gets all it needs as parameters, since those are kept in the
    // coroutine's frame while captures would end with the temporary lambda.
    merrow::runDetached(
        [](QPointer<KdsPushHandler> self, KdsWsService &ws) -> merrow::Task<void> {
            const CashierReply<QueueBoard> reply = co_await ws.loadQueueData();
            // Checked after the wait and before any use of self. A reply without a body keeps the
            // board that is showing.
            if (!self || !reply.body)
                co_return;
            // A failure while rebuilding the board is printed here; one from the request itself
            // goes to the error sink below.
            try {
                self->refreshTvQueueData(*reply.body);
            } catch (const std::exception &e) {
                merrow::printConsoleLine(u"[WS] UPDATEQUEUE 刷新失败: "_s + QString::fromUtf8(e.what()));
            }
        }(self, m_ws),
        m_errors ? m_errors : merrow::logErrors(u"[KDS_WS] KdsPushHandler"_s));
}

void KdsPushHandler::refreshTvQueueData(const QueueBoard &board)
{
    // Reached from the queue reply and from a pickup sales push. Both lists come from the same
    // open tickets, so the called numbers and the queue pages agree with each other.
    const QList<QueueDetail> tickets = openTicketsOf(board.tickets);
    m_kqd.updateCallNumberList(calledNumbersOf(tickets));
    m_kqd.updateShowQueueOrderList(queuePagesOf(board.queues, tickets));
}

void KdsPushHandler::handleUpdateQueueCallNo(const CashierPush &push)
{
    // Stands in for a push without call data, so the log lines below still run before the missing
    // call is noticed.
    const QueueCallPush empty;
    const QueueCallPush &q = push.queueCall ? *push.queueCall : empty;
    Json keys = Json::array();
    for (const QString &key : q.contentKeys)
        keys.push_back(key);
    Log::debug(u"[KDS_WS] _handlePushUpdateQueueCallNo content keys"_s, Json{{"keys", keys}});
    const bool isList = q.detailKind == u"List"_s;
    Json kindData{{"isList", isList}, {"isMap", q.detailKind == u"Map"_s}};
    // Added only for a list; for other kinds the log has no isEmpty entry.
    if (isList)
        kindData["isEmpty"] = q.detailEmpty;
    Log::debug(u"[KDS_WS] pos_queueOrderDetail type="_s + q.detailKind, kindData);

    if (!q.call) {
        Log::warning(u"[KDS_WS] callInfo 为 null，跳过 _notifyCall"_s);
        return;
    }
    // Both branches only log where the call was found; the call itself is handled the same way
    // below.
    if (q.source == QueueCallPush::Source::firstOfList)
        Log::info(u"[KDS_WS] callInfo 从数组首元素提取"_s, q.call->logForm);
    else
        Log::info(u"[KDS_WS] callInfo 从 map 直接提取"_s, q.call->logForm);
    Log::info(u"[KDS_WS] 调用 _notifyCall"_s, q.call->logForm);
    notifyCall(*q.call);
}

void KdsPushHandler::notifyCall(QueueCall call)
{
    // Logged before the move on the next step, which leaves the call's content unspecified.
    Log::info(u"[KDS_WS] _notifyCall 写入 kqdStateProvider"_s, call.logForm);
    m_kqd.notifyCall(std::move(call));
}

void KdsPushHandler::rebuildKqdSalesh(const QList<Salesh> &pushed)
{
    // The kds:: is needed: inside the class the plain name finds this member, which takes one
    // argument, and hides the free function. The pushed heads are combined with those the board
    // already holds.
    const QList<Salesh> heads = kds::rebuildKqdSalesh(m_kqd.state().kqdSalesh, pushed);
    m_kqd.updateKqdSalesh(heads);
    // All the display lists are derived from the same new heads, so they are replaced together and
    // the full list comes last.
    const KqdDisplayLists lists = kqdDisplayListsOf(heads);
    m_kqd.updateKqdQueue(lists.queue);
    m_kqd.updateKqdProduct(lists.product);
    m_kqd.updateKqdCrossout(lists.crossout);
    m_kqd.updateKqdList(lists.all());
}

} // namespace kds
