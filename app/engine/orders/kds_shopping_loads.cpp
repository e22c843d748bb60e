// The order engine's loads and merges: sales and base data, pushed sales, write replies, the customer
// boards' data, the local printers and the diagnostic logs.
#include "records/kds_database.h"
#include "engine/orders/kds_engine_text.h"
#include "engine/boards/kds_customer_boards.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/boards/ksm_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_shopping_service.h"
#include "engine/orders/kds_state_notifier.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"
#include "link/kds_ws_service.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The object is a function-local static, so the reference handed out stays valid after the call
// and contentOrData can return it without making a temporary.
const Json &emptyObject()
{
    static const Json object = Json::object();
    return object;
}

// The map under "content" when it is a map, else the data itself (a data that is not a map: an empty map).
const Json &contentOrData(const Json &data)
{
    // The result refers into the argument, or to the static empty map, and never owns anything. A
    // caller must keep the data alive for as long as it reads tables from it.
    if (!data.is_object())
        return emptyObject();
    const Json *content = merrow::jsonFind(data, "content");
    return content && content->is_object() ? *content : data;
}

// Gives an empty list for a value that is not a map, so the logs can pass whatever arrived without
// testing it first.
QStringList keysOf(const Json &map)
{
    QStringList keys;
    if (map.is_object())
        for (auto it = map.begin(); it != map.end(); ++it)
            keys.append(merrow::qs(it.key()));
    return keys;
}

// The length of a list under key, -1 when absent or not a list.
qsizetype listLength(const Json &map, const char *key)
{
    // An empty list gives 0 and stays distinct from -1. loadSalesData logs the -1 as it is, while
    // assignSalesData turns it into "null".
    const Json *v = merrow::jsonFind(map, key);
    return v && v->is_array() ? qsizetype(v->size()) : -1;
}

// The rows of a present table: each must be a map.
const Json *tableRows(const Json &map, const char *key)
{
    // Null means the table is absent and the caller leaves that part of the state alone, whereas
    // an empty list is a real result that replaces the old rows with none. A value of another type
    // throws, so callers can hand the rows to fromMap without testing each one.
    const Json *v = merrow::jsonFind(map, key);
    if (!v || v->is_null())
        return nullptr;
    if (!v->is_array())
        throw KdsMergeError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)).toStdString());
    for (const Json &row : *v)
        if (!row.is_object())
            throw KdsMergeError(QStringLiteral("\"%1\" holds a row that is not a map").arg(QLatin1String(key)).toStdString());
    return v;
}

// Wraps each parsed record in a Shared, the form in which the state keeps tables, heads and lines.
// Rows are expected to have passed tableRows, since nothing here tests that they are maps.
template<typename T>
QList<Shared<T>> sharedRows(const Json &rows)
{
    QList<Shared<T>> out;
    out.reserve(qsizetype(rows.size()));
    for (const Json &row : rows)
        out.append(Shared<T>(T::fromMap(row)));
    return out;
}

// T is the Shared wrapper here, hence the arrow. Times are compared as text, and the stable sort
// leaves rows with equal times in the order they arrived. The ascending order matters to
// updateOrAddLocalData, where the last table or head of an order wins.
template<typename T>
void sortByCreatedTime(QList<T> &rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const T &a, const T &b) { return engineText(a->createdTime) < engineText(b->createdTime); });
}

// Keeps the rows as raw JSON for the base data lists, which are stored unparsed, unlike the sales
// records that go through sharedRows.
QList<Json> mapRows(const Json &rows)
{
    QList<Json> out;
    out.reserve(qsizetype(rows.size()));
    for (const Json &row : rows)
        out.append(row);
    return out;
}

// An absent amount is logged as "-", which keeps it apart from a real zero.
QString decimal(const std::optional<double> &v)
{
    return v ? decimalText(*v) : u"-"_s;
}

} // namespace

// ---- sales load -------------------------------------------------------------------------------------

QCoro::Task<bool> KdsShoppingService::loadSalesData(bool isRefresh)
{
    engineLog().info(u"[KDS] loadSalesData 发起 (isRefresh="_s + (isRefresh ? u"true"_s : u"false"_s) + u')');
    // The task is named: a task made inside the awaited expression may go before it completes.
    QCoro::Task<KdsWsMessage> request = isRefresh ? m.ws.loadSalesDataFull() : m.ws.loadSalesData();
    // The reply lives in the coroutine's frame, so the table reference taken from it below stays
    // valid until the function returns.
    const KdsWsMessage reply = co_await std::move(request);
    engineLog().info(u"[KDS] loadSalesData 返回 success="_s + (reply.success ? u"true"_s : u"false"_s) + u" msg="_s
                  + engineText(reply.msg, u"null"_s));
    // A failed request or one without data leaves the state as it was. The caller sees just false,
    // and the reason is found in the log line above.
    if (!reply.success || !reply.data) {
        engineLog().info(u"[KDS] loadSalesData 失败，不更新销售数据"_s);
        co_return false;
    }
    const Json &table = contentOrData(*reply.data);
    auto count = [&table](const char *key) { return QString::number(listLength(table, key)); };
    engineLog().info(u"[KDS] loadSalesData 顶层 keys="_s + keysText(keysOf(reply.data->is_object() ? *reply.data : Json::object()))
                  + u" content keys="_s + keysText(keysOf(table)) + u" pos_salesh="_s + count("pos_salesh")
                  + u" pos_salesTable="_s + count("pos_salesTable") + u" pos_salesdetail="_s + count("pos_salesdetail")
                  + u" pos_staff="_s + count("pos_staff"));
    // These two log lines tell a reply without the detail table from one whose table is empty. The
    // first case leaves the known lines in place, the second clears them in assignSalesData.
    const Json *details = merrow::jsonFind(table, "pos_salesdetail");
    if (!details || !details->is_array())
        engineLog().info(u"[KDS] loadSalesData 响应**未包含** pos_salesdetail 字段 → 明细依赖推送；请求参数=[pos_salesh, pos_staff]"
                      u"（如需首屏即有明细，应改为含 pos_salesdetail 的请求）"_s);
    else if (details->empty())
        engineLog().info(u"[KDS] loadSalesData 响应 pos_salesdetail 为空数组（服务端当前无明细）"_s);
    // The whole data is passed on, not the table found above, because assignSalesData looks for
    // "content" itself.
    assignSalesData(*reply.data);
    // Maintenance is optional and runs detached, so the load reports success without waiting for
    // it. It is started after a successful load, not after a failed one.
    if (m.dailyMaintenance)
        runDetachedTask(m.dailyMaintenance(int(config().printJobRetentionDays)));
    co_return true;
}

// Replaces each list whose table is present and leaves the others as they are. The labels come
// last, in updateOrAddLocalData, because they are copied from tables and heads onto lines and so
// need all three lists in place.
void KdsShoppingService::assignSalesData(const Json &data)
{
    const Json &table = contentOrData(data);
    auto count = [&table](const char *key) {
        const qsizetype n = listLength(table, key);
        return n < 0 ? u"null"_s : QString::number(n);
    };
    engineLog().info(u"[KDS] _assignSalesData 解析后 keys="_s + keysText(keysOf(table)) + u" pos_salesh="_s
                  + count("pos_salesh") + u" pos_salesTable="_s + count("pos_salesTable") + u" pos_salesdetail="_s
                  + count("pos_salesdetail"));
    // The batch spans the whole assignment, so the separate list updates are published together
    // and listeners do not see new lines beside old tables.
    KdsStateNotifier::Batch batch(m.state);
    if (const Json *rows = tableRows(table, "pos_salesTable")) {
        QList<Shared<SalesTable>> tables = sharedRows<SalesTable>(*rows);
        sortByCreatedTime(tables);
        m.state.updateSalesTableList(tables);
        engineLog().info(u"[KDS] _assignSalesData 更新桌台 "_s + QString::number(tables.size()) + u" 条"_s);
    } else {
        engineLog().info(u"[KDS] _assignSalesData 未取到 pos_salesTable"_s);
    }
    if (const Json *rows = tableRows(table, "pos_salesdetail")) {
        const QList<KdsLine> lines = sharedRows<SalesDetail>(*rows);
        // This copy is taken before the update and holds the old lines. The announcement has to
        // run first: compared with a list that already contains the new lines, it would find
        // nothing new.
        const QList<KdsLine> known = state().salesDetailList;
        announceNewDetails(lines, u"LOADDATA"_s, known, KdsLineIndex::of(known));
        m.state.updateSalesDetailList(lines);
        engineLog().info(u"[KDS] _assignSalesData 明细 "_s + QString::number(lines.size()) + u"（不再按 maxtime 裁剪）"_s);
    } else {
        // The lines stay; the next batch is compared with them instead of being taken as a baseline.
        m_detailsSynced = true;
        engineLog().info(u"[KDS] _assignSalesData 未取到 pos_salesdetail"_s);
    }
    if (const Json *rows = tableRows(table, "pos_salesh")) {
        QList<Shared<Salesh>> heads = sharedRows<Salesh>(*rows);
        sortByCreatedTime(heads);
        m.state.updateSaleshList(heads);
        engineLog().info(u"[KDS] _assignSalesData 更新订单 "_s + QString::number(heads.size()) + u" 条"_s);
    } else {
        engineLog().info(u"[KDS] _assignSalesData 未取到 pos_salesh"_s);
    }
    if (const Json *rows = tableRows(table, "pos_printer")) {
        QList<StorePrinter> printers;
        for (const Json &row : *rows)
            printers.append(StorePrinter::fromMap(row));
        // The "none" entry closes the list, so a present but empty printer table still yields one
        // choice. Without the table the previous list stays.
        printers.append(StorePrinter::none());
        m.state.updatePosPrinterList(std::move(printers));
    }
    // Runs even when no table arrived, since it works on the state's lists and also rebuilds the
    // shown data.
    updateOrAddLocalData();
    logSalesDataDetails(u"LOADDATA"_s);
}

// Copies table labels and head texts onto the dish lines, working over the full lists in the
// state. It builds two maps by order id first, so each line needs two lookups instead of a search
// through all tables and heads.
void KdsShoppingService::updateOrAddLocalData()
{
    struct HeadInfo
    {
        std::optional<QString> remark;
        std::optional<QString> serialNum;
    };
    KdsStateNotifier::Batch batch(m.state);
    // This is a copy of the state's list. Changing its entries below leaves the state untouched
    // until the updates at the end.
    QList<Shared<SalesTable>> tables = state().salesTableList;
    QHash<QString, QString> tableNames;
    for (Shared<SalesTable> &table : tables) {
        // Here a virtual number "0" is no number.
        const QString label = !table->virtualId.isEmpty() && table->virtualId != u"0"_s
                                  ? table->tableName + u'-' + table->virtualId
                                  : table->tableName;
        // A table "A1" with virtual number "2" is labelled "A1-2"; with "0" or an empty number it
        // stays "A1". The record is copied before the label is set because the state holds the
        // same shared record, and a table whose label already fits keeps its record.
        if (table->showTableName != label) {
            SalesTable copy = *table;
            copy.showTableName = label;
            table = Shared<SalesTable>(std::move(copy));
        }
        // Several tables may carry the same order id, and the last one in the list then gives the
        // label. After a load that brought tables this is the one created latest, because they
        // were sorted by creation time.
        tableNames.insert(engineText(table->salesId), label);
    }
    // Keyed by the head's own id, which is what a line's salesId refers to. As with the tables, a
    // later head replaces an earlier one of the same id.
    QHash<QString, HeadInfo> heads;
    for (const Shared<Salesh> &head : state().saleshList)
        heads.insert(engineText(head->id), HeadInfo{head->remark, head->serialNum});
    QList<KdsLine> lines = state().salesDetailList;
    for (KdsLine &line : lines) {
        const QString salesId = engineText(line->salesId);
        const auto name = tableNames.constFind(salesId);
        const auto head = heads.constFind(salesId);
        SalesDetail copy = *line;
        if (name != tableNames.cend())
            copy.showTableName = *name;
        // Just the texts a head really has are copied. A head without a remark or serial number
        // leaves the line's own value in place instead of erasing it.
        if (head != heads.cend()) {
            if (head->remark)
                copy.allRemark = head->remark;
            if (head->serialNum)
                copy.serialNum = head->serialNum;
        }
        // A line gets a new record just when a field changed, so the others go on sharing their
        // existing one.
        if (!(copy == *line))
            line = KdsLine(std::move(copy));
    }
    // Both lists are written before getShowData, which must build its pages from the labelled
    // lines.
    m.state.updateSalesDetailList(std::move(lines));
    m.state.updateSalesTableList(std::move(tables));
    getShowData({.refresh = true, .source = u"LOADDATA"_s});
}

// Guards loadSalesData against running twice through this path, using the isRefreshing flag in the
// state. False can mean either that a refresh was already running or that the load failed.
QCoro::Task<bool> KdsShoppingService::refreshSalesData()
{
    if (state().isRefreshing) {
        engineLog().info(u"[KDS] refreshSalesData 跳过：已有刷新在进行中"_s);
        co_return false;
    }
    // Set before the first suspension, so a second call that comes in while the reply is awaited
    // sees the flag and returns.
    m.state.updateRefreshing(true);
    bool ok = false;
    try {
        ok = co_await loadSalesData(true);
    } catch (...) {
        // The flag must be cleared on a throw as well, for instance when a table is malformed. If
        // it stayed set, later refreshes would all be skipped.
        m.state.updateRefreshing(false);
        throw;
    }
    m.state.updateRefreshing(false);
    co_return ok;
}

// ---- base data ----------------------------------------------------------------------------------------

QCoro::Task<void> KdsShoppingService::loginLoadData()
{
    // Printers come from the local database and need no reply from the cashier. A standard
    // exception there is logged inside the call and does not keep the base data from loading.
    co_await loadLocalPrintersToMemory();
    const KdsWsMessage reply = co_await m.ws.loadData();
    if (reply.success && reply.data)
        assignData(*reply.data);
}

// Reads the tables from the "content" map alone. Unlike contentOrData it does not fall back to the
// top level: without such a map it works on an empty one, finds no table and changes no list.
void KdsShoppingService::assignData(const Json &data)
{
    const Json *content = merrow::jsonFind(data, "content");
    const Json &table = content && content->is_object() ? *content : emptyObject();
    engineLog().info(u"assignData: "_s + formatDataKeys(table));
    KdsStateNotifier::Batch batch(m.state);
    if (const Json *rows = tableRows(table, "pos_item_spu"))
        m.state.updateComSpuList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_item_sku"))
        m.state.updateComSkuList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_category"))
        m.state.updateCategoryList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_store_table"))
        m.state.updateTableList(mapRows(*rows));
    // The base data uses the key "pos_salestable", while the sales load reads "pos_salesTable".
    // Both replace the same list in the state.
    if (const Json *rows = tableRows(table, "pos_salestable"))
        m.state.updateSalesTableList(sharedRows<SalesTable>(*rows));
    if (const Json *rows = tableRows(table, "pos_store_area"))
        m.state.updateAreaList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_kdsDeviceItems"))
        m.state.updateKdsDeviceItems(mapRows(*rows));
    // A menu that is not a list is passed over here instead of raising an error as the tables
    // above do.
    if (const Json *rows = merrow::jsonFind(table, "pos_digital_menu"); rows && rows->is_array()) {
        const QList<KdmMenuItem> menus = digitalMenusOf(*rows);
        engineLog().info(u"[KDM] assignData 收到数字菜单: "_s + QString::number(menus.size()) + u" 条"_s);
        m.kdm.updateHisKdm(menus);
        syncKdmCurrentId(menus);
    }
    // The scope is logged once per service object, and not before both categories and tables are
    // known, because either list may still be empty after the first load.
    if (!m_scopeLogged && !state().categoryList.isEmpty() && !state().tableList.isEmpty()) {
        m_scopeLogged = true;
        logDeviceDisplayScope();
    }
}

// ---- write replies and lookups ------------------------------------------------------------------------

void KdsShoppingService::updateLocalSalesDetail(const std::optional<Json> &data)
{
    if (!data)
        return;
    // Collects the returned lines from the accepted shapes: a plain list, or a map, with or
    // without "content", holding "pos_salesdetail" as a list or "salesDetail" as a list or a
    // single map. A "pos_salesdetail" list wins when both keys are present.
    Json rows = Json::array();
    if (data->is_object()) {
        const Json *content = merrow::jsonFind(*data, "content");
        const Json &map = content && content->is_object() ? *content : *data;
        const Json *details = merrow::jsonFind(map, "pos_salesdetail");
        const Json *single = merrow::jsonFind(map, "salesDetail");
        if (details && details->is_array())
            rows = *details;
        else if (single && single->is_array())
            rows = *single;
        else if (single && single->is_object())
            rows.push_back(*single);
    } else if (data->is_array()) {
        rows = *data;
    }
    // A reply without lines writes nothing, so the known list is kept and no update is triggered.
    if (rows.empty())
        return;
    QList<KdsLine> lines = state().salesDetailList;
    // Maps an id to its position in the list. If an id occurs twice among the known lines, the
    // later position is kept and that is the one replaced below.
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i]->id)
            byId.insert(*lines[i]->id, i);
    for (const Json &row : rows) {
        if (!row.is_object())
            throw KdsMergeError("a returned dish line is not a map");
        KdsLine line(SalesDetail::fromMap(row));
        // Looked up before the line is moved away. A line without an id matches nothing and is
        // appended.
        const auto known = line->id ? byId.constFind(*line->id) : byId.cend();
        if (known != byId.cend()) {
            lines[*known] = std::move(line);
        } else {
            // The size before the append is the position the new line will get: with 3 known lines
            // it is recorded at 3. A second row with the same id in this reply then replaces that
            // line instead of adding another.
            if (line->id)
                byId.insert(*line->id, lines.size());
            lines.append(std::move(line));
        }
    }
    m.state.updateSalesDetailList(std::move(lines));
}

QString KdsShoppingService::getTableName(const SalesDetail &line, const KdsLocalizations &texts) const
{
    return kdsTableLabel(line, config().priority, texts);
}

// Fetches the current record for a line the caller may have held for a while, searching the list
// from the front. If the line has no id or is no longer in the state, the caller gets its own copy
// back.
SalesDetail KdsShoppingService::latestDetail(const SalesDetail &line) const
{
    if (!line.id)
        return line;
    for (const KdsLine &current : state().salesDetailList)
        if (current->id == line.id)
            return *current;
    return line;
}

// Returns a copy of the first head with this id. An absent or empty order id is refused at once,
// so it cannot match a head that has no id of its own.
std::optional<Salesh> KdsShoppingService::saleshOf(const std::optional<QString> &salesId) const
{
    if (!salesId || salesId->isEmpty())
        return std::nullopt;
    for (const Shared<Salesh> &head : state().saleshList)
        if (head->id == salesId)
            return *head;
    return std::nullopt;
}

// ---- pushed sales -------------------------------------------------------------------------------------

void KdsShoppingService::updateLocalData(const Json &content)
{
    // One publish for the whole push: the announcement's last call, the merged lists and their pages.
    KdsStateNotifier::Batch batch(m.state);
    const KdsSalesMerge::Content lists = KdsSalesMerge::contentOf(content);
    // The hide map is read from the configuration at each push, so a changed table setting applies
    // to the next one.
    const HideMap hiddenTables = parseJsonMap(config().dwTableIsshowMap);
    // Prepares the merge on copies, so what the display knew before the push can still be compared
    // after this call.
    m_merge.begin(lists, state().salesDetailList, state().saleshList, state().salesTableList, hiddenTables);
    if (!lists.lines->empty()) {
        // Compared with what the display knew, before anything is written.
        announceIncomingDetails(m_merge.newLines(), m_merge.lines(), m_merge.lineIndex());
        announceDishStatusChanges(m_merge.newLines(), m_merge.lines(), m_merge.lineIndex());
    }
    // Must follow the announcements: it works the new lines into the list that they use as the
    // earlier state, after which no line would look new or changed.
    m_merge.mergeNewLines();
    m.state.updateSalesDetailList(m_merge.lines());
    m.state.updateSaleshList(m_merge.heads());
    m.state.updateSalesTableList(m_merge.tables());
    // Takes the lists back from the state instead of keeping the merge's own, since the next
    // begin() checks whether the state still holds the lists it knows.
    m_merge.adopt(state().salesDetailList, state().saleshList, state().salesTableList);
    if (const Json *menu = merrow::jsonFind(content, "pos_digital_menu"); menu && menu->is_array()) {
        // All entries are checked before the menu list is touched, so one bad entry leaves the
        // earlier menus as they were.
        for (const Json &row : *menu)
            if (!row.is_object())
                throw KdsMergeError("\"pos_digital_menu\" holds an entry that is not a map");
        const QList<KdmMenuItem> menus = digitalMenusOf(*menu);
        m.kdm.updateHisKdm(menus);
        // The configured menu is selected if it is among the new ones, otherwise the first. Unlike
        // syncKdmCurrentId this does not write the fallback to the configuration, so the
        // configured menu is picked again once a push contains it.
        const QString configured = config().kdmCurrentId;
        const bool known = !configured.isEmpty()
                           && std::any_of(menus.cbegin(), menus.cend(),
                                          [&configured](const KdmMenuItem &i) { return i.id == configured; });
        if (known)
            m.kdm.selectCurrent(configured);
        else if (!menus.isEmpty())
            m.kdm.selectCurrent(menus.first().id);
    }
    // Called after the merge because the pages are built from the lists just written.
    getShowData({.source = u"PUSHSALESUPDATE"_s});
}

// Takes the lines by value and moves them on, since the detached task outlives this call and must
// own what it reads.
void KdsShoppingService::tracePushItems(Json lines)
{
    runDetachedTask(runTracePushItems(std::move(lines)));
}

QCoro::Task<void> KdsShoppingService::runTracePushItems(Json lines)
{
    // One push's trace at a time: two traces of one line must not both find its "push" event missing.
    merrow::OneShot<bool> done;
    // Each run leaves its own completion here and takes the one before it. With pushes A, B and C,
    // B waits for A and C waits for B. The exchange comes before the first suspension, so the
    // order of the calls is kept.
    const std::optional<merrow::OneShot<bool>> previous = std::exchange(m_traceChain, done);
    if (previous)
        co_await *previous;
    QPointer<KdsShoppingService> self(this);
    try {
        KdsDatabase *db = m.database ? m.database() : nullptr;
        if (!lines.is_array() || lines.empty() || !db) {
            // This early exit must complete the shot too; otherwise the next push's trace would
            // wait for it without end.
            done.complete(true);
            co_return;
        }
        // Time, text and operator are taken once, so all rows written for this push carry the same
        // values.
        const qint64 ms = m.clock.nowMs();
        const QString text = nowText();
        const std::optional<QString> operatorName = state().staff ? state().staff->staffName : std::nullopt;
        QStringList order;
        QHash<QString, SalesDetail> byId;
        for (const Json &row : lines) {
            if (!row.is_object())
                continue;
            SalesDetail line = SalesDetail::fromMap(row);
            if (!line.id || line.id->isEmpty())
                continue;
            // Keeps ids in order of first appearance while the record of the last appearance wins.
            // Ids a, b, a give the order a, b, with the third row's data for a.
            if (!byId.contains(*line.id))
                order.append(*line.id);
            byId.insert(*line.id, std::move(line));
        }
        if (!order.isEmpty()) {
            // One query fetches the earlier quantities of all lines, instead of one per line
            // inside the loop.
            const QHash<QString, TraceQtyDetail> stored = co_await db->getItemTraceStates(order);
            for (const QString &id : std::as_const(order)) {
                // The service may be destroyed while a database call is awaited. Leaving the loop
                // rather than returning still reaches the completion at the end.
                if (!self)
                    break;
                const SalesDetail &line = byId[id];
                // Negative produced and crossed-out counts are stored as 0, so a productionNum of
                // -1 neither shows up as a change against a stored 0 nor produces a make event.
                const TraceQtyDetail snapshot{line.salesQty, line.returnQty, line.productionNum > 0 ? line.productionNum : 0,
                                              line.crossoutNum > 0 ? line.crossoutNum : 0};
                // Builds the fields common to all events of this line. Table and printer are
                // cleared, and the operator is the current staff member, or none if nobody is set.
                auto row = [&](const QString &event) {
                    ItemTraceLog log = traceRowOf(line, ms, text, event);
                    log.tableCode.reset();
                    log.salesTableId.reset();
                    log.printerName.reset();
                    log.operatorName = operatorName;
                    log.qtyDetail = snapshot.toJsonText();
                    return log;
                };
                // An existing push event marks the line as traced before, so just a change of
                // quantities is worth a row. If the quantities equal the stored ones, the line is
                // skipped altogether, including the write of its state.
                if (co_await db->itemTraceLogDao().hasEvent(id, itemTraceEventCode(ItemTraceEventType::push))) {
                    const auto known = stored.constFind(id);
                    if (known != stored.cend() && *known == snapshot)
                        continue;
                    // With a push event but no stored quantities there is nothing to compare with.
                    // No state row is written then, and the snapshot is saved below as the basis
                    // for the next push.
                    if (known != stored.cend()) {
                        ItemTraceLog log = row(itemTraceEventCode(ItemTraceEventType::state));
                        log.qty = snapshot.total;
                        co_await db->appendItemTrace(std::move(log));
                    }
                } else {
                    ItemTraceLog push = row(itemTraceEventCode(ItemTraceEventType::push));
                    push.qty = snapshot.total;
                    co_await db->appendItemTrace(std::move(push));
                    // A line may already be partly made or crossed out when it is first traced.
                    // With made 2 and out 1, the push row is followed by a make row of 2 and a
                    // crossout row of 1, both marked "sync", unless such an event exists already.
                    if (snapshot.made > 0
                        && !co_await db->itemTraceLogDao().hasEvent(id, itemTraceEventCode(ItemTraceEventType::make))) {
                        ItemTraceLog make = row(itemTraceEventCode(ItemTraceEventType::make));
                        make.stage = u"make"_s;
                        make.qty = snapshot.made;
                        make.result = u"sync"_s;
                        co_await db->appendItemTrace(std::move(make));
                    }
                    if (snapshot.out > 0
                        && !co_await db->itemTraceLogDao().hasEvent(id,
                                                                    itemTraceEventCode(ItemTraceEventType::crossout))) {
                        ItemTraceLog out = row(itemTraceEventCode(ItemTraceEventType::crossout));
                        out.stage = u"out"_s;
                        out.qty = snapshot.out;
                        out.result = u"sync"_s;
                        co_await db->appendItemTrace(std::move(out));
                    }
                }
                // Written after the log rows: if one of those fails, the old quantities remain
                // stored and the next push still sees the difference.
                co_await db->itemTraceStateDao().upsertState(id, snapshot, ms);
            }
        }
    } catch (...) {
        // A failed trace ends silently; the rows already written stay.
    }
    // Reached after a failure as well, because the handler above swallows the exception. This
    // releases the trace of the next push.
    done.complete(true);
}

// ---- customer boards ------------------------------------------------------------------------------------

QCoro::Task<void> KdsShoppingService::getQueueData()
{
    const KdsWsMessage reply = co_await m.ws.loadQueueData();
    if (!reply.success || !reply.data)
        co_return;
    // Refers into the reply, which stays alive until the coroutine ends.
    const Json &table = contentOrData(*reply.data);
    const QList<QueueDetail> tickets = queueTicketsOf(merrow::jsonFind(table, "pos_queueOrderDetail"));
    // The called numbers and the queue pages are built from the same tickets, so both boards'
    // lists agree on one reply.
    m.kqd.updateCallNumberList(calledNumbersOf(tickets));
    m.kqd.updateShowQueueOrderList(queuePagesOf(merrow::jsonFind(table, "pos_queueOrder"), tickets));
}

QCoro::Task<void> KdsShoppingService::getKqdSales()
{
    const KdsWsMessage reply = co_await m.ws.loadKqdSalesData();
    if (!reply.success || !reply.data)
        co_return;
    assignKqdData(*reply.data);
    // The lists are derived from the order heads that assignKqdData has just stored, so this order
    // must be kept. The called numbers below read the same heads.
    publishKqdLists();
    m.kqd.updateCallNumberList(pickupCalledNumbers(m.kqd.state().kqdSalesh));
}

// Derives the queue, product, crossout and combined lists from the stored heads in one pass.
// Whoever changes those heads must call this afterwards, or the board lists go on showing the
// earlier orders.
void KdsShoppingService::publishKqdLists()
{
    const KqdDisplayLists lists = kqdDisplayListsOf(m.kqd.state().kqdSalesh);
    m.kqd.updateKqdQueue(lists.queue);
    m.kqd.updateKqdProduct(lists.product);
    m.kqd.updateKqdCrossout(lists.crossout);
    m.kqd.updateKqdList(lists.all());
}

void KdsShoppingService::assignKqdData(const Json &data)
{
    // The cashier may send these tables at the top level or under "content": both are read.
    const Json &table = contentOrData(data);
    if (const Json *rows = tableRows(table, "pos_salesh")) {
        QList<Salesh> heads;
        for (const Json &row : *rows)
            heads.append(Salesh::fromMap(row));
        // Same order as sortByCreatedTime, written out because these heads are plain values and
        // not Shared records.
        std::stable_sort(heads.begin(), heads.end(), [](const Salesh &a, const Salesh &b) {
            return engineText(a.createdTime) < engineText(b.createdTime);
        });
        m.kqd.updateKqdSalesh(std::move(heads));
    }
    if (const Json *rows = tableRows(table, "pos_salesdetail"))
        m.state.updateSalesDetailList(sharedRows<SalesDetail>(*rows));
    if (const Json *rows = tableRows(table, "pos_digital_menu")) {
        const QList<KdmMenuItem> menus = digitalMenusOf(*rows);
        m.kdm.updateHisKdm(menus);
        syncKdmCurrentId(menus);
    }
    if (const Json *rows = tableRows(table, "pos_category"))
        m.state.updateCategoryList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_item_spu"))
        m.state.updateComSpuList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_item_sku"))
        m.state.updateComSkuList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_store_table"))
        m.state.updateTableList(mapRows(*rows));
    if (const Json *rows = tableRows(table, "pos_store_area"))
        m.state.updateAreaList(mapRows(*rows));
    // Queue orders are merged into the stored heads rather than replacing them. This comes after
    // "pos_salesh", so when both tables arrive the merge starts from the new heads. The lists are
    // published here because not every caller does it.
    if (const Json *rows = tableRows(table, "pos_queueOrder")) {
        QList<Salesh> incoming;
        for (const Json &row : *rows)
            incoming.append(Salesh::fromMap(row));
        m.kqd.updateKqdSalesh(mergeKqdQueueHeads(m.kqd.state().kqdSalesh, incoming));
        publishKqdLists();
    }
}

void KdsShoppingService::getKsmList()
{
    const KdsConfig &c = config();
    KsmInputs in{state().salesDetailList, state().saleshList, state().comSpuList, state().kdsDeviceItems,
                 parseJsonMap(c.dwCategoryIsshowMap)};
    // The time is read once, in microseconds, so the waiting minutes of all rows are measured
    // against the same moment.
    const qint64 now = m.clock.nowMicros();
    m.ksm.updateKdhList(ksmRowsOf(in, c, [this, now](const std::optional<QString> &created) {
        return m_enricher.minutesSince(created, now, false);
    }));
}

// Keeps the configured menu if it is in the list, otherwise takes the first one and saves that
// choice. With an empty list neither the selection nor the configuration changes.
void KdsShoppingService::syncKdmCurrentId(const QList<KdmMenuItem> &menus)
{
    if (menus.isEmpty())
        return;
    QString current = config().kdmCurrentId;
    const bool known = !current.isEmpty() && std::any_of(menus.cbegin(), menus.cend(),
                                                         [&current](const KdmMenuItem &i) { return i.id == current; });
    if (!known) {
        current = menus.first().id;
        Json entries = Json::object();
        entries["KDM_CURRENT_ID"] = current;
        // The configuration and the entries are passed as parameters, not captured: the lambda
        // object is gone after this statement, while parameters live on in the coroutine's frame.
        // The selection below does not wait for the save.
        runDetachedTask([](KdsConfigNotifier &config, Json entries) -> QCoro::Task<void> {
            co_await config.updatePartial(std::move(entries));
        }(m.config, std::move(entries)));
    }
    m.kdm.selectCurrent(current);
}

// ---- local printers -----------------------------------------------------------------------------------

QCoro::Task<void> KdsShoppingService::loadLocalPrintersToMemory()
{
    // Watches for the service being destroyed during an await; the state is not touched after
    // that.
    QPointer<KdsShoppingService> self(this);
    try {
        KdsDatabase *db = m.database ? m.database() : nullptr;
        // The throw stays inside this function: the handler below logs it, and the printer list in
        // memory remains as it was.
        if (!db)
            throw std::runtime_error("the base database is not open");
        QList<Printer> printers = co_await db->getPrinters();
        if (!self)
            co_return;
        // Runs before the list is published, so the printers reach the state with their widths
        // filled in. The list is passed by reference, which is sound because it lives in this
        // frame until the awaited call ends.
        co_await migratePrinterPaperWidth(printers);
        if (!self)
            co_return;
        // Read before the list is moved away, after which its size could no longer be relied on
        // for the log.
        const qsizetype count = printers.size();
        m.state.updateLocalPrinterList(std::move(printers));
        engineLog().info(u"[KDS] 本机打印机加载到内存 "_s + QString::number(count) + u" 台"_s);
    } catch (const std::exception &e) {
        engineLog().info(u"[KDS] 加载本机打印机到内存失败: "_s + QString::fromUtf8(e.what()));
    }
}

// Finds a width for a printer that has none, from the templates it refers to. A template id set
// for a purpose is searched among that purpose's templates; the printer's single templateId comes
// last and is searched across all purposes.
std::optional<qint64> KdsShoppingService::resolveLegacyPaperWidth(const Printer &printer,
                                                                  const KdsTemplateCatalog &templates)
{
    auto findIn = [&templates](const QString &purpose, const QString &id) -> std::optional<qint64> {
        for (const auto &[name, list] : templates)
            if (name == purpose)
                for (const KdsTemplateRef &t : list)
                    if (t.id == id)
                        return t.paperWidth;
        return std::nullopt;
    };
    // Label first, then kitchen and production; the receipt purpose is not examined.
    for (const char *purpose : {"label", "kitchen", "production"}) {
        // A missing, non-text or empty id, or one not in the catalog, passes on to the next
        // purpose. With an unknown label template and a known kitchen template, the kitchen
        // template's width is used.
        const Json *id = merrow::jsonFind(printer.templateConfig, purpose);
        if (id && id->is_string() && !id->get_ref<const std::string &>().empty())
            if (const std::optional<qint64> width = findIn(QString::fromLatin1(purpose), merrow::qs(id->get<std::string>())))
                return width;
    }
    if (printer.templateId && !printer.templateId->isEmpty())
        for (const auto &[name, list] : templates)
            for (const KdsTemplateRef &t : list)
                if (t.id == *printer.templateId)
                    return t.paperWidth;
    return std::nullopt;
}

// Fills in missing paper widths in the caller's list and saves each changed printer. Printers that
// already have a width are skipped, so once filled and saved they are not rewritten on later
// loads.
QCoro::Task<void> KdsShoppingService::migratePrinterPaperWidth(QList<Printer> &printers)
{
    try {
        const KdsTemplateCatalog templates = m.templates ? m.templates(config().printTemplateJson) : KdsTemplateCatalog();
        KdsDatabase *db = m.database ? m.database() : nullptr;
        int filled = 0;
        for (qsizetype i = 0; i < printers.size(); ++i) {
            if (printers[i].paperWidth)
                continue;
            const std::optional<qint64> width = resolveLegacyPaperWidth(printers[i], templates);
            // Without a usable template the width stays empty, and the printer is tried again the
            // next time the printers are loaded.
            if (!width)
                continue;
            Printer copy = printers[i];
            copy.paperWidth = width;
            printers[i] = copy;
            // Without a database the width is still set in the list, but just in memory.
            if (db)
                co_await db->printerDao().update(copy);
            ++filled;
        }
        if (filled > 0)
            engineLog().info(u"[KDS] 纸张宽度迁移完成 回填台数:"_s + QString::number(filled));
    } catch (const std::exception &e) {
        // The error ends here, so loadLocalPrintersToMemory still publishes the list. Widths
        // filled before the failure are kept in it.
        engineLog().info(u"[KDS] 纸张宽度迁移失败(不影响启动): "_s + QString::fromUtf8(e.what()));
    }
}

// ---- diagnostic logs ----------------------------------------------------------------------------------

void KdsShoppingService::logSalesDataDetails(const QString &source)
{
    const QString prefix = source.isEmpty() ? QString() : source + u' ';
    const KdsState &s = state();
    if (!s.saleshList.isEmpty()) {
        const QString entries = m_headLogEntries.join(s.saleshList, [](const Salesh &h) -> QString {
            QString entry = u"订单号:"_s + engineText(h.salesNo, u"-"_s) + u" 金额:"_s + decimal(h.salesAmt)
                            + u" 商品数量:"_s + (h.itemQty ? QString::number(*h.itemQty) : u"-"_s) + u" 创建时间:"_s
                            + engineText(h.createdTime, u"-"_s) + u" 销售时间:"_s + engineText(h.createdTime, u"-"_s);
            // The display label is preferred, with the plain table name as fallback. The table
            // part is added if there is a name or an id, for example "桌台:A1(12)".
            const QString name = h.showTableName && !h.showTableName->isEmpty() ? *h.showTableName
                                                                                 : engineText(h.tableName);
            if (!name.isEmpty() || !engineText(h.tableId).isEmpty())
                entry += u" 桌台:"_s + name + u'(' + engineText(h.tableId) + u')';
            return entry;
        });
        engineLog().info(u"[KDS] "_s + prefix + u"订单明细: "_s + entries);
    }
    if (!s.salesDetailList.isEmpty()) {
        const QString entries = m_lineLogEntries.join(s.salesDetailList, [](const SalesDetail &d) -> QString {
            return u'{' + engineText(d.salesNo) + u"} "_s + engineText(d.itemName) + u'('
                   + engineText(d.itemCode, u"-"_s) + u") x"_s + decimalText(d.salesQty) + u' '
                   + engineText(d.createdTime);
        });
        engineLog().info(u"[KDS] "_s + prefix + u"商品明细: "_s + entries);
    }
}

// Sums up a data map for the log: lists by their length, so large tables stay short, and other
// values by their content. Three categories and a null x give "pos_category:3条, x:null".
QString KdsShoppingService::formatDataKeys(const Json &map, bool expandStoreParam)
{
    QStringList parts;
    if (!map.is_object())
        return {};
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = merrow::qs(it.key());
        const Json &value = it.value();
        // The nested call turns the expansion off, so a "storeParam" inside a "storeParam" is
        // written as plain JSON and the recursion ends after one level.
        if (key == u"storeParam"_s && value.is_object() && expandStoreParam)
            parts.append(key + u":{"_s + formatDataKeys(value, false) + u'}');
        else if (value.is_array())
            parts.append(key + u':' + QString::number(value.size()) + u"条"_s);
        else if (value.is_object())
            parts.append(key + u':' + merrow::jsonDump(value));
        else if (value.is_null())
            parts.append(key + u":null"_s);
        else
            parts.append(key + u':' + merrow::jsonTextForm(value));
    }
    return parts.join(u", "_s);
}

void KdsShoppingService::logDeviceDisplayScope()
{
    const KdsConfig &c = config();
    // Used for both categories and tables. Entries without an id and the "all" category are left
    // out, as they are no real choice.
    auto line = [](const QList<Json> &entries, const HideMap &hidden, const char *nameKey) {
        QStringList shown;
        bool anyHidden = false;
        for (const Json &e : entries) {
            if (!e.is_object())
                continue;
            const Json *idValue = merrow::jsonFind(e, "id");
            const QString id = idValue && !idValue->is_null() ? merrow::jsonTextForm(*idValue) : QString();
            if (id.isEmpty() || id == KdsCategoryPages::allId)
                continue;
            // Just the value "1" hides an entry; an id missing from the map counts as shown.
            if (hidden.value(id) == u"1"_s) {
                anyHidden = true;
                continue;
            }
            const Json *name = merrow::jsonFind(e, nameKey);
            if (!name || name->is_null())
                name = merrow::jsonFind(e, "name");
            shown.append((name && !name->is_null() ? merrow::jsonTextForm(*name) : QString()) + u'(' + id + u')');
        }
        // With nothing hidden a short note replaces the full list. If A(1), B(2) and C(3) exist
        // and 2 is hidden, the text is "A(1), C(3)"; if all are hidden, it is "无".
        if (!anyHidden)
            return u"不限制(全部显示)"_s;
        return shown.isEmpty() ? u"无"_s : shown.join(u", "_s);
    };
    engineLog().info(u"[KDS] 该设备显示分类: "_s
                  + line(state().categoryList, parseJsonMap(c.dwCategoryIsshowMap), "cateName"));
    engineLog().info(u"[KDS] 该设备显示桌台: "_s + line(state().tableList, parseJsonMap(c.dwTableIsshowMap), "name"));
}

} // namespace kds
