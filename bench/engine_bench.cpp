// The order engine at a store's peak: 200 open orders with 1,600 dish lines (3,000, the largest store still
// redisplayed on the UI thread, and 5,000 as a stress point). Measures (a) a full recompute of the boards, (b) one
// PUSHSALESUPDATE frame with one new order of 8 lines from the frame's text to the published state, (c) that frame's
// bare JSON parse into a tree (as the link parses a frame its text readers leave).
#include "bench_engine.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_push_handler.h"
#include "engine/state/kds_state_notifier.h"
#include "link/kds_ws_service.h"
#include "merrow/log/console.h"
#include "merrow/log/log_service.h"
#include "orders_turn.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <limits>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

QString timeText(const QDateTime &t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// One order of `lines` dish lines: a mix of waiting, in making and served lines over six categories.
void addOrder(Json &content, int n, int lines, const QDateTime &created, int &lineSeq)
{
    const QString salesId = u"O%1"_s.arg(n);
    const QString table = u"A%1"_s.arg(n % 60 + 1, 2, 10, QLatin1Char('0'));
    content["pos_salesh"].push_back(Json{{"id", salesId},
                                         {"salesNo", u"NO%1"_s.arg(n)},
                                         {"serialNum", QString::number(n)},
                                         {"status", "1"},
                                         {"orderType", "N"},
                                         {"salesType", n % 5 ? "N" : "T"},
                                         {"createdTime", timeText(created)},
                                         {"itemQty", lines},
                                         {"personNum", 2}});
    content["pos_salesTable"].push_back(Json{{"id", u"ST%1"_s.arg(n)},
                                             {"salesId", salesId},
                                             {"tableId", u"T%1"_s.arg(n % 60)},
                                             {"tableCode", table},
                                             {"tableName", table},
                                             {"areaId", n % 2 ? "R1" : "R2"},
                                             {"status", 1},
                                             {"createdTime", timeText(created)}});
    for (int i = 0; i < lines; ++i) {
        ++lineSeq;
        const int stage = lineSeq % 4; // waiting, waiting, making, served
        content["pos_salesdetail"].push_back(Json{{"id", u"D%1"_s.arg(lineSeq)},
                                                  {"salesId", salesId},
                                                  {"spuId", u"S%1"_s.arg(lineSeq % 40)},
                                                  {"skuId", u"S%1"_s.arg(lineSeq % 40)},
                                                  {"cateId", u"C%1"_s.arg(lineSeq % 6)},
                                                  {"itemName", u"菜品%1"_s.arg(lineSeq % 40)},
                                                  {"itemCode", u"RC%1"_s.arg(lineSeq % 40)},
                                                  {"salesQty", 2.0},
                                                  {"salesPrice", 18.0},
                                                  {"returnQty", 0.0},
                                                  {"crossoutNum", stage == 3 ? 2.0 : 0.0},
                                                  {"productionNum", stage == 2 ? 2.0 : 0.0},
                                                  {"salesNo", u"NO%1"_s.arg(n)},
                                                  {"tableName", table},
                                                  {"tableId", u"T%1"_s.arg(n % 60)},
                                                  {"mealNo", QString::number(n)},
                                                  {"serialNum", QString::number(n)},
                                                  {"createdTime", timeText(created)},
                                                  {"lastUpdateTime", timeText(created.addSecs(i))},
                                                  {"isDelete", 0},
                                                  {"itemType", "N"},
                                                  {"status", "1"},
                                                  {"orderType", "N"},
                                                  {"unitName", "份"},
                                                  {"timeout", 15}});
    }
}

Json storeContent(int orders, int linesPerOrder, const QDateTime &now)
{
    Json content{{"pos_salesTable", Json::array()}, {"pos_salesh", Json::array()}, {"pos_salesdetail", Json::array()}};
    int seq = 0;
    for (int n = 1; n <= orders; ++n)
        addOrder(content, n, linesPerOrder, now.addSecs(-60 * (n % 90)), seq);
    return content;
}

// The text of one push frame holding one new order of 8 lines.
QString pushFrameText(const QDateTime &now)
{
    Json content{{"pos_salesTable", Json::array()}, {"pos_salesh", Json::array()}, {"pos_salesdetail", Json::array()}};
    int seq = 900000;
    addOrder(content, 9999, 8, now, seq);
    Json frame{{"bizType", "PUSHSALESUPDATE"},
               {"data", {{"content", content}}},
               {"msgType", "MobileKds"},
               {"EVENT", "PUSHSALESUPDATE"},
               {"swapType", 2},
               {"uniqueSwapId", "push-1"},
               {"createTime", timeText(now)},
               {"pushTime", timeText(now)}};
    return merrow::jsonDump(frame);
}

// A push frame's text read as the link reads it, into the typed push.
std::shared_ptr<const CashierPush> readPushFrame(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
    std::optional<WsMessage> message;
    if (merrow::jsonDepthWithin(bytes))
        message = readCashierFrameText(bytes, {});
    if (!message || !message->typed.has_value())
        qFatal("the push frame did not read");
    return std::any_cast<std::shared_ptr<const CashierPush>>(message->typed);
}

double msPerRun(int runs, const std::function<void()> &body)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        body();
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}

// The median of run times in ns, in ms: a run the machine delayed moves it less than it moves a mean.
double medianMs(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.empty() ? 0 : double(ns[ns.size() / 2]) / 1e6;
}

} // namespace

class EngineBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        merrow::setConsoleSink([](const QString &) {}); // the log lines are not what is measured
        // The computation itself is measured, on this thread at every size: a large store's would otherwise go aside
        // and (a) time only its hand-off. Where it runs is the soak bench's concern.
        KdsOrderDisplay::setAsideLines(std::numeric_limits<qsizetype>::max());
    }

    void peak_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("linesPerOrder");
        QTest::newRow("1,600 lines") << 200 << 8;
        QTest::newRow("3,000 lines") << 375 << 8;
        QTest::newRow("5,000 lines") << 625 << 8;
    }
    void peak()
    {
        QFETCH(int, orders);
        QFETCH(int, linesPerOrder);
        kdsbench::Engine e;
        e.loads.markSalesDataUnsynced();
        e.loads.updateLocalData(decodeSalesUpdate(storeContent(orders, linesPerOrder, e.clock.now())));
        const int lines = int(e.state.state().salesDetailList.size());
        QCOMPARE(lines, orders * linesPerOrder);
        const QString frameText = pushFrameText(e.clock.now());

        // (a) A full recompute of an unchanged store (the 10 s tick within a minute): enriched lines reused.
        const double steady = msPerRun(200, [&] { e.display.getShowData({.source = u"TIMER"_s}); });
        // The same recompute as a push runs it (its diagnostic log lines included).
        const double steadyPush = msPerRun(200, [&] { e.display.getShowData({.source = u"PUSHSALESUPDATE"_s}); });
        // The same recompute on cold caches, as a push finds them after the frame's own work: 32 MB are
        // walked before each run (not timed).
        std::vector<char> evict(32 << 20, 1);
        qint64 coldCacheNs = 0;
        constexpr int coldCacheRuns = 50;
        for (int i = 0; i < coldCacheRuns; ++i) {
            for (size_t k = 0; k < evict.size(); k += 64)
                evict[k] = char(evict[k] + 1);
            QElapsedTimer t;
            t.start();
            e.display.getShowData({.source = u"TIMER"_s});
            coldCacheNs += t.nsecsElapsed();
        }
        const double steadyColdCache = double(coldCacheNs) / 1e6 / coldCacheRuns;
        // (a') A recompute in which every line's minutes changed (a tick across a minute): all re-enriched.
        const double cold = msPerRun(50, [&] {
            e.clock.advance(60'000);
            e.display.getShowData({.source = u"TIMER"_s});
        });
        // (c) The push frame's bare JSON parse.
        const double parse = msPerRun(500, [&] { (void)merrow::jsonParse(frameText); });
        std::vector<qint64> parseRuns;
        for (int i = 0; i < 500; ++i) {
            QElapsedTimer t;
            t.start();
            (void)merrow::jsonParse(frameText);
            parseRuns.push_back(t.nsecsElapsed());
        }
        // Reading the frame's dish lines into records, a part of (b).
        const Json frameLines = (*merrow::jsonParse(frameText))["data"]["content"]["pos_salesdetail"];
        const double decode = msPerRun(500, [&] {
            for (const Json &line : frameLines)
                (void)SalesDetail::fromMap(line);
        });

        // The link's hand-over of a parsed frame to the engine: the push's data copied out of the link's
        // message, against taken over as the link does now (the messages are dropped after the timing).
        const Json parsedFrame = *merrow::jsonParse(frameText);
        auto handOver = [&](bool takeOver) {
            constexpr int runs = 500;
            qint64 ns = 0;
            for (int i = 0; i < runs; ++i) {
                WsMessage link = WsMessage::fromJson(parsedFrame);
                QElapsedTimer t;
                t.start();
                const KdsWsMessage push = takeOver ? KdsWsMessage::fromJson(std::move(link.data))
                                                   : KdsWsMessage::fromJson(std::as_const(link.data));
                ns += t.nsecsElapsed();
            }
            return double(ns) / 1e6 / runs;
        };
        const double handCopied = handOver(false);
        const double handTaken = handOver(true);

        // (b) The push from its text to the published state; the store is put back after each run
        // (not timed) so that every run merges the same new order into the same store.
        const KdsState baseline = e.state.state();
        const CashierPush emptyPush =
            CashierPush::decode(KdsWsMessage::fromJson(Json{{"bizType", "PUSHSALESUPDATE"},
                                                            {"msgType", "MobileKds"},
                                                            {"swapType", 2},
                                                            {"data", {{"content", Json::object()}}}}));
        // The empty push indexes a large store aside, holding the order lists' turn meanwhile: waited for, so that
        // the next restore does not write the lists under it.
        auto indexAgain = [&] {
            e.pushes.handlePush(emptyPush);
            (void)QTest::qWaitFor([&] { return !e.loads.ordersBusy(); }, 10'000);
        };
        auto restore = [&] {
            KdsStateNotifier::Batch batch(e.state);
            kdstest::inOrdersTurn(e.state, [&] {
                e.state.updateSalesDetailList(baseline.salesDetailList);
                e.state.updateSaleshList(baseline.saleshList);
                e.state.updateSalesTableList(baseline.salesTableList);
            });
        };
        // From the frame's text until the merged state is published (the push handler's trailing
        // diagnostic log of every order and line and the background trace come after). Given the run's timer,
        // the push's own parse and its reading into records are also timed apart: that parse runs on caches a
        // redisplay has just gone through, unlike (c)'s parse of the same text again and again.
        // The frame is read as the link reads it (its UTF-8 form checked for depth, then read with its order lists
        // straight into records).
        std::vector<qint64> pushRead;
        auto pushOnce = [&](const QElapsedTimer *laps = nullptr) {
            const std::shared_ptr<const CashierPush> push = readPushFrame(frameText);
            if (laps)
                pushRead.push_back(laps->nsecsElapsed());
            e.loads.updateLocalData(*push->sales);
        };
        QElapsedTimer timer;
        qint64 pushNs = 0;
        qint64 showNs = 0;
        constexpr int pushRuns = 60;
        std::vector<qint64> pushOverShow; // each run's (b) less the recompute after it
        for (int i = 0; i < pushRuns; ++i) {
            restore();
            // The restored lists are not the engine's own: one empty push lets it index them again.
            indexAgain();
            timer.restart();
            pushOnce(&timer);
            const qint64 pushRun = timer.nsecsElapsed();
            pushNs += pushRun;
            timer.restart();
            e.display.getShowData({.source = u"PUSHSALESUPDATE"_s});
            const qint64 showRun = timer.nsecsElapsed();
            showNs += showRun;
            pushOverShow.push_back(pushRun - showRun);
        }
        const double push = double(pushNs) / 1e6 / pushRuns;
        const double showAfter = double(showNs) / 1e6 / pushRuns;

        // The same push when the engine must index and relabel the whole store first (what every push
        // would cost without the kept indexes): the store's lists are replaced by equal copies each time.
        qint64 fullNs = 0;
        for (int i = 0; i < pushRuns; ++i) {
            restore();
            timer.restart();
            pushOnce();
            fullNs += timer.nsecsElapsed();
        }
        const double pushFull = double(fullNs) / 1e6 / pushRuns;

        // The whole handler, the log line of the store included.
        qint64 wholeNs = 0;
        for (int i = 0; i < pushRuns; ++i) {
            restore();
            indexAgain();
            timer.restart();
            e.pushes.handlePush(*readPushFrame(frameText));
            wholeNs += timer.nsecsElapsed();
        }
        const double pushWhole = double(wholeNs) / 1e6 / pushRuns;

        qInfo("%s: %d lines", QTest::currentDataTag(), lines);
        qInfo("  (a)  getShowData, unchanged store      %.3f ms", steady);
        qInfo("       the same with a push's log lines  %.3f ms", steadyPush);
        qInfo("       the same on cold caches           %.3f ms", steadyColdCache);
        qInfo("  (a') getShowData, every minute changed %.3f ms", cold);
        qInfo("  (b)  push frame to published state     %.3f ms", push);
        qInfo("       of which the recompute ~          %.3f ms", showAfter);
        qInfo("  (b) - (a)                              %.3f ms", push - showAfter);
        qInfo("  (c)  bare JSON parse of the frame      %.3f ms", parse);
        qInfo("  medians: (b) - (a) %.3f ms, (c) %.3f ms", medianMs(pushOverShow), medianMs(parseRuns));
        qInfo("       of (b): the frame read into records %.3f ms", medianMs(pushRead));
        qInfo("       reading its 8 lines into records  %.3f ms", decode);
        qInfo("  link to engine: data copied            %.3f ms", handCopied);
        qInfo("  link to engine: data taken over        %.3f ms", handTaken);
        qInfo("  push with a full index and relabel     %.3f ms", pushFull);
        qInfo("  whole push handler (with the store log) %.3f ms", pushWhole);
        QVERIFY(lines > 0);
    }
};

QTEST_MAIN(EngineBench)
#include "engine_bench.moc"
