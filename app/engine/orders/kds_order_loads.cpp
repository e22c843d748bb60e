// The order engine's loads and merges: sales and base data, pushed sales and their announcements, write
// replies, the customer boards' data, the local printers and the diagnostic logs.
#include "engine/orders/kds_order_loads.h"
#include "engine/boards/kdm_state_notifier.h"
#include "engine/boards/kds_customer_boards.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/daily_maintenance_service.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_trace_rows.h"
#include "engine/printing/local_printers.h"
#include "engine/state/kds_engine_text.h"
#include "engine/state/kds_state_notifier.h"
#include "link/kds_ws_service.h"
#include "merrow/core/release_aside.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"
#include "records/kds_database.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

template <typename T> void sortByCreatedTime(QList<T> &rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const T &a, const T &b) { return engineText(a->createdTime) < engineText(b->createdTime); });
}

} // namespace

KdsOrderLoads::KdsOrderLoads(Deps deps, QObject *parent)
    : QObject(parent)
    , m(std::move(deps))
{ }

KdsOrderLoads::~KdsOrderLoads() = default;

void KdsOrderLoads::attachDatabase(KdsDatabaseServices services)
{
    m_db.emplace(services);
}

const KdsState &KdsOrderLoads::state() const
{
    return m.state.state();
}

const KdsConfig &KdsOrderLoads::config() const
{
    return m.config.state();
}

merrow::ErrorSink KdsOrderLoads::errorSink() const
{
    return m.errors ? m.errors : merrow::logErrors(u"[KDS] KdsOrderLoads"_s);
}

void KdsOrderLoads::runDetachedTask(merrow::Task<void> task)
{
    merrow::runDetached(std::move(task), errorSink());
}

void KdsOrderLoads::inTurn(std::function<void()> change)
{
    m.state.orders().run(std::move(change), errorSink());
}

KdsOrdersTurn KdsOrderLoads::ordersTurn()
{
    return m.state.orders().take();
}

bool KdsOrderLoads::ordersBusy() const
{
    return m.state.orders().busy();
}

// ---- sales load -------------------------------------------------------------------------------------

merrow::Task<bool> KdsOrderLoads::loadSalesData(bool isRefresh)
{
    Log::info(u"[KDS] loadSalesData 发起 (isRefresh="_s + (isRefresh ? u"true"_s : u"false"_s) + u')');
    // The task is named: a task made inside the awaited expression may go before it completes.
    merrow::Task<CashierReply<SalesLoad>> request = isRefresh ? m.ws.loadSalesDataFull() : m.ws.loadSalesData();
    CashierReply<SalesLoad> reply = co_await std::move(request);
    Log::info(u"[KDS] loadSalesData 返回 success="_s + (reply.envelope.success ? u"true"_s : u"false"_s) + u" msg="_s
              + engineText(reply.envelope.msg, u"null"_s));
    if (!reply.body) {
        Log::info(u"[KDS] loadSalesData 失败，不更新销售数据"_s);
        co_return false;
    }
    const SalesLoad &load = *reply.body;
    Log::info(u"[KDS] loadSalesData 顶层 keys="_s + keysText(load.dataKeys) + u" content keys="_s
              + keysText(load.contentKeys) + u" pos_salesh="_s + QString::number(load.sentHeads) + u" pos_salesTable="_s
              + QString::number(load.sentTables) + u" pos_salesdetail="_s + QString::number(load.sentLines)
              + u" pos_staff="_s + QString::number(load.sentStaff));
    if (load.sentLines < 0)
        Log::info(
            u"[KDS] loadSalesData 响应**未包含** pos_salesdetail 字段 → 明细依赖推送；请求参数=[pos_salesh, pos_staff]"
            u"（如需首屏即有明细，应改为含 pos_salesdetail 的请求）"_s);
    else if (load.sentLines == 0)
        Log::info(u"[KDS] loadSalesData 响应 pos_salesdetail 为空数组（服务端当前无明细）"_s);
    // After the changes that came before it (a push merged aside).
    const KdsOrdersTurn turn = ordersTurn();
    co_await turn;
    // Sorting, labelling and comparing a day's lists takes the UI thread a tenth of a second and more: for a large
    // day that is done aside, the turn held meanwhile, so that the lists it read are still the store's when written.
    const KdsStoreLists known{state().saleshList, state().salesDetailList, state().salesTableList};
    const qsizetype work = known.lines.size() + std::max<qsizetype>(load.sentLines, 0);
    LoadedStore loaded;
    if (work < asideMergeLines) {
        loaded = prepareLoad(load, known);
    } else {
        // Named, not a temporary inside co_await: GCC 12 would destroy the temporary's captures twice.
        auto job = [load = *reply.body, known]() { return prepareLoad(load, known); };
        loaded = co_await m_aside.run(std::move(job));
    }
    // Handed over: the lists go into the store, and the records they held are freed as the store replaces them.
    turn.write([&] { assignSalesData(std::move(*reply.body), std::move(loaded)); });
    // Without an open base database there is nothing to clean up.
    if (m_db)
        runDetachedTask(m_db->maintenance.runIfNeeded(int(config().printJobRetentionDays)));
    co_return true;
}

KdsOrderLoads::LoadedStore KdsOrderLoads::prepareLoad(const SalesLoad &load, const KdsStoreLists &known)
{
    LoadedStore out;
    KdsStoreLists &lists = out.lists;
    lists = known;
    if (load.tables) {
        lists.tables = load.tables->get();
        sortByCreatedTime(lists.tables);
    }
    if (load.heads) {
        lists.heads = load.heads->get();
        sortByCreatedTime(lists.heads);
    }
    if (load.lines) {
        lists.lines = load.lines->get();
        out.knownIndex = KdsLineIndex::of(known.lines);
    }

    // Each order's table label, serial number and remark go onto its tables and dish lines.
    struct HeadInfo
    {
        std::optional<QString> remark;
        std::optional<QString> serialNum;
    };
    // A labelled copy takes its texts apart from the record the link read, which is freed once the store holds the
    // copy: sharing them would keep each of those texts alive between the freed records of the reading thread's heap,
    // pages that stay resident after every reload.
    TextCopies tableTexts;
    merrow::TextHash<QString> tableNames;
    for (Shared<SalesTable> &table : lists.tables) {
        merrow::AsideThread::checkpoint();
        // Here a virtual number "0" is no number.
        QString label = !table->virtualId.isEmpty() && table->virtualId != u"0"_s
            ? table->tableName + u'-' + table->virtualId
            : table->tableName;
        if (table->showTableName != label) {
            SalesTable copy = *table;
            copy.showTableName = std::move(label);
            copy.ownTexts(tableTexts);
            table = Shared<SalesTable>(std::move(copy));
        }
        tableNames.insert(engineText(table->salesId), table->showTableName);
    }
    merrow::TextHash<HeadInfo> heads;
    for (const Shared<Salesh> &head : std::as_const(lists.heads))
        heads.insert(engineText(head->id), HeadInfo{head->remark, head->serialNum});
    TextCopies lineTexts;
    for (KdsLine &line : lists.lines) {
        // Each line is a step of a load prepared aside: a shutdown stops it here.
        merrow::AsideThread::checkpoint();
        const QString salesId = engineText(line->salesId);
        const auto name = tableNames.constFind(salesId);
        const auto head = heads.constFind(salesId);
        SalesDetail copy = *line;
        if (name != tableNames.cend())
            copy.showTableName = *name;
        if (head != heads.cend()) {
            if (head->remark)
                copy.allRemark = head->remark;
            if (head->serialNum)
                copy.serialNum = head->serialNum;
        }
        if (!(copy == *line)) {
            copy.ownTexts(lineTexts);
            line = KdsLine(std::move(copy));
        }
    }
    out.changes = loadChangesOf(known, lists);
    return out;
}

void KdsOrderLoads::assignSalesData(SalesLoad load, LoadedStore loaded)
{
    auto count = [](qsizetype n) { return n < 0 ? u"null"_s : QString::number(n); };
    Log::info(u"[KDS] _assignSalesData 解析后 keys="_s + keysText(load.contentKeys) + u" pos_salesh="_s
              + count(load.sentHeads) + u" pos_salesTable="_s + count(load.sentTables) + u" pos_salesdetail="_s
              + count(load.sentLines));
    // What the display held, freed aside once the store holds the loaded lists. Held no longer than the boards
    // hold it anyway (their pages are rebuilt below).
    const KdsStoreLists before{state().saleshList, state().salesDetailList, state().salesTableList};
    KdsStateNotifier::Batch batch(m.state);
    if (load.tables)
        Log::info(u"[KDS] _assignSalesData 更新桌台 "_s + QString::number(load.tables->get().size()) + u" 条"_s);
    else
        Log::info(u"[KDS] _assignSalesData 未取到 pos_salesTable"_s);
    if (load.lines) {
        const QList<KdsLine> &lines = load.lines->get();
        // The dish monitor is a silent wall table: the kitchen boards announce the orders.
        if (config().sysModelType != SysModelType::ksm)
            announceNewDetails(lines, u"LOADDATA"_s, before.lines, loaded.knownIndex);
        Log::info(u"[KDS] _assignSalesData 明细 "_s + QString::number(lines.size()) + u"（不再按 maxtime 裁剪）"_s);
    } else {
        // The lines stay; the next batch is compared with them instead of being taken as a baseline.
        m_detailsSynced = true;
        Log::info(u"[KDS] _assignSalesData 未取到 pos_salesdetail"_s);
    }
    if (load.heads)
        Log::info(u"[KDS] _assignSalesData 更新订单 "_s + QString::number(load.heads->get().size()) + u" 条"_s);
    else
        Log::info(u"[KDS] _assignSalesData 未取到 pos_salesh"_s);
    if (load.printers) {
        QList<StorePrinter> printers = load.printers->get();
        printers.append(StorePrinter::none());
        m.state.updatePosPrinterList(std::move(printers));
    }
    const bool replaced = load.lines || load.heads || load.tables;
    m.state.updateSalesTableList(std::move(loaded.lists.tables));
    m.state.updateSaleshList(std::move(loaded.lists.heads));
    m.state.updateSalesDetailList(std::move(loaded.lists.lines));
    // The store holds the lists now: the records only the load and the lists before it held (those the store
    // replaced, and each line's record beside its labelled copy) are freed aside.
    merrow::releaseAside(std::exchange(load, SalesLoad()));
    merrow::releaseAside(std::move(loaded.knownIndex));
    // The merge's index is of the lists replaced, and its hold the last on their records: freed aside now, not by
    // the next push's merge (the next push indexes the new lists anyway).
    if (replaced)
        merrow::releaseAside(std::exchange(m_merge, KdsSalesMerge()));
    m.display.getShowData({.source = u"LOADDATA"_s});
    Log::info(u"[KDS] LOADDATA 变更"_s, std::move(loaded.changes));
    merrow::releaseAside(std::move(before));
}

merrow::Task<bool> KdsOrderLoads::refreshSalesData()
{
    if (state().isRefreshing) {
        Log::info(u"[KDS] refreshSalesData 跳过：已有刷新在进行中"_s);
        co_return false;
    }
    m.state.updateRefreshing(true);
    bool ok = false;
    try {
        ok = co_await loadSalesData(true);
    } catch (...) {
        m.state.updateRefreshing(false);
        throw;
    }
    m.state.updateRefreshing(false);
    co_return ok;
}

// ---- base data ----------------------------------------------------------------------------------------

merrow::Task<void> KdsOrderLoads::loginLoadData()
{
    co_await loadLocalPrintersToMemory();
    const CashierReply<StoreData> reply = co_await m.ws.loadData();
    if (reply.body) {
        const KdsOrdersTurn turn = ordersTurn();
        co_await turn;
        turn.write([&] { assignData(*reply.body); });
    }
    if (config().sysModelType == SysModelType::ksm)
        co_await loadSalesData();
}

void KdsOrderLoads::assignData(const StoreData &data)
{
    Log::info(u"assignData: "_s + data.keySummary);
    KdsStateNotifier::Batch batch(m.state);
    const StoreMasterLists &master = data.master;
    if (master.spus)
        m.state.updateComSpuList(master.spus->get());
    if (master.skus)
        m.state.updateComSkuList(master.skus->get());
    if (master.categories)
        m.state.updateCategoryList(master.categories->get());
    if (master.tables)
        m.state.updateTableList(master.tables->get());
    if (data.salesTables)
        m.state.updateSalesTableList(data.salesTables->get());
    if (master.areas)
        m.state.updateAreaList(master.areas->get());
    if (data.deviceItems)
        m.state.updateKdsDeviceItems(data.deviceItems->get());
    if (data.menus) {
        const QList<KdmMenuItem> &menus = *data.menus;
        Log::info(u"[KDM] assignData 收到数字菜单: "_s + QString::number(menus.size()) + u" 条"_s);
        m.kdm.updateHisKdm(menus);
        syncKdmCurrentId(menus);
    }
    if (!m_scopeLogged && !state().categoryList.isEmpty() && !state().tableList.isEmpty()) {
        m_scopeLogged = true;
        m.display.logDeviceDisplayScope();
    }
}

// ---- write replies and lookups ------------------------------------------------------------------------

void KdsOrderLoads::updateLocalSalesDetail(const QList<SalesDetail> &returned, const QString &redisplaySource)
{
    if (returned.isEmpty()) {
        if (!redisplaySource.isEmpty())
            m.display.getShowData({.source = redisplaySource});
        return;
    }
    // In its turn: a reply that comes while a push is merged aside lands after that push, as it came after it.
    inTurn([this, returned, redisplaySource] {
        mergeReturnedLines(returned);
        if (!redisplaySource.isEmpty())
            m.display.getShowData({.source = redisplaySource});
    });
}

void KdsOrderLoads::mergeReturnedLines(const QList<SalesDetail> &returned)
{
    QList<KdsLine> lines = state().salesDetailList;
    merrow::TextHash<qsizetype> byId;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i]->id)
            byId.insert(*lines[i]->id, i);
    for (const SalesDetail &row : returned) {
        KdsLine line(row);
        const auto known = line->id ? byId.constFind(*line->id) : byId.cend();
        if (known != byId.cend()) {
            lines[*known] = std::move(line);
        } else {
            if (line->id)
                byId.insert(*line->id, lines.size());
            lines.append(std::move(line));
        }
    }
    m.state.updateSalesDetailList(std::move(lines));
}

SalesDetail KdsOrderLoads::latestDetail(const SalesDetail &line) const
{
    if (!line.id)
        return line;
    for (const KdsLine &current : state().salesDetailList)
        if (current->id == line.id)
            return *current;
    return line;
}

std::optional<Salesh> KdsOrderLoads::saleshOf(const std::optional<QString> &salesId) const
{
    if (!salesId || salesId->isEmpty())
        return std::nullopt;
    for (const Shared<Salesh> &head : state().saleshList)
        if (head->id == salesId)
            return *head;
    return std::nullopt;
}

// ---- pushed sales -------------------------------------------------------------------------------------

void KdsOrderLoads::updateLocalData(const SalesUpdate &update)
{
    // A push whose order lists did not read throws here, before it waits for a turn.
    update.sales.get();
    inTurn([this, update] { mergeInTurn(update); });
}

void KdsOrderLoads::mergeInTurn(const SalesUpdate &update)
{
    const SalesLists &lists = update.sales.get();
    // One publish for the whole push: the announcement's last call, the merged lists and their pages.
    KdsStateNotifier::Batch batch(m.state);
    const HideMap hiddenTables = m.display.parseJsonMap(config().dwTableIsshowMap);
    m_merge.begin(lists, state().salesDetailList, state().saleshList, state().salesTableList, hiddenTables);
    if (!lists.lines.isEmpty()) {
        // Compared with what the display knew, before anything is written.
        announceIncomingDetails(m_merge.newLines(), m_merge.lines(), m_merge.lineIndex());
        announceDishStatusChanges(m_merge.newLines(), m_merge.lines(), m_merge.lineIndex());
    }
    m_merge.mergeNewLines();
    publishMerged(update);
}

merrow::Task<std::optional<Json>> KdsOrderLoads::mergePush(const SalesUpdate &update, const KdsOrdersTurn &turn)
{
    const SalesLists lists = update.sales.get();
    KdsStoreLists known{state().saleshList, state().salesDetailList, state().salesTableList};
    const qsizetype work =
        lists.lines.size() + (m_merge.indexedFor(known.lines, known.heads, known.tables) ? 0 : known.lines.size());
    if (work < asideMergeLines) {
        turn.write([&] { mergeInTurn(update); });
        co_return std::nullopt;
    }
    // The same steps as mergeInTurn's, on the aside thread over the lists as they are now: the turn is held
    // meanwhile, so nothing else changes them (every other change of the order lists waits for its turn).
    struct Merged
    {
        KdsSalesMerge merge;
        QList<KdsLine> known; // the known lines relabelled, and their index, before the push's lines went in
        KdsLineIndex knownIndex;
        Json pushedIds; // for the push's log line, read here from the pushed lists
    };
    // Named, not a temporary inside co_await: GCC 12 would destroy the temporary's captures twice.
    auto job = [merge = std::exchange(m_merge, KdsSalesMerge()), lists, known,
                hidden = m.display.parseJsonMap(config().dwTableIsshowMap)]() mutable {
        merge.begin(lists, known.lines, known.heads, known.tables, hidden);
        Merged out{{}, merge.lines(), merge.lineIndex(), pushedIdsOf(lists)};
        merge.mergeNewLines();
        out.merge = std::move(merge);
        return out;
    };
    Merged merged = co_await m_aside.run(std::move(job));
    m_merge = std::move(merged.merge);
    Q_ASSERT_X(state().salesDetailList.isSharedWith(known.lines) && state().saleshList.isSharedWith(known.heads)
                   && state().salesTableList.isSharedWith(known.tables),
               "KdsOrderLoads::mergePush", "the order lists changed outside the turn while the push was merged aside");
    turn.write([&] {
        KdsStateNotifier::Batch batch(m.state);
        if (!lists.lines.isEmpty()) {
            announceIncomingDetails(m_merge.newLines(), merged.known, merged.knownIndex);
            announceDishStatusChanges(m_merge.newLines(), merged.known, merged.knownIndex);
        }
        publishMerged(update);
    });
    // The last holds on the records the push replaced.
    Json ids = std::move(merged.pushedIds);
    merrow::releaseAside(std::move(merged));
    merrow::releaseAside(std::move(known));
    co_return ids;
}

void KdsOrderLoads::publishMerged(const SalesUpdate &update)
{
    KdsStateNotifier::Batch batch(m.state);
    m.state.updateSalesDetailList(m_merge.lines());
    m.state.updateSaleshList(m_merge.heads());
    m.state.updateSalesTableList(m_merge.tables());
    m_merge.adopt(state().salesDetailList, state().saleshList, state().salesTableList);
    if (update.menus) {
        const QList<KdmMenuItem> &menus = update.menus->get();
        m.kdm.updateHisKdm(menus);
        const QString configured = config().kdmCurrentId;
        const bool known = !configured.isEmpty()
            && std::any_of(menus.cbegin(), menus.cend(),
                           [&configured](const KdmMenuItem &i) { return i.id == configured; });
        if (known)
            m.kdm.selectCurrent(configured);
        else if (!menus.isEmpty())
            m.kdm.selectCurrent(menus.first().id);
    }
    m.display.getShowData({.source = u"PUSHSALESUPDATE"_s});
}

void KdsOrderLoads::tracePushItems(QList<KdsLine> lines)
{
    if (lines.isEmpty() || !m_db)
        return;
    // Read once for the whole push, now: the rows tell what the display was at the push.
    PushTraceContext context;
    context.ms = m.clock.nowMs();
    context.timeText = kdsClockText(m.clock);
    context.operatorName = state().staff ? state().staff->staffName : std::nullopt;
    context.outModel = toCode(config().outModelType);
    context.displayMode = kdsDisplayModeName(state().showItemMode);
    context.deviceId = config().deviceId;
    runDetachedTask(runTracePushItems(std::move(lines), std::move(context)));
}

merrow::Task<void> KdsOrderLoads::runTracePushItems(QList<KdsLine> lines, PushTraceContext context)
{
    try {
        co_await m_db->database.tracePushedLines(std::move(lines), std::move(context));
    } catch (const std::exception &e) {
        // The rows already written stay; the rest of this trace is lost, and said so.
        Log::warning(u"[TRACE] 商品操作流水同步中断"_s, Json{{"error", e.what()}});
    } catch (...) {
        Log::warning(u"[TRACE] 商品操作流水同步中断"_s);
    }
}

// ---- announcements ---------------------------------------------------------------------------------------

void KdsOrderLoads::announceNewDetails(const QList<KdsLine> &batch, const QString &source, const QList<KdsLine> &known,
                                       const KdsLineIndex &knownIndex)
{
    if (!m_detailsSynced) {
        m_detailsSynced = true; // this batch is the baseline
        return;
    }
    if (batch.isEmpty())
        return;
    auto isNew = [&knownIndex](const SalesDetail &line) {
        return line.id && !line.id->isEmpty() && !knownIndex.byId.contains(*line.id) && line.isDelete != 1;
    };
    if (std::none_of(batch.cbegin(), batch.cend(), [&](const KdsLine &l) { return isNew(*l); }))
        return;
    const KdsDisplayScope &scope = m.display.displayScope();
    std::optional<KdsLine> newOrder;
    std::optional<KdsLine> added;
    for (const KdsLine &line : batch) {
        if (!isNew(*line) || !scope.isVisible(*line))
            continue;
        if (knownIndex.hasOrder(engineText(line->salesId)))
            added = line;
        else if (!newOrder)
            newOrder = line;
    }
    if (!newOrder && !added)
        return;
    auto field = [](const std::optional<KdsLine> &line, std::optional<QString> SalesDetail::*f) {
        return line ? engineText((**line).*f) : QString();
    };
    Log::info(u"[KDS-播报] 新明细识别"_s,
              Json{{"来源", source},
                   {"新订单", field(newOrder, &SalesDetail::tableName)},
                   {"新订单样本id", field(newOrder, &SalesDetail::id)},
                   {"加菜", field(added, &SalesDetail::itemName)},
                   {"加菜样本id", field(added, &SalesDetail::id)},
                   {"本次推送", batch.size()},
                   {"本地存量", known.size()}});
    if (newOrder)
        m.audio.playNewOrderDetail(**newOrder);
    else
        m.audio.playAddItem(**added);
}

void KdsOrderLoads::announceIncomingDetails(const QList<KdsLine> &pushed, const QList<KdsLine> &current,
                                            const KdsLineIndex &index)
{
    if (config().sysModelType != SysModelType::kds)
        return;
    announceNewDetails(pushed, u"PUSHSALESUPDATE"_s, current, index);
}

void KdsOrderLoads::announceDishStatusChanges(const QList<KdsLine> &pushed, const QList<KdsLine> &current,
                                              const KdsLineIndex &index)
{
    const KdsConfig &c = config();
    if (c.sysModelType != SysModelType::kds)
        return;
    if (!c.kdsUrgeVoiceEnabled && !c.kdsCalledVoiceEnabled) {
        m_statusSynced = true;
        return;
    }
    if (pushed.isEmpty())
        return;
    if (!m_statusSynced) {
        m_statusSynced = true; // baseline batch
        return;
    }
    if (!index.hasIdentifiedLine())
        return;
    // A repeated id counts once, with its last line, at the place of its first.
    QStringList order;
    merrow::TextHash<KdsLine> byId;
    for (const KdsLine &line : pushed) {
        if (!line->id || line->id->isEmpty())
            continue;
        if (!byId.contains(*line->id))
            order.append(*line->id);
        byId.insert(*line->id, line);
    }
    const KdsDisplayScope &scope = m.display.displayScope();
    for (const QString &id : std::as_const(order)) {
        const KdsLine &line = byId[id];
        if (line->isDelete == 1 || !scope.isVisible(*line))
            continue;
        const auto known = index.byId.constFind(id);
        if (known == index.byId.cend())
            continue;
        const SalesDetail &before = *current[*known];
        if (c.kdsCalledVoiceEnabled && before.isCalledDish != u"1"_s && line->isCalledDish == u"1"_s)
            m.audio.playCalledDish(*line);
        if (c.kdsUrgeVoiceEnabled && line->urgeCount.value_or(0) > before.urgeCount.value_or(0))
            m.audio.playUrge(*line, int(line->urgeCount.value_or(0)));
    }
}

void KdsOrderLoads::markSalesDataUnsynced()
{
    m_detailsSynced = false;
    m_statusSynced = false;
}

// ---- customer boards ------------------------------------------------------------------------------------

merrow::Task<void> KdsOrderLoads::getQueueData()
{
    const CashierReply<QueueBoard> reply = co_await m.ws.loadQueueData();
    if (!reply.body)
        co_return;
    const QList<QueueDetail> tickets = openTicketsOf(reply.body->tickets);
    m.kqd.updateCallNumberList(calledNumbersOf(tickets));
    m.kqd.updateShowQueueOrderList(queuePagesOf(reply.body->queues, tickets));
}

merrow::Task<void> KdsOrderLoads::getKqdSales()
{
    const CashierReply<PickupLoad> reply = co_await m.ws.loadKqdSalesData();
    if (!reply.body)
        co_return;
    const KdsOrdersTurn turn = ordersTurn();
    co_await turn;
    turn.write([&] { assignKqdData(*reply.body); });
    publishKqdLists();
    m.kqd.updateCallNumberList(pickupCalledNumbers(m.kqd.state().kqdSalesh));
}

void KdsOrderLoads::publishKqdLists()
{
    const KqdDisplayLists lists = kqdDisplayListsOf(m.kqd.state().kqdSalesh);
    m.kqd.updateKqdQueue(lists.queue);
    m.kqd.updateKqdProduct(lists.product);
    m.kqd.updateKqdCrossout(lists.crossout);
    m.kqd.updateKqdList(lists.all());
}

void KdsOrderLoads::assignKqdData(const PickupLoad &data)
{
    if (data.heads) {
        QList<Salesh> heads = data.heads->get();
        std::stable_sort(heads.begin(), heads.end(), [](const Salesh &a, const Salesh &b) {
            return engineText(a.createdTime) < engineText(b.createdTime);
        });
        m.kqd.updateKqdSalesh(std::move(heads));
    }
    if (data.lines)
        m.state.updateSalesDetailList(data.lines->get());
    if (data.menus) {
        const QList<KdmMenuItem> &menus = data.menus->get();
        m.kdm.updateHisKdm(menus);
        syncKdmCurrentId(menus);
    }
    const StoreMasterLists &master = data.master;
    if (master.categories)
        m.state.updateCategoryList(master.categories->get());
    if (master.spus)
        m.state.updateComSpuList(master.spus->get());
    if (master.skus)
        m.state.updateComSkuList(master.skus->get());
    if (master.tables)
        m.state.updateTableList(master.tables->get());
    if (master.areas)
        m.state.updateAreaList(master.areas->get());
    if (data.queueHeads) {
        m.kqd.updateKqdSalesh(mergeKqdQueueHeads(m.kqd.state().kqdSalesh, data.queueHeads->get()));
        publishKqdLists();
    }
}

void KdsOrderLoads::syncKdmCurrentId(const QList<KdmMenuItem> &menus)
{
    if (menus.isEmpty())
        return;
    QString current = config().kdmCurrentId;
    const bool known = !current.isEmpty()
        && std::any_of(menus.cbegin(), menus.cend(), [&current](const KdmMenuItem &i) { return i.id == current; });
    if (!known) {
        current = menus.first().id;
        runDetachedTask([](merrow::Task<KdsConfigResult> saving) -> merrow::Task<void> {
            co_await std::move(saving);
        }(m.config.edit([current](KdsConfig &c) { c.kdmCurrentId = current; })));
    }
    m.kdm.selectCurrent(current);
}

// ---- local printers -----------------------------------------------------------------------------------

merrow::Task<void> KdsOrderLoads::loadLocalPrintersToMemory()
{
    try {
        if (!m_db)
            throw std::runtime_error("the base database is not open");
        // The container's, alive beyond this object.
        LocalPrinters &printers = m_db->printers;
        const QList<Printer> loaded = co_await printers.reload();
        Log::info(u"[KDS] 本机打印机加载到内存 "_s + QString::number(loaded.size()) + u" 台"_s);
    } catch (const std::exception &e) {
        Log::info(u"[KDS] 加载本机打印机到内存失败: "_s + QString::fromUtf8(e.what()));
    }
}

// ---- diagnostic logs ----------------------------------------------------------------------------------

namespace {

// At most this many ids of each kind of change in a log line.
constexpr qsizetype kLoggedIds = 20;

Json loggedIds(const QStringList &ids)
{
    Json list = Json::array();
    for (qsizetype i = 0; i < qMin(ids.size(), kLoggedIds); ++i)
        list.push_back(ids[i]);
    if (ids.size() > kLoggedIds)
        list.push_back(QString(u"…(共"_s + QString::number(ids.size()) + u"条)"_s));
    return list;
}

// The records a load added, removed and changed, by id, and the counts before and after it.
template <typename T> Json changesOf(const QList<Shared<T>> &before, const QList<Shared<T>> &after)
{
    merrow::TextHash<qsizetype> known;
    known.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        known.insert(engineText(before[i]->id), i);
    QStringList added;
    QStringList changed;
    QList<bool> kept(before.size(), false);
    for (const Shared<T> &record : after) {
        const QString id = engineText(record->id);
        const auto at = known.constFind(id);
        if (at == known.cend()) {
            added.append(id);
            continue;
        }
        kept[*at] = true;
        if (!(before[*at] == record))
            changed.append(id);
    }
    QStringList removed;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (!kept[i])
            removed.append(engineText(before[i]->id));
    return Json{{"数量", Json::array({before.size(), after.size()})},
                {"新增", loggedIds(added)},
                {"移除", loggedIds(removed)},
                {"变更", loggedIds(changed)}};
}

} // namespace

Json KdsOrderLoads::loadChangesOf(const KdsStoreLists &before, const KdsStoreLists &after)
{
    // What changed, not the whole store: a day's store written out came to megabytes at each load.
    return Json{{"订单", changesOf(before.heads, after.heads)},
                {"明细", changesOf(before.lines, after.lines)},
                {"桌台", changesOf(before.tables, after.tables)}};
}

KdsStoreCounts KdsOrderLoads::storeCounts() const
{
    const KdsState &s = state();
    return KdsStoreCounts{s.saleshList.size(), s.salesDetailList.size(), s.salesTableList.size()};
}

Json KdsOrderLoads::pushedIdsOf(const SalesLists &pushed)
{
    // Ids and counts only: the whole store after every push came to tens of kilobytes a push.
    const auto ids = [](const auto &rows) {
        Json list = Json::array();
        for (const auto &row : rows)
            list.push_back(engineText(row->id));
        return list;
    };
    return Json{{"订单", ids(pushed.heads)}, {"明细", ids(pushed.lines)}, {"桌台", ids(pushed.tables)}};
}

void KdsOrderLoads::logPushChanges(const SalesLists &pushed, const KdsStoreCounts &before, std::optional<Json> ids)
{
    Json data = ids ? std::move(*ids) : pushedIdsOf(pushed);
    const KdsStoreCounts after = storeCounts();
    data["订单数"] = Json::array({before.heads, after.heads});
    data["明细数"] = Json::array({before.lines, after.lines});
    data["桌台数"] = Json::array({before.tables, after.tables});
    Log::info(u"[KDS] PUSHSALESUPDATE 变更"_s, std::move(data));
}

} // namespace kds
