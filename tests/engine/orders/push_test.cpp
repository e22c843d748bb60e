// The cashier's pushes: dispatch by mode and business type, the sales merge, the announcement triggers
// it runs, the item trace of pushed lines, and the queue, pickup, call and setting pushes.
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_trace_rows.h"
#include "engine_rig.h"
#include "golden/golden.h"
#include "log_capture.h"
#include "merrow/database/adapters/sqlite_adapter_base.h"
#include "merrow/log/console.h"
#include "orders_turn.h"
#include "test_pictures.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

QString at(const EngineRig &rig, double minutesAgo)
{
    return rig.clock.now().addMSecs(qint64(-minutesAgo * 60'000)).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

Json sales(Json lines, Json heads = Json::array(), Json tables = Json::array())
{
    return Json{
        {"pos_salesTable", std::move(tables)}, {"pos_salesh", std::move(heads)}, {"pos_salesdetail", std::move(lines)}};
}

// Captures the console lines for as long as it lives.
struct ConsoleCapture
{
    QStringList lines;
    ConsoleCapture()
    {
        merrow::setConsoleSink([this](const QString &l) { lines.append(l); });
    }
    ~ConsoleCapture() { merrow::setConsoleSink({}); }
};

// What a frame's text holds, counted on its JSON as the frame limits weigh it: its UTF-8 bytes, its values (the
// frame itself, every member and every list entry), the entries of its longest list, and the compact JSON
// text of its largest list entry.
struct FrameFigures
{
    qint64 bytes = 0;
    qint64 values = 0;
    qint64 longestList = 0;
    qint64 largestEntry = 0;

    static FrameFigures of(const Json &frame)
    {
        FrameFigures f;
        f.bytes = merrow::jsonDump(frame).toUtf8().size();
        f.count(frame);
        return f;
    }

private:
    void count(const Json &v)
    {
        ++values;
        if (v.is_array()) {
            longestList = qMax(longestList, qint64(v.size()));
            for (const Json &entry : v)
                largestEntry = qMax(largestEntry, qint64(merrow::jsonDump(entry).toUtf8().size()));
        }
        if (v.is_structured())
            for (const Json &child : v)
                count(child);
    }
};

// Waits until the item trace of the pushes so far is written.
void awaitPushTraces(EngineRig &rig)
{
    kdstest::awaitTask(rig.database->pushTracesWritten());
    rig.settle();
}

// n dish lines of order O1, the first of each four taken into making and the second served.
Json manyLines(const EngineRig &rig, int n)
{
    Json lines = Json::array();
    for (int i = 0; i < n; ++i)
        lines.push_back(dishMap(u"M%1"_s.arg(i), u"O1"_s, at(rig, 1), [i](Json &m) {
            m["productionNum"] = i % 4 == 0 ? 1.0 : 0.0;
            m["crossoutNum"] = i % 4 == 1 ? 1.0 : 0.0;
        }));
    return lines;
}

// Takes the baseline: a first push that is never announced.
void baseline(EngineRig &rig)
{
    rig.push(u"PUSHSALESUPDATE"_s,
             sales(Json::array({dishMap(u"B1"_s, u"O1"_s, at(rig, 1))}), Json::array({headMap(u"O1"_s)}),
                   Json::array({tableMap(u"T1"_s, u"O1"_s, u"A1"_s)})));
    rig.audio.clear();
}

// Pushes that label, relabel, copy and move (tables, heads, origin orders), with a write's reply rewriting one
// line after the fourth: the same lists whichever way they are merged.
constexpr qsizetype rewrittenAfter = 3;
QList<Json> mergeSequence()
{
    QList<Json> contents;
    for (int n = 1; n <= 6; ++n) {
        const QString o = u"O%1"_s.arg(n);
        contents.append(sales(Json::array({dishMap(u"L%1a"_s.arg(n), o, u"t"_s), dishMap(u"L%1b"_s.arg(n), o, u"t"_s)}),
                              Json::array({headMap(o)}),
                              Json::array({tableMap(u"T%1"_s.arg(n), o, u"桌%1"_s.arg(n))})));
    }
    Json relabel = headMap(u"O2"_s);
    relabel["serialNum"] = "X2";
    relabel["remark"] = "备注";
    contents.append(sales(Json::array(), Json::array({relabel}), Json::array({tableMap(u"T3"_s, u"O3"_s, u"新桌"_s)})));
    Json copy = headMap(u"O9"_s);
    copy["originSalesId"] = "O4";
    copy["orderType"] = "C";
    contents.append(sales(Json::array({dishMap(u"L1a"_s, u"O1"_s, u"t"_s, [](Json &m) { m["crossoutNum"] = 1.0; })}),
                          Json::array({copy})));
    // Table T6 moves to order O5, whose last table it now is.
    contents.append(sales(Json::array(), Json::array(), Json::array({tableMap(u"T6"_s, u"O5"_s, u"移桌"_s)})));
    return contents;
}

SalesDetail rewrittenLine()
{
    return SalesDetail::fromMap(dishMap(u"L2a"_s, u"O2"_s, u"t"_s));
}

// The lists after mergeSequence, each push merged afresh over the last lists, against the display's.
void checkMergeSequence(const EngineRig &rig)
{
    const QList<Json> contents = mergeSequence();
    KdsSalesMerge fresh;
    QList<KdsLine> lines;
    QList<Shared<Salesh>> heads;
    QList<Shared<SalesTable>> tables;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        fresh = KdsSalesMerge();
        fresh.begin(decodeSalesUpdate(contents[i]).sales.get(), lines, heads, tables, {});
        fresh.mergeNewLines();
        lines = fresh.lines();
        heads = fresh.heads();
        tables = fresh.tables();
        if (i == rewrittenAfter)
            for (KdsLine &l : lines)
                if (l->id == u"L2a"_s)
                    l = KdsLine(rewrittenLine());
    }
    QCOMPARE(valuesOf(rig.s().salesDetailList), valuesOf(lines));
    QCOMPARE(rig.s().salesDetailList[4]->showTableName, u"新桌"_s); // O3's lines follow their table
    QCOMPARE(rig.s().salesDetailList[2]->serialNum, u"X2"_s);
    QCOMPARE(rig.s().salesDetailList[6]->orgSalesFlag, u"1"_s); // O4 became an origin order
    QCOMPARE(rig.s().salesDetailList[8]->showTableName, u"移桌"_s);
    QCOMPARE(rig.s().salesDetailList[10]->showTableName, u"桌6"_s); // O6 lost its table: its lines keep their label
}

} // namespace

class PushTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dispatch_data()
    {
        QTest::addColumn<SysModelType>("mode");
        QTest::addColumn<QString>("biz");
        QTest::addColumn<QString>("msgType");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QString>("trace"); // a log or console line that must appear
        QTest::newRow("kds sales") << SysModelType::kds << u"PUSHSALESUPDATE"_s << u"MobileKds"_s << true
                                   << u"[KDS_WS] 收到 PUSHSALESUPDATE 推送"_s;
        QTest::newRow("kds any case") << SysModelType::kds << u"PUSHSALESUPDATE"_s << u"MOBILEKDS"_s << true << u""_s;
        QTest::newRow("kds ignores MobileKqd")
            << SysModelType::kds << u"PUSHSALESUPDATE"_s << u"MobileKqd"_s << false
            << u"[KDS_WS] 过滤 PUSHSALESUPDATE: msgType=MobileKqd（KDS 模式仅处理 MobileKDS）"_s;
        QTest::newRow("unknown msgType") << SysModelType::tv << u"PUSHSALESUPDATE"_s << u"Web"_s << false
                                         << u"[KDS_WS] 过滤 PUSHSALESUPDATE: msgType=Web（非当前项目支持的 msgType）"_s;
        QTest::newRow("tv merges MobileKds")
            << SysModelType::tv << u"PUSHSALESUPDATE"_s << u"MobileKds"_s << true << u""_s;
        QTest::newRow("kds table timeout")
            << SysModelType::kds << u"RETURNTABLEVIEW"_s << u"MobileKds"_s << false << u"[WS] 收到餐桌超时通知: "_s;
        QTest::newRow("kds other") << SysModelType::kds << u"UPDATEQUEUE"_s << u"MobileKds"_s << false
                                   << u"[WS] KDS 模式未处理的 push: UPDATEQUEUE"_s;
        QTest::newRow("tv other") << SysModelType::tv << u"PUSHUPDATE"_s << u"MobileKds"_s << false
                                  << u"[WS] TV/KQD 模式未处理的 push: PUSHUPDATE"_s;
        QTest::newRow("kdm skips") << SysModelType::kdm << u"PUSHSALESUPDATE"_s << u"MobileKdm"_s << false
                                   << u"[WS] KDM 模式跳过 push: PUSHSALESUPDATE"_s;
        QTest::newRow("ksm merges sales") << SysModelType::ksm << u"PUSHSALESUPDATE"_s << u"MobileKds"_s << true
                                          << u"[KDS_WS] 收到 PUSHSALESUPDATE 推送"_s;
        QTest::newRow("ksm skips the rest") << SysModelType::ksm << u"UPDATEQUEUE"_s << u"MobileKsm"_s << false
                                            << u"[WS] KSM 模式跳过 push: UPDATEQUEUE"_s;
    }
    void dispatch()
    {
        QFETCH(SysModelType, mode);
        QFETCH(QString, biz);
        QFETCH(QString, msgType);
        QFETCH(bool, merged);
        QFETCH(QString, trace);
        EngineRig rig;
        rig.configure([mode](KdsConfig &c) { c.sysModelType = mode; });
        const auto logs = LogCapture::attach();
        ConsoleCapture console;
        rig.push(biz, sales(Json::array({dishMap(u"L1"_s, u"O1"_s, at(rig, 1))})), msgType);
        QCOMPARE(rig.s().salesDetailList.size(), merged ? 1 : 0);
        if (!trace.isEmpty())
            QVERIFY2(!logs->starting(trace).isEmpty()
                         || std::any_of(console.lines.cbegin(), console.lines.cend(),
                                        [&trace](const QString &l) { return l.startsWith(trace); }),
                     qPrintable(trace));
    }

    // A push logs what it carried and what it changed (ids and counts), never the whole store again.
    void log_namesWhatThePushChanged()
    {
        EngineRig rig;
        baseline(rig);
        const auto logs = LogCapture::attach();
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(Json::array({dishMap(u"B1"_s, u"O1"_s, at(rig, 1)), dishMap(u"N1"_s, u"O2"_s, at(rig, 0)),
                                    dishMap(u"N2"_s, u"O2"_s, at(rig, 0))}),
                       Json::array({headMap(u"O2"_s)}), Json::array({tableMap(u"T2"_s, u"O2"_s, u"A2"_s)})));
        const auto changed = logs->matching(u"[KDS] PUSHSALESUPDATE 变更"_s);
        QCOMPARE(changed.size(), 1);
        const Json &data = *changed.first().data;
        QCOMPARE(data["明细"], Json::array({"B1", "N1", "N2"}));
        QCOMPARE(data["订单"], Json::array({"O2"}));
        QCOMPARE(data["桌台"], Json::array({"T2"}));
        QCOMPARE(data["明细数"], Json::array({1, 3}));
        QCOMPARE(data["订单数"], Json::array({1, 2}));
        QCOMPARE(data["桌台数"], Json::array({1, 2}));
        QVERIFY(logs->starting(u"[KDS] PUSHSALESUPDATE 商品明细"_s).isEmpty());
        QVERIFY(logs->starting(u"[KDS] PUSHSALESUPDATE 订单明细"_s).isEmpty());
    }

    // Tables replace by id or are appended unless hidden; heads replace by id; lines relabel from both.
    void merge_tablesHeadsAndLabels()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.dwTableIsshowMap = uR"({"THID":1})"_s; });
        baseline(rig);
        Json renamed = tableMap(u"T1"_s, u"O1"_s, u"A9"_s);
        Json hidden = tableMap(u"T2"_s, u"O2"_s, u"H1"_s, u"THID"_s);
        Json head = headMap(u"O1"_s);
        head["serialNum"] = "88";
        head["remark"] = "打包";
        // No dish lines: the known line is still relabelled from the pushed table and head.
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array(), Json::array({head}), Json::array({renamed, hidden})));
        const KdsState &s = rig.s();
        QCOMPARE(s.salesTableList.size(), 1);
        QCOMPARE(s.salesTableList.first()->tableName, u"A9"_s);
        QCOMPARE(s.saleshList.size(), 1);
        const SalesDetail &line = *s.salesDetailList.first();
        QCOMPARE(line.showTableName, u"A9"_s);
        QCOMPARE(line.serialNum, u"88"_s);
        QCOMPARE(line.allRemark, u"打包"_s);
        // A known table of a hidden table id is still replaced.
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(Json::array(), Json::array(), Json::array({tableMap(u"T1"_s, u"O1"_s, u"A9"_s, u"THID"_s)})));
        QCOMPARE(rig.s().salesTableList.first()->tableId, u"THID"_s);
        // optSalesTable when pos_salesTable is empty.
        rig.push(u"PUSHSALESUPDATE"_s,
                 Json{{"pos_salesTable", Json::array()},
                      {"optSalesTable", Json::array({tableMap(u"T3"_s, u"O3"_s, u"C3"_s)})}});
        QCOMPARE(rig.s().salesTableList.size(), 2);
    }

    void merge_lines_data()
    {
        QTest::addColumn<Json>("pushed");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<std::optional<qint64>>("timeoutOfB1");
        QTest::addColumn<double>("qtyOfN");
        const Json known = dishMap(u"B1"_s, u"O1"_s, u"t"_s, [](Json &m) { m.erase("timeout"); });
        QTest::newRow("known line without timeout keeps the old one")
            << Json::array({known}) << QStringList{u"B1"_s} << std::optional<qint64>(15) << 0.0;
        QTest::newRow("new deleted line is not added")
            << Json::array({dishMap(u"N"_s, u"O1"_s, u"t"_s, [](Json &m) { m["isDelete"] = 1; })})
            << QStringList{u"B1"_s} << std::optional<qint64>(15) << 0.0;
        QTest::newRow("known line turns deleted")
            << Json::array({dishMap(u"B1"_s, u"O1"_s, u"t"_s, [](Json &m) { m["isDelete"] = 1; })})
            << QStringList{u"B1"_s} << std::optional<qint64>(15) << 0.0;
        QTest::newRow("twice in one push: the later wins") << Json::array(
            {dishMap(u"N"_s, u"O1"_s, u"t"_s), dishMap(u"N"_s, u"O1"_s, u"t"_s, [](Json &m) { m["salesQty"] = 4.0; })})
                                                           << QStringList{u"B1"_s, u"N"_s} << std::optional<qint64>(15)
                                                           << 4.0;
    }
    void merge_lines()
    {
        QFETCH(Json, pushed);
        QFETCH(QStringList, ids);
        QFETCH(std::optional<qint64>, timeoutOfB1);
        QFETCH(double, qtyOfN);
        EngineRig rig;
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(Json::array({dishMap(u"B1"_s, u"O1"_s, u"t"_s, [](Json &m) { m["timeout"] = 15; })})));
        rig.push(u"PUSHSALESUPDATE"_s, sales(pushed));
        QCOMPARE(idsOf(rig.s().salesDetailList), ids);
        QCOMPARE(rig.s().salesDetailList.first()->timeout, timeoutOfB1);
        if (ids.size() > 1)
            QCOMPARE(rig.s().salesDetailList.last()->salesQty, qtyOfN);
    }

    // The incremental merge (indexes kept between pushes, only touched orders relabelled) ends where a
    // merge from scratch of the same pushes ends, also after the state was changed by someone else.
    void incrementalMerge_equalsAFullOne()
    {
        EngineRig rig;
        const QList<Json> contents = mergeSequence();
        for (qsizetype i = 0; i < contents.size(); ++i) {
            rig.push(u"PUSHSALESUPDATE"_s, contents[i]);
            // Someone else rewrites the lines once in the middle: the next push starts over.
            if (i == rewrittenAfter)
                rig.loads->updateLocalSalesDetail({rewrittenLine()});
        }
        checkMergeSequence(rig);
    }

    // Large pushes merged aside: the board's thread is free meanwhile, and what comes meanwhile (pushes, a
    // write's reply, a load) lands after them in the order it came, as if each had been merged at once.
    void asideMerge_keepsTheOrderOfWhatCame()
    {
        const qsizetype threshold = KdsOrderLoads::asideMergeLines;
        const auto restore = qScopeGuard([threshold] { KdsOrderLoads::asideMergeLines = threshold; });
        KdsOrderLoads::asideMergeLines = 1; // every push with a line goes aside
        EngineRig rig;
        const QList<Json> contents = mergeSequence();
        rig.push(u"PUSHSALESUPDATE"_s, contents[0]);
        QVERIFY(rig.s().salesDetailList.isEmpty()); // not merged yet: the thread went on
        QVERIFY(rig.loads->ordersBusy());
        for (qsizetype i = 1; i < contents.size(); ++i) {
            rig.push(u"PUSHSALESUPDATE"_s, contents[i]);
            if (i == rewrittenAfter)
                rig.loads->updateLocalSalesDetail({rewrittenLine()});
        }
        QVERIFY(rig.s().salesDetailList.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return rig.s().salesDetailList.size() == 12; }, 10'000));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.loads->ordersBusy(), 10'000);
        checkMergeSequence(rig);
        QVERIFY(rig.detachedErrors.isEmpty());
    }

    // A logout while a push is merged aside, and a push after it: nothing is dropped, each lands in the order it
    // came (the first push's orders, then the emptied state, then the second push's), as if each had been applied
    // at once.
    void asideMerge_neverDropped_aResetLandsAfterIt()
    {
        const qsizetype threshold = KdsOrderLoads::asideMergeLines;
        const auto restore = qScopeGuard([threshold] { KdsOrderLoads::asideMergeLines = threshold; });
        KdsOrderLoads::asideMergeLines = 1;
        EngineRig rig;
        QList<QStringList> published;
        QObject::connect(&rig.state, &KdsStateNotifier::changed, &rig.state, [&rig, &published](unsigned slices) {
            if (slices & unsigned(KdsStateSlice::orders))
                published.append(idsOf(rig.s().salesDetailList));
        });
        const QList<Json> contents = mergeSequence();
        rig.push(u"PUSHSALESUPDATE"_s, contents[0]);
        QVERIFY(rig.loads->ordersBusy());
        rig.state.resetData(); // the drawer's logout
        rig.push(u"PUSHSALESUPDATE"_s, contents[1]);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.loads->ordersBusy(), 10'000);
        QCOMPARE(published, (QList<QStringList>{{u"L1a"_s, u"L1b"_s}, {}, {u"L2a"_s, u"L2b"_s}}));
        QVERIFY(rig.detachedErrors.isEmpty());
    }

    void malformedContent_keepsTheState()
    {
        EngineRig rig;
        baseline(rig);
        const KdsState before = rig.s();
        for (const Json &bad : {Json{{"pos_salesdetail", Json::object()}}, Json{{"pos_salesh", Json::array({1})}},
                                Json{{"pos_salesTable", "x"}}}) {
            bool threw = false;
            try {
                rig.push(u"PUSHSALESUPDATE"_s, bad);
            } catch (const std::exception &) {
                threw = true;
            }
            QVERIFY(threw);
            QCOMPARE(rig.s().salesDetailList, before.salesDetailList);
            QCOMPARE(rig.s().saleshList, before.saleshList);
        }
    }

    // A pickup push with one part that does not read: it fails the step that needs that part, with the
    // reader's text, after the steps before it took effect and before any after it. The steps run in this
    // order: the order lists merged, the digital menus, the pickup heads, the queues, the call.
    void malformedPush_failsItsOwnStep_data()
    {
        QTest::addColumn<QString>("part"); // the key replaced, "" for none
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error"); // a piece of the error's text, "" when nothing fails
        QTest::addColumn<QString>("effects");
        QTest::newRow("sound") << ""
                               << ""
                               << ""
                               << "lines menus pickup queues call";
        QTest::newRow("lines not a list") << "pos_salesdetail"
                                          << R"({"id":"L1"})"
                                          << R"("pos_salesdetail" is not a list)"
                                          << "";
        QTest::newRow("a head that is not a map") << "pos_salesh"
                                                  << "[1]"
                                                  << R"("pos_salesh" holds an entry that is not a map)"
                                                  << "";
        QTest::newRow("a line that does not read") << "pos_salesdetail"
                                                   << R"([{"id":"L1","isDelete":"x"}])"
                                                   << "isDelete"
                                                   << "";
        QTest::newRow("a menu that is not a map") << "pos_digital_menu"
                                                  << R"([{"id":"M1"},7])"
                                                  << R"("pos_digital_menu" holds an entry that is not a map)"
                                                  << "lines";
        // Lenient parts (a head reads whatever its fields hold): what is not a map is left out, a part of the
        // wrong kind is taken as absent.
        QTest::newRow("a pickup head that is not a map") << "pos_salesH"
                                                         << R"([5,{"id":"P1"}])"
                                                         << ""
                                                         << "lines menus pickup queues call";
        QTest::newRow("queues not a list") << "pos_queueOrder"
                                           << "{}"
                                           << ""
                                           << "lines menus pickup call";
        QTest::newRow("a call that is not a map") << "callInfo"
                                                  << "[1]"
                                                  << ""
                                                  << "lines menus pickup queues";
    }
    void malformedPush_failsItsOwnStep()
    {
        QFETCH(QString, part);
        QFETCH(QString, value);
        QFETCH(QString, error);
        QFETCH(QString, effects);
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::kqd; });
        Json content{{"pos_salesh", Json::array({headMap(u"O1"_s)})},
                     {"pos_salesdetail", Json::array({dishMap(u"L1"_s, u"O1"_s, at(rig, 1))})},
                     {"pos_digital_menu", Json::array({{{"id", "M1"}}})},
                     {"pos_salesH", Json::array({headMap(u"P1"_s)})},
                     {"pos_queueOrder", Json::array({{{"id", "Q1"}, {"queueName", "小桌"}}})},
                     {"pos_queueOrderDetail", Json::array({{{"queueId", "Q1"}, {"queueNo", "A1"}, {"callNum", 0}}})},
                     {"callInfo", {{"queueNo", "S1"}}}};
        if (!part.isEmpty())
            content[part.toStdString()] = Json::parse(value.toStdString());
        QString thrown;
        try {
            rig.push(u"PUSHSALESUPDATE"_s, content, u"MobileKqd"_s);
        } catch (const std::exception &e) {
            thrown = QString::fromUtf8(e.what());
        }
        QCOMPARE(thrown.isEmpty(), error.isEmpty());
        QVERIFY2(thrown.contains(error), qPrintable(thrown));
        QStringList seen;
        if (!rig.s().salesDetailList.isEmpty())
            seen.append(u"lines"_s);
        if (!rig.kdm.state().menuList.isEmpty())
            seen.append(u"menus"_s);
        if (!rig.kqd.state().kqdSalesh.isEmpty())
            seen.append(u"pickup"_s);
        if (!rig.kqd.state().showQueueOrderList.isEmpty())
            seen.append(u"queues"_s);
        if (rig.kqd.state().callEventNonce == 1)
            seen.append(u"call"_s);
        QCOMPARE(seen.join(u' '), effects);
    }

    // Over the socket: a malformed push reaches the link's error report, a good one the state.
    void pushesOverTheLink()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        QList<WsError> errors;
        QObject::connect(&rig.ws, &KdsWsService::errorOccurred, &rig.ws,
                         [&errors](const WsError &e) { errors.append(e); });
        rig.cashier.pushSalesUpdate(Json{{"pos_salesdetail", "nope"}});
        QVERIFY(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 3000));
        QCOMPARE(errors.first().code, WsErrorCode::pushFailed);
        QVERIFY(errors.first().text.startsWith(u"消息解析错误: "_s));
        QVERIFY(rig.ws.isConnected());
        rig.cashier.pushSalesUpdate(rig.restaurant.newOrder());
        QVERIFY(QTest::qWaitFor([&] { return !rig.s().salesDetailList.isEmpty(); }, 3000));
        QVERIFY(!rig.s().showPagingCateList.isEmpty());
    }

    void announcements_newOrderAndAddedDishes()
    {
        EngineRig rig;
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({dishMap(u"B1"_s, u"O1"_s, at(rig, 1))})));
        QVERIFY(rig.audio.calls().isEmpty()); // the first batch after a start is the baseline

        // One new order and two dishes added to a known order: only the new order is spoken.
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(Json::array({dishMap(u"A1"_s, u"O1"_s, at(rig, 0)), dishMap(u"N1"_s, u"O2"_s, at(rig, 0)),
                                    dishMap(u"A2"_s, u"O1"_s, at(rig, 0))})));
        QCOMPARE(rig.audio.kinds(), QStringList{u"newOrder"_s});
        QCOMPARE(*rig.audio.calls().first().line.id, u"N1"_s);
        rig.audio.clear();
        // Added dishes only: the last one is spoken.
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(Json::array({dishMap(u"A3"_s, u"O1"_s, at(rig, 0)), dishMap(u"A4"_s, u"O2"_s, at(rig, 0))})));
        QCOMPARE(rig.audio.kinds(), QStringList{u"addItem"_s});
        QCOMPARE(*rig.audio.calls().first().line.id, u"A4"_s);
        rig.audio.clear();
        // Hidden or deleted new lines say nothing; a line without an order is a new order.
        rig.configure([](KdsConfig &c) { c.dwCategoryIsshowMap = uR"({"C1":1})"_s; });
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(Json::array(
                     {dishMap(u"H1"_s, u"O5"_s, at(rig, 0)), dishMap(u"D1"_s, u"O6"_s, at(rig, 0), [](Json &m) {
                          m["isDelete"] = 1;
                          m["cateId"] = "C2";
                      })})));
        QVERIFY(rig.audio.calls().isEmpty());
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(Json::array({dishMap(u"E1"_s, u""_s, at(rig, 0), [](Json &m) { m["cateId"] = "C2"; })})));
        QCOMPARE(rig.audio.kinds(), QStringList{u"newOrder"_s});
        rig.audio.clear();

        // After the link dropped, the first batch is a baseline again.
        rig.loads->markSalesDataUnsynced();
        rig.configure([](KdsConfig &c) { c.dwCategoryIsshowMap.reset(); });
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({dishMap(u"X1"_s, u"O8"_s, at(rig, 0))})));
        QVERIFY(rig.audio.calls().isEmpty());
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({dishMap(u"X2"_s, u"O9"_s, at(rig, 0))})));
        QCOMPARE(rig.audio.kinds(), QStringList{u"newOrder"_s});
    }

    void announcements_neverInOtherModes()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::tv; });
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({dishMap(u"B1"_s, u"O1"_s, at(rig, 1))})));
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({dishMap(u"N1"_s, u"O2"_s, at(rig, 0))})));
        QVERIFY(rig.audio.calls().isEmpty());
        QVERIFY(!rig.loads->detailsSynced());
    }

    void announcements_rushAndCalled()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) {
            c.kdsUrgeVoiceEnabled = true;
            c.kdsCalledVoiceEnabled = true;
        });
        auto line = [&rig](qint64 urge, const char *called) {
            return dishMap(u"L1"_s, u"O1"_s, at(rig, 1), [urge, called](Json &m) {
                m["urgeCount"] = urge;
                m["isCalledDish"] = called;
            });
        };
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({line(1, "0")}))); // baselines of both checks
        QVERIFY(rig.loads->statusSynced());
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({line(3, "1")})));
        QCOMPARE(rig.audio.kinds(), (QStringList{u"calledDish"_s, u"urge"_s}));
        QCOMPARE(rig.audio.calls()[1].count, 3);
        rig.audio.clear();
        rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({line(3, "1")})));
        QVERIFY(rig.audio.calls().isEmpty());
    }

    // Three lines become overdue at once: one announcement with the count 3 for the earliest; none while
    // they stay overdue; again after the option went off and on.
    void timeoutAnnouncement()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) {
            c.kdsTimeoutEnabled = true;
            c.secondaryTimeout = 10;
            c.thirdTimeout = 5;
        });
        Json lines = Json::array();
        const double ages[] = {7, 9, 8};
        for (int i = 0; i < 3; ++i)
            lines.push_back(dishMap(u"L%1"_s.arg(i), u"O1"_s, at(rig, ages[i]), [](Json &m) { m["timeout"] = 10; }));
        rig.push(u"PUSHSALESUPDATE"_s,
                 sales(lines, Json::array({headMap(u"O1"_s)}), Json::array({tableMap(u"T1"_s, u"O1"_s, u"A8"_s)})));
        QVERIFY(rig.audio.calls().isEmpty());
        rig.clock.advance(3 * 60'000);
        rig.display->getShowData({.source = u"TIMER"_s});
        QCOMPARE(rig.audio.kinds(), QStringList{u"timeout"_s});
        QCOMPARE(rig.audio.calls().first().count, 3);
        QCOMPARE(*rig.audio.calls().first().line.id, u"L1"_s);
        QCOMPARE(rig.audio.calls().first().label, u"A8"_s);
        rig.display->getShowData({.source = u"TIMER"_s});
        QCOMPARE(rig.audio.calls().size(), 1);
        rig.configure([](KdsConfig &c) { c.kdsTimeoutEnabled = false; });
        rig.display->getShowData({.source = u"TIMER"_s});
        rig.configure([](KdsConfig &c) { c.kdsTimeoutEnabled = true; });
        rig.display->getShowData({.source = u"TIMER"_s});
        QCOMPARE(rig.audio.calls().size(), 2);
    }

    void addDishWindow()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.addDishWindowMinutes = 10; });
        kdstest::inOrdersTurn(rig.state, [&] {
            rig.state.updateSalesDetailList(toLines({
                SalesDetail::fromMap(dishMap(u"edge"_s, u"O1"_s, at(rig, 10))),
                SalesDetail::fromMap(dishMap(u"old"_s, u"O1"_s, at(rig, 11))),
                SalesDetail::fromMap(dishMap(u"future"_s, u"O1"_s, at(rig, -2))),
                SalesDetail::fromMap(dishMap(u"bad"_s, u"O1"_s, u"soon"_s)),
                SalesDetail::fromMap(dishMap(u"gone"_s, u"O1"_s, at(rig, 1), [](Json &m) { m["isDelete"] = 1; })),
            }));
        });
        const QSet<QString> ids = rig.display->computeAddDishIds();
        QCOMPARE(ids, (QSet<QString>{u"edge"_s, u"future"_s}));
    }

    void settingPush_appliesAllowedKeysOnly()
    {
        EngineRig rig;
        const auto logs = LogCapture::attach();
        const QString staffBefore = rig.config->state().savedStaffCode;
        rig.push(u"UPDATESYSSETTING"_s,
                 Json{{"data",
                       {{"ORDER_ROWS_NUM", 2},
                        {"SAVED_STAFF_CODE", "9999"},
                        {"SAVED_PASSWORD", "x"},
                        {"SYS_MODEL_TYPE", "TV"},
                        {"DEVICE_ID", "evil"}}}});
        rig.settle();
        QCOMPARE(rig.config->state().orderRowsNum, 2);
        QCOMPARE(rig.config->state().savedStaffCode, staffBefore);
        QCOMPARE(rig.config->state().sysModelType, SysModelType::kds);
        QCOMPARE(logs->starting(u"[KDS_WS] 设置推送拒绝修改本机专属配置: "_s).size(), 4);
        for (const auto &r : logs->starting(u"[KDS_WS] 设置推送拒绝修改本机专属配置: "_s))
            QVERIFY(!r.message.contains(u"9999"_s) && !r.data); // the key only, never the value
    }

    // Templates that arrive by a settings push are held to the editor's picture limits when they are stored:
    // the oversized picture is left out, logged, and the rest of the templates and settings stay.
    void settingPush_templatePicturesHeldToTheEditorsLimits()
    {
        EngineRig rig;
        const auto logs = LogCapture::attach();
        Json templates = Json::parse(R"({"kitchen":[{"id":"k1","name":"厨房","paperWidth":80,"lines":[],
            "header":{"elements":[{"type":"image","data":"","widthMm":40,"heightMm":40,"align":"center"},
                                  {"type":"image","data":"","widthMm":40,"heightMm":40,"align":"center"}]},
            "footer":{"elements":[]}}]})");
        templates["kitchen"][0]["header"]["elements"][0]["data"] = kdstest::pictureBase64(4097, 10);
        templates["kitchen"][0]["header"]["elements"][1]["data"] = kdstest::pictureBase64(200, 80);
        const QString kept = kdstest::pictureBase64(200, 80);
        rig.push(u"UPDATESYSSETTING"_s,
                 Json{{"data", {{"ORDER_ROWS_NUM", 2}, {"PRINT_TEMPLATE_JSON", merrow::jsonDump(templates)}}}});
        rig.settle();
        QTRY_VERIFY(!rig.config->checkingPictures());
        QCOMPARE(rig.config->state().orderRowsNum, 2);
        const Json stored = Json::parse(rig.config->state().printTemplateJson.toStdString());
        QCOMPARE(stored["kitchen"][0]["header"]["elements"][0]["data"], Json(""));
        QCOMPARE(stored["kitchen"][0]["header"]["elements"][1]["data"], Json(kept));
        QCOMPARE(stored["kitchen"][0]["name"], Json("厨房"));
        const auto warned = logs->starting(u"[打印] 模板图片超出限制，已移除"_s);
        QCOMPARE(warned.size(), 1);
        QCOMPARE((*warned.first().data)["images"], Json("kitchen[0].header.elements[0]: too many pixels"));
    }

    // Each value of a settings push is read by its setting's own rule (a grid count from a text, a missing
    // key left alone), and the stored configuration text comes out exactly as before.
    void settingPush_storesTheSameText()
    {
        EngineRig rig;
        rig.push(u"UPDATESYSSETTING"_s,
                 Json{{"data",
                       {{"ROW_NUM", "7"},
                        {"COLUMN_NUM", 40},
                        {"BG_BLACK", true},
                        {"KDS_ADD_DISH_WINDOW", 90},
                        {"LANGSET", 12},
                        {"KDS_VOICE_RATE", 1},
                        {"KDS_QUEUE_CALLING", "请取餐"},
                        {"DW_CATEGORY_ISSHOW_MAP", "{\"c1\":false}"},
                        {"NOT_A_SETTING", "x"}}}});
        rig.settle();
        QCOMPARE(rig.config->state().rowNum, 7);
        QCOMPARE(rig.config->state().columnNum, 12);
        const std::optional<QString> stored =
            rig.configStore.preferences.getString(QString::fromLatin1(KdsConfigNotifier::configKey));
        QVERIFY(stored);
        KDS_VERIFY_GOLDEN(u"setting_push_stored_text"_s, (Json{{"kds_config", *stored}}));
        // A value of the wrong kind changes nothing.
        rig.push(u"UPDATESYSSETTING"_s, Json{{"data", {{"BG_BLACK", "yes"}, {"ROW_NUM", 3}}}});
        rig.settle();
        QCOMPARE(rig.config->state().rowNum, 7);
        QVERIFY(rig.config->state().bgBlack);
    }

    void queuePush_rebuildsTheQueueBoard()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::tv; });
        Json queues = Json::array();
        Json tickets = Json::array();
        for (int q = 1; q <= 8; ++q) {
            queues.push_back(Json{{"id", u"Q%1"_s.arg(q)}, {"queueName", u"队列%1"_s.arg(q)}});
            // Queue 8's only ticket is called: it is left out.
            tickets.push_back(
                Json{{"queueId", u"Q%1"_s.arg(q)}, {"queueNo", u"A%1"_s.arg(q)}, {"callNum", q == 8 ? 1 : 0}});
        }
        tickets.push_back(Json{{"queueId", "Q1"},
                               {"queueNo", "A8"},
                               {"callNum", 2},
                               {"lastUpdateTime", "2026-12-14 09:20:00"},
                               {"personNum", 4}});
        tickets.push_back(Json{{"queueId", "Q1"}, {"queueNo", "X1"}, {"callNum", 0}, {"isDelete", 1}});
        rig.cashier.setReply(u"LOADDATA"_s,
                             FakeReply::ok(Json{{"pos_queueOrder", queues}, {"pos_queueOrderDetail", tickets}}));
        rig.push(u"UPDATEQUEUE"_s, Json::object());
        QVERIFY(QTest::qWaitFor([&] { return !rig.kqd.state().showQueueOrderList.isEmpty(); }, 3000));
        const KqdState &k = rig.kqd.state();
        QCOMPARE(k.showQueueOrderList.size(), 2);
        QCOMPARE(k.showQueueOrderList[0].size(), 6);
        QCOMPARE(k.showQueueOrderList[1].size(), 1);
        QCOMPARE(k.showQueueOrderList[0][0].queueDetailList.size(), 1); // the deleted ticket is gone
        QCOMPARE(k.callNumberList, (QList<CalledNumber>{CalledNumber{u"A8"_s, u"4"_s}})); // the later one
    }

    // Each bound of the frame limits, at the bound and one past it, with the frame read where it arrives and
    // on the link's reading thread: a push at the bound is merged; one past it is refused before it is read,
    // with a log line, while the link stays up and the board keeps what it showed.
    void framePastALimit_isRefused_theBoardStays_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("readAside");
        const char *names[] = {"text bytes", "values", "list entries", "entry bytes"};
        for (int bound = 0; bound < 4; ++bound) {
            QTest::addRow("%s", names[bound]) << bound << false;
            QTest::addRow("%s, read aside", names[bound]) << bound << true;
        }
    }
    void framePastALimit_isRefused_theBoardStays()
    {
        QFETCH(int, bound);
        QFETCH(bool, readAside);
        EngineRig rig;
        QVERIFY(rig.connectLink());
        if (readAside)
            rig.transport.setReadAsideChars(0);
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        const QList<KdsLine> shown = rig.s().salesDetailList;
        QVERIFY(!shown.isEmpty());
        Json lines = Json::array();
        for (int i = 0; i < 5; ++i)
            lines.push_back(dishMap(u"N%1"_s.arg(i), u"O9"_s, at(rig, 1)));
        const Json frame = rig.cashier.pushFrame(u"PUSHSALESUPDATE"_s, sales(lines, Json::array({headMap(u"O9"_s)})));
        const FrameFigures figures = FrameFigures::of(frame);
        auto limitsAt = [&](qint64 delta) {
            FrameLimits limits;
            qint64 *fields[] = {&limits.textBytes, &limits.values, &limits.listEntries, &limits.entryBytes};
            const qint64 measured[] = {figures.bytes, figures.values, figures.longestList, figures.largestEntry};
            *fields[bound] = measured[bound] + delta;
            return limits;
        };
        QStringList errors;
        QObject::connect(&rig.ws, &KdsWsService::errorOccurred, [&errors](const WsError &e) { errors.append(e.text); });
        const auto logs = LogCapture::attach();

        // One past the bound: refused, logged; the link stays and the board is as it was.
        rig.transport.setFrameLimits(limitsAt(-1));
        rig.cashier.push(frame);
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(u"消息解析错误: "_s));
        QCOMPARE(logs->starting(u"[WS] 收到超出上限的消息，已丢弃"_s).size(), 1);
        QVERIFY(rig.ws.isConnected());
        QCOMPARE(rig.s().salesDetailList, shown);
        QVERIFY(logs->starting(u"[KDS_WS] 收到 PUSHSALESUPDATE 推送"_s).isEmpty());

        // At the bound: merged.
        rig.transport.setFrameLimits(limitsAt(0));
        rig.cashier.push(frame);
        QTRY_COMPARE(rig.s().salesDetailList.size(), shown.size() + 5);
        QCOMPARE(errors.size(), 1);
    }

    void callPush_data()
    {
        QTest::addColumn<Json>("content");
        QTest::addColumn<Json>("call"); // null: no call
        QTest::newRow("first element with its queue name")
            << Json{{"pos_queueOrderDetail", Json::array({{{"queueNo", "A3"}}, {{"queueNo", "A4"}}})},
                    {"pos_queueOrder", Json::array({{{"queueName", "小桌"}}})}}
            << Json{{"queueNo", "A3"}, {"queueName", "小桌"}};
        QTest::newRow("queue as a map") << Json{{"pos_queueOrderDetail", Json::array({{{"queueNo", "A3"}}})},
                                                {"pos_queueOrder", {{"queueName", "大桌"}}}}
                                        << Json{{"queueNo", "A3"}, {"queueName", "大桌"}};
        QTest::newRow("detail as a map") << Json{{"pos_queueOrderDetail", {{"queueNo", "B1"}}}}
                                         << Json{{"queueNo", "B1"}};
        QTest::newRow("empty list") << Json{{"pos_queueOrderDetail", Json::array()}} << Json(nullptr);
    }
    void callPush()
    {
        QFETCH(Json, content);
        QFETCH(Json, call);
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::kqd; });
        const auto logs = LogCapture::attach();
        rig.push(u"UPDATEQUEUECALLNO"_s, content, u"MobileKqd"_s);
        if (call.is_null()) {
            QCOMPARE(rig.kqd.state().callEventNonce, 0);
            QCOMPARE(logs->starting(u"[KDS_WS] callInfo 为 null，跳过 _notifyCall"_s).size(), 1);
            return;
        }
        QCOMPARE(rig.kqd.state().callEventNonce, 1);
        QCOMPARE(*rig.kqd.state().lastCall, QueueCall::fromMap(call));
        QCOMPARE(logs->starting(u"[KQD] notifyCall 完成"_s).size(), 1);
    }

    // A MobileKqd order push rebuilds the pickup lists; a picked-up head keeps its fields; a head sent
    // twice in one push is one card.
    void pickupPush()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::kqd; });
        Json a = headMap(u"P1"_s);
        a["optStatus"] = 1;
        a["salesAmt"] = 30.0;
        Json b = headMap(u"P2"_s);
        b["optStatus"] = 2;
        b["tmpProductionQty"] = 1.0;
        rig.push(u"PUSHSALESUPDATE"_s, Json{{"pos_salesH", Json::array({a, b, b})}}, u"MobileKqd"_s);
        const KqdState &k = rig.kqd.state();
        QCOMPARE(k.kqdSalesh.size(), 2);
        QCOMPARE(k.kqdProduct.size(), 2); // P2 stands in making and ready
        QCOMPARE(k.kqdCrossout.size(), 1);
        QCOMPARE(*k.kqdProduct.first().id, u"P2"_s); // newest first
        QCOMPARE(k.kqdList.size(), 3);

        Json done = Json{{"id", "P1"}, {"optStatus", 3}, {"tmpCrossoutQty", 0.0}};
        rig.push(u"PUSHSALESUPDATE"_s, Json{{"pos_salesH", Json::array({done})}, {"callInfo", {{"queueNo", "S1"}}}},
                 u"MobileKqd"_s);
        const Salesh &picked = k.kqdSalesh.first();
        QCOMPARE(picked.optStatus, 3);
        QCOMPARE(picked.salesAmt, 30.0);
        QCOMPARE(picked.salesNo, u"NOP1"_s);
        QCOMPARE(k.callEventNonce, 1);
        // "mobilekqd" in another case is merged but runs none of the pickup steps.
        rig.push(u"PUSHSALESUPDATE"_s, Json{{"pos_salesH", Json::array({headMap(u"P9"_s)})}}, u"mobilekqd"_s);
        QCOMPARE(k.kqdSalesh.size(), 2);
    }

    // The same line pushed twice unchanged gives one "push" row; a change in quantity a "state" row.
    void pushTrace()
    {
        EngineRig rig(3, true);
        auto push = [&rig](double served) {
            rig.push(u"PUSHSALESUPDATE"_s, sales(Json::array({dishMap(u"L1"_s, u"O1"_s, at(rig, 1), [served](Json &m) {
                         m["crossoutNum"] = served;
                         m["productionNum"] = 1.0;
                         m["salesQty"] = 2.0;
                     })})));
            awaitPushTraces(rig);
        };
        push(0);
        push(0);
        push(1);
        const QList<ItemTraceLog> rows =
            kdstest::awaitTask(rig.database->searchItemTraces(u"L1"_s, std::nullopt, QString(), QString()));
        QStringList events;
        for (const ItemTraceLog &r : rows)
            events.append(r.eventType + u':' + r.stage.value_or(QString()));
        QCOMPARE(events, (QStringList{u"push:"_s, u"make:make"_s, u"state:"_s}));
        QCOMPARE(rows[0].qty, 2.0);
        QCOMPARE(rows[0].qtyDetail, u"{\"total\":2.0,\"returned\":0.0,\"made\":1.0,\"out\":0.0}"_s);
        QCOMPARE(rows[1].result, u"sync"_s);
    }

    // Every row and last quantity the push trace writes, column by column, over a run of pushes: a first push
    // (a line taken into making, one served, one with a negative making, one sent twice, one without an id,
    // one whose making the board traced already), the same push again, changed quantities, and a line whose
    // last quantities were lost.
    void pushTrace_rowsAsWritten()
    {
        EngineRig rig(3, true);
        Staff cook;
        cook.staffCode = u"007"_s;
        cook.staffName = u"张师傅"_s;
        rig.state.updateStaff(cook);
        rig.state.updateShowItemMode(DisplayItemMode::byTable);
        rig.configure([](KdsConfig &c) { c.outModelType = OutModelType::split; });
        const auto line = [&rig](const QString &id, double sold, double making, double served,
                                 std::function<void(Json &)> edit = {}) {
            return dishMap(id, u"O1"_s, at(rig, 1), [=](Json &m) {
                m["salesQty"] = sold;
                m["productionNum"] = making;
                m["crossoutNum"] = served;
                m["salesNo"] = "NO1";
                m["showTableName"] = "大厅1";
                if (edit)
                    edit(m);
            });
        };
        const auto push = [&rig](Json lines) {
            rig.push(u"PUSHSALESUPDATE"_s,
                     sales(std::move(lines), Json::array({headMap(u"O1"_s)}),
                           Json::array({tableMap(u"T1"_s, u"O1"_s, u"A1"_s)})));
            awaitPushTraces(rig);
            rig.clock.advance(60'000);
        };
        ItemTraceLog made = kdsTraceRowOf(*share(SalesDetail::fromMap(line(u"L6"_s, 1, 1, 0))), rig.clock.nowMs(),
                                          kdsClockText(rig.clock), u"make"_s, rig.s(), rig.config->state());
        made.result = u"success"_s;
        (void)kdstest::awaitTask(rig.database->appendItemTrace(made));
        const Json first =
            Json::array({line(u"L1"_s, 3, 1, 0), line(u"L2"_s, 2, 0, 2), line(u"L3"_s, 1, -1, 0),
                         line(u"L4"_s, 1, 0, 0), line(u"L4"_s, 4, 2, 1, [](Json &m) { m.erase("showTableName"); }),
                         line(QString(), 1, 0, 0), line(u"L6"_s, 1, 1, 0)});
        push(first);
        push(first);
        push(Json::array({line(u"L1"_s, 3, 1, 1), line(u"L2"_s, 2, 0, 2)}));
        (void)kdstest::awaitTask(
            rig.database->adapter()->rawUpdate("DELETE FROM item_trace_state WHERE item_id = 'L3'"));
        push(Json::array({line(u"L3"_s, 1, 0, 0)}));
        const merrow::SqlRows rows =
            kdstest::awaitTask(rig.database->adapter()->rawQuery("SELECT * FROM item_trace_log ORDER BY id"));
        const merrow::SqlRows states =
            kdstest::awaitTask(rig.database->adapter()->rawQuery("SELECT * FROM item_trace_state ORDER BY item_id"));
        KDS_VERIFY_GOLDEN(u"push_trace_rows"_s, (Json{{"item_trace_log", rows}, {"item_trace_state", states}}));
    }

    // A push of many lines leaves the UI thread to the board while its trace is written: with the base database
    // held by another writer, the push is handled, the board's timer keeps ticking and nothing is traced yet;
    // once the file is free every line's trace is written, each once, and the same push again adds nothing.
    void pushOfManyLines_tracedAsideWhileTheBoardRuns()
    {
        EngineRig rig(3, true);
        const std::shared_ptr<merrow::SqliteAdapterBase> other = rig.database->adapter()->newConnection();
        other->run("BEGIN IMMEDIATE");
        const int lines = 2000;
        rig.push(u"PUSHSALESUPDATE"_s, sales(manyLines(rig, lines), Json::array({headMap(u"O1"_s)})));
        QVERIFY(rig.s().salesDetailList.size() >= lines);
        int ticks = 0;
        std::unique_ptr<merrow::ClockTimer> board = rig.clock.createTimer();
        QObject::connect(board.get(), &merrow::ClockTimer::timeout, [&ticks] { ++ticks; });
        board->start(10'000);
        rig.runFor(60'000);
        QCOMPARE(ticks, 6);
        QCOMPARE(awaitTask(rig.database->itemTraceLogDao().count()), 0);
        other->run("ROLLBACK");
        awaitPushTraces(rig);
        const auto countOf = [&rig](merrow::SqlText sql) {
            return awaitTask(rig.database->adapter()->rawQuery(sql)).front().at("n").get<qint64>();
        };
        QCOMPARE(countOf("SELECT COUNT(DISTINCT item_id) AS n FROM item_trace_log WHERE event_type = 'push'"), lines);
        QCOMPARE(countOf("SELECT COUNT(*) AS n FROM item_trace_log WHERE event_type = 'push'"), lines);
        QCOMPARE(countOf("SELECT COUNT(*) AS n FROM item_trace_log WHERE event_type = 'make'"), lines / 4);
        QCOMPARE(countOf("SELECT COUNT(*) AS n FROM item_trace_log WHERE event_type = 'crossout'"), lines / 4);
        QCOMPARE(countOf("SELECT COUNT(*) AS n FROM item_trace_state"), lines);
        rig.push(u"PUSHSALESUPDATE"_s, sales(manyLines(rig, lines), Json::array({headMap(u"O1"_s)})));
        awaitPushTraces(rig);
        QCOMPARE(countOf("SELECT COUNT(*) AS n FROM item_trace_log"), lines * 3 / 2);
    }

    void digitalMenuPush()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.kdmCurrentId = u"M2"_s; });
        rig.push(u"PUSHSALESUPDATE"_s,
                 Json{{"pos_digital_menu",
                       Json::array({{{"id", "M1"}, {"status", 1}},
                                    {{"id", "M2"}},
                                    {{"id", "M3"}, {"status", 0}},
                                    {{"id", "M4"}, {"isDelete", 1}}})}});
        QCOMPARE(rig.kdm.state().menuList.size(), 2);
        QCOMPARE(rig.kdm.state().currentId, u"M2"_s);
        rig.configure([](KdsConfig &c) { c.kdmCurrentId = u"gone"_s; });
        rig.push(u"PUSHSALESUPDATE"_s, Json{{"pos_digital_menu", Json::array({{{"id", "M5"}}})}});
        QCOMPARE(rig.kdm.state().currentId, u"M5"_s);
    }
};

KDS_TEST_CLASS(PushTest)
#include "push_test.moc"
