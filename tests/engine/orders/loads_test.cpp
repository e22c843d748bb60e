// The engine's loads against the fake cashier: the sales load and its merge into the state, refusals,
// empty and absent dish lines, the guarded reload, the base data after login, write replies and the
// lookups the writes use.
#include "core/l10n/kds_localizations.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/state/kds_engine_text.h"
#include "engine_rig.h"
#include "log_capture.h"
#include "orders_turn.h"
#include "print_records.h"
#include "records/kds_database.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Fixes the label language to Chinese, so the expected texts in orderLabel_data do not depend on
// the locale of the machine that runs the tests.
const KdsLocalizations &zh()
{
    return KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"zh"_s));
}

// Builds the body of a LOADDATA reply. The arguments run lines, heads, tables, which is not the
// order of the keys. A list left out goes into the reply as an empty array, and the engine treats
// that differently from a missing key, so tests that need a key to be absent write the Json by
// hand.
Json salesReply(Json lines, Json heads = Json::array(), Json tables = Json::array())
{
    return Json{{"pos_salesTable", std::move(tables)},
                {"pos_salesdetail", std::move(lines)},
                {"pos_salesh", std::move(heads)},
                {"pos_staff", Json::array()}};
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. A test that needs the engine builds its own EngineRig, so store, clock and cashier
// start fresh. The static KdsOrderLoads::asideMergeLines is shared between tests, and the one that
// changes it has to put it back.
class LoadsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void salesLoad_fillsTheStateAndAnnouncesNothing()
    {
        // Four open orders instead of the rig's default three, so the sizes checked below follow
        // from this argument.
        EngineRig rig(4);
        QVERIFY(rig.connectLink());
        const auto logs = LogCapture::attach();
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        const KdsState &s = rig.s();
        QCOMPARE(s.saleshList.size(), 4);
        QCOMPARE(s.salesTableList.size(), 4);
        QVERIFY(!s.salesDetailList.isEmpty());
        QVERIFY(!s.showPagingCateList.isEmpty());
        // Compares neighbours, starting at 1 so that i - 1 is valid. Equal times are allowed. The
        // times are compared as text, which sorts correctly because their parts run from year to
        // second at fixed width.
        for (qsizetype i = 1; i < s.saleshList.size(); ++i)
            QVERIFY(s.saleshList[i - 1]->createdTime <= s.saleshList[i]->createdTime);
        // Lines carry their order's table label, remark and serial number.
        QCOMPARE(s.salesDetailList.first()->showTableName, s.salesTableList.first()->showTableName);
        // The fixed "none" printer closes the store printers.
        QCOMPARE(s.posPrinterList.last().id, u"000"_s);
        QCOMPARE(s.posPrinterList.last().name, u"无"_s);
        QVERIFY(rig.audio.calls().isEmpty()); // the first batch is the baseline
        QVERIFY(!logs->starting(u"[KDS] loadSalesData 返回 success=true"_s).isEmpty());
        // Without an argument the load names two lists, yet the lines and tables checked above
        // were filled too: the cashier sends them along with the heads.
        QCOMPARE(rig.cashier.lastRequest(u"LOADDATA"_s)->content, Json::array({"pos_salesh", "pos_staff"}));
    }

    // Once the base database is attached, an applied sales load starts the daily clean-up with the
    // configured retention (the clean-up itself is the maintenance service's, tested there).
    void salesLoad_startsTheDailyCleanUpWithTheConfiguredRetention()
    {
        // The second argument builds the database, the maintenance service and the local printers
        // and attaches them to the loads; without it there would be no clean-up to start.
        EngineRig rig(3, true);
        QVERIFY(rig.connectLink());
        rig.configure([](KdsConfig &c) { c.printJobRetentionDays = 7; });
        // Ages are counted from the manual clock, the one the maintenance service is built on.
        // With 7 days kept, the job of 8 days falls outside the limit and the job of 6 days inside
        // it, so a limit wrong by more than a day either way changes the result.
        const qint64 now = rig.clock.nowMs();
        kdstest::awaitTask(rig.database->insertPrintJob(printJobAt(now - 8 * KdsDatabase::kDayMs, u"eight days"_s)));
        kdstest::awaitTask(rig.database->insertPrintJob(printJobAt(now - 6 * KdsDatabase::kDayMs, u"six days"_s)));
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        // The clean-up is started by the load and may still be running when the load's task ends,
        // so its last date is polled for before the remaining jobs are read.
        QTRY_COMPARE(rig.configStore.preferences.getString(DailyMaintenanceService::lastDateKey), u"2026-12-14"_s);
        const QList<PrintJob> kept = kdstest::awaitTask(rig.database->getRecentPrintJobs());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().id, u"six days"_s);
        QVERIFY(rig.detachedErrors.isEmpty());
    }

    // A refusal by the cashier comes back as false, not as an exception. The database is attached
    // here so that the missing clean-up date means something: without a database the date would be
    // absent anyway.
    void refusedLoad_changesNothing()
    {
        EngineRig rig(3, true);
        QVERIFY(rig.connectLink());
        // The seeded line has to be in the store before the spy is created, or its own changed
        // signal would be counted against the load.
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList({KdsLine(dish(u"keep"_s))}); });
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::refuse(u"忙"_s));
        const auto logs = LogCapture::attach();
        QSignalSpy changed(&rig.state, &KdsStateNotifier::changed);
        QVERIFY(!kdstest::awaitTask(rig.loads->loadSalesData(true)));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(rig.s().salesDetailList.size(), 1);
        // Gives work queued by the load a chance to run; checking the preferences straight away
        // could miss a clean-up that was started but had not yet written its date.
        rig.settle();
        QVERIFY(!rig.configStore.preferences.contains(DailyMaintenanceService::lastDateKey)); // no clean-up
        QCOMPARE(logs->starting(u"[KDS] loadSalesData 失败，不更新销售数据"_s).size(), 1);
        // Passing true adds a third name to the request. It is spelled pos_salestable here, while
        // the replies carry the same rows under pos_salesTable.
        QCOMPARE(rig.cashier.lastRequest(u"LOADDATA"_s)->content,
                 Json::array({"pos_salesh", "pos_staff", "pos_salestable"}));
    }

    // An empty pos_salesdetail is an answer in itself, meaning there are no lines, so the old line
    // goes. The next test covers the missing key, where the lines stay.
    void emptyLineList_clearsEveryLine()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList({KdsLine(dish(u"old"_s))}); });
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::ok(salesReply(Json::array())));
        const auto logs = LogCapture::attach();
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        QVERIFY(rig.s().salesDetailList.isEmpty());
        QCOMPARE(logs->starting(u"[KDS] loadSalesData 响应 pos_salesdetail 为空数组"_s).size(), 1);
    }

    // Without "pos_salesdetail" the lines stay and the next pushed new order is announced at once.
    void absentLines_keepTheLinesAndEndTheBaseline()
    {
        // The reply holds just the head of O1. The stored line L1 must survive it, and the load
        // must still count as the first batch, after which new lines are announced.
        EngineRig rig;
        QVERIFY(rig.connectLink());
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList({KdsLine(dish(u"L1"_s, u"O1"_s))}); });
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::ok(Json{{"pos_salesh", Json::array({headMap(u"O1"_s)})}}));
        const auto logs = LogCapture::attach();
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        QCOMPARE(rig.s().salesDetailList.size(), 1);
        QCOMPARE(
            logs->starting(
                    u"[KDS] loadSalesData 响应**未包含** pos_salesdetail 字段 → 明细依赖推送；请求参数=[pos_salesh, pos_staff]"_s)
                .size(),
            1);
        // Order O7 has no line in the store, so its first line is a new order and not an added
        // dish. Had the load left the baseline open, this push would have been absorbed silently
        // and the list of calls would be empty.
        rig.push(u"PUSHSALESUPDATE"_s,
                 Json{{"pos_salesdetail", Json::array({dishMap(u"N1"_s, u"O7"_s, u"2026-12-14 09:29:00"_s)})}});
        QCOMPARE(rig.audio.kinds(), QStringList{u"newOrder"_s});
    }

    void malformedRows_failTheLoad()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        // The number 1 stands where a row object is expected, so reading the rows throws. The
        // cashier itself accepted the request, which makes this a failure and not a refusal.
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::ok(Json{{"pos_salesdetail", Json::array({1})}}));
        // The error reaches the caller of refreshSalesData. The flag checked next matters because
        // a refresh is refused while another runs: left set after an error, it would block the
        // later ones.
        QVERIFY(!kdstest::failureOf(rig.loads->refreshSalesData()).isEmpty());
        QVERIFY(!rig.s().isRefreshing); // cleared before the error went on
    }

    void refresh_refusesWhileOneRuns()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        // The delay runs on the manual clock, so the reply stays outstanding until runFor(1000)
        // below, however long the test takes in real time.
        FakeReply slow = FakeReply::ok(salesReply(Json::array()));
        slow.delayMs = 1000;
        rig.cashier.setReply(u"LOADDATA"_s, slow);
        // Starts the refresh without waiting for it. The wait on the next line makes sure its
        // request has reached the cashier, so the second call really meets a refresh in progress.
        OneShot<bool> first = kdstest::shot(rig.loads->refreshSalesData());
        QVERIFY(QTest::qWaitFor([&] { return rig.cashier.requests(u"LOADDATA"_s).size() == 1; }, 3000));
        QVERIFY(rig.s().isRefreshing);
        const auto logs = LogCapture::attach();
        // The second call returns false at once and does not queue behind the first; the single
        // request counted at the end shows that it sent nothing.
        QVERIFY(!kdstest::awaitTask(rig.loads->refreshSalesData()));
        QCOMPARE(logs->starting(u"[KDS] refreshSalesData 跳过：已有刷新在进行中"_s).size(), 1);
        // Moves virtual time past the delay so that the first reply goes out. The first refresh
        // then ends normally and clears the flag, unaffected by the refused one.
        rig.runFor(1000);
        QVERIFY(QTest::qWaitFor([&] { return first.isCompleted(); }, 3000));
        QVERIFY(first.value());
        QVERIFY(!rig.s().isRefreshing);
        QCOMPARE(rig.cashier.requests(u"LOADDATA"_s).size(), 1);
    }

    // Labels: a virtual number "0" is none; an order with two tables takes the later one's label.
    void loadLabels()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        // O1 gets two table rows, A12 made at 09:02 and B01 made at 09:01. The later one is sent
        // first, so taking the last row of the reply would give B01 while taking the latest time
        // gives A12.
        Json first = tableMap(u"T1"_s, u"O1"_s, u"A12"_s);
        first["virtualId"] = "0";
        first["createdTime"] = "2026-12-14 09:02:00";
        Json earlier = tableMap(u"T0"_s, u"O1"_s, u"B01"_s);
        earlier["createdTime"] = "2026-12-14 09:01:00";
        Json virt = tableMap(u"T2"_s, u"O2"_s, u"A12"_s);
        // A real virtual number is appended to the table name: A12 with 3 becomes A12-3. It is a
        // number here and the text "0" above, so both forms have to be readable.
        virt["virtualId"] = 3;
        Json remarked = headMap(u"O1"_s);
        remarked["remark"] = "少辣";
        rig.cashier.setReply(
            u"LOADDATA"_s,
            FakeReply::ok(salesReply(Json::array({dishMap(u"L1"_s, u"O1"_s, u"2026-12-14 09:00:00"_s),
                                                  dishMap(u"L2"_s, u"O2"_s, u"2026-12-14 09:00:00"_s)}),
                                     Json::array({remarked, headMap(u"O2"_s)}), Json::array({first, earlier, virt}))));
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        const KdsState &s = rig.s();
        QCOMPARE(s.salesDetailList[0]->showTableName, u"A12"_s);
        QCOMPARE(s.salesDetailList[0]->allRemark, u"少辣"_s);
        // The serial number comes from the order's head, where headMap makes it from S and the id:
        // O1 gives SO1.
        QCOMPARE(s.salesDetailList[0]->serialNum, u"SO1"_s);
        QCOMPARE(s.salesDetailList[1]->showTableName, u"A12-3"_s);
        // The rows were sent as T1 (09:02), T0 (09:01), T2 (09:00), the exact reverse of the order
        // expected, so a load that skipped the sort would fail.
        QStringList order; // sorted by creation time
        for (const Shared<SalesTable> &t : s.salesTableList)
            order.append(*t->id);
        QCOMPARE(order, (QStringList{u"T2"_s, u"T0"_s, u"T1"_s}));
    }

    // The labelled lines are copies apart from the records the link read (freed once the store holds the copies):
    // the lines of one order share their order's texts, one copy of each.
    void loadLabels_lineCopiesShareTheirOrdersTexts()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        const QString created = u"2026-12-14 09:00:00"_s;
        rig.cashier.setReply(
            u"LOADDATA"_s,
            FakeReply::ok(
                salesReply(Json::array({dishMap(u"L1"_s, u"O1"_s, created), dishMap(u"L2"_s, u"O1"_s, created),
                                        dishMap(u"L3"_s, u"O2"_s, created)}),
                           Json::array({headMap(u"O1"_s), headMap(u"O2"_s)}),
                           Json::array({tableMap(u"T1"_s, u"O1"_s, u"A12"_s), tableMap(u"T2"_s, u"O2"_s, u"B3"_s)}))));
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        const QList<KdsLine> &lines = rig.s().salesDetailList;
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0]->showTableName, u"A12"_s);
        QCOMPARE(lines[2]->showTableName, u"B3"_s);
        // Compares the addresses of the character data, not the texts. QString shares its buffer
        // between copies, so equal addresses prove that one copy serves both lines of O1;
        // comparing texts would also pass with two separate buffers.
        for (std::optional<QString> SalesDetail::*text :
             {&SalesDetail::salesId, &SalesDetail::showTableName, &SalesDetail::createdTime, &SalesDetail::serialNum})
            QCOMPARE(((*lines[1]).*text)->constData(), ((*lines[0]).*text)->constData());
        // The counter-check: the ids of two lines, and the order ids of two orders, are different
        // texts and must have buffers of their own.
        QVERIFY(lines[1]->id->constData() != lines[0]->id->constData());
        QVERIFY(lines[2]->salesId->constData() != lines[0]->salesId->constData());
    }

    void baseData_afterLogin()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        const auto logs = LogCapture::attach();
        // The login load asks for everything with "*" and fills both base data and sales lists.
        // With no database attached, loading the local printers fails; that is logged and the rest
        // of the load still completes.
        kdstest::awaitTask(rig.loads->loginLoadData());
        const KdsState &s = rig.s();
        QCOMPARE(s.categoryList.size(), 5); // the cashier's all-dishes entry and four categories
        QCOMPARE(s.comSpuList.size(), 10);
        QCOMPARE(s.tableList.size(), 8);
        QCOMPARE(s.areaList.size(), 2);
        QCOMPARE(s.salesTableList.size(), 3);
        QCOMPARE(rig.cashier.lastRequest(u"LOADDATA"_s)->content, Json("*"));
        QCOMPARE(logs->starting(u"[KDS] 该设备显示分类: 不限制(全部显示)"_s).size(), 1);
        QCOMPARE(logs->starting(u"[KDS] 加载本机打印机到内存失败: "_s).size(), 1); // no database here
        QCOMPARE(logs->starting(u"assignData: pos_item_spu:10条"_s).size(), 1);
        // The log capture is not cleared between the two logins, so a count that is still 1
        // afterwards means the second login did not write the display scope again.
        kdstest::awaitTask(rig.loads->loginLoadData());
        QCOMPARE(logs->starting(u"[KDS] 该设备显示分类"_s).size(), 1); // once per process
    }

    // The shapes in which a write reply may carry its lines. L1 is already stored and comes back
    // with crossoutNum 1, L9 is unknown. A known id is replaced where it stands and a new one is
    // appended, so the first row gives L1, L2, L9 with 1.0 on L1. A shape that is not recognised
    // leaves the store as it was.
    void writeReply_mergesItsLines_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<double>("served");
        const Json changed = dishMap(u"L1"_s, u"O1"_s, u"t"_s, [](Json &m) { m["crossoutNum"] = 1.0; });
        const Json fresh = dishMap(u"L9"_s, u"O1"_s, u"t"_s);
        QTest::newRow("content list") << Json{{"content", {{"pos_salesdetail", Json::array({changed, fresh})}}}}
                                      << QStringList{u"L1"_s, u"L2"_s, u"L9"_s} << 1.0;
        QTest::newRow("single salesDetail map")
            << Json{{"salesDetail", changed}} << QStringList{u"L1"_s, u"L2"_s} << 1.0;
        QTest::newRow("data as a list") << Json::array({fresh}) << QStringList{u"L1"_s, u"L2"_s, u"L9"_s} << 0.0;
        QTest::newRow("nothing recognisable") << Json{{"other", 1}} << QStringList{u"L1"_s, u"L2"_s} << 0.0;
    }
    void writeReply_mergesItsLines()
    {
        QFETCH(Json, data);
        QFETCH(QStringList, ids);
        QFETCH(double, served);
        EngineRig rig;
        kdstest::inOrdersTurn(rig.state, [&] {
            rig.state.updateSalesDetailList({KdsLine(dish(u"L1"_s)), KdsLine(dish(u"L2"_s))});
        });
        // The reply is built by hand and the link is not connected: returnedLinesOf picks the
        // lines out of the reply and updateLocalSalesDetail merges them. The merge is complete
        // when the call returns, so the store can be read directly.
        KdsWsMessage reply;
        reply.data = data;
        rig.loads->updateLocalSalesDetail(returnedLinesOf(reply));
        QStringList got;
        for (const KdsLine &l : rig.s().salesDetailList)
            got.append(*l->id);
        QCOMPARE(got, ids);
        QCOMPARE(rig.s().salesDetailList.first()->crossoutNum, served);
    }

    // The order label by priority, from the Part's examples.
    void orderLabel_data()
    {
        QTest::addColumn<PriorityMode>("priority");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("meal");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("label");
        // The slash after the table stays even when nothing follows it.
        QTest::newRow("table, no serial") << PriorityMode::table << u"A12"_s << u""_s << u""_s << u"A12(桌)/"_s;
        // Both a meal number and a serial are given, and the serial takes the place after the
        // slash: A12(桌)/5, not /18.
        QTest::newRow("table with serial") << PriorityMode::table << u"A12"_s << u"18"_s << u"5"_s << u"A12(桌)/5"_s;
        // Serial priority with no serial to show: the label still starts with the table, and the
        // meal number 18 fills the place after the slash.
        QTest::newRow("serial priority, no serial")
            << PriorityMode::serial << u"A12"_s << u"18"_s << u""_s << u"A12(桌)/18"_s;
        // With meal number priority the number stands alone; table and serial are dropped even
        // though both are known.
        QTest::newRow("meal first") << PriorityMode::mealNo << u"A12"_s << u"18"_s << u"5"_s << u"18(牌)"_s;
        QTest::newRow("only a serial") << PriorityMode::table << u""_s << u""_s << u"5"_s << u"5(流水)"_s;
        QTest::newRow("nothing") << PriorityMode::mealNo << u""_s << u""_s << u""_s << u""_s;
    }
    void orderLabel()
    {
        QFETCH(PriorityMode, priority);
        QFETCH(QString, table);
        QFETCH(QString, meal);
        QFETCH(QString, serial);
        QFETCH(QString, label);
        SalesDetail line;
        line.tableName = table;
        line.mealNo = meal;
        line.printSerial = serial;
        QCOMPARE(kdsTableLabel(line, priority, zh()), label);
    }

    void lookups()
    {
        EngineRig rig;
        SalesDetail stored = dish(u"L1"_s);
        // Sets the stored line apart from the plain dish the test passes in. Getting 1 back shows
        // that latestDetail looks the line up by id and returns the store's version, not the
        // caller's possibly outdated copy.
        stored.crossoutNum = 1;
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList({KdsLine(stored)}); });
        kdstest::inOrdersTurn(rig.state,
                              [&] { rig.state.updateSaleshList({Shared<Salesh>(Salesh::fromMap(headMap(u"O1"_s)))}); });
        QCOMPARE(rig.loads->latestDetail(dish(u"L1"_s)).crossoutNum, 1.0);
        // A line the store does not hold is returned as it was passed in, so a caller gets a
        // usable line either way.
        QCOMPARE(rig.loads->latestDetail(dish(u"L7"_s)), dish(u"L7"_s));
        QCOMPARE(*rig.loads->saleshOf(u"O1"_s)->salesNo, u"NOO1"_s);
        // saleshOf answers an empty or unknown order id with null, so its result has to be tested
        // before it is dereferenced.
        QVERIFY(!rig.loads->saleshOf(u""_s));
        QVERIFY(!rig.loads->saleshOf(u"O5"_s));
    }

    // Label first, then kitchen and production, then the older single template id.
    void legacyPaperWidth_data()
    {
        QTest::addColumn<Json>("templateConfig");
        QTest::addColumn<QString>("templateId");
        QTest::addColumn<std::optional<qint64>>("width");
        QTest::newRow("kitchen template") << Json{{"kitchen", "K58"}} << u""_s << std::optional<qint64>(58);
        // Both ids are known to the catalogue, with widths 80 and 40; the label's 40 wins although
        // the kitchen entry is written first.
        QTest::newRow("label before kitchen")
            << Json{{"kitchen", "K80"}, {"label", "L40"}} << u""_s << std::optional<qint64>(40);
        QTest::newRow("unknown ids, no template id") << Json{{"kitchen", "nope"}} << u""_s << std::optional<qint64>();
        QTest::newRow("older template id") << Json::object() << u"P80"_s << std::optional<qint64>(80);
        // K58 has a width in the catalogue, but it is listed under a key the lookup does not read,
        // so no width is found.
        QTest::newRow("receipt is not examined") << Json{{"receipt", "K58"}} << u""_s << std::optional<qint64>();
    }
    void legacyPaperWidth()
    {
        QFETCH(Json, templateConfig);
        QFETCH(QString, templateId);
        QFETCH(std::optional<qint64>, width);
        // Maps a kind of template to its template ids, and each id to a paper width. The older
        // template id P80 is found through the production group.
        const KdsTemplateCatalog catalog{{u"label"_s, {{u"L40"_s, 40}}},
                                         {u"kitchen"_s, {{u"K58"_s, 58}, {u"K80"_s, 80}}},
                                         {u"production"_s, {{u"P80"_s, 80}}}};
        Printer p;
        p.templateConfig = templateConfig;
        // Leaves the field unset when the row gives no id, as on a printer that has no older
        // template id.
        if (!templateId.isEmpty())
            p.templateId = templateId;
        QCOMPARE(LocalPrinters::resolveLegacyPaperWidth(p, catalog), width);
    }

    // After login the local printers are in memory; a printer without a width gets its template's, in
    // memory and in its row; one that has a width keeps it.
    void localPrinters_withPaperWidthMigration()
    {
        EngineRig rig(3, true);
        QVERIFY(rig.connectLink());
        rig.printing.setTemplates(KdsTemplateCatalog{{u"kitchen"_s, {{u"K58"_s, 58}}}});
        // Two printers share the template K58, whose width is 58. P1 has no width and should
        // receive 58. P2 already has 80, so a migration that overwrote existing widths would show
        // up as 58 there.
        const Printer old = printerWithoutPaperWidth(u"P1"_s, u"K58"_s);
        Printer fixed = old;
        fixed.id = u"P2"_s;
        fixed.paperWidth = 80;
        // The rows have to be in the database before the login, which is when they are read into
        // memory and migrated.
        kdstest::awaitTask(rig.database->insertPrinter(old));
        kdstest::awaitTask(rig.database->insertPrinter(fixed));
        const auto logs = LogCapture::attach();
        kdstest::awaitTask(rig.loads->loginLoadData());
        QCOMPARE(rig.s().localPrinterList.size(), 2);
        QCOMPARE(rig.s().localPrinterList[0].paperWidth, 58);
        QCOMPARE(rig.s().localPrinterList[1].paperWidth, 80);
        // Reads the row again from the database, since the state alone would not show that the new
        // width was also saved.
        QCOMPARE(kdstest::awaitTask(rig.database->getPrinters())[0].paperWidth, 58);
        QCOMPARE(logs->starting(u"[KDS] 纸张宽度迁移完成 回填台数:1"_s).size(), 1);
        QCOMPARE(logs->starting(u"[KDS] 本机打印机加载到内存 2 台"_s).size(), 1);
    }

    // A load's log line says what it changed against what the display held, by id, with the counts: never
    // the whole store, however large the store.
    void salesLoad_logsWhatItChanged()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        const auto logs = LogCapture::attach();
        const QString at = u"2026-12-14 09:00:00"_s;
        Json lines = Json::array({dishMap(u"L1"_s, u"O1"_s, at), dishMap(u"L2"_s, u"O1"_s, at)});
        rig.cashier.setReply(u"LOADDATA"_s,
                             FakeReply::ok(salesReply(lines, Json::array({headMap(u"O1"_s)}),
                                                      Json::array({tableMap(u"ST1"_s, u"O1"_s, u"A1"_s)}))));
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        // Returns the data of the change record if exactly one was logged, and an empty Json
        // otherwise, so a missing or doubled record fails the comparisons. This is why the capture
        // is cleared before each further load.
        auto changes = [&logs]() {
            const QList<merrow::LogRecord> found = logs->starting(u"[KDS] LOADDATA 变更"_s);
            return found.size() == 1 ? *found.first().data : Json();
        };
        // 数量 holds the number of lines before and after the load, here 0 and 2; the other three
        // lists name the ids added, removed and changed.
        QCOMPARE(changes()["明细"], Json::parse(R"({"数量":[0,2],"新增":["L1","L2"],"移除":[],"变更":[]})"));
        QCOMPARE(changes()["订单"]["新增"], Json::array({"O1"}));
        QCOMPARE(changes()["桌台"]["新增"], Json::array({"ST1"}));

        // One line gone, one changed, one new; the order and its table as they were.
        logs->clear();
        // L1 is left out, L2 gets a new crossoutNum and L3 is new. The count stays at 2, so the
        // totals alone would hide all three changes.
        lines = Json::array(
            {dishMap(u"L2"_s, u"O1"_s, at, [](Json &m) { m["crossoutNum"] = 1.0; }), dishMap(u"L3"_s, u"O1"_s, at)});
        rig.cashier.setReply(u"LOADDATA"_s,
                             FakeReply::ok(salesReply(lines, Json::array({headMap(u"O1"_s)}),
                                                      Json::array({tableMap(u"ST1"_s, u"O1"_s, u"A1"_s)}))));
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        QCOMPARE(changes()["明细"], Json::parse(R"({"数量":[2,2],"新增":["L3"],"移除":["L1"],"变更":["L2"]})"));
        QCOMPARE(changes()["订单"], Json::parse(R"({"数量":[1,1],"新增":[],"移除":[],"变更":[]})"));
        QCOMPARE(changes()["桌台"], Json::parse(R"({"数量":[1,1],"新增":[],"移除":[],"变更":[]})"));

        // A large store: twenty ids of each kind and the count, and nothing of the store itself.
        logs->clear();
        lines = Json::array();
        for (int i = 0; i < 500; ++i)
            lines.push_back(dishMap(u"M%1"_s.arg(i), u"O1"_s, at));
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::ok(salesReply(lines, Json::array({headMap(u"O1"_s)}))));
        QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
        const Json added = changes()["明细"]["新增"];
        // Of the 500 added ids the first 20 are listed, and a closing entry gives the total, which
        // makes 21 entries. The two removed ids are few enough to be written in full.
        QCOMPARE(added.size(), 21u);
        QCOMPARE(added.back(), Json("…(共500条)"));
        QCOMPARE(changes()["明细"]["移除"], Json::array({"L2", "L3"}));
        QVERIFY(logs->starting(u"[KDS] LOADDATA 商品明细"_s).isEmpty());
        QVERIFY(logs->starting(u"[KDS] LOADDATA 订单明细"_s).isEmpty());
        // Bounds each record of the third load, message and data together, to under 2000
        // characters, so a store dump under some other heading would be caught as well.
        for (const merrow::LogRecord &r : logs->records())
            QVERIFY2(r.message.size() + (r.data ? merrow::jsonDump(*r.data).size() : 0) < 2000, qPrintable(r.message));
    }

    // A day's load is sorted, labelled and compared off the UI thread: the store, the announcement and the log
    // lines it leaves are those of a load prepared at once, over a baseline, a load that adds and changes, and one
    // without dish lines (the known lines take the new labels), with a push merged between two of them.
    void loadPreparedAside_leavesWhatOnePreparedAtOnceLeaves_data()
    {
        // The column is the value given to asideMergeLines, the size from which a load is prepared
        // off the UI thread. The first row keeps the normal value, which these few lines stay
        // below; the second lowers it to 1. Both rows must meet the same written-out expectations.
        QTest::addColumn<qsizetype>("asideFrom");
        QTest::newRow("at once") << KdsOrderLoads::asideMergeLines;
        QTest::newRow("aside") << qsizetype(1);
    }
    void loadPreparedAside_leavesWhatOnePreparedAtOnceLeaves()
    {
        QFETCH(qsizetype, asideFrom);
        // The threshold is static, so it would leak into later tests. The guard is set up before
        // the change because a failing QCOMPARE returns from the function early, and the value
        // must be restored then too.
        const qsizetype threshold = KdsOrderLoads::asideMergeLines;
        const auto restore = qScopeGuard([threshold] { KdsOrderLoads::asideMergeLines = threshold; });
        KdsOrderLoads::asideMergeLines = asideFrom;
        EngineRig rig;
        QVERIFY(rig.connectLink());
        const auto logs = LogCapture::attach();
        QStringList published; // the store at each publish of the order lists
        // Takes a snapshot whenever a change includes the orders slice. Besides the contents this
        // checks the number of publishes: three loads and one push must give four snapshots, so a
        // load that published its lists one by one would fail.
        QObject::connect(&rig.state, &KdsStateNotifier::changed, &rig.state, [&rig, &published](unsigned slices) {
            if (!(slices & unsigned(KdsStateSlice::orders)))
                return;
            QStringList lines;
            // Written as id@table/remark/serial/crossoutNum, so L3@B2-3/少辣/SO2/0 is a line of O2
            // with its order's three texts and nothing crossed out.
            for (const KdsLine &l : rig.s().salesDetailList)
                lines.append(engineText(l->id) + u'@' + engineText(l->showTableName) + u'/' + engineText(l->allRemark)
                             + u'/' + engineText(l->serialNum) + u'/' + QString::number(l->crossoutNum));
            QStringList tables;
            for (const Shared<SalesTable> &t : rig.s().salesTableList)
                tables.append(engineText(t->id) + u'@' + t->showTableName);
            QStringList heads;
            for (const Shared<Salesh> &h : rig.s().saleshList)
                heads.append(engineText(h->id));
            published.append(lines.join(u' ') + u" | "_s + tables.join(u' ') + u" | "_s + heads.join(u' '));
        });
        const QString at = u"2026-12-14 09:00:00"_s;
        auto remarked = [](const QString &id, const QString &remark, const QString &created) {
            Json head = headMap(id, created);
            head["remark"] = remark;
            return head;
        };
        // Labelled B2-3 through its virtual number. Its time, 08:59, sorts it before ST1 of 09:00,
        // although the reply lists it second.
        Json virt = tableMap(u"ST2"_s, u"O2"_s, u"B2"_s);
        virt["virtualId"] = 3;
        virt["createdTime"] = "2026-12-14 08:59:00";
        // Reply one is the baseline. Reply two drops L1, changes L2, adds L4 to the known order O1
        // and L5 to the new order O3. Reply three has no dish lines: O1 gets table A9 and a
        // remark, and O2 is gone from heads and tables, so the stored lines of O1 are relabelled
        // while L3 keeps the labels it had.
        const QList<Json> replies{
            salesReply(Json::array({dishMap(u"L1"_s, u"O1"_s, at), dishMap(u"L2"_s, u"O1"_s, at),
                                    dishMap(u"L3"_s, u"O2"_s, at)}),
                       Json::array({remarked(u"O2"_s, u"少辣"_s, u"2026-12-14 09:01:00"_s), headMap(u"O1"_s)}),
                       Json::array({tableMap(u"ST1"_s, u"O1"_s, u"A1"_s), virt})),
            salesReply(Json::array({dishMap(u"L2"_s, u"O1"_s, at, [](Json &m) { m["crossoutNum"] = 1.0; }),
                                    dishMap(u"L3"_s, u"O2"_s, at), dishMap(u"L4"_s, u"O1"_s, at),
                                    dishMap(u"L5"_s, u"O3"_s, at)}),
                       Json::array({headMap(u"O1"_s), remarked(u"O2"_s, u"少辣"_s, u"2026-12-14 09:01:00"_s),
                                    headMap(u"O3"_s, u"2026-12-14 08:00:00"_s)}),
                       Json::array({tableMap(u"ST1"_s, u"O1"_s, u"A1"_s), virt, tableMap(u"ST3"_s, u"O3"_s, u"C3"_s)})),
            Json{{"pos_salesh", Json::array({remarked(u"O1"_s, u"免葱"_s, at), headMap(u"O3"_s)})},
                 {"pos_salesTable", Json::array({tableMap(u"ST1"_s, u"O1"_s, u"A9"_s)})}},
        };
        for (qsizetype i = 0; i < replies.size(); ++i) {
            rig.cashier.setReply(u"LOADDATA"_s, FakeReply::ok(replies[i]));
            QVERIFY(kdstest::awaitTask(rig.loads->loadSalesData()));
            // An aside load may hold the order turn for some time, so the test waits for it to be
            // free before the push, and again afterwards so that the push is merged before the
            // next load begins.
            QTRY_VERIFY_WITH_TIMEOUT(!rig.loads->ordersBusy(), 10'000);
            // The second load made O3 known, so L6 counts as a dish added to an order and not as a
            // new order.
            if (i == 1)
                rig.push(u"PUSHSALESUPDATE"_s, Json{{"pos_salesdetail", Json::array({dishMap(u"L6"_s, u"O3"_s, at)})}});
            QTRY_VERIFY_WITH_TIMEOUT(!rig.loads->ordersBusy(), 10'000);
        }
        // Keeps the load's steps, the announcement decisions and the change records, each with its
        // data, in the order they were written; other log lines are left out of the comparison.
        QStringList logged;
        for (const merrow::LogRecord &r : logs->records())
            if (r.message.startsWith(u"[KDS] _assignSalesData"_s) || r.message.startsWith(u"[KDS-播报]"_s)
                || r.message.startsWith(u"[KDS] LOADDATA 变更"_s))
                logged.append(r.message + (r.data ? u' ' + merrow::jsonDump(*r.data) : QString()));
        QStringList announced;
        for (const RecordingAnnouncements::Call &call : rig.audio.calls())
            announced.append(call.kind + u' ' + engineText(call.line.id));

        // What a load prepared at once leaves, written out: the aside one must leave the same.
        QCOMPARE(
            published,
            (QStringList{
                u"L1@A1//SO1/0 L2@A1//SO1/0 L3@B2-3/少辣/SO2/0 | ST2@B2-3 ST1@A1 | O1 O2"_s,
                u"L2@A1//SO1/1 L3@B2-3/少辣/SO2/0 L4@A1//SO1/0 L5@C3//SO3/0 | ST2@B2-3 ST1@A1 ST3@C3 | O3 O1 O2"_s,
                u"L2@A1//SO1/1 L3@B2-3/少辣/SO2/0 L4@A1//SO1/0 L5@C3//SO3/0 L6@C3//SO3/0 | ST2@B2-3 ST1@A1 ST3@C3 | O3 O1 O2"_s,
                u"L2@A9/免葱/SO1/1 L3@B2-3/少辣/SO2/0 L4@A9/免葱/SO1/0 L5@C3//SO3/0 L6@C3//SO3/0 | ST1@A9 | O1 O3"_s}));
        // The baseline announces nothing. The second load brings both a new order (L5) and an
        // added dish (L4), and the new order alone is voiced. The push adds the second call, and
        // the third load, having no lines, adds none.
        QCOMPARE(announced, (QStringList{u"newOrder L5"_s, u"addItem L6"_s}));
        // In the last change record the line count stays at 5, which includes the pushed L6, and
        // L2 and L4 count as changed because their order's label and remark changed. O3 counts as
        // changed because its head now says 09:00 where it said 08:00.
        QCOMPARE(
            logged,
            (QStringList{
                u"[KDS] _assignSalesData 解析后 keys=(pos_salesTable, pos_salesdetail, pos_salesh, pos_staff) pos_salesh=2 pos_salesTable=2 pos_salesdetail=3"_s,
                u"[KDS] _assignSalesData 更新桌台 2 条"_s, u"[KDS] _assignSalesData 明细 3（不再按 maxtime 裁剪）"_s,
                u"[KDS] _assignSalesData 更新订单 2 条"_s,
                uR"([KDS] LOADDATA 变更 {"订单":{"数量":[0,2],"新增":["O1","O2"],"移除":[],"变更":[]},"明细":{"数量":[0,3],"新增":["L1","L2","L3"],"移除":[],"变更":[]},"桌台":{"数量":[0,2],"新增":["ST2","ST1"],"移除":[],"变更":[]}})"_s,
                u"[KDS] _assignSalesData 解析后 keys=(pos_salesTable, pos_salesdetail, pos_salesh, pos_staff) pos_salesh=3 pos_salesTable=3 pos_salesdetail=4"_s,
                u"[KDS] _assignSalesData 更新桌台 3 条"_s,
                uR"([KDS-播报] 新明细识别 {"来源":"LOADDATA","新订单":"A1","新订单样本id":"L5","加菜":"菜L4","加菜样本id":"L4","本次推送":4,"本地存量":3})"_s,
                u"[KDS] _assignSalesData 明细 4（不再按 maxtime 裁剪）"_s, u"[KDS] _assignSalesData 更新订单 3 条"_s,
                uR"([KDS] LOADDATA 变更 {"订单":{"数量":[2,3],"新增":["O3"],"移除":[],"变更":[]},"明细":{"数量":[3,4],"新增":["L4","L5"],"移除":["L1"],"变更":["L2"]},"桌台":{"数量":[2,3],"新增":["ST3"],"移除":[],"变更":[]}})"_s,
                uR"([KDS-播报] 新明细识别 {"来源":"PUSHSALESUPDATE","新订单":"","新订单样本id":"","加菜":"菜L6","加菜样本id":"L6","本次推送":1,"本地存量":4})"_s,
                u"[KDS] _assignSalesData 解析后 keys=(pos_salesh, pos_salesTable) pos_salesh=2 pos_salesTable=1 pos_salesdetail=null"_s,
                u"[KDS] _assignSalesData 更新桌台 1 条"_s, u"[KDS] _assignSalesData 未取到 pos_salesdetail"_s,
                u"[KDS] _assignSalesData 更新订单 2 条"_s,
                uR"([KDS] LOADDATA 变更 {"订单":{"数量":[3,2],"新增":[],"移除":["O2"],"变更":["O1","O3"]},"明细":{"数量":[5,5],"新增":[],"移除":[],"变更":["L2","L4"]},"桌台":{"数量":[3,1],"新增":[],"移除":["ST2","ST3"],"变更":["ST1"]}})"_s}));
        QVERIFY(rig.detachedErrors.isEmpty());
    }

    // A large day's load leaves the UI thread free while it is prepared: the turn is held and the store keeps what
    // it held until the prepared lists are written, all at once.
    void largeLoad_isPreparedWhileTheUiThreadGoesOn()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        const QString at = u"2026-12-14 09:00:00"_s;
        Json lines = Json::array();
        Json heads = Json::array();
        Json tables = Json::array();
        // One order for each line of the threshold and two lines per order, so the load has twice
        // the lines needed to be prepared aside, whatever the threshold is set to.
        const int orders = int(KdsOrderLoads::asideMergeLines);
        for (int i = 0; i < orders; ++i) {
            const QString order = u"O%1"_s.arg(i);
            lines.push_back(dishMap(u"L%1a"_s.arg(i), order, at));
            lines.push_back(dishMap(u"L%1b"_s.arg(i), order, at));
            heads.push_back(headMap(order));
            tables.push_back(tableMap(u"ST%1"_s.arg(i), order, u"A%1"_s.arg(i)));
        }
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::ok(salesReply(lines, heads, tables)));
        // Stays unset until the load has finished, so the test can tell a load still running from
        // one that returned false.
        std::optional<bool> loaded;
        // The coroutine gets the loads and the result as parameters, not as captures. Parameters
        // are kept in the coroutine's frame, while captures live in the lambda object, which is
        // gone once this statement ends and the task is still running.
        merrow::runDetached(
            [](KdsOrderLoads &loads, std::optional<bool> &out) -> merrow::Task<void> {
                out = co_await loads.loadSalesData();
            }(*rig.loads, loaded),
            merrow::logErrors(u"test"_s));
        // The reply of a large day takes seconds to build and read under a sanitizer on a busy machine.
        QVERIFY(QTest::qWaitFor([&] { return rig.loads->ordersBusy(); }, 30'000));
        // The event loop has been running while the load holds the turn, yet the store is still
        // empty: no part of the result is visible before the whole is written.
        QVERIFY(!loaded);
        QVERIFY(rig.s().salesDetailList.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return loaded.has_value(); }, 30'000));
        QVERIFY(*loaded);
        QCOMPARE(rig.s().salesDetailList.size(), 2 * orders);
        // The last line belongs to the last order, so its table and serial show that the labelling
        // reached the end of the lists.
        QCOMPARE(rig.s().salesDetailList.last()->showTableName, u"A%1"_s.arg(orders - 1));
        QCOMPARE(rig.s().salesDetailList.last()->serialNum, u"SO%1"_s.arg(orders - 1));
        QVERIFY(!rig.loads->ordersBusy());
        QVERIFY(rig.detachedErrors.isEmpty());
    }

    void diagnosticLogs()
    {
        EngineRig rig;
        // The two categories carry their names under different keys, cateName and name. The
        // expected log text shows that the second form is read too.
        rig.state.updateCategoryList({Category::fromMap(Json{{"id", "C1"}, {"cateName", "热菜"}}),
                                      Category::fromMap(Json{{"id", "C2"}, {"name", "凉菜"}})});
        rig.state.updateTableList({StoreTable::fromMap(Json{{"id", "T1"}, {"name", "A1"}})});
        rig.configure([](KdsConfig &c) {
            // An entry of 1 takes the category or table out of the display, despite the field's
            // name: with C1 marked, C2 is the one reported as shown, and with the sole table T1
            // marked the log says 无.
            c.dwCategoryIsshowMap = uR"({"C1":1})"_s;
            c.dwTableIsshowMap = uR"({"T1":1})"_s;
        });
        // After the configuration's own redisplay and its lines.
        const auto logs = LogCapture::attach();
        rig.display->logDeviceDisplayScope();
        QCOMPARE(logs->messages(), (QStringList{u"[KDS] 该设备显示分类: 凉菜(C2)"_s, u"[KDS] 该设备显示桌台: 无"_s}));
    }

    void dataKeys_summary()
    {
        // One entry for each form a value can take: a list is given as its length, storeParam is
        // opened one level with its own lists counted, another object is printed as compact JSON,
        // null as the word, and a plain value as it is. The keys keep the order in which they were
        // written.
        const Json data = Json{{"pos_category", Json::array({1, 2})},
                               {"storeParam", {{"adsSetting", Json::array({1})}, {"name", "店"}}},
                               {"store", {{"id", 1}}},
                               {"gone", nullptr},
                               {"version", "V1"}};
        QCOMPARE(formatDataKeys(data),
                 u"pos_category:2条, storeParam:{adsSetting:1条, name:店}, store:{\"id\":1}, gone:null, version:V1"_s);
    }
};

// Registers the class with the test program. The .moc include after it is needed because a
// Q_OBJECT class is defined in this source file and not in a header; it has to follow the class
// definition.
KDS_TEST_CLASS(LoadsTest)
#include "loads_test.moc"
