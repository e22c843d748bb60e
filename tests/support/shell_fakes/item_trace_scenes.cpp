/*
 * Builds the item trace scenes: each one fills a rig's database with ten trace rows, opens the
 * trace page through the router and then works its controller like a user. The rows must be stored
 * before the page opens and searches, and the filters must be set before the search starts.
 * Searching finishes asynchronously, so a scene pumps events until the controller stops loading.
 * Every scene exists in Chinese and in English over the same rows.
 */
#include "await.h"
#include "core/router/route_paths.h"
#include "features/item_trace/kds_item_trace_controller.h"
#include "records/kds_database.h"
#include "shell_fakes/shell_stage.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// A row of today's trace at hh:mm:ss, on a dish line of order salesNo.
kds::ItemTraceLog sceneRow(ShellRig &rig, const QString &time, const QString &event, const QString &line,
                           const QString &name, const QString &salesNo, const QString &table)
{
    kds::ItemTraceLog r;
    // The date comes from the rig's manual clock and not from the machine's, so the rows stay on
    // the rig's own day whenever the scenes run.
    const QDateTime at(QDateTime::fromMSecsSinceEpoch(rig.clock.nowMs()).date(),
                       QTime::fromString(time, u"HH:mm:ss"_s));
    r.traceTime = at.toMSecsSinceEpoch();
    r.traceTimeText = at.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    r.eventType = event;
    r.itemId = line;
    r.itemName = name;
    r.itemCode = u"C-"_s + line;
    r.salesNo = salesNo;
    r.tableName = table;
    r.outModel = u"N"_s;
    r.displayMode = u"byDish"_s;
    r.qty = 1.0;
    // A push row carries a quantity breakdown and no result; every other event starts out as a
    // success, which fillTrace() overrides for the failed print.
    if (event == u"push"_s)
        r.qtyDetail = kds::TraceQtyDetail{1, 0, 0, 0}.toJsonText();
    else
        r.result = u"success"_s;
    if (event == u"crossout"_s || event == u"make"_s)
        r.stage = u"queue"_s;
    return r;
}

// A morning's trace of three orders: waiting dishes, a failed ticket, an undone serve, a return.
void fillTrace(ShellRig &rig)
{
    kds::KdsDatabase &db = rig.openDatabase();
    // The positions matter: the lines below patch rows 2, 7 and 9 by index, so a row inserted
    // higher up would shift those changes onto the wrong events.
    QList<kds::ItemTraceLog> rows = {
        sceneRow(rig, u"08:40:05"_s, u"push"_s, u"L1"_s, u"宫保鸡丁"_s, u"20261214-0042"_s, u"大厅8"_s),
        sceneRow(rig, u"08:52:10"_s, u"crossout"_s, u"L1"_s, u"宫保鸡丁"_s, u"20261214-0042"_s, u"大厅8"_s),
        sceneRow(rig, u"08:52:11"_s, u"print"_s, u"L1"_s, u"宫保鸡丁"_s, u"20261214-0042"_s, u"大厅8"_s),
        sceneRow(rig, u"08:55:30"_s, u"resume"_s, u"L1"_s, u"宫保鸡丁"_s, u"20261214-0042"_s, u"大厅8"_s),
        sceneRow(rig, u"08:40:05"_s, u"push"_s, u"L2"_s, u"鱼香肉丝"_s, u"20261214-0042"_s, u"大厅8"_s),
        sceneRow(rig, u"08:41:00"_s, u"push"_s, u"L3"_s, u"麻婆豆腐"_s, u"20261214-0043"_s, u"包间2"_s),
        sceneRow(rig, u"09:05:00"_s, u"crossout"_s, u"L3"_s, u"麻婆豆腐"_s, u"20261214-0043"_s, u"包间2"_s),
        sceneRow(rig, u"09:05:01"_s, u"print"_s, u"L3"_s, u"麻婆豆腐"_s, u"20261214-0043"_s, u"包间2"_s),
        sceneRow(rig, u"09:10:00"_s, u"push"_s, u"L4"_s, u"酸辣汤"_s, u"20261214-0044"_s, u"大厅3"_s),
        sceneRow(rig, u"09:12:00"_s, u"retreat"_s, u"L4"_s, u"酸辣汤"_s, u"20261214-0044"_s, u"大厅3"_s),
    };
    rows[2].printerName = u"出品机"_s;
    rows[2].printerLinkType = u"network"_s;
    // Row 7 is the 09:05:01 print of L3; this replaces the success that sceneRow() gave it.
    rows[7].result = u"failed"_s;
    rows[7].printerName = u"后厨标签机"_s;
    rows[7].printerLinkType = u"usb"_s;
    rows[7].error = u"打印机缺纸"_s;
    // Row 9 returns half of the single portion that row 8 pushed for L4.
    rows[9].qty = 0.5;
    for (const kds::ItemTraceLog &r : rows)
        (void)awaitTask(db.appendItemTrace(r));
}

kds::KdsItemTraceController *openTrace(ShellRig &rig, bool english)
{
    // The language goes into the configuration before the navigation, so the page is already
    // created in English.
    if (english) {
        kds::KdsConfig c = rig.config->state();
        c.langset = u"en-GB"_s;
        rig.config->setState(c);
    }
    rig.setAuthenticated(true);
    // fillTrace() has opened the database by now; this second call returns the same one without
    // announcing it to the container again.
    rig.openDatabase();
    rig.router->go(kds::routes::kdsItemTrace);
    rig.settle();
    return qobject_cast<kds::KdsItemTraceController *>(rig.router->current()->controller());
}

// Waits at most five seconds of real time, because the database works outside the manual clock.
// When the time runs out it returns without an error, and the scene shows whatever state the page
// has reached.
void searchFor(ShellRig &rig, kds::KdsItemTraceController &c, const QString &order)
{
    c.setOrderText(order);
    c.search();
    QElapsedTimer timer;
    timer.start();
    while (c.loading() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        rig.settle();
    }
    rig.settle();
}

ShellScene traceScene(const QString &name, bool english,
                      std::function<void(ShellRig &, kds::KdsItemTraceController &)> act)
{
    // The lambda runs long after this function has returned, so it holds the language and the
    // action by value. The action is skipped when the page's controller is of another type.
    return {name + (english ? u"_en"_s : u"_zh"_s), [english, act](ShellRig &rig, ShellStage &) {
                fillTrace(rig);
                if (kds::KdsItemTraceController *c = openTrace(rig, english))
                    act(rig, *c);
            }};
}

} // namespace

const QList<ShellScene> &itemTraceScenes()
{
    // Built once, on the first call: five scenes in Chinese, then the same five in English.
    static const QList<ShellScene> scenes = [] {
        QList<ShellScene> list;
        for (const bool english : {false, true}) {
            list.append(traceScene(u"item_trace_start"_s, english, [](ShellRig &, kds::KdsItemTraceController &) {}));
            list.append(traceScene(u"item_trace_by_dish"_s, english, [](ShellRig &rig, kds::KdsItemTraceController &c) {
                // All three order numbers begin with these eight digits.
                searchFor(rig, c, u"20261214"_s);
            }));
            list.append(
                traceScene(u"item_trace_by_order"_s, english, [](ShellRig &rig, kds::KdsItemTraceController &c) {
                    c.setByOrder(true);
                    searchFor(rig, c, u"20261214"_s);
                }));
            list.append(
                traceScene(u"item_trace_only_anomalies"_s, english, [](ShellRig &rig, kds::KdsItemTraceController &c) {
                    c.setOnlyAnomalies(true);
                    c.setTimeRange(int(kds::ItemTraceRange::days7));
                    // Order 0044 holds just the push and the return of L4.
                    searchFor(rig, c, u"20261214-0044"_s);
                }));
            list.append(
                traceScene(u"item_trace_nothing_found"_s, english, [](ShellRig &rig, kds::KdsItemTraceController &c) {
                    // None of the rows has this table, while the order text below begins every
                    // order number, so it is the table filter that leaves the list empty.
                    c.setTableText(u"露台"_s);
                    searchFor(rig, c, u"2026"_s);
                }));
        }
        return list;
    }();
    return scenes;
}

} // namespace kdstest
