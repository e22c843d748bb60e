// The timelines of the item trace: grouping and order, the four anomaly rules on rows the order engine
// writes against the fake cashier (make, serve, print, undo, return, pushes that change a line), the text of
// every kind of line and the plain-text export.
#include "engine/orders/engine_rig.h"
#include "features/item_trace/item_trace_timelines.h"
#include "records/kds_database.h"
#include "test_registry.h"

#include <QTest>

// Lets a row travel as a column of test data: lineTexts_data stores whole ItemTraceLog values and
// QFETCH reads them back. It stands at global scope with the qualified name, because the macro
// cannot be used inside a namespace and the using lines come later.
Q_DECLARE_METATYPE(kds::ItemTraceLog)

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMinuteMs = 60'000;

// Builds a hand-made row with enough filled in to be grouped and printed. The edit runs last, so
// it can overwrite or clear a default. traceTime and traceTimeText are independent here: sorting
// and waiting follow the first, the printed time follows the second, so a case that changes one
// leaves the other at 09:30:00. The result stays unset unless an edit sets it.
ItemTraceLog traceRow(const QString &event, std::function<void(ItemTraceLog &)> edit = {})
{
    ItemTraceLog r;
    r.eventType = event;
    r.traceTime = 1000;
    r.traceTimeText = u"2026-12-14 09:30:00"_s;
    r.itemId = u"L1"_s;
    r.itemName = u"宫保鸡丁"_s;
    r.salesNo = u"NO1"_s;
    // The default edit is an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (edit)
        edit(r);
    return r;
}

// A dish line of order O1 ("NO1") as a cook acts on it.
SalesDetail traceLine(const QString &id, double sold)
{
    // The order number must be the one pushLine sends. Timelines are keyed by order number and
    // line id, so a different number would split a line's pushed rows and written rows into two
    // groups.
    SalesDetail d = dish(id, u"O1"_s, sold);
    d.salesNo = u"NO1"_s;
    return d;
}

// An enabled network printer of the purpose that serving looks for outside make mode. Id and name
// are the same text, so a name given to failPrinter fits either way. The network link is what the
// expected timelines print as （网口）.
Printer tracePrinter(const QString &name)
{
    Printer p;
    p.id = name;
    p.name = name;
    p.printerTypes = {u"production"_s};
    p.isEnabled = true;
    p.linkType = PrinterLinkType::network;
    return p;
}

} // namespace

// Two kinds of tests share this class. initTestCase plays one day through the order engine and
// leaves its rows in the rig's database; anomaliesOfEngineRows then reads them line by line and
// compares anomalies and text. The remaining tests build rows or settings by hand and never touch
// the rig. A new step in the day moves the clock for the steps after it, so the expected times
// further down depend on the order of initTestCase.
class ItemTraceTimelinesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EngineRig> m_rig;
    // Clock reading just before the pushes, the zero point for the waiting times in
    // anomaliesOfEngineRows.
    qint64 m_pushMs = 0;

    // Sends one dish line of order O1 as a cashier push. The edit runs after the order number is
    // set, so a case can change quantities on top of the usual line.
    void pushLine(const QString &id, std::function<void(Json &)> edit = {})
    {
        EngineRig &rig = *m_rig;
        rig.push(u"PUSHSALESUPDATE"_s,
                 Json{{"pos_salesdetail", Json::array({dishMap(id, u"O1"_s, u"2026-12-14 09:00:00"_s, [&](Json &m) {
                           m["salesNo"] = "NO1";
                           if (edit)
                               edit(m);
                       })})}});
        // The manual clock gets 0 ms while qWait gives the event loop 50 ms of real time to
        // deliver the message. That is why six pushes in a row still all carry 09:30:00.
        rig.runFor(0);
        QTest::qWait(50);
        rig.settle();
    }
    // Serves a line the way a cook on this device does, with or without a ticket. It returns void
    // because QVERIFY leaves its function with a bare return.
    void serveLine(const SalesDetail &line, bool print)
    {
        EngineRig &rig = *m_rig;
        QVERIFY(awaitTask(rig.writes->writeLine(KdsWriteStep::serve, line, std::nullopt, print)).succeeded());
        // Gives the ticket time to finish. 500 ms is less than the second that tick rounds up to,
        // so the serve row and its print row show the same time, such as 09:30:02 for line F.
        rig.runFor(500);
        rig.settle();
    }
    // On to the next whole second, so each step of the day has its own time of day.
    void tick() { m_rig->clock.advance(1000 - m_rig->clock.nowMs() % 1000); }

private Q_SLOTS:
    // One day of work on six dish lines of one order, each line a case below.
    void initTestCase()
    {
        m_rig = std::make_unique<EngineRig>(3, true);
        EngineRig &rig = *m_rig;
        QVERIFY(rig.connectLink());
        // dyCpd is the switch that lets serving print, and isStand false makes a production
        // printer the right one. With either changed, canPrint in anomaliesOfEngineRows could turn
        // false and the missing-ticket rule would no longer apply.
        rig.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
            c.dyCpd = true;
        });
        rig.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s});
        // Taken before the first push. Pushing runs the clock for 0 ms, so the push rows carry
        // this time and the 30 minute limit can be tested to the second.
        m_pushMs = rig.clock.nowMs();
        // W is pushed and then left alone, U is served without a ticket, F gets a ticket that
        // fails, B is printed and then undone, and R is returned. The ticks between the steps give
        // them 09:30:01 to 09:30:05 in that order.
        for (const QString &id : {u"W"_s, u"U"_s, u"F"_s, u"B"_s, u"R"_s})
            pushLine(id);
        pushLine(u"X"_s, [](Json &m) { m["crossoutNum"] = 1.0; }); // served on another terminal
        tick();

        // A working printer is present although this serve asks for no ticket, so U's anomaly
        // comes from the missing ticket and not from a missing printer.
        rig.state.updateLocalPrinterList({tracePrinter(u"出品机"_s)});
        serveLine(traceLine(u"U"_s, 1), false);
        tick();
        // The failing printer replaces the list instead of joining it, so F's ticket has nowhere
        // else to go.
        rig.state.updateLocalPrinterList({tracePrinter(u"坏出品机"_s)});
        rig.printing.failPrinter(u"坏出品机"_s, u"缺纸"_s);
        serveLine(traceLine(u"F"_s, 1), true);
        tick();
        // The working printer comes back for B. This is also the last list of the day, the one
        // canPrintCrossout later sees for all six lines.
        rig.state.updateLocalPrinterList({tracePrinter(u"出品机"_s)});
        serveLine(traceLine(u"B"_s, 1), true);
        tick();
        // The undo is given the line as it stands after serving, 1 of 1 served, so the copy is
        // filled in by hand instead of reusing the unserved line passed to serveLine.
        SalesDetail served = traceLine(u"B"_s, 1);
        served.crossoutNum = 1;
        served.currCrossoutNum = 1;
        QVERIFY(awaitTask(rig.writes->resumeCrossoutItems({served}, 1))->success);
        tick();
        // The copy handed over has 2 sold and 1.5 go back, which also checks that a fraction
        // reaches the timeline as x1.5.
        QVERIFY(awaitTask(rig.writes->retreatFood(traceLine(u"R"_s, 2), u"客人退菜"_s, 1.5)).success);
        tick();
        // The served quantity is repeated so that the return of 0.5 is the only change against X's
        // first push. The second push of a known line is expected as one 状态变更 row, not as another
        // 推送 row.
        pushLine(u"X"_s, [](Json &m) {
            m["crossoutNum"] = 1.0;
            m["returnQty"] = 0.5;
        });
        rig.settle();
        QVERIFY(rig.detachedErrors.isEmpty());
    }
    // Qt calls this after the last test function, so the rig ends before the test object does.
    void cleanupTestCase() { m_rig.reset(); }

    void anomaliesOfEngineRows_data()
    {
        // A nowAfterPushMs of 0 means the rig's clock as the day left it, about six seconds after
        // the pushes. An empty timeline means the text is not compared for that row.
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("nowAfterPushMs");
        QTest::addColumn<QStringList>("anomalies");
        QTest::addColumn<QString>("timeline");
        // Title and subtitle are separated by two blanks, and the dish code is C plus the line id:
        // for W this gives "  （CW） · 订单 NO1 · A1".
        const QString head = u"  （C%1） · 订单 NO1 · A1\n"_s;
        const QString push =
            u"2026-12-14 09:30:00  [推送] 推送至本机 · 总数量x1 · 退品x0 · 已制作x0 · 已出品x0 · N\n"_s;
        // Now is 1,799,000 ms after the push, one second short of the limit. The next row, at
        // exactly 1,800,000 ms, already warns, so the limit itself counts as waiting.
        QTest::newRow("pushed, 29:59 later")
            << u"W"_s << 30 * kMinuteMs - 1000 << QStringList() << u"菜W"_s + head.arg(u"W"_s) + push;
        QTest::newRow("pushed, 30 min later") << u"W"_s << 30 * kMinuteMs << QStringList{u"已等待 30 分钟未出品"_s}
                                              << u"菜W"_s + head.arg(u"W"_s) + push + u"⚠ 已等待 30 分钟未出品\n"_s;
        // The text carries the real wait, 95 minutes, and not the limit of 30.
        QTest::newRow("pushed, 95 min later")
            << u"W"_s << 95 * kMinuteMs << QStringList{u"已等待 95 分钟未出品"_s} << QString();
        // The serve row names the stage the line was served from, 排队中, since U was never made
        // first.
        QTest::newRow("served here without a ticket") << u"U"_s << 0ll << QStringList{u"出品后未打印"_s}
                                                      << u"菜U"_s + head.arg(u"U"_s) + push
                + u"2026-12-14 09:30:01  [出品] 出品 x1 · 成功 · N / 按菜 / 排队中\n"_s + u"⚠ 出品后未打印\n"_s;
        // One anomaly and not two: a failed ticket still counts as a print, so 出品后未打印 stays away
        // and the failure alone is reported.
        QTest::newRow("served, its ticket failed") << u"F"_s << 0ll << QStringList{u"打印失败，未重试"_s}
                                                   << u"菜F"_s + head.arg(u"F"_s) + push
                + u"2026-12-14 09:30:02  [出品] 出品 x1 · 成功 · N / 按菜 / 排队中\n"_s
                + u"2026-12-14 09:30:02  [打印] 打印失败 · 坏出品机（网口） · 缺纸\n"_s + u"⚠ 打印失败，未重试\n"_s;
        QTest::newRow("served, printed, undone") << u"B"_s << 0ll << QStringList{u"出品后回退"_s}
                                                 << u"菜B"_s + head.arg(u"B"_s) + push
                + u"2026-12-14 09:30:03  [出品] 出品 x1 · 成功 · N / 按菜 / 排队中\n"_s
                + u"2026-12-14 09:30:03  [打印] 打印成功 · 出品机（网口）\n"_s
                + u"2026-12-14 09:30:04  [回退] 回退 x1 · N / 按菜 / 出品\n"_s + u"⚠ 出品后回退\n"_s;
        // R was never served either. Its list is empty because the clock stands only seconds after
        // the push, far below 30 minutes.
        QTest::newRow("returned") << u"R"_s << 0ll << QStringList()
                                  << u"菜R"_s + head.arg(u"R"_s) + push + u"2026-12-14 09:30:05  [退菜] 退菜 x1.5\n"_s;
        // X's first push arrives with 1 already served and leaves two rows, the push and a serve
        // marked （其他终端同步）. Such a synced serve asks for no ticket here, so there is no 出品后未打印
        // although this device can print.
        QTest::newRow("served elsewhere, then a push changes it") << u"X"_s << 0ll << QStringList()
                                                                  << u"菜X"_s + head.arg(u"X"_s)
                + u"2026-12-14 09:30:00  [推送] 推送至本机 · 总数量x1 · 退品x0 · 已制作x0 · 已出品x1 · N\n"_s
                + u"2026-12-14 09:30:00  [出品] 出品 x1 · 成功 · N / 按菜 / 出品（其他终端同步）\n"_s
                + u"2026-12-14 09:30:06  [状态变更] 状态变更 · 总数量x1 · 退品x0.5 · 已制作x0 · 已出品x1\n"_s;
    }
    void anomaliesOfEngineRows()
    {
        QFETCH(QString, id);
        QFETCH(qint64, nowAfterPushMs);
        QFETCH(QStringList, anomalies);
        QFETCH(QString, timeline);
        EngineRig &rig = *m_rig;
        const QList<ItemTraceLog> rows = awaitTask(rig.database->searchItemTraces(id, std::nullopt, {}, {}));
        QVERIFY(!rows.isEmpty());
        // Computed from the config and printers the day ended with. It has to be true, otherwise U
        // would show no anomaly for a reason that has nothing to do with its rows.
        const bool canPrint = ItemTraceTimelines::canPrintCrossout(rig.config->state(), rig.s().localPrinterList);
        QVERIFY(canPrint);
        // For W at 30 minutes, now is m_pushMs + 1,800,000. Rows with 0 use the rig's clock.
        const ItemTraceRuleInputs in{canPrint, nowAfterPushMs ? m_pushMs + nowAfterPushMs : rig.clock.nowMs()};
        const QList<ItemTraceGroup> groups = ItemTraceTimelines::groups(rows, false, in);
        // Shows that the rows found belong to one line, and guards the first() calls below against
        // an empty list.
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().anomalies, anomalies);
        if (!timeline.isEmpty())
            QCOMPARE(ItemTraceTimelines::formatGroup(groups.first()), timeline);
    }

    // Whether serving prints here: a switch on, an enabled printer of the purpose serving prints to.
    void canPrintCrossout_data()
    {
        QTest::addColumn<bool>("dyCpd");
        QTest::addColumn<bool>("dyCpdL");
        QTest::addColumn<bool>("makeMode");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("prints");
        QTest::newRow("switches off") << false << false << false << u"production"_s << true << false;
        QTest::newRow("production printer") << true << false << false << u"production"_s << true << true;
        // Either switch is enough on its own. The label switch does not ask for a label printer;
        // only make mode does, as the last two rows show.
        QTest::newRow("label switch, production printer") << false << true << false << u"production"_s << true << true;
        QTest::newRow("disabled printer") << true << true << false << u"production"_s << false << false;
        QTest::newRow("make mode wants a label printer") << true << true << true << u"production"_s << true << false;
        QTest::newRow("make mode, label printer") << true << true << true << u"label"_s << true << true;
    }
    void canPrintCrossout()
    {
        QFETCH(bool, dyCpd);
        QFETCH(bool, dyCpdL);
        QFETCH(bool, makeMode);
        QFETCH(QString, purpose);
        QFETCH(bool, enabled);
        QFETCH(bool, prints);
        KdsConfig c;
        c.dyCpd = dyCpd;
        c.dyCpdL = dyCpdL;
        c.isStand = makeMode;
        c.isProduction = false;
        Printer p = tracePrinter(u"P"_s);
        // The tested purpose stands second, so a check of the first entry alone would fail the
        // rows that print. kitchen counts for neither mode.
        p.printerTypes = {u"kitchen"_s, purpose};
        p.isEnabled = enabled;
        QCOMPARE(ItemTraceTimelines::canPrintCrossout(c, {p}), prints);
    }

    void rulesOnHandMadeRows()
    {
        // This device can print and now is 6,000,000 ms, so a push at the default time of 1000 ms
        // would be 99 full minutes old and would warn if nothing had been served.
        const ItemTraceRuleInputs in{true, 100 * kMinuteMs};
        // A later reprint that succeeded clears the failed print; the resume counts even before the serve.
        const QList<ItemTraceLog> reprinted = {
            traceRow(u"crossout"_s, [](ItemTraceLog &r) { r.result = u"success"_s; }),
            traceRow(u"print"_s, [](ItemTraceLog &r) { r.result = u"failed"_s; }),
            traceRow(u"reprint"_s, [](ItemTraceLog &r) {
                r.result = u"success"_s;
                // The reprint must be later than the failure at 1000 ms to clear it.
                r.traceTime = 2000;
            })};
        QCOMPARE(ItemTraceTimelines::analyze(reprinted, in), QStringList());
        const QList<ItemTraceLog> resumedFirst = {traceRow(u"resume"_s),
                                                  traceRow(u"crossout"_s, [](ItemTraceLog &r) { r.traceTime = 5000; })};
        // The resume is at 1000 ms and the serve at 5000 ms. Both anomalies appear, the missing
        // ticket before the undo, and the comparison fixes that order.
        QCOMPARE(ItemTraceTimelines::analyze(resumedFirst, in), (QStringList{u"出品后未打印"_s, u"出品后回退"_s}));
        // A push in the future (the clock was set back) waits for nothing.
        const QList<ItemTraceLog> future = {
            traceRow(u"push"_s, [](ItemTraceLog &r) { r.traceTime = 200 * kMinuteMs; })};
        QCOMPARE(ItemTraceTimelines::analyze(future, in), QStringList());
        // A sync print row is no print of this device.
        const QList<ItemTraceLog> syncPrint = {traceRow(u"print"_s, [](ItemTraceLog &r) { r.result = u"sync"_s; })};
        QCOMPARE(ItemTraceTimelines::analyze(syncPrint, in), QStringList());
    }

    void groupingAndOrder()
    {
        // With now at 1000 ms nothing has waited a minute, and without printing the served line
        // needs no ticket. All timelines have zero anomalies, which leaves the time of the last
        // event to decide their order.
        const ItemTraceRuleInputs in{false, 1000};
        auto row = [](const QString &event, qint64 t, std::optional<qint64> id, std::optional<QString> item,
                      std::optional<QString> name, QString order) {
            // Capturing by reference holds because traceRow runs the edit before it returns.
            return traceRow(event, [&](ItemTraceLog &r) {
                r.traceTime = t;
                r.id = id;
                r.itemId = item;
                r.itemName = name;
                r.salesNo = order;
            });
        };
        const QList<ItemTraceLog> rows = {
            row(u"crossout"_s, 500, 9, u"L1"_s, u"鸡"_s, u"NO1"_s),
            row(u"push"_s, 500, 3, u"L1"_s, u"鸡"_s, u"NO1"_s), // same time: the row number orders
            row(u"push"_s, 100, std::nullopt, u"L2"_s, u"鸡"_s, u"NO1"_s), // same dish, another line
            row(u"push"_s, 200, 1, u"L1"_s, u"鸡"_s, u"NO2"_s), // same line id, another order
            row(u"push"_s, 300, 2, std::nullopt, u"鱼"_s, u"NO1"_s),
            row(u"push"_s, 400, 4, std::nullopt, std::nullopt, u"NO1"_s),
            row(u"push"_s, 50, 5, u"L9"_s, u"汤"_s, u"NO3"_s),
        };
        // The key is the order number with the line id, else the dish name, else a dash. Two lines
        // of the same dish therefore stay apart, and so does one line id used in two orders. The
        // last events are at 500, 400, 300, 200, 100 and 50 ms, in the order of the expected keys.
        const QList<ItemTraceGroup> byLine = ItemTraceTimelines::groups(rows, false, in);
        QStringList keys;
        for (const ItemTraceGroup &g : byLine)
            keys.append(g.key);
        // Timelines with equal anomaly counts: the newer last event first.
        QCOMPARE(keys, (QStringList{u"NO1|L1"_s, u"NO1|-"_s, u"NO1|鱼"_s, u"NO2|L1"_s, u"NO1|L2"_s, u"NO3|L9"_s}));
        // Both rows of NO1|L1 are at 500 ms and the serve comes first in the input; row number 3
        // puts the push ahead of the serve with 9.
        QCOMPARE(byLine.first().events.first().eventType, u"push"_s);
        QCOMPARE(byLine.last().anomalies, QStringList());

        // Much later, every timeline but the served one waits.
        const ItemTraceRuleInputs late{false, 150 * kMinuteMs};
        // The number of anomalies outranks recency: five waiting timelines with one anomaly each
        // move ahead of NO1|L1, although its last event is the newest.
        const QList<ItemTraceGroup> lateGroups = ItemTraceTimelines::groups(rows, false, late);
        QCOMPARE(lateGroups.first().anomalies.size(), 1);
        QCOMPARE(lateGroups.last().key, u"NO1|L1"_s); // the only one served has no anomaly

        const QList<ItemTraceGroup> byOrder = ItemTraceTimelines::groups(rows, true, in);
        QCOMPARE(byOrder.size(), 3);
        QCOMPARE(byOrder.first().title(), u"订单 NO1"_s);
        // The crossout row and four of the pushes belong to NO1. The pushes of NO2 and NO3 make up
        // the other two groups.
        QCOMPARE(byOrder.first().events.size(), 5);
        QCOMPARE(byOrder.first().subtitle(), u"2 个商品"_s); // L1 and L2; the rows without an id count for nothing
    }

    void titlesAndSubtitles_data()
    {
        QTest::addColumn<bool>("byOrder");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("tableCode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("line, everything")
            << false << u"C1"_s << u"大厅1"_s << u"T01"_s << u"宫保鸡丁"_s << u"（C1） · 订单 NO1 · 大厅1（T01）"_s;
        // Without a dish code the subtitle starts at the order, with no separator left in front.
        QTest::newRow("line, no code") << false << u""_s << u"大厅1"_s << u""_s << u"宫保鸡丁"_s
                                       << u"订单 NO1 · 大厅1"_s;
        // The table code in brackets attaches directly to whatever stands before it, here the
        // order number. The last row differs: an order's own subtitle drops the code when there is
        // no table name.
        QTest::newRow("line, a code but no name")
            << false << u""_s << u""_s << u"T01"_s << u"宫保鸡丁"_s << u"订单 NO1（T01）"_s;
        QTest::newRow("order, table and code")
            << true << u"C1"_s << u"大厅1"_s << u"T01"_s << u"订单 NO1"_s << u"大厅1（T01） · 1 个商品"_s;
        QTest::newRow("order, a code but no name")
            << true << u""_s << u""_s << u"T01"_s << u"订单 NO1"_s << u"1 个商品"_s;
    }
    void titlesAndSubtitles()
    {
        QFETCH(bool, byOrder);
        QFETCH(QString, code);
        QFETCH(QString, table);
        QFETCH(QString, tableCode);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const ItemTraceLog r = traceRow(u"push"_s, [&](ItemTraceLog &x) {
            x.itemCode = code;
            x.tableName = table;
            x.tableCode = tableCode;
        });
        // Titles do not depend on the anomaly rules, so the rule inputs stay at their defaults.
        const ItemTraceGroup g = ItemTraceTimelines::groups({r}, byOrder, {}).first();
        QCOMPARE(g.title(), title);
        QCOMPARE(g.subtitle(), subtitle);
    }

    void lineTexts_data()
    {
        QTest::addColumn<ItemTraceLog>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        // A quantity of 0 is left out together with its separator, giving 出品 成功. No result is set
        // here, and a serve without one reads as successful.
        QTest::newRow("serve of 0 has no quantity")
            << traceRow(u"crossout"_s, [](ItemTraceLog &r) { r.qty = 0.0; }) << u"出品 成功"_s << u"出品"_s;
        QTest::newRow("serve of 1.5, mode text") << traceRow(u"crossout"_s,
                                                             [](ItemTraceLog &r) {
                                                                 r.qty = 1.5;
                                                                 r.outModel = u"S"_s;
                                                                 r.displayMode = u"byDish"_s;
                                                                 r.stage = u"make"_s;
                                                             })
                                                 << u"出品 x1.5 · 成功 · S / 按菜 / 制作中"_s << u"出品"_s;
        // A missing outModel leaves no stray slash: the mode text starts with the display mode.
        QTest::newRow("make by table, queue") << traceRow(u"make"_s,
                                                          [](ItemTraceLog &r) {
                                                              r.qty = 2.0;
                                                              r.displayMode = u"byTable"_s;
                                                              r.stage = u"queue"_s;
                                                          })
                                              << u"制作 x2 · 成功 · 按桌 / 排队中"_s << u"制作"_s;
        // A snapshot that is not valid JSON costs only the quantities. The rest of the line is
        // still written.
        QTest::newRow("push with a bad snapshot") << traceRow(u"push"_s, [](ItemTraceLog &r) {
            r.qtyDetail = u"{"_s;
            r.outModel = u"N"_s;
        }) << u"推送至本机 · N"_s << u"推送"_s;
        QTest::newRow("push, snapshot") << traceRow(
            u"push"_s,
            [](ItemTraceLog &r) { r.qtyDetail = u"{\"total\":2.0,\"returned\":0.0,\"made\":1.0,\"out\":0.0}"_s; })
                                        << u"推送至本机 · 总数量x2 · 退品x0 · 已制作x1 · 已出品x0"_s << u"推送"_s;
        QTest::newRow("print failed, bluetooth") << traceRow(u"print"_s, [](ItemTraceLog &r) {
            r.result = u"failed"_s;
            r.printerName = u"前台"_s;
            r.printerLinkType = u"bluetooth"_s;
            r.error = u"超时"_s;
        }) << u"打印失败 · 前台（蓝牙） · 超时"_s << u"打印"_s;
        // The error text is shown for a failed print only. With no printer name the link type
        // stands alone, without brackets.
        QTest::newRow("reprint, link without a name") << traceRow(u"reprint"_s, [](ItemTraceLog &r) {
            r.result = u"success"_s;
            r.printerLinkType = u"cloud"_s;
            r.error = u"ignored"_s;
        }) << u"打印成功 · 云打印"_s << u"重印"_s;
        // A link type without a known text is dropped, whereas an unknown event, in the last row,
        // falls back to its raw name.
        QTest::newRow("print, unknown link") << traceRow(u"print"_s, [](ItemTraceLog &r) {
            r.result = u"success"_s;
            r.printerName = u"后厨"_s;
            r.printerLinkType = u"serial"_s;
        }) << u"打印成功 · 后厨"_s << u"打印"_s;
        QTest::newRow("resume without quantity") << traceRow(u"resume"_s) << u"回退"_s << u"回退"_s;
        QTest::newRow("retreat, sync") << traceRow(u"retreat"_s,
                                                   [](ItemTraceLog &r) {
                                                       r.qty = 2.0;
                                                       r.result = u"sync"_s;
                                                   })
                                       << u"退菜 x2（其他终端同步）"_s << u"退菜"_s;
        QTest::newRow("state without a snapshot") << traceRow(u"state"_s) << u"状态变更"_s << u"状态变更"_s;
        QTest::newRow("unknown event") << traceRow(u"ARCHIVE"_s) << u"ARCHIVE"_s << u"ARCHIVE"_s;
    }
    void lineTexts()
    {
        QFETCH(ItemTraceLog, row);
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(ItemTraceTimelines::detailOf(row), text);
        QCOMPARE(ItemTraceTimelines::plainLine(row, false), u'[' + label + u"] "_s + text);
        // With true the dish name goes in front of the label. Timelines of a whole order need it,
        // since their rows mix dishes, as the export below shows.
        QCOMPARE(ItemTraceTimelines::plainLine(row, true), u"宫保鸡丁 ["_s + label + u"] "_s + text);
    }

    void timeColumn()
    {
        // The full stamp has 19 characters: date and blank take 11 and the last 8 are shown. A
        // text of another shape comes back unchanged, and a missing one becomes a dash.
        QCOMPARE(ItemTraceTimelines::timeColumn(u"2026-12-14 09:30:05"_s), u"09:30:05"_s);
        QCOMPARE(ItemTraceTimelines::timeColumn(u"12-14 09:30:05:00"_s), u"12-14 09:30:05:00"_s); // 18 characters
        QCOMPARE(ItemTraceTimelines::timeColumn(std::nullopt), u"-"_s);
    }

    void exportOfAllTimelines()
    {
        // Both rows belong to NO1, so grouping by order gives one group, and 共 1 组 counts groups,
        // not rows. The second row has neither time text nor dish name, and each leaves a dash,
        // hence "-  - [退菜]". Its traceTime of 2000 still places it after the push, and its line id
        // L2 still counts towards 2 个商品.
        const QList<ItemTraceLog> rows = {traceRow(u"push"_s), traceRow(u"retreat"_s, [](ItemTraceLog &r) {
                                              r.itemId = u"L2"_s;
                                              r.itemName = std::nullopt;
                                              r.traceTimeText = std::nullopt;
                                              r.traceTime = 2000;
                                              r.qty = 1.0;
                                          })};
        const QList<ItemTraceGroup> groups = ItemTraceTimelines::groups(rows, true, {});
        // Sixteen box-drawing dashes, spelled by code point because they are easily mistaken for a
        // hyphen or a long dash.
        const QString rule = QString(16, QChar(0x2500));
        QCOMPARE(ItemTraceTimelines::formatAll(groups, u"近3天"_s),
                 u"【商品操作追溯】共 1 组 · 时间范围：近3天\n"_s + rule + u"\n订单 NO1  2 个商品\n"_s
                     + u"2026-12-14 09:30:00  宫保鸡丁 [推送] 推送至本机\n"_s + u"-  - [退菜] 退菜 x1\n"_s);
    }
};

// The moc include has to follow the class: Q_OBJECT is used in a .cpp, so the generated code needs
// the full definition above it.
KDS_TEST_CLASS(ItemTraceTimelinesTest)
#include "item_trace_timelines_test.moc"
