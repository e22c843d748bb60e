#include "engine/orders/kds_push_handler.h"
#include "engine/orders/kds_engine_text.h"

#include "engine/boards/kds_customer_boards.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_shopping_service.h"
#include "merrow/log/console.h"
#include "merrow/log/log_service.h"
#include "records/queue_call_log.h"
#include "link/kds_ws_service.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QString kindOf(const Json *v)
{
    if (!v || v->is_null())
        return u"Null"_s;
    if (v->is_array())
        return u"List"_s;
    if (v->is_object())
        return u"Map"_s;
    return QString::fromUtf8(v->type_name());
}

} // namespace

KdsPushHandler::KdsPushHandler(KdsShoppingService &engine, KdsConfigNotifier &config, KdsWsService &ws,
                               KqdStateNotifier &kqd, merrow::ErrorSink errors, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_config(config)
    , m_ws(ws)
    , m_kqd(kqd)
    , m_errors(std::move(errors))
{
    // A push the merge cannot read is reported by the link as an unreadable frame; the link stays up.
    connect(&m_ws, &KdsWsService::pushReceived, this, [this](const KdsWsMessage &push) {
        try {
            handlePush(push);
        } catch (const std::exception &e) {
            m_ws.reportPushFailure(QString::fromUtf8(e.what()));
        }
    });
}

const Json &KdsPushHandler::contentOf(const std::optional<Json> &data)
{
    static const Json empty = Json::object();
    if (!data || !data->is_object())
        return empty;
    const Json *content = merrow::jsonFind(*data, "content");
    return content && content->is_object() ? *content : *data;
}

const QStringList &KdsPushHandler::protectedSettingKeys()
{
    static const QStringList keys = {u"SAVED_STAFF_CODE"_s, u"SAVED_PASSWORD"_s, u"SAVED_IP"_s,
                                     u"DEVICE_ID"_s,        u"SYS_MODEL_TYPE"_s, u"SYS_MODEL_KEY"_s};
    return keys;
}

void KdsPushHandler::handlePush(const KdsWsMessage &message)
{
    const SysModelType mode = m_config.state().sysModelType;
    engineLog().debug(u"[KDS_WS] _handlePush 收到推送"_s,
                   Json{{"bizType", message.bizType},
                        {"msgType", toJson(message.msgType)},
                        {"sysModelType", info(mode).name},
                        {"hasData", message.data.has_value()}});
    const QString &biz = message.bizType;
    switch (mode) {
    case SysModelType::kds:
        if (biz == u"PUSHSALESUPDATE"_s)
            handlePushSalesUpdate(message);
        else if (biz == u"PUSHUPDATE"_s)
            engineLog().info(u"[KDS_WS] 收到 PUSHUPDATE 推送（未处理）"_s, Json{{"msgType", toJson(message.msgType)}});
        else if (biz == u"UPDATESYSSETTING"_s)
            handleSettingPush(message);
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
            handleUpdateQueueCallNo(message);
        else if (biz == u"UPDATEQUEUESETTING"_s)
            handleSettingPush(message);
        else if (biz == u"PUSHSALESUPDATE"_s)
            handlePushSalesUpdate(message);
        else
            merrow::printConsoleLine(u"[WS] TV/KQD 模式未处理的 push: "_s + biz);
        return;
    case SysModelType::kdm:
        merrow::printConsoleLine(u"[WS] KDM 模式跳过 push: "_s + biz);
        return;
    case SysModelType::ksm:
        merrow::printConsoleLine(u"[WS] KSM 模式跳过 push: "_s + biz);
        return;
    }
}

void KdsPushHandler::handlePushSalesUpdate(const KdsWsMessage &message)
{
    const QString lower = message.msgType.value_or(QString()).toLower();
    static const QStringList accepted = {u"mobilekds"_s, u"mobilekqd"_s, u"mobilekdm"_s, u"mobileksm"_s};
    if (!accepted.contains(lower)) {
        engineLog().info(u"[KDS_WS] 过滤 PUSHSALESUPDATE: msgType="_s + message.msgType.value_or(u"-"_s)
                      + u"（非当前项目支持的 msgType）"_s);
        return;
    }
    if (m_config.state().sysModelType == SysModelType::kds && lower != u"mobilekds"_s) {
        engineLog().info(u"[KDS_WS] 过滤 PUSHSALESUPDATE: msgType="_s + message.msgType.value_or(u"-"_s)
                      + u"（KDS 模式仅处理 MobileKDS）"_s);
        return;
    }
    const Json &content = contentOf(message.data);
    auto length = [&content](const char *key) -> qsizetype {
        const Json *v = merrow::jsonFind(content, key);
        return v && v->is_array() ? qsizetype(v->size()) : 0;
    };
    engineLog().info(u"[KDS_WS] 收到 PUSHSALESUPDATE 推送"_s,
                  Json{{"msgType", toJson(message.msgType)},
                       {"pos_salesh", length("pos_salesh")},
                       {"pos_salesdetail", length("pos_salesdetail")},
                       {"pos_salesTable", length("pos_salesTable")}});
    m_engine.updateLocalData(content);
    const Json *lines = merrow::jsonFind(content, "pos_salesdetail");
    m_engine.tracePushItems(lines && lines->is_array() ? *lines : Json::array());
    m_engine.logSalesDataDetails(u"PUSHSALESUPDATE"_s);
    if (message.msgType != u"MobileKqd"_s)
        return;
    if (const Json *heads = merrow::jsonFind(content, "pos_salesH"); heads && heads->is_array())
        rebuildKqdSalesh(*heads);
    if (const Json *queues = merrow::jsonFind(content, "pos_queueOrder"); queues && queues->is_array())
        refreshTvQueueDataFromContent(content);
    if (const Json *call = merrow::jsonFind(content, "callInfo"); call && call->is_object())
        notifyCall(*call);
}

void KdsPushHandler::handleSettingPush(const KdsWsMessage &message)
{
    const Json &content = contentOf(message.data);
    const Json *data = merrow::jsonFind(content, "data");
    const Json settings = data && !data->is_null() ? *data : content;
    if (!settings.is_object())
        return;
    // The cashier may tune the display, not take it over: its own credentials, address, identity and
    // mode stay as this device set them.
    Json allowed = Json::object();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const QString key = merrow::qs(it.key());
        if (protectedSettingKeys().contains(key)) {
            engineLog().warning(u"[KDS_WS] 设置推送拒绝修改本机专属配置: "_s + key);
            continue;
        }
        allowed[it.key()] = it.value();
    }
    if (allowed.empty())
        return;
    merrow::runDetached([](KdsConfigNotifier &config, Json entries) -> QCoro::Task<void> {
        co_await config.updatePartial(std::move(entries));
    }(m_config, std::move(allowed)),
                m_errors ? m_errors : merrow::logErrors(u"[KDS_WS] KdsPushHandler"_s));
}

void KdsPushHandler::handleUpdateQueue()
{
    QPointer<KdsPushHandler> self(this);
    merrow::runDetached([](QPointer<KdsPushHandler> self, KdsWsService &ws) -> QCoro::Task<void> {
        const KdsWsMessage reply = co_await ws.loadQueueData();
        if (!self || !reply.success || !reply.data)
            co_return;
        try {
            self->refreshTvQueueDataFromContent(reply.content());
        } catch (const std::exception &e) {
            merrow::printConsoleLine(u"[WS] UPDATEQUEUE 刷新失败: "_s + QString::fromUtf8(e.what()));
        }
    }(self, m_ws),
                m_errors ? m_errors : merrow::logErrors(u"[KDS_WS] KdsPushHandler"_s));
}

void KdsPushHandler::refreshTvQueueDataFromContent(const Json &content)
{
    const QList<QueueDetail> tickets = queueTicketsOf(merrow::jsonFind(content, "pos_queueOrderDetail"));
    m_kqd.updateCallNumberList(calledNumbersOf(tickets));
    m_kqd.updateShowQueueOrderList(queuePagesOf(merrow::jsonFind(content, "pos_queueOrder"), tickets));
}

void KdsPushHandler::handleUpdateQueueCallNo(const KdsWsMessage &message)
{
    const Json &content = contentOf(message.data);
    Json keys = Json::array();
    for (auto it = content.begin(); it != content.end(); ++it)
        keys.push_back(it.key());
    engineLog().debug(u"[KDS_WS] _handlePushUpdateQueueCallNo content keys"_s, Json{{"keys", keys}});
    const Json *detail = merrow::jsonFind(content, "pos_queueOrderDetail");
    Json kindData{{"isList", detail && detail->is_array()}, {"isMap", detail && detail->is_object()}};
    if (detail && detail->is_array())
        kindData["isEmpty"] = detail->empty();
    engineLog().debug(u"[KDS_WS] pos_queueOrderDetail type="_s + kindOf(detail), kindData);

    std::optional<Json> call;
    if (detail && detail->is_array() && !detail->empty() && detail->front().is_object()) {
        call = detail->front();
        const Json *queue = merrow::jsonFind(content, "pos_queueOrder");
        if (queue && queue->is_array() && !queue->empty() && queue->front().is_object()) {
            const Json *name = merrow::jsonFind(queue->front(), "queueName");
            (*call)["queueName"] = name ? *name : Json(nullptr);
        } else if (queue && queue->is_object() && !queue->empty()) {
            if (const Json *name = merrow::jsonFind(*queue, "queueName"); name && name->is_string())
                (*call)["queueName"] = *name;
        }
        engineLog().info(u"[KDS_WS] callInfo 从数组首元素提取"_s, queueCallForLog(*call));
    } else if (detail && detail->is_object()) {
        call = *detail;
        engineLog().info(u"[KDS_WS] callInfo 从 map 直接提取"_s, queueCallForLog(*call));
    } else {
        engineLog().warning(u"[KDS_WS] callInfo 为 null，跳过 _notifyCall"_s);
        return;
    }
    engineLog().info(u"[KDS_WS] 调用 _notifyCall"_s, queueCallForLog(*call));
    notifyCall(std::move(*call));
}

void KdsPushHandler::notifyCall(Json call)
{
    engineLog().info(u"[KDS_WS] _notifyCall 写入 kqdStateProvider"_s, queueCallForLog(call));
    m_kqd.notifyCall(std::move(call));
}

void KdsPushHandler::rebuildKqdSalesh(const Json &entries)
{
    const QList<Salesh> heads = kds::rebuildKqdSalesh(m_kqd.state().kqdSalesh, entries);
    m_kqd.updateKqdSalesh(heads);
    const KqdDisplayLists lists = kqdDisplayListsOf(heads);
    m_kqd.updateKqdQueue(lists.queue);
    m_kqd.updateKqdProduct(lists.product);
    m_kqd.updateKqdCrossout(lists.crossout);
    m_kqd.updateKqdList(lists.all());
}

} // namespace kds
