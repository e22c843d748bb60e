// The boards' pages: by dish within the category bar, by table, by order, the history pages, the
// make-mode placements, the filters applied by getShowData, and the split board's aggregates.
#include "engine_rig.h"
#include "log_capture.h"
#include "orders_turn.h"
#include "state_publishes.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// A display state of one order per table, lines given as (id, order, waiting, making, served).
struct Line
{
    const char *id;
    const char *order;
    double waiting;
    double making;
    double served;
};

SalesDetail lineOf(const Line &l, const QString &category = u"C1"_s)
{
    SalesDetail d = dish(QString::fromLatin1(l.id), QString::fromLatin1(l.order), l.waiting + l.making + l.served);
    d.productionNum = l.making;
    d.crossoutNum = l.served;
    d.outNum = l.waiting; // as the enrichment writes it (the engine recomputes it from the quantities)
    d.cateId = category;
    return d;
}

void fill(EngineRig &rig, const QList<SalesDetail> &lines, const QStringList &orders)
{
    QList<Shared<Salesh>> heads;
    QList<Shared<SalesTable>> tables;
    for (const QString &o : orders) {
        heads.append(Shared<Salesh>(Salesh::fromMap(headMap(o))));
        tables.append(Shared<SalesTable>(SalesTable::fromMap(tableMap(u"T"_s + o, o, u"桌"_s + o))));
    }
    rig.state.updateCategoryList({Category{u"C1"_s, u"热菜"_s, {}, {}}, Category{u"C2"_s, u"凉菜"_s, {}, {}}});
    kdstest::inOrdersTurn(rig.state, [&] {
        rig.state.updateSaleshList(heads);
        rig.state.updateSalesTableList(tables);
        rig.state.updateSalesDetailList(toLines(lines));
    });
}

QList<int> sizesOf(const auto &pages)
{
    QList<int> out;
    for (const auto &page : pages)
        out.append(int(page.size()));
    return out;
}

const KdsCategoryPages &category(const KdsState &s, const QString &id)
{
    for (const KdsCategoryPages &c : s.showPagingCateList)
        if (c.id == id)
            return c;
    qFatal("no such category");
}

} // namespace

class BoardPagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The history pages brought up to date from the last ones (the lines served since put in their places) are
    // the pages sorted from scratch: newest first, lines of the same time in the order they came, whatever changed.
    void historyUpdatedInPlace_equalsSortedFromScratch_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << u"nothing"_s;
        QTest::newRow("a line served, newest") << u"served"_s;
        QTest::newRow("lines of a time already listed") << u"ties"_s;
        QTest::newRow("lines of listed times added at the end") << u"appendedTies"_s;
        QTest::newRow("a line gone") << u"gone"_s;
        QTest::newRow("kept lines swapped among the same time") << u"swapped"_s;
        QTest::newRow("many new lines") << u"many"_s;
        QTest::newRow("the same lines, another page size") << u"pageSize"_s;
        QTest::newRow("a line listed twice") << u"twice"_s;
    }
    void historyUpdatedInPlace_equalsSortedFromScratch()
    {
        QFETCH(QString, change);
        auto served = [](int i, int minute) {
            SalesDetail d = dish(u"H%1"_s.arg(i));
            d.crossoutNum = 1;
            d.lastUpdateTime = u"2026-12-14 10:%1:00"_s.arg(minute, 2, 10, QLatin1Char('0'));
            return KdsLine(std::move(d));
        };
        // 300 lines over 20 minutes: many of each time.
        QList<KdsLine> lines;
        for (int i = 0; i < 300; ++i)
            lines.append(served(i, (i * 7) % 20));
        KdsHistoryPagesMemo memo;
        const Pages<KdsLine> first = historyPages(lines, 24, memo);
        qsizetype pageSize = 24;
        if (change == u"served"_s) {
            lines.append(served(1000, 59));
        } else if (change == u"ties"_s) {
            lines.insert(40, served(1001, 7));
            lines.append(served(1002, 7));
            lines.prepend(served(1003, 3));
        } else if (change == u"appendedTies"_s) {
            lines.append(served(1004, 7));
            lines.append(served(1005, 19));
            lines.append(served(1006, 7));
            lines.append(served(1007, 0));
        } else if (change == u"gone"_s) {
            lines.removeAt(123);
        } else if (change == u"swapped"_s) {
            lines.swapItemsAt(0, 20); // both of minute 0
        } else if (change == u"many"_s) {
            for (int i = 0; i < 200; ++i)
                lines.append(served(2000 + i, i % 30));
        } else if (change == u"pageSize"_s) {
            pageSize = 10;
        } else if (change == u"twice"_s) {
            lines.append(lines[5]);
        }
        const Pages<KdsLine> updated = historyPages(lines, pageSize, memo);

        // From scratch, as the history has always been sorted: by the time as text, newest first, stable.
        QList<KdsLine> sorted = lines;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const KdsLine &a, const KdsLine &b) { return *a->lastUpdateTime > *b->lastUpdateTime; });
        QStringList expected;
        for (const KdsLine &line : sorted)
            expected.append(*line->id);
        QStringList got;
        for (const QList<KdsLine> &page : updated) {
            QVERIFY(page.size() <= pageSize);
            for (const KdsLine &line : page)
                got.append(*line->id);
        }
        QCOMPARE(got, expected);
        QCOMPARE(updated.size(), (lines.size() + pageSize - 1) / pageSize);
        if (change == u"nothing"_s) // the very pages again
            QVERIFY(updated.constData() == first.constData());
        // Updated again with the same lines, the same pages.
        QCOMPARE(historyPages(lines, pageSize, memo), updated);
    }

    // 13 waiting lines at 3 × 4 give 12 + 1 pages in their category and in "全部"; 25 served lines give
    // history pages of 24 + 1.
    void pagesAreFullButTheLast()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) {
            c.orderRowsNum = 3;
            c.orderCloumnsNum = 4;
        });
        QList<SalesDetail> lines;
        for (int i = 0; i < 13; ++i)
            lines.append(lineOf({"w", "O1", 1, 0, 0}));
        for (int i = 0; i < 13; ++i)
            lines[i].id = u"w%1"_s.arg(i);
        for (int i = 0; i < 25; ++i) {
            SalesDetail served = lineOf({"s", "O1", 0, 0, 1});
            served.id = u"s%1"_s.arg(i);
            served.lastUpdateTime = u"2026-12-14 09:%1:00"_s.arg(i, 2, 10, QLatin1Char('0'));
            lines.append(served);
        }
        fill(rig, lines, {u"O1"_s});
        rig.display->getShowData();
        const KdsState &s = rig.s();
        QCOMPARE(s.showPagingCateList.size(), 3); // 全部, 热菜, 凉菜
        QCOMPARE(s.showPagingCateList.first().id, u"999999"_s);
        QCOMPARE(sizesOf(category(s, u"999999"_s).spuList), (QList<int>{12, 1}));
        QCOMPARE(sizesOf(category(s, u"C1"_s).spuList), (QList<int>{12, 1}));
        QCOMPARE(category(s, u"C1"_s).outNum, 13.0);
        QVERIFY(!category(s, u"C2"_s).hasLines);
        QCOMPARE(sizesOf(s.showOutSalesDetailList), (QList<int>{24, 1}));
        QCOMPARE(s.showOutSalesDetailList.first().first()->id, u"s24"_s); // newest first
    }

    // Where an order's card goes in make mode and without it, with a line both waiting and in making.
    void makeModePlacement_data()
    {
        QTest::addColumn<bool>("makeMode");
        QTest::addColumn<QList<int>>("counts"); // waiting, making, served table cards of order O1
        QTest::addColumn<QStringList>("cardLines");
        QTest::newRow("make mode") << true << QList<int>{0, 1, 0} << QStringList{};
        QTest::newRow("no make mode") << false << QList<int>{1, 1, 0} << QStringList{u"m1"_s, u"m2"_s};
    }
    void makeModePlacement()
    {
        QFETCH(bool, makeMode);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, cardLines);
        EngineRig rig;
        rig.configure([makeMode](KdsConfig &c) {
            c.isStand = makeMode;
            c.isProduction = makeMode;
        });
        fill(rig, {lineOf({"m1", "O1", 0, 1, 0}), lineOf({"m2", "O1", 0, 2, 0}), lineOf({"b", "O2", 1, 1, 0})},
             {u"O1"_s, u"O2"_s});
        rig.display->getShowData();
        const KdsState &s = rig.s();
        auto countO1 = [](const Pages<SalesTable> &pages) {
            int n = 0;
            for (const auto &page : pages)
                for (const SalesTable &t : page)
                    n += t.salesId == u"O1"_s;
            return n;
        };
        QCOMPARE((QList<int>{countO1(s.showSalesTableList), countO1(s.showSalesMakeTableList),
                             countO1(s.showOutSalesTableList)}),
                 counts);
        if (!cardLines.isEmpty())
            QCOMPARE(idsOf(s.showSalesTableList.first().first().salesDetailList), cardLines);
        // The line both waiting and in making is on both by-dish page lists.
        QVERIFY(idsOf(category(s, u"999999"_s).spuList.first()).contains(u"b"_s));
        QVERIFY(idsOf(category(s, u"999999"_s).spuMakeList.first()).contains(u"b"_s));
    }

    void tableLevel_isTheHighestOfItsLines()
    {
        EngineRig rig;
        QList<SalesDetail> lines;
        const qint64 minutes[] = {0, 20, 10}; // timeout 10 with the default steps: levels 0, 3, 1
        for (int i = 0; i < 3; ++i) {
            SalesDetail d = lineOf({"x", "O1", 1, 0, 0});
            d.id = u"L%1"_s.arg(i);
            d.timeout = 10;
            d.createdTime = rig.clock.now().addSecs(-60 * minutes[i]).toString(u"yyyy-MM-dd HH:mm:ss"_s);
            lines.append(d);
        }
        SalesDetail calm = lineOf({"c", "O2", 1, 0, 0});
        fill(rig, lines + QList<SalesDetail>{calm}, {u"O1"_s, u"O2"_s});
        rig.display->getShowData();
        const auto &tables = rig.s().showSalesTableList.first();
        QCOMPARE(tables[0].outTimeFlag, 3);
        QCOMPARE(tables[1].outTimeFlag, 0);
    }

    void productionDisplay_putsEverythingInMaking()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.isShowByProduction = true; });
        fill(rig, {lineOf({"a", "O1", 3, 0, 0})}, {u"O1"_s});
        rig.display->getShowData();
        const KdsCategoryPages &all = category(rig.s(), u"999999"_s);
        QVERIFY(all.spuList.isEmpty());
        QCOMPARE(all.spuMakeList.first().first()->productionNum, 3.0);
        QCOMPARE(all.productionNum, 3.0);
    }

    // An order naming an origin order shows that order's lines and table label; an empty origin names none.
    void originOrders()
    {
        EngineRig rig;
        fill(rig, {lineOf({"o", "O1", 1, 0, 0}), lineOf({"n", "", 1, 0, 0})}, {u"O1"_s});
        Json copy = headMap(u"O2"_s);
        copy["originSalesId"] = "O1";
        Json blank = headMap(u"O3"_s);
        blank["originSalesId"] = "";
        QList<Shared<Salesh>> heads = rig.s().saleshList;
        heads.append(Shared<Salesh>(Salesh::fromMap(copy)));
        heads.append(Shared<Salesh>(Salesh::fromMap(blank)));
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSaleshList(heads); });
        rig.display->getShowData();
        const auto &orders = rig.s().showSalesOrderList.first();
        QCOMPARE(orders.size(), 2); // O1 and O2; O3 has no lines of its own
        QCOMPARE(*orders[1].id, u"O2"_s);
        QCOMPARE(idsOf(orders[1].salesDetailList), QStringList{u"o"_s});
        QCOMPARE(orders[1].showTableName, u"桌O1"_s);
    }

    void switchedOffSteps_keepTheirPages()
    {
        EngineRig rig;
        fill(rig, {lineOf({"a", "O1", 1, 0, 0})}, {u"O1"_s});
        rig.display->getShowData();
        const Pages<Salesh> before = rig.s().showSalesOrderList;
        rig.configure([](KdsConfig &c) { c.dyDpbyordershow = true; });
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList({}); });
        rig.display->getShowData();
        QCOMPARE(rig.s().showSalesOrderList, before);
        QVERIFY(rig.s().showSalesTableList.isEmpty());
    }

    // The sale-type filter keeps lines without an order; the overdue filter keeps only the orders and
    // tables with an overdue line, and their cards list only those lines.
    void filters()
    {
        EngineRig rig;
        SalesDetail late = lineOf({"late", "O1", 1, 0, 0});
        late.timeout = 1;
        late.createdTime = rig.clock.now().addSecs(-120).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        SalesDetail loose = lineOf({"loose", "", 1, 0, 0});
        loose.salesId.reset(); // a line without an order
        fill(rig, {late, lineOf({"calm", "O1", 1, 0, 0}), lineOf({"other", "O2", 1, 0, 0}), loose}, {u"O1"_s, u"O2"_s});
        QList<Shared<Salesh>> heads = rig.s().saleshList;
        Json takeout = headMap(u"O2"_s);
        takeout["salesType"] = "T";
        heads[1] = Shared<Salesh>(Salesh::fromMap(takeout));
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSaleshList(heads); });
        rig.display->getShowData();

        // The chips only write the filters: the engine follows them.
        rig.state.setSelectedTakeoutFilter(TakeoutFilter::takeout);
        QCOMPARE(idsOf(category(rig.s(), u"999999"_s).spuList.first()), (QStringList{u"other"_s, u"loose"_s}));

        rig.state.setSelectedTakeoutFilter(TakeoutFilter::all);
        rig.state.setSelectedDishStatusFilter(DishStatusFilter::overdue);
        rig.configure([](KdsConfig &c) { c.isDishStatusFilter = true; });
        const KdsState &s = rig.s();
        QCOMPARE(s.dishStatusCounts.at(DishStatusFilter::overdue), 1);
        QCOMPARE(s.showSalesTableList.size(), 1);
        QCOMPARE(s.showSalesTableList.first().size(), 1);
        QCOMPARE(idsOf(s.showSalesTableList.first().first().salesDetailList), QStringList{u"late"_s});
        QCOMPARE(idsOf(s.showSalesOrderList.first().first().salesDetailList), QStringList{u"late"_s});
    }

    // Unchanged data publishes nothing; a change further down a history page is published.
    void unchangedData_isNotRepublished()
    {
        EngineRig rig;
        QList<SalesDetail> served;
        for (int i = 0; i < 5; ++i) {
            SalesDetail d = lineOf({"s", "O1", 0, 0, 1});
            d.id = u"s%1"_s.arg(i);
            d.lastUpdateTime = u"2026-12-14 09:0%1:00"_s.arg(i);
            served.append(d);
        }
        fill(rig, served, {u"O1"_s});
        rig.display->getShowData();
        QSignalSpy published(&rig.state, &KdsStateNotifier::changed);
        rig.display->getShowData();
        QCOMPARE(kdstest::publishesOf(published, KdsStateSlice::pages), 0);

        served[2].itemName = u"改名"_s; // not the first card of its page
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList(toLines(served)); });
        rig.display->getShowData();
        QCOMPARE(kdstest::publishesOf(published, KdsStateSlice::pages), 1);
        QCOMPARE(rig.s().showOutSalesDetailList.first()[2]->itemName, u"改名"_s);
    }

    // The engine follows what the screens write that it reads, as it follows the configuration: a filter chip,
    // the search, a scanned code or the dish settings recompute the boards once, in the very publish of the
    // write, so that watchers see the choice and its pages together; a write it does not read (the view tabs,
    // the history's grouping, the keyboard) recomputes nothing, nor does a logout's empty state, nor anything
    // before the boards were first computed.
    void screensWrites_redisplayOnce_data()
    {
        QTest::addColumn<std::function<void(KdsStateNotifier &)>>("write");
        QTest::addColumn<int>("recomputes");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("pagesChange");
        QTest::addColumn<QStringList>("shown"); // the "全部" category's waiting lines after the write
        using W = std::function<void(KdsStateNotifier &)>;
        const QStringList all{u"late"_s, u"calm"_s, u"other"_s};
        QTest::newRow("takeout chip") << W(
            [](KdsStateNotifier &s) { s.setSelectedTakeoutFilter(TakeoutFilter::takeout); })
                                      << 1 << u"[KDS] TAKEOUTFILTER --> "_s << true << QStringList{u"other"_s};
        QTest::newRow("dish-status chip")
            << W([](KdsStateNotifier &s) { s.setSelectedDishStatusFilter(DishStatusFilter::overdue); }) << 1
            << u"[KDS] DISHSTATUSFILTER --> "_s << true << QStringList{u"late"_s};
        QTest::newRow("search") << W([](KdsStateNotifier &s) { s.updateSearchText(u"招牌"_s); }) << 1
                                << u"[KDS] SEARCH --> "_s << true << QStringList{u"calm"_s};
        // Outside the scan-to-serve mode a code filters nothing: the same pages, not published again.
        QTest::newRow("scanned code") << W([](KdsStateNotifier &s) { s.updateBarcodeValue(u"7"_s); }) << 1
                                      << u"[KDS] 出品模式"_s << false << all;
        // The late dish's own timeout of an hour: no longer overdue.
        QTest::newRow("dish settings") << W([](KdsStateNotifier &s) {
            s.updateKdsDeviceItems({KdsDeviceItem{u"I-late"_s, 60, std::nullopt}});
        }) << 1 << u"[KDS] 出品模式"_s << true
                                       << all;
        QTest::newRow("view tab") << W([](KdsStateNotifier &s) { s.updateShowItemMode(DisplayItemMode::byTable); }) << 0
                                  << QString() << false << all;
        QTest::newRow("history grouping")
            << W([](KdsStateNotifier &s) { s.updateShowItemOutMode(DisplayItemMode::byOrder); }) << 0 << QString()
            << false << all;
        QTest::newRow("keyboard") << W([](KdsStateNotifier &s) { s.updateKeyboardVisible(true); }) << 0 << QString()
                                  << false << all;
    }
    void screensWrites_redisplayOnce()
    {
        QFETCH(std::function<void(KdsStateNotifier &)>, write);
        QFETCH(int, recomputes);
        QFETCH(QString, logLine);
        QFETCH(bool, pagesChange);
        QFETCH(QStringList, shown);
        EngineRig rig;
        SalesDetail late = lineOf({"late", "O1", 1, 0, 0});
        late.itemId = u"I-late"_s;
        late.timeout = 1;
        late.createdTime = rig.clock.now().addSecs(-120).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        SalesDetail calm = lineOf({"calm", "O1", 1, 0, 0});
        calm.itemName = u"招牌菜"_s;
        fill(rig, {late, calm, lineOf({"other", "O2", 1, 0, 0})}, {u"O1"_s, u"O2"_s});
        QList<Shared<Salesh>> heads = rig.s().saleshList;
        Json takeout = headMap(u"O2"_s);
        takeout["salesType"] = "T";
        heads[1] = Shared<Salesh>(Salesh::fromMap(takeout));
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSaleshList(heads); });
        const auto logs = LogCapture::attach();
        auto recomputed = [&logs] { return logs->matching(u"getShowData 聚合完成"_s); };

        write(rig.state); // before the first computation: nothing to follow
        QVERIFY(recomputed().isEmpty());
        rig.state.resetShown();
        fill(rig, {late, calm, lineOf({"other", "O2", 1, 0, 0})}, {u"O1"_s, u"O2"_s});
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSaleshList(heads); });
        rig.display->getShowData();
        logs->clear();

        QSignalSpy published(&rig.state, &KdsStateNotifier::changed);
        write(rig.state);
        QCOMPARE(published.size(), 1);
        QCOMPARE(recomputed().size(), recomputes);
        QCOMPARE(publishesOf(published, KdsStateSlice::pages), pagesChange ? 1 : 0);
        if (recomputes)
            QVERIFY2(recomputed().first().message.startsWith(logLine), qPrintable(recomputed().first().message));
        QCOMPARE(idsOf(category(rig.s(), u"999999"_s).spuList.value(0)), shown);

        // A logout's empty state shows nothing: it is not redisplayed.
        published.clear();
        logs->clear();
        rig.state.resetData();
        QCOMPARE(published.size(), 1);
        QVERIFY(recomputed().isEmpty());
        QCOMPARE(rig.state.stateObject(), KdsStateNotifier::initialState());
    }

    // The engine follows the configuration by itself, whoever changes it: a change redisplays with the new
    // values and keeps the orders (before the boards were first computed it computes nothing: the first load
    // does); a change of the device's mode empties the orders, the pages and the customer displays' states, so
    // that the new mode starts clean, and keeps who is logged in and the printers.
    void configurationChange_redisplays_andANewModeStartsClean()
    {
        EngineRig rig;
        fill(rig, {lineOf({"a", "O1", 1, 0, 0}), lineOf({"b", "O1", 1, 0, 0}, u"C2"_s)}, {u"O1"_s});
        rig.state.setAuthenticated();
        rig.state.updateStaff(Staff{.id = u"S1"_s, .staffCode = u"1001"_s, .staffName = u"张师傅"_s});
        rig.state.updateLocalPrinterList({Printer::fromMap(Json{{"id", "P1"}, {"name", "厨房"}})});
        {
            QSignalSpy published(&rig.state, &KdsStateNotifier::changed);
            rig.configure([](KdsConfig &c) { c.dwCategoryIsshowMap = u"{}"_s; });
            QCOMPARE(kdstest::publishesOf(published, KdsStateSlice::pages), 0);
            QVERIFY(rig.s().showPagingCateList.isEmpty());
        }
        rig.display->getShowData();
        QCOMPARE(sizesOf(category(rig.s(), u"999999"_s).spuList), QList<int>{2});

        rig.configure([](KdsConfig &c) { c.dwCategoryIsshowMap = u"{\"C2\":1}"_s; });
        QCOMPARE(sizesOf(category(rig.s(), u"999999"_s).spuList), QList<int>{1});
        QCOMPARE(rig.s().salesDetailList.size(), 2);

        rig.kqd.updateKqdSalesh({Salesh::fromMap(headMap(u"Q1"_s))});
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::kqd; });
        QVERIFY(rig.s().salesDetailList.isEmpty());
        QVERIFY(rig.s().saleshList.isEmpty());
        QVERIFY(rig.s().showPagingCateList.isEmpty());
        QVERIFY(rig.kqd.state().kqdSalesh.isEmpty());
        QVERIFY(rig.s().isAuthenticated);
        QCOMPARE(rig.s().staff->staffName, std::optional(u"张师傅"_s));
        QCOMPARE(rig.s().localPrinterList.size(), 1);
    }

    void otherModes_computeNothing()
    {
        EngineRig rig;
        fill(rig, {lineOf({"a", "O1", 1, 0, 0})}, {u"O1"_s});
        for (SysModelType mode :
             {SysModelType::tn, SysModelType::tv, SysModelType::kqd, SysModelType::kdm, SysModelType::ksm}) {
            rig.configure([mode](KdsConfig &c) { c.sysModelType = mode; });
            QSignalSpy changed(&rig.state, &KdsStateNotifier::changed);
            rig.display->getShowData();
            QCOMPARE(changed.count(), 0);
        }
        QVERIFY(rig.s().showPagingCateList.isEmpty());
    }

    void mergeDetails_dropsRepeatsByIdDishAndName()
    {
        SalesDetail a = dish(u"1"_s), b = dish(u"2"_s), again = dish(u"1"_s);
        again.productionNum = 9; // same key, other quantities: the first wins
        const QList<KdsLine> merged = mergeDetails(toLines({a, b}), toLines({again, dish(u"3"_s)}));
        QCOMPARE(idsOf(merged), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
        QCOMPARE(merged.first()->productionNum, 0.0);
        QCOMPARE(idsOf(mergeDetails({}, toLines({a, a}))), (QStringList{u"1"_s, u"1"_s}));
    }

    // The categories the log names: each id once in order of its first line, a missing one as "null"
    // (the same as an id "null", apart from "").
    void normalBoard_lineCategoriesForTheLog()
    {
        QList<SalesDetail> lines;
        for (const std::optional<QString> &id :
             {std::optional<QString>(u"C1"_s), std::optional<QString>(), std::optional<QString>(u""_s),
              std::optional<QString>(u"null"_s), std::optional<QString>(u"C2"_s), std::optional<QString>()}) {
            SalesDetail d = dish(QString::number(lines.size()));
            d.cateId = id;
            lines.append(d);
        }
        lines[5].cateId2 = u"C1"_s; // the second category wins when it is set
        const KdsNormalBoard board = computeNormalBoard(toLines(lines), {}, 12, false);
        QCOMPARE(board.lineCategories, (QStringList{u"C1"_s, u"null"_s, u""_s, u"C2"_s}));
        QCOMPARE(board.aggregateKeys, (QStringList{u"C1"_s, u""_s, u"null"_s, u"C2"_s}));
    }

    // Redisplays that start from the last pages: after every change the pages equal those computed from
    // scratch, and the pages no change touched are the very lists of the last result.
    void pagesMemo_equalsFromScratchAcrossChanges()
    {
        struct Store
        {
            QList<KdsLine> lines;
            QList<Shared<SalesTable>> tables;
            QList<Shared<Salesh>> heads;
            merrow::TextHash<QString> names;
            qsizetype pageSize = 4;
            bool makeMode = false;
        };
        auto line = [](const QString &id, const QString &order, int stage) {
            SalesDetail d = dish(id, order, 2);
            (stage == 0 ? d.outNum : stage == 1 ? d.productionNum : d.crossoutNum) = 2;
            return KdsLine(d);
        };
        auto orderId = [](int n) { return u"O%1"_s.arg(n); };
        Store store;
        for (int o = 1; o <= 30; ++o) {
            for (int i = 0; i < 4; ++i)
                store.lines.append(line(u"%1-%2"_s.arg(o).arg(i), orderId(o), (o + i) % 3));
            store.tables.append(
                share(SalesTable::fromMap(tableMap(u"T"_s + orderId(o), orderId(o), u"桌"_s + orderId(o)))));
            store.heads.append(share(Salesh::fromMap(headMap(orderId(o)))));
            store.names.insert(orderId(o), u"桌"_s + orderId(o));
        }
        auto replaceLine = [](Store &s, qsizetype at, auto edit) {
            SalesDetail d = *s.lines[at];
            edit(d);
            s.lines[at] = KdsLine(d);
        };
        enum Kept { noneKept, allKept, firstKept };
        struct Step
        {
            const char *name;
            std::function<void(Store &)> change;
            Kept kept;
        };
        const QList<Step> steps = {
            {"as loaded", [](Store &) {}, noneKept},
            {"unchanged", [](Store &) {}, allKept},
            {"a new order at the end",
             [&](Store &s) {
                 for (int i = 0; i < 3; ++i)
                     s.lines.append(line(u"new-%1"_s.arg(i), u"O99"_s, i));
                 s.tables.append(share(SalesTable::fromMap(tableMap(u"T99"_s, u"O99"_s, u"桌99"_s))));
                 s.heads.append(share(Salesh::fromMap(headMap(u"O99"_s))));
             },
             firstKept},
            {"one line served", [&](Store &s) { replaceLine(s, 13, [](SalesDetail &d) { d.crossoutNum = 2; }); },
             noneKept},
            {"an order leaves the queue",
             [&](Store &s) {
                 for (qsizetype at = 4; at < 8; ++at)
                     replaceLine(s, at, [](SalesDetail &d) {
                         d.outNum = 0;
                         d.productionNum = 0;
                         d.crossoutNum = 2;
                     });
             },
             noneKept},
            {"a table renamed",
             [&](Store &s) { s.tables[6] = share(SalesTable::fromMap(tableMap(u"TO7"_s, u"O7"_s, u"包间"_s))); },
             noneKept},
            {"an order shows its origin's lines",
             [&](Store &s) {
                 Json head = headMap(u"O9"_s);
                 head["originSalesId"] = "O3";
                 s.heads[8] = share(Salesh::fromMap(head));
             },
             noneKept},
            {"a label changes", [](Store &s) { s.names.insert(u"O4"_s, u"外卖4"_s); }, noneKept},
            {"the origin's lines change",
             [&](Store &s) { replaceLine(s, 9, [](SalesDetail &d) { d.productionNum = 1; }); }, noneKept},
            {"make mode", [](Store &s) { s.makeMode = true; }, noneKept},
            {"page size", [](Store &s) { s.pageSize = 6; }, noneKept},
            {"orders gone", [](Store &s) { s.lines.remove(0, 8); }, noneKept},
            {"unchanged again", [](Store &) {}, allKept},
        };
        KdsTablePagesMemo tableMemo;
        KdsOrderPagesMemo orderMemo;
        KdsTablePages lastTables;
        KdsOrderPages lastOrders;
        auto kept = [](const auto &pages, const auto &before, Kept expected) {
            if (expected == noneKept)
                return true;
            if (pages.isEmpty() || pages.size() < (expected == allKept ? before.size() : 1))
                return false;
            const qsizetype count = expected == allKept ? pages.size() : 1;
            for (qsizetype i = 0; i < count; ++i)
                if (!pages[i].isSharedWith(before[i]))
                    return false;
            return true;
        };
        for (const Step &step : steps) {
            step.change(store);
            const KdsOrderAggMap aggs = computeNormalBoard(store.lines, {}, store.pageSize, store.makeMode).orders;
            const KdsTablePages tables =
                computeTablePages(store.tables, aggs, store.pageSize, store.makeMode, tableMemo);
            const KdsTablePages tablesFresh = computeTablePages(store.tables, aggs, store.pageSize, store.makeMode);
            QVERIFY2(tables.waiting == tablesFresh.waiting, step.name);
            QVERIFY2(tables.making == tablesFresh.making, step.name);
            QVERIFY2(tables.served == tablesFresh.served, step.name);
            QVERIFY2(tables.tableNames == tablesFresh.tableNames, step.name);
            const KdsOrderPages orders =
                computeOrderPages(store.heads, aggs, store.names, store.pageSize, store.makeMode, orderMemo);
            const KdsOrderPages ordersFresh =
                computeOrderPages(store.heads, aggs, store.names, store.pageSize, store.makeMode);
            QVERIFY2(orders.waiting == ordersFresh.waiting, step.name);
            QVERIFY2(orders.making == ordersFresh.making, step.name);
            QVERIFY2(orders.served == ordersFresh.served, step.name);
            QVERIFY2(kept(tables.waiting, lastTables.waiting, step.kept), step.name);
            QVERIFY2(kept(tables.served, lastTables.served, step.kept), step.name);
            QVERIFY2(kept(orders.waiting, lastOrders.waiting, step.kept), step.name);
            QVERIFY2(kept(orders.making, lastOrders.making, step.kept), step.name);
            lastTables = tables;
            lastOrders = orders;
        }
        // The steps did reach what they claim: O9's card lists O3's lines, O4's card its new label.
        const Salesh *o9 = nullptr;
        const Salesh *o4 = nullptr;
        for (const auto &page : lastOrders.served)
            for (const Salesh &card : page) {
                if (card.id == u"O9"_s)
                    o9 = &card;
                if (card.id == u"O4"_s)
                    o4 = &card;
            }
        QVERIFY(o4 && o9);
        QCOMPARE(o4->showTableName, u"外卖4"_s);
        QCOMPARE(o9->outSalesDetailList.first()->salesId, u"O3"_s);
    }

    // The split board from the Part's examples.
    void splitBoard_dishesByCategory()
    {
        SalesDetail waiting = lineOf({"w", "O1", 2, 0, 0}, u"A"_s);
        SalesDetail making = lineOf({"m", "O1", 0, 1, 0}, u"A"_s);
        making.spuId = waiting.spuId;
        SalesDetail elsewhere = lineOf({"e", "O1", 4, 0, 0}, u"B"_s);
        elsewhere.spuId = waiting.spuId;
        SalesDetail second = lineOf({"z", "O1", 1, 0, 0}, u"A"_s);
        second.cateId2 = u"B"_s; // grouped under B whatever cateId says
        SalesDetail stray = lineOf({"x", "O1", 1, 0, 0}, u"NOPE"_s);
        const QList<KdsCategoryPages> entries =
            showCategories({Category{u"A"_s, u"热菜"_s, {}, {}}, Category{u"B"_s, u"凉菜"_s, {}, {}},
                            Category{u"C"_s, u"饮品"_s, {}, {}}},
                           {});
        const KdsSplitBoard board = computeSplitBoard(toLines({waiting, making, elsewhere, second, stray}), entries);
        const KdsSplitCategory &all = board.categories[0];
        const KdsSplitCategory &a = board.categories[1];
        const KdsSplitCategory &b = board.categories[2];
        const KdsSplitCategory &c = board.categories[3];
        QCOMPARE(a.spuList.size(), 1);
        QCOMPARE(a.spuMakeList.size(), 1);
        QVERIFY(a.spuList.first().sameAs(a.spuMakeList.first()));
        QCOMPARE(a.spuList.first()->outNum, 6.0); // the dish's lines of both categories
        QCOMPARE(a.spuList.first()->productionNum, 1.0);
        QCOMPARE(b.outNum, 5.0); // the second category's sums count its lines
        QCOMPARE(b.spuList.size(), 1); // only the dish whose first line is in B
        QVERIFY(!c.hasDishes);
        QVERIFY(all.hasDishes);
        QCOMPARE(all.spuList.size(), 3); // "x" is listed only under 全部
        QVERIFY(all.spuList.first().sameAs(a.spuList.first()));
    }

    void splitAreas()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) {
            c.outModelType = OutModelType::split;
            c.isStand = true;
        });
        fill(rig, {lineOf({"m", "O1", 0, 1, 0}), lineOf({"w", "O2", 1, 0, 0}), lineOf({"g", "O9", 2, 0, 0})},
             {u"O1"_s, u"O2"_s});
        // O3's table has no lines of its own; its origin O9 has.
        QList<Shared<Salesh>> heads = rig.s().saleshList;
        Json linked = headMap(u"O3"_s);
        linked["originSalesId"] = "O9";
        heads.append(Shared<Salesh>(Salesh::fromMap(linked)));
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSaleshList(heads); });
        QList<Shared<SalesTable>> tables = rig.s().salesTableList;
        Json other = tableMap(u"T3"_s, u"O3"_s, u"桌O3"_s);
        other["areaId"] = "R2";
        tables.append(Shared<SalesTable>(SalesTable::fromMap(other)));
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesTableList(tables); });
        rig.state.updateAreaList(
            {StoreArea{std::nullopt, u"全部"_s, std::nullopt}, StoreArea{u"R1"_s, u"大厅"_s, std::nullopt},
             StoreArea{u"R2"_s, u"包间"_s, std::nullopt}, StoreArea{u"R9"_s, u"空区"_s, std::nullopt}});
        rig.display->getShowData();
        const QList<KdsSplitArea> &areas = rig.s().showSplitAreaList;
        QCOMPARE(areas.size(), 3); // R9 has no tables
        const KdsSplitArea &all = areas[0];
        const KdsSplitArea &hall = areas[1];
        const KdsSplitArea &rooms = areas[2];
        QCOMPARE(hall.makeList.size(), 1); // O1: making only
        QCOMPARE(hall.tableList.size(), 1); // O2 (make mode: O1 gets no queue card)
        QCOMPARE(hall.outNum, 1.0);
        QCOMPARE(rooms.tableList.size(), 1); // O3 shows O9's lines...
        QCOMPARE(rooms.tableList.first().salesDetailList.first()->id, u"g"_s);
        QCOMPARE(rooms.outNum, 0.0); // ...without counting them
        QCOMPARE(all.tableList.size(), 2);
        QCOMPARE(all.makeList.size(), 1);

        const QList<KdsSplitArea> before = areas;
        rig.configure([](KdsConfig &c) { c.dyDpbytableshow = true; });
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList({}); });
        rig.display->getShowData();
        QCOMPARE(rig.s().showSplitAreaList, before);
    }
};

KDS_TEST_CLASS(BoardPagesTest)
#include "board_pages_test.moc"
