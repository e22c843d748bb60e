// The split board over the real engine against the fake cashier: the first load selects a dish by
// itself, the views and their panels, paging and the channel filter, the line writes with and without a
// typed quantity, the batch (its frame the same as the normal board's table out), the more menu per stage,
// returns without staff, the double tap, the cook's input kept when a write is refused or dropped, a tap busy
// until its answer, and the debug view of a long press.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/orders/engine_rig.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "features/board_kit/board/kds_board_actions.h"
#include "features/board_kit/board/kds_board_dialogs.h"
#include "features/board_kit/debug_view/kds_board_inspect.h"
#include "features/split/kds_split_board_controller.h"
#include "log_capture.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The board's world: the engine rig with the split layout, the dialogs and texts, and the board.
struct SplitRig
{
    EngineRig engine;
    DialogService dialogs{engine.clock};
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    Router router{engine.clock, [] { return true; }};
    KdsConnectionNotifier connection{engine.ws, engine.clock};
    KdsRefreshService refresh{*engine.display, engine.clock};
    QSignalSpy refreshStarts{&refresh, &KdsRefreshService::started};
    QStringList errors;
    std::unique_ptr<KdsSplitBoardController> board;

    // openOrders: the fake cashier's open orders (none unless the test loads them).
    explicit SplitRig(std::function<void(KdsConfig &)> edit = {}, int openOrders = 0)
        : engine(openOrders)
    {
        engine.configure([&](KdsConfig &c) {
            c.outModelType = OutModelType::split;
            c.isStand = false;
            c.isProduction = false;
            c.isRetreat = true;
            if (edit)
                edit(c);
        });
        board = std::make_unique<KdsSplitBoardController>(
            BoardSession{ScreenTools{router, dialogs, texts, [this](std::exception_ptr) { errors.append(u"error"_s); }},
                         *engine.config, engine.state, *engine.display, *engine.loads, *engine.writes, connection,
                         refresh, engine.clock});
    }

    void withStaff() { engine.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s}); }

    // Runs a task, moving virtual time on so reloads after a refusal finish.
    void run(merrow::Task<void> task)
    {
        merrow::OneShot<bool> done = start(std::move(task));
        finish(done);
    }
    merrow::OneShot<bool> start(merrow::Task<void> task) { return kdstest::shot(std::move(task)); }
    void finish(merrow::OneShot<bool> &done)
    {
        kdstest::driveUntil([&done] { return done.isCompleted(); }, [this] { engine.runFor(500); }, 200, 5);
    }

    QList<Json> sent(const QString &bizType = u"UPDATECROSSITEM"_s) const
    {
        QList<Json> out;
        for (const FakeFrame &f : engine.cashier.requests(bizType))
            out.append(f.content);
        return out;
    }

    // Open orders on the fake cashier, loaded through the engine: the board's dishes then come from the
    // engine, and the reload that follows a refused write finds the same lines again.
    void seed(const QList<Json> &lines)
    {
        QSet<QString> heads;
        for (const Json &line : lines) {
            const QString salesId = line["salesId"].get<QString>();
            engine.restaurant.addOpenOrder(heads.contains(salesId) ? Json() : headMap(salesId), Json::array({line}));
            heads.insert(salesId);
        }
        QVERIFY(kdstest::awaitTask(engine.loads->loadSalesData()));
        engine.settle();
    }

    // One category of dishes, each dish's lines as given; the board on the by-dish view.
    void showDishes(const QList<KdsSplitDish> &dishes, bool making = false)
    {
        KdsSplitCategory cat;
        cat.category = Category::fromMap(Json{{"cateName", "热菜"}});
        for (const KdsSplitDish &d : dishes) {
            (making ? cat.spuMakeList : cat.spuList).append(Shared<KdsSplitDish>(d));
            cat.outNum += d.outNum;
            cat.productionNum += d.productionNum;
        }
        engine.state.updateSplitCateList({cat});
    }
};

SalesDetail splitLine(const QString &id, double sold, double making = 0, const QString &created = {})
{
    SalesDetail d = dish(id, u"O1"_s, sold);
    d.productionNum = making;
    d.outNum = sold - making;
    d.createdTime = created.isEmpty() ? u"2024-05-01 12:00:00"_s : created;
    return d;
}

KdsSplitDish splitDishOf(const QString &spuId, const QList<SalesDetail> &lines, bool making = false)
{
    KdsSplitDish d;
    d.spuId = spuId;
    d.itemName = u"菜"_s + spuId;
    for (const SalesDetail &l : lines) {
        (making ? d.salesMakeList : d.salesDetailList).append(KdsLine(l));
        d.outNum += l.outNum;
        d.productionNum += l.productionNum;
    }
    return d;
}

QStringList entriesOf(const DialogRequest *d)
{
    return d ? d->buttonTexts() : QStringList();
}

// The value of the field with this label in the section of this title; null when there is none.
QString viewField(const KdsDebugView &view, const QString &section, const QString &label)
{
    for (const KdsDebugSection &s : view.sections) {
        if (s.title != section)
            continue;
        for (const KdsDebugField &f : s.fields) {
            if (f.label == label)
                return f.value.value_or(u"null"_s);
        }
    }
    return {};
}

} // namespace

class SplitBoardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After the first load the first dish with a quantity is selected without a tap; the other views
    // select by tap and show their panels, header and action rows.
    void firstLoad_andViews()
    {
        SplitRig rig(
            [](KdsConfig &c) {
                c.isOpenCallbybatch = true;
                c.isCancelTable = true;
            },
            3);
        QVERIFY(rig.engine.connectLink());
        // The areas come with the base data, which the display loads after the login.
        kdstest::awaitTask(rig.engine.loads->loginLoadData());
        QCOMPARE(rig.engine.s().areaList.size(), 2);
        rig.board->start();
        QCOMPARE(rig.refreshStarts.count(), 1);
        QVERIFY(QTest::qWaitFor([&] { return !rig.engine.s().showSplitCateList.isEmpty(); }, 5000));
        rig.engine.settle();
        KdsSplitBoardController &b = *rig.board;
        QVERIFY(b.hasSelection());
        QVERIFY(b.dishTileModel().rowCount() > 0);
        QVERIFY(b.lineModel().rowCount() > 0);
        QCOMPARE(b.attrTabs().first().toMap()[u"label"_s], u"全部"_s);
        // The selected tile is the first and is drawn orange.
        QCOMPARE(b.dishTileModel().rows().first().border, QColor::fromRgba(0xFFFF9800));
        QCOMPARE(b.panelActions().size(), 2); // the toggle and the batch
        QVERIFY(!b.panelActions().last().toMap()[u"enabled"_s].toBool());
        b.toggleTick(b.lineModel().rows().first().key);
        QVERIFY(b.panelActions().last().toMap()[u"enabled"_s].toBool());

        // By table: nothing selected until a tap; then the lines, clear and call in the header.
        b.setViewMode(int(DisplayItemMode::byTable));
        rig.engine.settle();
        QVERIFY(!b.hasSelection());
        QCOMPARE(b.panelHint(), u"点击左侧商品/桌台/订单查看明细"_s);
        QVERIFY(b.groupTileModel().rowCount() > 0);
        // "全部" and the hall, where the three open orders sit (the engine lists only areas with tables).
        QCOMPARE(b.areaChips().size(), 2);
        QCOMPARE(b.areaChips().at(1).toMap()[u"label"_s], u"大厅"_s);
        const int allTables = b.groupTileModel().rowCount();
        QCOMPARE(allTables, 3);
        b.selectArea(1);
        QCOMPARE(b.groupTileModel().rowCount(), allTables);
        b.selectArea(0);
        QCOMPARE(b.groupTileModel().rowCount(), allTables);
        b.tapTile(b.groupTileModel().rows().first().key);
        QVERIFY(b.hasSelection());
        QVERIFY(b.groupTileModel().rows().first().selected);
        QVERIFY(b.lineModel().rowCount() > 0);
        QCOMPARE(b.headerButtons().size(), 2);
        QCOMPARE(b.headerButtons().first().toMap()[u"label"_s], u"撤台"_s);
        QCOMPARE(b.panelActions().size(), 4); // all, none, call all, batch
        b.selectAll(true);
        QCOMPARE(b.tickedLines().size(), b.lineModel().rowCount());
        b.selectAll(false);
        QVERIFY(b.selection().checkedIds.isEmpty());

        // By order: the order's lines; the call goes out with the first line's number.
        b.setViewMode(int(DisplayItemMode::byOrder));
        rig.engine.settle();
        b.tapTile(b.groupTileModel().rows().first().key);
        QVERIFY(b.lineModel().rowCount() > 0);
        const auto logs = LogCapture::attach();
        rig.run(b.runHeaderAction(u"call"_s));
        QVERIFY(!logs->starting(u"[KDS] 叫号"_s).isEmpty());
        QVERIFY(rig.errors.isEmpty());
    }

    // The panel's colours follow BG_BLACK: a change of the setting recolours them once, and a publish
    // that leaves it tells the page nothing.
    void colours_followTheBlackBackground()
    {
        SplitRig rig;
        KdsSplitColours &colours = *rig.board->colors();
        QCOMPARE(colours.panel(), RowPalette::white());
        QCOMPARE(colours.text(), RowPalette::blackText());
        QCOMPARE(colours.addText(), RowPalette::lightBlue());
        QSignalSpy recoloured(&colours, &KdsSplitColours::changed);
        rig.engine.configure([](KdsConfig &c) { c.bgBlack = true; });
        QCOMPARE(recoloured.count(), 1);
        QCOMPARE(colours.panel(), RowPalette::grey900());
        QCOMPARE(colours.page(), RowPalette::black());
        QCOMPARE(colours.text(), RowPalette::white());
        QCOMPARE(colours.addText(), RowPalette::whiteMuted());
        QCOMPARE(colours.header(), RowPalette::orange700()); // the same in both
        rig.engine.configure([](KdsConfig &c) { c.isCancelTable = !c.isCancelTable; });
        QCOMPARE(recoloured.count(), 1);
    }

    // 31 dishes at 5 × 6: two pages, back to one at 30; the making view pages its own list.
    void paging_andChannels()
    {
        SplitRig rig([](KdsConfig &c) {
            c.splitColumnNum = 5;
            c.splitRowNum = 6;
        });
        QList<KdsSplitDish> dishes;
        for (int i = 0; i < 31; ++i)
            dishes.append(splitDishOf(u"S%1"_s.arg(i), {splitLine(u"L%1"_s.arg(i), 1)}));
        rig.showDishes(dishes);
        KdsSplitBoardController &b = *rig.board;
        QCOMPARE(b.pageText(), u"1 / 2"_s);
        QCOMPARE(b.dishTileModel().rowCount(), 30);
        b.nextPage();
        QCOMPARE(b.pageText(), u"2 / 2"_s);
        QVERIFY(!b.canNext());
        QCOMPARE(b.dishTileModel().rowCount(), 1);
        dishes.removeLast();
        rig.showDishes(dishes);
        QCOMPARE(b.pageIndex(), 0);
        QVERIFY(!b.showPagination());

        // By order: a channel no order of the list has gives the empty text, the chips stay.
        rig.engine.state.updateShowItemMode(DisplayItemMode::byOrder);
        Salesh a;
        a.id = u"A"_s;
        a.channel = u"MT"_s;
        Salesh m;
        m.id = u"M"_s;
        m.channel = u"EL"_s;
        rig.engine.state.updateShowData(
            {.showSalesOrderList = Pages<Salesh>{{a}}, .showSalesMakeList = Pages<Salesh>{{m}}});
        QCOMPARE(b.channelChips().size(), 2);
        QCOMPARE(b.groupTileModel().rowCount(), 1);
        b.selectChannel(1);
        QVERIFY(!b.isEmpty());
        rig.engine.configure([](KdsConfig &c) { c.isStand = true; });
        b.setMakeStatus(1);
        rig.engine.state.updateShowData(
            {.showSalesOrderList = Pages<Salesh>{{a}}, .showSalesMakeList = Pages<Salesh>{{m}}});
        // Making view: the making list, filtered by the chosen channel (MT): nothing.
        QVERIFY(b.isEmpty());
        QCOMPARE(b.emptyText(), u"暂无订单"_s);
        QCOMPARE(b.channelChips().size(), 2);
        b.selectChannel(0);
        QCOMPARE(b.groupTileModel().rowCount(), 1);
        QCOMPARE(b.groupTileModel().rows().first().key, u"M"_s);
    }

    // The line button with and without a typed quantity, per stage, on the wire.
    void lineWrites_data()
    {
        QTest::addColumn<bool>("stand");
        QTest::addColumn<int>("makeStatus");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("curr");
        QTest::addColumn<double>("production");
        QTest::addColumn<QString>("title");
        QTest::newRow("single stage, typed 2") << false << 0 << "2" << 2.0 << 0.0 << "出品单";
        QTest::newRow("queue stage, typed 2: into making") << true << 0 << "2" << 0.0 << 2.0 << "制作单";
        QTest::newRow("making view, typed 1") << true << 1 << "1" << 1.0 << -1.0 << "出品单";
        QTest::newRow("making view, untyped: whole") << true << 1 << "" << 3.0 << -3.0 << "出品单";
    }
    void lineWrites()
    {
        QFETCH(bool, stand);
        QFETCH(int, makeStatus);
        QFETCH(QString, typed);
        QFETCH(double, curr);
        QFETCH(double, production);
        QFETCH(QString, title);
        SplitRig rig([&](KdsConfig &c) { c.isStand = stand; });
        QVERIFY(rig.engine.connectLink());
        KdsSplitBoardController &b = *rig.board;
        b.setMakeStatus(makeStatus);
        const bool making = makeStatus == 1;
        rig.showDishes({splitDishOf(u"S1"_s, {splitLine(u"L1"_s, 3, making ? 3 : 0)}, making)}, making);
        QVERIFY(b.hasSelection());
        QCOMPARE(b.lineModel().rows().first().fieldText, u"3"_s);
        if (!typed.isEmpty()) {
            b.setTyped(u"L1"_s, typed);
            QCOMPARE(b.lineModel().rows().first().fieldText, typed);
        }
        rig.run(b.runLineAction(u"L1"_s));
        QCOMPARE(rig.dialogs.openCount(), 0);
        QCOMPARE(rig.sent().size(), 1);
        const Json sent = rig.sent().first();
        QCOMPARE(sent["salesDetail"][0]["currCrossoutNum"], Json(curr));
        QCOMPARE(sent["salesDetail"][0]["productionNum"], Json(production));
        QCOMPARE(sent["title"], Json(title.toStdString()));
        // A write that went through drops the typed quantity.
        QVERIFY(!b.selection().qtyInputs.contains(u"L1"_s));
    }

    // Without a typed quantity (or with 0) the out button asks when more than one remains; a refused or
    // dropped write keeps what the cook typed.
    void untypedAsks_andInputSurvivesFailures()
    {
        SplitRig rig;
        QVERIFY(rig.engine.connectLink());
        KdsSplitBoardController &b = *rig.board;
        rig.seed({dishMap(u"L1"_s, u"O1"_s, u"2024-05-01 12:00:00"_s, [](Json &m) { m["salesQty"] = 3.0; })});
        QVERIFY(b.panelLine(u"L1"_s));
        b.setTyped(u"L1"_s, u"0"_s);
        auto done = rig.start(b.runLineAction(u"L1"_s));
        QCOMPARE(rig.dialogs.openCount(), 1);
        QCOMPARE(rig.dialogs.current()->kind(), u"出品数量弹窗"_s);
        qobject_cast<KdsQuantityDialogController *>(rig.dialogs.current()->controller())->cancel();
        rig.finish(done);
        QCOMPARE(rig.sent().size(), 0);

        // Refused: the notice, the engine's reload, and the typed quantity is still there.
        rig.engine.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::refuse(u"已结账"_s));
        b.setTyped(u"L1"_s, u"2"_s);
        const int loadsBefore = int(rig.sent(u"LOADDATA"_s).size());
        rig.run(b.runLineAction(u"L1"_s));
        QCOMPARE(rig.sent().size(), 1);
        QVERIFY(rig.sent(u"LOADDATA"_s).size() > loadsBefore);
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：已结账"_s);
        QVERIFY(b.panelLine(u"L1"_s));
        QCOMPARE(b.selection().qtyInputs.value(u"L1"_s), u"2"_s);
        QCOMPARE(b.lineModel().rows().first().fieldText, u"2"_s);

        // Past the engine's 700 ms guard for the refused write, a write that stays in flight; the same
        // write meanwhile is dropped and keeps the typed text; the first one, answered, takes it.
        rig.engine.runFor(1000);
        FakeReply slow = FakeReply::ok();
        slow.delayMs = 5000;
        rig.engine.cashier.setReply(u"UPDATECROSSITEM"_s, slow);
        auto first = rig.start(b.runLineAction(u"L1"_s));
        QTRY_COMPARE(rig.sent().size(), 2);
        auto second = rig.start(b.runLineAction(u"L1"_s));
        QVERIFY(second.isCompleted());
        QCOMPARE(rig.sent().size(), 2);
        QCOMPARE(b.selection().qtyInputs.value(u"L1"_s), u"2"_s);
        rig.finish(first);
        QCOMPARE(rig.sent().size(), 2);
        QVERIFY(!b.selection().qtyInputs.contains(u"L1"_s));
        QVERIFY(rig.errors.isEmpty());
    }

    // The batch: one write of the latest copies, whole; ticks and typed texts go only when it went through;
    // nothing to send clears the ticks.
    void batch()
    {
        SplitRig rig([](KdsConfig &c) { c.isStand = true; });
        QVERIFY(rig.engine.connectLink());
        KdsSplitBoardController &b = *rig.board;
        const auto line = [](const QString &id, double qty) {
            return dishMap(id, u"O1"_s, u"2024-05-01 12:00:00"_s, [qty](Json &m) {
                m["salesQty"] = qty;
                m["spuId"] = "S1";
            });
        };
        rig.seed({line(u"L1"_s, 2), line(u"L2"_s, 3), line(u"L3"_s, 1)});
        QCOMPARE(b.lineModel().rowCount(), 3);
        b.setTyped(u"L1"_s, u"1"_s);
        b.setTyped(u"L2"_s, u"1"_s);
        b.toggleTick(u"L1"_s);
        b.toggleTick(u"L2"_s);
        QCOMPARE(b.panelActions().last().toMap()[u"label"_s], u"制作\n选中"_s);

        // Refused: the engine reloads the same lines; ticks and typed texts stay.
        rig.engine.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::refuse(u"忙"_s));
        rig.run(b.runBatch());
        QCOMPARE(rig.sent().size(), 1);
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(b.lineModel().rowCount(), 3);
        QCOMPARE(b.selection().checkedIds, (QSet<QString>{u"L1"_s, u"L2"_s}));
        QCOMPARE(b.selection().qtyInputs.size(), 2);

        // Past the guard for the refused write: the same batch goes through.
        rig.engine.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::ok());
        rig.engine.runFor(1000);
        rig.run(b.runBatch());
        QCOMPARE(rig.sent().size(), 2);
        const Json sent = rig.sent().last();
        QCOMPARE(int(sent["salesDetail"].size()), 2);
        QCOMPARE(sent["salesDetail"][0]["id"], Json("L1"));
        QCOMPARE(sent["salesDetail"][0]["productionNum"], Json(2.0));
        QCOMPARE(sent["salesDetail"][1]["productionNum"], Json(3.0));
        QCOMPARE(sent["title"], Json("制作单"));
        QVERIFY(b.selection().checkedIds.isEmpty());
        QVERIFY(b.selection().qtyInputs.isEmpty());

        // Nothing left to make among the ticked: nothing written, ticks cleared.
        SalesDetail done = splitLine(u"L4"_s, 2);
        done.crossoutNum = 2;
        done.outNum = 0;
        rig.showDishes({splitDishOf(u"S1"_s, {splitLine(u"L3"_s, 1), done})});
        b.toggleTick(u"L4"_s);
        rig.run(b.runBatch());
        QCOMPARE(rig.sent().size(), 2);
        QVERIFY(b.selection().checkedIds.isEmpty());
    }

    // The more menu's entries per stage; a return without staff shows the engine's refusal.
    void moreMenu_data()
    {
        QTest::addColumn<int>("makeStatus");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("queue stage") << 0 << QStringList{u"制作不打印"_s, u"退品"_s};
        QTest::newRow("making stage") << 1 << QStringList{u"出品不打印"_s, u"退品"_s, u"回退排队"_s};
    }
    void moreMenu()
    {
        QFETCH(int, makeStatus);
        QFETCH(QStringList, entries);
        SplitRig rig([](KdsConfig &c) { c.isStand = true; });
        QVERIFY(rig.engine.connectLink());
        KdsSplitBoardController &b = *rig.board;
        b.setMakeStatus(makeStatus);
        const bool making = makeStatus == 1;
        rig.showDishes({splitDishOf(u"S1"_s, {splitLine(u"L1"_s, 3, making ? 2 : 0)}, making)}, making);
        auto done = rig.start(b.runMore(u"L1"_s));
        QCOMPARE(rig.dialogs.current()->kind(), u"明细更多菜单"_s);
        QCOMPARE(entriesOf(rig.dialogs.current()), entries);
        rig.dialogs.current()->answer(1); // return
        QCOMPARE(rig.dialogs.current()->kind(), u"退菜弹窗(明细)"_s);
        qobject_cast<KdsRetreatDialogController *>(rig.dialogs.current()->controller())->confirm();
        rig.finish(done);
        QVERIFY(rig.sent(u"RETURNDETAIL"_s).isEmpty());
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：员工信息未加载，无法退菜"_s);
    }

    // The more menu's no-print entries write the whole line with the step's ticket title and print
    // nothing; making without a ticket keeps the typed quantity, serving without one takes it.
    void noPrintEntries_data()
    {
        QTest::addColumn<int>("makeStatus");
        QTest::addColumn<double>("curr");
        QTest::addColumn<double>("production");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("typedKept");
        QTest::newRow("queue stage: make without a ticket") << 0 << 0.0 << 3.0 << u"制作单"_s << true;
        QTest::newRow("making stage: serve without a ticket") << 1 << 3.0 << -3.0 << u"出品单"_s << false;
    }
    void noPrintEntries()
    {
        QFETCH(int, makeStatus);
        QFETCH(double, curr);
        QFETCH(double, production);
        QFETCH(QString, title);
        QFETCH(bool, typedKept);
        SplitRig rig([](KdsConfig &c) { c.isStand = true; });
        QVERIFY(rig.engine.connectLink());
        Printer all;
        all.id = u"P1"_s;
        all.name = u"全能机"_s;
        all.printerTypes = {u"kitchen"_s, u"label"_s, u"production"_s};
        all.isEnabled = true;
        rig.engine.state.updateLocalPrinterList({all});
        KdsSplitBoardController &b = *rig.board;
        b.setMakeStatus(makeStatus);
        const bool making = makeStatus == 1;
        const SalesDetail line = splitLine(u"L1"_s, 3, making ? 3 : 0);
        rig.showDishes({splitDishOf(u"S1"_s, {line}, making)}, making);
        b.setTyped(u"L1"_s, u"1"_s);
        auto done = rig.start(b.runMore(u"L1"_s));
        rig.dialogs.current()->answer(0); // the no-print entry comes first
        rig.finish(done);
        QCOMPARE(rig.sent().size(), 1);
        const Json sent = rig.sent().first();
        QCOMPARE(sent["salesDetail"][0]["currCrossoutNum"], Json(curr));
        QCOMPARE(sent["salesDetail"][0]["productionNum"], Json(production));
        QCOMPARE(sent["title"], Json(title.toStdString()));
        rig.engine.runFor(1000);
        QVERIFY(rig.engine.printing.tickets().isEmpty());
        QCOMPARE(b.selection().qtyInputs.contains(u"L1"_s), typedKept);
        // The same step with tickets prints on that printer, under the same title.
        const KdsWriteStep step = making ? KdsWriteStep::serveFromMaking : KdsWriteStep::startMaking;
        QVERIFY(kdstest::awaitTask(rig.engine.writes->writeLine(step, line, 1)).succeeded());
        rig.engine.runFor(1000);
        QCOMPARE(rig.engine.printing.tickets().size(), 1);
        QCOMPARE(rig.engine.printing.tickets().first().title, title);
    }

    // The same lines at the same stage give the same frame from the split board's batch as from the normal
    // board's table out: both boards hand the engine the lines and the step, and the engine writes them.
    void batch_sameFrameAsTheNormalBoard_data()
    {
        QTest::addColumn<bool>("twoStages");
        QTest::addColumn<int>("makeStatus");
        QTest::newRow("one stage") << false << 0;
        QTest::newRow("queue: into making") << true << 0;
        QTest::newRow("making: out of making") << true << 1;
    }
    void batch_sameFrameAsTheNormalBoard()
    {
        QFETCH(bool, twoStages);
        QFETCH(int, makeStatus);
        const auto edit = [twoStages](KdsConfig &c) {
            c.isStand = twoStages;
            c.isProduction = twoStages;
        };
        const bool making = makeStatus == 1;
        const QList<SalesDetail> lines{splitLine(u"L1"_s, 3, making ? 3 : 0), splitLine(u"L2"_s, 2, making ? 1 : 0)};

        SplitRig split(edit);
        QVERIFY(split.engine.connectLink());
        KdsSplitBoardController &b = *split.board;
        b.setMakeStatus(makeStatus);
        split.showDishes({splitDishOf(u"S1"_s, lines, making)}, making);
        b.toggleTick(u"L1"_s);
        b.toggleTick(u"L2"_s);
        split.run(b.runBatch());

        SplitRig normal(edit);
        QVERIFY(normal.engine.connectLink());
        KdsBoardActions actions{{*normal.engine.writes, *normal.engine.loads, *normal.engine.display,
                                 normal.engine.state, *normal.engine.config, normal.dialogs, normal.texts,
                                 normal.engine.clock}};
        SalesTable table;
        table.salesId = u"O1"_s;
        for (const SalesDetail &l : lines)
            table.salesDetailList.append(KdsLine(l));
        normal.run(actions.tableCrossout(table, makeStatus));

        QCOMPARE(split.sent().size(), 1);
        QCOMPARE(normal.sent().size(), 1);
        const Json fromSplit = split.sent().first();
        const Json fromNormal = normal.sent().first();
        QCOMPARE(fromSplit["salesDetail"].size(), 2u);
        QCOMPARE(fromSplit["salesDetail"], fromNormal["salesDetail"]);
        QCOMPARE(fromSplit["title"], fromNormal["title"]);
        QCOMPARE(fromSplit["printType"], fromNormal["printType"]);
        QCOMPARE(fromSplit["title"], Json(twoStages && !making ? "制作单" : "出品单"));
    }

    // Back to the queue with a typed 1 of 3 in making sends 1 and drops the typed text.
    void backToQueue_usesTypedQuantity()
    {
        SplitRig rig([](KdsConfig &c) { c.isStand = true; });
        QVERIFY(rig.engine.connectLink());
        KdsSplitBoardController &b = *rig.board;
        b.setMakeStatus(1);
        rig.showDishes({splitDishOf(u"S1"_s, {splitLine(u"L1"_s, 3, 3)}, true)}, true);
        b.setTyped(u"L1"_s, u"1"_s);
        auto done = rig.start(b.runMore(u"L1"_s));
        // Nothing remains to return: sent out without printing, or back to the queue.
        QCOMPARE(entriesOf(rig.dialogs.current()), (QStringList{u"出品不打印"_s, u"回退排队"_s}));
        rig.dialogs.current()->answer(1);
        QCOMPARE(rig.dialogs.current()->kind(), u"制作转排队确认弹窗"_s);
        rig.dialogs.current()->answer(1);
        rig.finish(done);
        const QList<Json> resumes = rig.sent(u"RESUMECROSSITEM"_s);
        QCOMPARE(resumes.size(), 1);
        std::function<std::optional<Json>(const Json &)> find = [&](const Json &j) -> std::optional<Json> {
            if (j.is_object()) {
                if (j.contains("currCrossoutNum"))
                    return j["currCrossoutNum"];
                for (const auto &[k, v] : j.items()) {
                    if (auto found = find(v))
                        return found;
                }
            } else if (j.is_array()) {
                for (const Json &v : j) {
                    if (auto found = find(v))
                        return found;
                }
            }
            return std::nullopt;
        };
        QCOMPARE(find(resumes.first()), std::optional<Json>(Json(1.0)));
        QVERIFY(!b.selection().qtyInputs.contains(u"L1"_s));
    }

    // A tap that writes makes its line, tile or button busy at once; a second tap sends nothing until the
    // cashier's answer, or until the time limit when it says nothing; then the key is free again.
    void busyUntilAnswered_data()
    {
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("answered");
        for (const bool answered : {true, false}) {
            const QString how = answered ? u", answered"_s : u", no answer"_s;
            QTest::newRow(qPrintable(u"line action"_s + how)) << u"line"_s << u"L1"_s << answered;
            QTest::newRow(qPrintable(u"dish double tap"_s + how)) << u"double"_s << u"spu:S1"_s << answered;
            QTest::newRow(qPrintable(u"batch"_s + how)) << u"batch"_s << u"panel:batch"_s << answered;
        }
    }
    void busyUntilAnswered()
    {
        QFETCH(QString, tap);
        QFETCH(QString, key);
        QFETCH(bool, answered);
        SplitRig rig([](KdsConfig &c) { c.doubleProduction = true; });
        QVERIFY(rig.engine.connectLink());
        KdsSplitBoardController &b = *rig.board;
        rig.showDishes({splitDishOf(u"S1"_s, {splitLine(u"L1"_s, 1)})});
        QVERIFY(b.hasSelection());
        b.toggleTick(u"L1"_s);
        if (!answered)
            rig.engine.cashier.setResponder(u"UPDATECROSSITEM"_s,
                                            [](const FakeFrame &) { return FakeReply::silent(); });
        const auto tapOnce = [&] {
            if (tap == u"line"_s)
                b.lineAction(u"L1"_s);
            else if (tap == u"double"_s)
                b.doubleTapTile(u"spu:S1"_s);
            else
                b.panelAction(u"batch"_s);
        };
        QSignalSpy busyChanges(&b, &KdsSplitBoardController::busyChanged);
        tapOnce();
        QCOMPARE(b.busyKeys(), QStringList{key});
        QCOMPARE(busyChanges.count(), 1);
        tapOnce();
        QCOMPARE(busyChanges.count(), 1);
        for (int i = 0; i < 60 && !b.busyKeys().isEmpty(); ++i)
            rig.engine.runFor(answered ? 50 : 2'000);
        QVERIFY(b.busyKeys().isEmpty());
        QCOMPARE(busyChanges.count(), 2);
        QCOMPARE(rig.sent().size(), 1);
        QCOMPARE(rig.sent().first()["salesDetail"][0]["id"], Json("L1"));
    }

    // Long presses open the debug view only in debug mode: an order or table tile its card's view (the
    // compact card's stage is the making view's), a panel line the line's view named "Split面板" with the
    // branch a tap on it would take; a dish tile takes none.
    void inspector_data()
    {
        QTest::addColumn<bool>("twoStage");
        QTest::addColumn<int>("makeStatus");
        QTest::addColumn<QString>("cardStage");
        QTest::addColumn<QString>("lineBranch");
        QTest::newRow("single stage") << false << 0 << u"普通"_s << u"出品 (onItemCrossout)"_s;
        QTest::newRow("queue of two stages") << true << 0 << u"普通"_s << u"制作 (onItemCrossout)"_s;
        QTest::newRow("making of two stages") << true << 1 << u"出品(制作中)"_s << u"出品 (onItemCrossout)"_s;
    }
    void inspector()
    {
        QFETCH(bool, twoStage);
        QFETCH(int, makeStatus);
        QFETCH(QString, cardStage);
        QFETCH(QString, lineBranch);
        SplitRig rig([&](KdsConfig &c) {
            c.isStand = twoStage;
            c.isProduction = twoStage;
        });
        KdsSplitBoardController &b = *rig.board;
        b.setMakeStatus(makeStatus);
        const bool making = makeStatus == 1;
        SalesDetail line = splitLine(u"L1"_s, 2, making ? 2 : 0);
        line.tableName = u"A01"_s;
        line.showTableName = u"A01"_s;
        Salesh order;
        order.id = u"O1"_s;
        order.showTableName = u"A01"_s;
        order.salesDetailList = {KdsLine(line)};
        SalesTable table;
        table.tableId = u"T1"_s;
        table.showTableName = u"A01"_s;
        table.salesDetailList = {KdsLine(line)};
        KdsSplitArea area;
        area.area = StoreArea::fromMap(Json{{"areaName", "大厅"}});
        (making ? area.makeList : area.tableList) = {table};
        // Each view's lists after its switch, which asks the engine to redisplay.
        const auto show = [&](DisplayItemMode view) {
            b.setViewMode(int(view));
            rig.engine.settle();
            rig.engine.state.updateSplitAreaList({area});
            rig.engine.state.updateShowData(
                {.showSalesOrderList = Pages<Salesh>{{order}}, .showSalesMakeList = Pages<Salesh>{{order}}});
            rig.showDishes({splitDishOf(u"S1"_s, {line}, making)}, making);
        };
        QSignalSpy inspected(&b, &KdsSplitBoardController::inspectorRequested);
        const auto pressAll = [&] {
            for (const DisplayItemMode view : {DisplayItemMode::byOrder, DisplayItemMode::byTable}) {
                show(view);
                QCOMPARE(b.groupTileModel().rowCount(), 1);
                b.tileLongPress(b.groupTileModel().rows().first().key);
            }
            show(DisplayItemMode::byDish);
            QCOMPARE(b.dishTileModel().rowCount(), 1);
            b.tileLongPress(b.dishTileModel().rows().first().key);
            b.tapTile(b.dishTileModel().rows().first().key);
            QCOMPARE(b.lineModel().rowCount(), 1);
            b.lineLongPress(u"L1"_s);
        };
        pressAll();
        QCOMPARE(inspected.size(), 0);

        rig.engine.configure([&](KdsConfig &c) { c.debugMode = true; });
        pressAll();
        QCOMPARE(inspected.size(), 3);
        const KdsConfig &config = rig.engine.config->state();
        const auto viewAt = [&](int i) {
            return boardDebugViewOf(inspected.at(i).first().value<KdsInspectTarget>(), config);
        };
        const KdsDebugView orderView = viewAt(0);
        QCOMPARE(orderView.title, u"A01"_s);
        QCOMPARE(viewField(orderView, u"原始字段 (Salesh)"_s, u"id"_s), u"O1"_s);
        QCOMPARE(viewField(orderView, u"上下文"_s, u"当前视图"_s), u"按单"_s);
        QCOMPARE(viewField(orderView, u"整单卡片操作"_s, u"阶段"_s), cardStage);
        const KdsDebugView tableView = viewAt(1);
        QCOMPARE(viewField(tableView, u"原始字段 (SalesTable)"_s, u"tableId"_s), u"T1"_s);
        QCOMPARE(viewField(tableView, u"上下文"_s, u"当前视图"_s), u"按桌"_s);
        QCOMPARE(viewField(tableView, u"整桌卡片操作"_s, u"阶段"_s), cardStage);
        const KdsDebugView lineView = viewAt(2);
        QCOMPARE(viewField(lineView, u"原始字段 (SalesDetail)"_s, u"id"_s), u"L1"_s);
        QCOMPARE(viewField(lineView, u"上下文"_s, u"当前视图"_s), u"Split面板"_s);
        QCOMPARE(viewField(lineView, u"上下文"_s, u"阶段(makeStatus)"_s), making ? u"制作中(1)"_s : u"排队中(0)"_s);
        QCOMPARE(viewField(lineView, u"将执行的分支 (点明细行)"_s, u"分支"_s), lineBranch);
        // A line the panel does not list opens nothing.
        b.lineLongPress(u"gone"_s);
        QCOMPARE(inspected.size(), 3);
    }

    // A double tap acts only with DOUBLE_PRODUCTION: then it selects the dish and sends its earliest line.
    void doubleTap()
    {
        for (const bool on : {false, true}) {
            SplitRig rig([on](KdsConfig &c) { c.doubleProduction = on; });
            QVERIFY(rig.engine.connectLink());
            KdsSplitBoardController &b = *rig.board;
            const auto line = [](const QString &id, const QString &spu, const QString &created) {
                return dishMap(id, u"O"_s + id, created, [spu](Json &m) { m["spuId"] = spu; });
            };
            rig.seed({line(u"L1"_s, u"S1"_s, u"2024-05-01 11:59:00"_s),
                      line(u"L3"_s, u"S2"_s, u"2024-05-01 12:09:00"_s),
                      line(u"L2"_s, u"S2"_s, u"2024-05-01 12:01:00"_s)});
            QVERIFY(b.selection().selectedSpu);
            const QString before = b.selection().selectedSpu->spuId.value_or(QString());
            QVERIFY(before != u"S2"_s);
            rig.run(b.runDoubleTap(u"spu:S2"_s));
            QCOMPARE(b.selection().selectedSpu->spuId.value_or(QString()), on ? u"S2"_s : before);
            QCOMPARE(rig.sent().size(), on ? 1 : 0);
            if (on)
                QCOMPARE(rig.sent().first()["salesDetail"][0]["id"], Json("L2"));
        }
    }
};

KDS_TEST_CLASS(SplitBoardTest)
#include "split_board_test.moc"
