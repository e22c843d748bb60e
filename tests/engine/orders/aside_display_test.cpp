// The redisplay of a large store computed off the UI thread: the same pages as computed on it, written only once
// back on the UI thread; redisplays asked meanwhile run once after it; a result whose orders changed meanwhile is
// neither written nor announced, and the orders as they are now are shown instead; a matched scan clears only the
// search it read; a change of the device's mode drops what was computed for the last one.
#include "engine_rig.h"
#include "log_capture.h"
#include "orders_turn.h"
#include "test_registry.h"

#include "engine/orders/kds_enrichment.h"
#include "engine/orders/kds_sales_merge.h"
#include "engine/orders/kds_show_compute.h"
#include "merrow/core/release_aside.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The display computes aside from this many raw lines while the test runs.
class AsideFrom
{
public:
    explicit AsideFrom(qsizetype lines)
        : m_old(KdsOrderDisplay::asideLines())
    {
        KdsOrderDisplay::setAsideLines(lines);
    }
    ~AsideFrom() { KdsOrderDisplay::setAsideLines(m_old); }
    AsideFrom(const AsideFrom &) = delete;
    AsideFrom &operator=(const AsideFrom &) = delete;

private:
    qsizetype m_old;
};

// count dish lines over orders O0..O(orders-1), one table each, in two categories; every third line served,
// every fifth in making, the first order a takeout.
void fillStore(EngineRig &rig, int count, int orders = 4)
{
    QList<Shared<Salesh>> heads;
    QList<Shared<SalesTable>> tables;
    for (int o = 0; o < orders; ++o) {
        const QString id = u"O%1"_s.arg(o);
        Json head = headMap(id);
        if (o == 0)
            head["salesType"] = "T";
        heads.append(Shared<Salesh>(Salesh::fromMap(head)));
        tables.append(Shared<SalesTable>(SalesTable::fromMap(tableMap(u"T"_s + id, id, u"桌"_s + id))));
    }
    QList<SalesDetail> lines;
    for (int i = 0; i < count; ++i) {
        SalesDetail d = dish(u"L%1"_s.arg(i), u"O%1"_s.arg(i % orders), 2);
        d.cateId = i % 2 ? u"C2"_s : u"C1"_s;
        d.createdTime = u"2026-12-14 09:%1:00"_s.arg(i % 60, 2, 10, QLatin1Char('0'));
        d.lastUpdateTime = d.createdTime;
        if (i % 3 == 0)
            d.crossoutNum = 1;
        if (i % 5 == 0)
            d.productionNum = 1;
        lines.append(d);
    }
    KdsStateNotifier::Batch batch(rig.state);
    rig.state.updateCategoryList({Category{u"C1"_s, u"热菜"_s, {}, {}}, Category{u"C2"_s, u"凉菜"_s, {}, {}}});
    kdstest::inOrdersTurn(rig.state, [&] {
        rig.state.updateSaleshList(heads);
        rig.state.updateSalesTableList(tables);
        rig.state.updateSalesDetailList(toLines(lines));
    });
}

// Whether the display state shows no page of the kitchen boards.
bool noPages(const KdsState &s)
{
    return s.showPagingCateList.isEmpty() && s.showSalesTableList.isEmpty() && s.showSalesOrderList.isEmpty()
        && s.showOutSalesDetailList.isEmpty() && s.showSplitCateList.isEmpty() && s.showSplitAreaList.isEmpty();
}

bool waitShown(KdsOrderDisplay &display)
{
    return QTest::qWaitFor([&display] { return !display.computingAside(); }, 5000);
}

// Small pages on either board, in make mode; the dish-status chips and the production display as asked.
void configureBoards(EngineRig &rig, bool split, bool chips, bool production)
{
    rig.configure([&](KdsConfig &c) {
        c.outModelType = split ? OutModelType::split : OutModelType::normal;
        c.isDishStatusFilter = chips;
        c.isShowByProduction = production;
        c.isStand = true;
        c.isProduction = true;
        c.orderRowsNum = 2;
        c.orderCloumnsNum = 2;
        c.rowNum = 2;
        c.columnNum = 2;
    });
}

// Every page list of the kitchen boards, the chips' counts and the overdue dishes of two rigs are the same.
void compareBoards(const EngineRig &one, const EngineRig &other)
{
    const KdsState &a = one.s();
    const KdsState &b = other.s();
    QCOMPARE(a.showPagingCateList, b.showPagingCateList);
    QCOMPARE(a.showOutSalesDetailList, b.showOutSalesDetailList);
    QCOMPARE(a.makeOutDetail, b.makeOutDetail);
    QCOMPARE(a.showSalesTableList, b.showSalesTableList);
    QCOMPARE(a.showSalesMakeTableList, b.showSalesMakeTableList);
    QCOMPARE(a.showOutSalesTableList, b.showOutSalesTableList);
    QCOMPARE(a.showSalesOrderList, b.showSalesOrderList);
    QCOMPARE(a.showOutSalesOrderList, b.showOutSalesOrderList);
    QCOMPARE(a.showSalesMakeList, b.showSalesMakeList);
    QCOMPARE(a.showSplitCateList, b.showSplitCateList);
    QCOMPARE(a.showSplitAreaList, b.showSplitAreaList);
    QCOMPARE(a.dishStatusCounts, b.dishStatusCounts);
    QCOMPARE(one.display->positiveLevelCount(), other.display->positiveLevelCount());
    QCOMPARE(one.display->overdueIds(), other.display->overdueIds());
}

} // namespace

class AsideDisplayTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Over the threshold the redisplay returns at once and the pages come with the event loop; they are what the
    // computation on the UI thread gives for the same state, in every board and with the filters.
    void asideGivesTheSamePages_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("filters"); // takeout, dish-status chips and the production display
        QTest::newRow("normal board") << false << false;
        QTest::newRow("normal board, filtered") << false << true;
        QTest::newRow("split board") << true << false;
        QTest::newRow("split board, filtered") << true << true;
    }
    void asideGivesTheSamePages()
    {
        QFETCH(bool, split);
        QFETCH(bool, filters);
        const auto configure = [&](EngineRig &rig) {
            configureBoards(rig, split, filters, filters);
            fillStore(rig, 40);
            if (filters) {
                rig.state.setSelectedTakeoutFilter(TakeoutFilter::dineIn);
                rig.state.setSelectedDishStatusFilter(DishStatusFilter::addDish);
            }
        };
        EngineRig here;
        configure(here);
        here.display->getShowData({.source = u"LOADDATA"_s});
        QVERIFY(!here.display->computingAside());
        // The filters leave cards to compare.
        QVERIFY(!here.s().showSalesOrderList.isEmpty() || !here.s().showSalesMakeList.isEmpty());

        const AsideFrom lowered(10);
        EngineRig aside;
        configure(aside);
        QSignalSpy shown(aside.display.get(), &KdsOrderDisplay::shown);
        aside.display->getShowData({.source = u"LOADDATA"_s});
        QVERIFY(aside.display->computingAside());
        QVERIFY(noPages(aside.s()));
        QVERIFY(shown.isEmpty());
        QVERIFY(waitShown(*aside.display));
        QCOMPARE(shown.size(), 1);

        compareBoards(aside, here);
    }

    // A push redisplays from what the last computation kept (enriched lines, cards, the served history): the pages
    // are those of a computation from scratch over the same orders, in every board and with the filters.
    void pushOverKeptPages_equalsAWholeRecomputation_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("filters");
        QTest::addColumn<QString>("change");
        for (const bool split : {false, true})
            for (const QString &change : {u"new order"_s, u"served"_s, u"returned"_s, u"into making"_s}) {
                const QString board = split ? u"split board, "_s : u"normal board, "_s;
                QTest::addRow("%s", qPrintable(board + change)) << split << false << change;
                QTest::addRow("%s, filtered", qPrintable(board + change)) << split << true << change;
            }
    }
    void pushOverKeptPages_equalsAWholeRecomputation()
    {
        QFETCH(bool, split);
        QFETCH(bool, filters);
        QFETCH(QString, change);
        const auto configure = [&](EngineRig &rig) {
            configureBoards(rig, split, filters, false);
            fillStore(rig, 60, 6);
            if (filters)
                rig.state.setSelectedTakeoutFilter(TakeoutFilter::dineIn);
        };
        Json lines = Json::array();
        const QString now = u"2026-12-14 10:30:00"_s;
        if (change == u"new order"_s) {
            lines.push_back(dishMap(u"P1"_s, u"O9"_s, now));
            lines.push_back(dishMap(u"P2"_s, u"O9"_s, now));
            lines.push_back(dishMap(u"P3"_s, u"O2"_s, now));
        } else {
            // Lines L7 and L8 of the store (orders O1 and O2), changed.
            for (const int i : {7, 8})
                lines.push_back(dishMap(u"L%1"_s.arg(i), u"O%1"_s.arg(i % 6), now, [&](Json &m) {
                    m["salesQty"] = 2.0;
                    m["cateId"] = i % 2 ? "C2" : "C1";
                    m["lastUpdateTime"] = now;
                    if (change == u"served"_s)
                        m["crossoutNum"] = 2.0;
                    else if (change == u"returned"_s)
                        m["returnQty"] = 2.0;
                    else
                        m["productionNum"] = 1.0;
                }));
        }
        const Json pushed = Json{{"pos_salesdetail", lines}};

        EngineRig kept;
        configure(kept);
        kept.display->getShowData({.source = u"LOADDATA"_s});
        kept.push(u"PUSHSALESUPDATE"_s, pushed);
        EngineRig whole; // the same orders, its first computation after the push
        configure(whole);
        whole.push(u"PUSHSALESUPDATE"_s, pushed);
        QCOMPARE(kept.s().salesDetailList, whole.s().salesDetailList);

        compareBoards(kept, whole);
        if (QTest::currentTestFailed())
            return;
        // The change shows: the history has what was served.
        const KdsState &a = kept.s();
        if (change == u"served"_s && !split)
            QVERIFY(a.showOutSalesDetailList.first().first()->id == u"L7"_s
                    || a.showOutSalesDetailList.first().first()->id == u"L8"_s);
    }

    // Asked again twice while one is aside, over the same orders: its pages are written, then one more computation
    // runs; the log lines of each computation come in order, with the source of the last ask.
    void asksMeanwhileRunOnceAfter()
    {
        EngineRig here; // the same lines computed on the UI thread
        fillStore(here, 20);
        here.display->getShowData();

        const AsideFrom lowered(10);
        EngineRig rig;
        fillStore(rig, 20);
        const auto logs = LogCapture::attach();
        QSignalSpy shown(rig.display.get(), &KdsOrderDisplay::shown);
        rig.display->getShowData({.source = u"PUSHSALESUPDATE"_s});
        QVERIFY(rig.display->computingAside());
        rig.display->getShowData({.source = u"PUSHSALESUPDATE"_s});
        rig.display->getShowData({.source = u"TAKEOUTFILTER"_s});
        QVERIFY(noPages(rig.s()));
        QVERIFY(waitShown(*rig.display));

        QCOMPARE(shown.size(), 2);
        const QStringList messages = logs->messages();
        const auto indexOf = [&messages](const QString &prefix) {
            for (qsizetype i = 0; i < messages.size(); ++i)
                if (messages[i].startsWith(prefix))
                    return i;
            return qsizetype(-1);
        };
        const QList<merrow::LogRecord> summaries = logs->matching(u"getShowData 聚合完成"_s);
        QCOMPARE(summaries.size(), 2);
        QVERIFY(summaries[0].message.startsWith(u"[KDS] PUSHSALESUPDATE --> "_s));
        QVERIFY(summaries[1].message.startsWith(u"[KDS] TAKEOUTFILTER --> "_s));
        // Each computation's enrichment lines come before its summary, the first's before the second's.
        const qsizetype firstStats = indexOf(u"[KDS] PUSHSALESUPDATE --> 过滤统计: 输入=20 "_s);
        const qsizetype lastStats = indexOf(u"[KDS] TAKEOUTFILTER --> 过滤统计: 输入=20 "_s);
        const qsizetype firstSummary = messages.indexOf(summaries[0].message);
        QVERIFY(firstStats >= 0);
        QVERIFY(firstStats < firstSummary && firstSummary < lastStats);
        QVERIFY(lastStats < messages.indexOf(summaries[1].message));
        QCOMPARE(rig.s().showPagingCateList, here.s().showPagingCateList);
        QCOMPARE(rig.s().showSalesTableList, here.s().showSalesTableList);
        QCOMPARE(rig.s().showOutSalesDetailList, here.s().showOutSalesDetailList);
    }

    // A push while the store is computed aside: the pages written are only those of the orders with the push
    // (what was computed without it is not written), and they are the pages the UI thread computes for them.
    void pushDuringTheRedisplay_isShown_nothingStaleWritten()
    {
        const Json pushed =
            Json{{"pos_salesdetail", Json::array({dishMap(u"P1"_s, u"O1"_s, u"2026-12-14 09:30:00"_s)})}};
        EngineRig here; // the same orders, computed on the UI thread
        fillStore(here, 20);
        here.push(u"PUSHSALESUPDATE"_s, pushed);
        QCOMPARE(here.s().salesDetailList.size(), 21);

        const AsideFrom lowered(10);
        EngineRig rig;
        fillStore(rig, 20);
        const auto logs = LogCapture::attach();
        rig.display->getShowData({.source = u"LOADDATA"_s});
        QVERIFY(rig.display->computingAside());
        rig.push(u"PUSHSALESUPDATE"_s, pushed);
        QCOMPARE(rig.s().salesDetailList.size(), 21);
        QVERIFY(waitShown(*rig.display));
        // Every computation written read the pushed line.
        const QList<merrow::LogRecord> written = logs->matching(u"过滤统计: 输入="_s);
        QVERIFY(!written.isEmpty());
        for (const merrow::LogRecord &record : written)
            QVERIFY2(record.message.contains(u"输入=21 "_s), qPrintable(record.message));
        QCOMPARE(rig.s().showPagingCateList, here.s().showPagingCateList);
        QCOMPARE(rig.s().showSalesTableList, here.s().showSalesTableList);
        QCOMPARE(rig.s().showSalesOrderList, here.s().showSalesOrderList);
    }

    // Pushes that keep coming faster than a computation aside: each result is stale when it comes back, yet the
    // board keeps showing the pushed dishes while the pushes go on, not only once they pause.
    void steadyPushesOverALargeStore_keepShowing()
    {
        const AsideFrom lowered(10);
        EngineRig rig;
        fillStore(rig, 3000, 40);
        rig.display->getShowData({.source = u"LOADDATA"_s});
        QVERIFY(waitShown(*rig.display));
        auto pushedShown = [&rig] {
            int count = 0;
            for (const QList<KdsLine> &page : rig.s().showPagingCateList.first().spuList)
                for (const KdsLine &line : page)
                    count += line->id->startsWith(u'P') ? 1 : 0;
            return count;
        };
        QList<int> shownDuringTheStream;
        const auto watch = connect(rig.display.get(), &KdsOrderDisplay::shown, this,
                                   [&] { shownDuringTheStream.append(pushedShown()); });
        // A push every 5 ms, far faster than a computation of 3,000 lines aside, until one shows (or 400 of them).
        int pushes = 0;
        while (pushes < 400 && std::none_of(shownDuringTheStream.cbegin(), shownDuringTheStream.cend(), [](int n) {
                   return n > 0;
               })) {
            rig.push(u"PUSHSALESUPDATE"_s,
                     Json{{"pos_salesdetail",
                           Json::array({dishMap(u"P%1"_s.arg(pushes), u"O1"_s, u"2026-12-14 09:30:00"_s)})}});
            ++pushes;
            QTest::qWait(5);
        }
        disconnect(watch);
        QVERIFY2(pushes < 400, "no pushed dish was shown while the pushes went on");
        QVERIFY(waitShown(*rig.display));
        QCOMPARE(pushedShown(), pushes);
    }

    // Dishes overdue when a redisplay went aside, served by a push before it came back: that computation announces
    // nothing, and neither does the one over the served dishes.
    void servedMeanwhile_isNotAnnouncedOverdue()
    {
        const AsideFrom lowered(2);
        EngineRig rig;
        rig.configure([](KdsConfig &c) {
            c.kdsTimeoutEnabled = true;
            c.secondaryTimeout = 10;
            c.thirdTimeout = 5;
        });
        const QString created = rig.clock.now().addSecs(-9 * 60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const auto push = [&](double served) {
            Json lines = Json::array();
            for (int i = 0; i < 3; ++i)
                lines.push_back(dishMap(u"L%1"_s.arg(i), u"O1"_s, created, [served](Json &m) {
                    m["timeout"] = 10;
                    m["crossoutNum"] = served;
                }));
            rig.push(u"PUSHSALESUPDATE"_s,
                     Json{{"pos_salesh", Json::array({headMap(u"O1"_s)})},
                          {"pos_salesTable", Json::array({tableMap(u"T1"_s, u"O1"_s, u"A8"_s)})},
                          {"pos_salesdetail", lines}});
        };
        push(0);
        QVERIFY(waitShown(*rig.display));
        QVERIFY(rig.audio.calls().isEmpty());
        rig.clock.advance(3 * 60'000); // twelve minutes old: overdue
        rig.display->getShowData({.source = u"TIMER"_s});
        QVERIFY(rig.display->computingAside());
        push(1); // every dish served meanwhile
        QVERIFY(waitShown(*rig.display));
        QVERIFY(rig.audio.calls().isEmpty());
        QVERIFY(rig.display->overdueIds().isEmpty());
    }

    // The redisplay and the merge of a store check for a stop at every line: asked to stop (its owner goes), the
    // work ends at its next step instead of running to its end.
    void stoppedWork_endsAtItsNextStep_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::newRow("redisplay") << false;
        QTest::newRow("merge") << true;
    }
    void stoppedWork_endsAtItsNextStep()
    {
        QFETCH(bool, merge);
        EngineRig rig;
        fillStore(rig, 50);
        KdsShowInputs inputs;
        inputs.lines = rig.s().salesDetailList;
        inputs.orders = rig.s().saleshList;
        inputs.tables = rig.s().salesTableList;
        inputs.config = rig.config->state();
        SalesLists pushed;
        pushed.lines = rig.s().salesDetailList;
        merrow::AsideThread aside;
        aside.stopping()->store(true);
        QString ended;
        const auto work = [](merrow::AsideThread &aside, bool merge, KdsShowInputs inputs, SalesLists pushed,
                             QString &ended) -> merrow::Task<void> {
            auto job = [merge, inputs = std::move(inputs), pushed = std::move(pushed)] {
                if (merge) {
                    KdsSalesMerge sales;
                    sales.begin(pushed, inputs.lines, inputs.orders, inputs.tables, {});
                    sales.mergeNewLines();
                } else {
                    KdsShowMemos memos;
                    computeShowData(inputs, memos);
                }
            };
            try {
                co_await aside.run(std::move(job));
                ended = u"ran to its end"_s;
            } catch (const merrow::AsideStopped &) {
                ended = u"stopped"_s;
            }
        };
        merrow::runDetached(work(aside, merge, std::move(inputs), std::move(pushed), ended),
                            [](std::exception_ptr) { QFAIL("no error escapes"); });
        QTRY_COMPARE(ended, u"stopped"_s);
    }

    // A scanned code that matched a line clears the search and the code, unless they changed while the
    // computation was aside (then the newer search stays, and is computed in its turn).
    void matchedScanClearsOnlyWhatItRead_data()
    {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("searchAfter");
        QTest::addColumn<QString>("barcodeAfter");
        QTest::newRow("unchanged: cleared") << QString() << QString() << QString();
        QTest::newRow("another code meanwhile: kept") << u"zz"_s << QString() << u"zz"_s;
    }
    void matchedScanClearsOnlyWhatItRead()
    {
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, searchAfter);
        QFETCH(QString, barcodeAfter);
        const AsideFrom lowered(10);
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.isOpenItemScanBarcode = u"2"_s; });
        fillStore(rig, 20);
        rig.display->getShowData();
        QVERIFY(waitShown(*rig.display));

        // The code written by the scanner redisplays in its own publish: aside here.
        rig.state.updateBarcodeValue(scanCodeOf(u"L7"_s));
        QVERIFY(rig.display->computingAside());
        if (!typedMeanwhile.isEmpty())
            rig.state.updateBarcodeValue(typedMeanwhile);
        QVERIFY(waitShown(*rig.display));
        QCOMPARE(rig.s().searchText, searchAfter);
        QCOMPARE(rig.s().normalHomeBarcodeValue, barcodeAfter);
    }

    // The device switched to the dish monitor while the boards are computed aside: none of the boards' pages is
    // written over the new mode's state, and the redisplay asked by the switch builds the monitor's rows.
    void modeChangeDropsTheOldModesPages()
    {
        const AsideFrom lowered(10);
        EngineRig rig;
        fillStore(rig, 20);
        QSignalSpy shown(rig.display.get(), &KdsOrderDisplay::shown);
        rig.display->getShowData({.source = u"LOADDATA"_s});
        QVERIFY(rig.display->computingAside());
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::ksm; });
        // The switch emptied the display state; the lines of the monitor come with the next load.
        fillStore(rig, 20);
        QVERIFY(waitShown(*rig.display));
        QVERIFY(shown.isEmpty());
        QVERIFY(noPages(rig.s()));
        QVERIFY(!rig.ksm.state().kdhList.isEmpty());
    }

    // The memory a large store's redisplays free is given back, at most once in five seconds, after the ones made
    // aside, whose blocks came from another thread's heap, and for half a minute after the last of them or after a
    // load; not after ones made here in a steady store, whose blocks the next one reuses (a trim meanwhile would
    // stall the UI thread's every allocation).
    void freeMemoryGivenBack_afterRedisplaysAsideOrAReload_data()
    {
        QTest::addColumn<qsizetype>("asideFrom");
        QTest::addColumn<int>("reloadOrders"); // the orders of a load 40 s in (0: none)
        QTest::addColumn<quint64>("within"); // asked by the reload and by three redisplays a second apart
        QTest::addColumn<quint64>("afterward"); // and in all once one comes 40 s later
        QTest::newRow("made here") << qsizetype(1'000'000) << 0 << quint64(0) << quint64(0);
        QTest::newRow("made aside") << qsizetype(10) << 0 << quint64(1) << quint64(2);
        QTest::newRow("made here after the same day loaded again")
            << qsizetype(1'000'000) << 40 << quint64(2) << quint64(2);
        QTest::newRow("made here after another day loaded") << qsizetype(1'000'000) << 41 << quint64(2) << quint64(2);
    }
    void freeMemoryGivenBack_afterRedisplaysAsideOrAReload()
    {
        QFETCH(qsizetype, asideFrom);
        QFETCH(int, reloadOrders);
        QFETCH(quint64, within);
        QFETCH(quint64, afterward);
        const AsideFrom lowered(asideFrom);
        EngineRig rig;
        fillStore(rig, 2000, 40);
        rig.display->getShowData({.source = u"LOADDATA"_s});
        QVERIFY(waitShown(*rig.display));
        rig.clock.advance(40'000);
        const quint64 before = merrow::freeMemoryReleasesAsked();
        if (reloadOrders > 0) {
            fillStore(rig, 2000, reloadOrders);
            rig.display->getShowData({.source = u"LOADDATA"_s});
            QVERIFY(waitShown(*rig.display));
        }
        rig.clock.advance(6'000);
        for (int tick = 0; tick < 3; ++tick) {
            rig.display->getShowData({.source = u"TIMER"_s});
            QVERIFY(waitShown(*rig.display));
            rig.clock.advance(1'000);
        }
        QCOMPARE(merrow::freeMemoryReleasesAsked() - before, within);
        rig.clock.advance(40'000);
        rig.display->getShowData({.source = u"TIMER"_s});
        QVERIFY(waitShown(*rig.display));
        QCOMPARE(merrow::freeMemoryReleasesAsked() - before, afterward);
        // A large store's only: a small one's redisplays, even after a reload, ask nothing.
        rig.clock.advance(6'000);
        fillStore(rig, 200, 40);
        for (int tick = 0; tick < 2; ++tick) {
            rig.display->getShowData({.source = u"TIMER"_s});
            QVERIFY(waitShown(*rig.display));
            rig.clock.advance(6'000);
        }
        QCOMPARE(merrow::freeMemoryReleasesAsked() - before, afterward);
    }
};

KDS_TEST_CLASS(AsideDisplayTest)
#include "aside_display_test.moc"
