// The split board drawn in the application's window, offscreen, at 1280×720 and 1920×1080, in each view
// with the panel open, a ticked line, a typed quantity and an overdue line. Each frame is written to
// screenshots/ beside the test program for review; the test fails on any QML warning.
#include "core/router/router.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/board_kit/debug_view/kds_debug_sheet_controller.h"
#include "features/split/kds_split_board_controller.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// In the making view the lines are all in making.
bool sceneMaking = false;

KdsLine sceneLine(const QString &id, const QString &name, double sold, const QString &table, int minutesAgo,
                  std::function<void(SalesDetail &)> edit = {})
{
    SalesDetail d;
    d.id = id;
    d.salesId = u"O-"_s + table;
    d.spuId = u"S-"_s + name;
    d.itemName = name;
    d.status = u"1"_s;
    d.salesQty = sold;
    d.outNum = sceneMaking ? 0 : sold;
    d.productionNum = sceneMaking ? sold : 0;
    d.tableName = table;
    d.showTableName = table;
    d.mealNo = table.right(2);
    d.createdTime = QDateTime::currentDateTime().addSecs(-60 * minutesAgo).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    d.outMinutes = minutesAgo;
    if (edit)
        edit(d);
    return KdsLine(d);
}

struct SceneData
{
    QList<KdsSplitCategory> categories;
    QList<KdsSplitArea> areas;
    Pages<Salesh> orders;
};

SceneData sceneData()
{
    const QStringList names{u"宫保鸡丁"_s, u"鱼香肉丝"_s, u"麻婆豆腐"_s, u"回锅肉"_s, u"拍黄瓜"_s, u"凉拌木耳"_s,
                            u"米饭"_s,     u"炸酱面"_s,   u"酸梅汤"_s,   u"豆浆"_s,   u"水煮鱼"_s, u"干锅花菜"_s};
    const QList<KdsLine> first{
        sceneLine(u"L1"_s, names[0], 3, u"A01"_s, 25,
                  [](SalesDetail &d) {
                      d.outTimeFlag = 1;
                      d.itemAttr = u"微辣,少油"_s;
                      d.remark = u"不要花生"_s;
                      d.urgeCount = 1;
                  }),
        sceneLine(u"L2"_s, names[0], 2, u"A02"_s, 8,
                  [](SalesDetail &d) {
                      SalesDetail add;
                      add.itemName = u"加蛋"_s;
                      d.addList = {add};
                      d.tmpAddText = u"加蛋"_s;
                      d.channel = u"MT"_s;
                  }),
        sceneLine(u"L3"_s, names[0], 1.5, u"A03"_s, 3, [](SalesDetail &d) { d.measureFlag = u"Z"_s; }),
    };
    KdsSplitCategory hot;
    hot.category = Category::fromMap(Json{{"cateName", "热菜"}});
    for (int i = 0; i < names.size(); ++i) {
        KdsSplitDish dish;
        dish.spuId = u"S-"_s + names[i];
        dish.itemName = names[i];
        QList<KdsLine> &lines = sceneMaking ? dish.salesMakeList : dish.salesDetailList;
        lines =
            i == 0 ? first : QList<KdsLine>{sceneLine(u"D%1"_s.arg(i), names[i], 1 + i % 3, u"B0%1"_s.arg(i % 5), i)};
        for (const KdsLine &l : lines) {
            dish.outNum += l->outNum;
            dish.productionNum += l->productionNum;
        }
        hot.outNum += dish.outNum;
        hot.productionNum += dish.productionNum;
        (sceneMaking ? hot.spuMakeList : hot.spuList).append(Shared<KdsSplitDish>(dish));
    }
    KdsSplitCategory cold;
    cold.category = Category::fromMap(Json{{"cateName", "凉菜"}});
    SceneData data;
    data.categories = {hot, cold};

    KdsSplitArea hall;
    hall.area = StoreArea::fromMap(Json{{"areaName", "大厅"}});
    KdsSplitArea room;
    room.area = StoreArea::fromMap(Json{{"areaName", "包间"}});
    Pages<Salesh> orders{{}};
    for (int t = 0; t < 8; ++t) {
        SalesTable table;
        table.id = u"ST%1"_s.arg(t);
        table.salesId = u"O%1"_s.arg(t);
        table.showTableName = table.tableName = u"A0%1"_s.arg(t + 1);
        table.createdTime = u"2024-05-01 12:30:45"_s;
        table.salesDetailList =
            t == 0 ? first : QList<KdsLine>{sceneLine(u"T%1"_s.arg(t), names[t], 2, table.tableName, t)};
        for (const KdsLine &l : table.salesDetailList) {
            table.outNum += l->outNum;
            table.productionNum += l->productionNum;
        }
        KdsSplitArea &area = t < 5 ? hall : room;
        (sceneMaking ? area.makeList : area.tableList).append(table);
        area.outNum += table.outNum;
        area.productionNum += table.productionNum;

        Salesh order;
        order.id = table.salesId;
        order.serialNum = QString::number(100 + t);
        order.showTableName = table.showTableName;
        order.tableName = table.tableName;
        order.channel = t % 3 == 0 ? u"MT"_s : u"DN"_s;
        order.createdTime = table.createdTime;
        order.salesDetailList = table.salesDetailList;
        orders.first().append(order);
    }
    data.areas = {hall, room};
    data.orders = orders;
    return data;
}

QStringList sceneTexts(kdstest::ShellStage &stage, const QString &name)
{
    QStringList out;
    for (QObject *o : stage.find(name))
        out.append(o->property("text").toString());
    return out;
}

// The value of the debug sheet's field with this label, in whichever section; null when none has it.
QString sheetField(const KdsDebugSheetController &sheet, const QString &label)
{
    for (const KdsDebugSection &section : sheet.sections()) {
        for (const KdsDebugField &field : section.fields) {
            if (field.label == label)
                return field.value.value_or(u"null"_s);
        }
    }
    return {};
}

KdsDebugSheetController *openSheet(kdstest::ShellRig &rig)
{
    return rig.dialogs.current() && rig.dialogs.current()->kind() == u"调试面板"_s
        ? qobject_cast<KdsDebugSheetController *>(rig.dialogs.current()->controller())
        : nullptr;
}

QList<QQuickItem *> shownItems(kdstest::ShellStage &stage, const QString &name)
{
    QList<QQuickItem *> out;
    for (QObject *found : stage.find(name)) {
        if (auto *item = qobject_cast<QQuickItem *>(found); item && item->isVisible())
            out.append(item);
    }
    return out;
}

// The board entered in a window already shown, as after a login.
KdsSplitBoardController *enterShown(kdstest::ShellRig &rig, kdstest::ShellStage &stage)
{
    stage.window()->show();
    stage.grab();
    rig.setAuthenticated(true);
    rig.setConnected(true);
    rig.router->go(u"/kds/split"_s);
    stage.grab();
    return qobject_cast<KdsSplitBoardController *>(rig.router->current()->controller());
}

} // namespace

class SplitScenesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void views_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("makeStatus");
        QTest::addColumn<QSize>("size");
        for (const int view : {0, 1, 2}) {
            for (const int stage : {0, 1}) {
                const QString name =
                    QStringList{u"dish"_s, u"table"_s, u"order"_s}.at(view) + (stage ? u"_making"_s : u"_queue"_s);
                QTest::newRow(qPrintable(name + u"@1280x720"_s)) << view << stage << QSize(1280, 720);
                QTest::newRow(qPrintable(name + u"@1920x1080"_s)) << view << stage << QSize(1920, 1080);
            }
        }
    }
    void views()
    {
        QFETCH(int, view);
        QFETCH(int, makeStatus);
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        KdsConfig config = rig.config->state();
        config.outModelType = OutModelType::split;
        config.isStand = true;
        config.isProduction = true;
        config.isOpenCallbybatch = true;
        config.isCancelTable = true;
        rig.config->setState(config);
        kdstest::ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.setAuthenticated(true);
        rig.setConnected(true);
        // The view before the page opens: the tabs' fade would still be running when the frame is taken.
        rig.state.updateShowItemMode(DisplayItemMode(view));
        rig.router->go(u"/kds/split"_s);
        stage.grab();
        auto *board = qobject_cast<KdsSplitBoardController *>(rig.router->current()->controller());
        QVERIFY(board);

        board->setMakeStatus(makeStatus);
        sceneMaking = makeStatus == 1;
        const SceneData data = sceneData();
        rig.state.updateSplitCateList(data.categories);
        rig.state.updateSplitAreaList(data.areas);
        if (makeStatus == 1)
            rig.state.updateShowData({.showSalesOrderList = data.orders, .showSalesMakeList = data.orders});
        else
            rig.state.updateShowData({.showSalesOrderList = data.orders});
        if (view != 0)
            board->tapTile(u"O0"_s);
        QVERIFY(board->hasSelection());
        board->toggleTick(u"L1"_s);
        board->setTyped(u"L2"_s, u"1"_s);
        // The stage tabs fade to the new stage (150 ms).
        QTest::qWait(250);
        const QImage frame = stage.grab();
        QCOMPARE(frame.size(), size);

        QCOMPARE(sceneTexts(stage, u"panelTitle"_s), QStringList{view == 0 ? u"宫保鸡丁"_s : u"A01"_s});
        // The shared top bar shows the board's view.
        const QList<QObject *> tabs = stage.find(u"viewTabs"_s);
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(board->topBar()->viewIndex(), view);
        QCOMPARE(tabs.first()->property("currentIndex").toInt(), view);
        QCOMPARE(board->lineModel().rowCount(), 3);
        QVERIFY(board->lineModel().rows().first().overdue);
        QCOMPARE(board->makingView(), makeStatus == 1);
        QCOMPARE(board->lineModel().rows().first().qtyText, u"x3"_s);
        QCOMPARE(board->lineModel().rows().at(1).fieldText, u"1"_s);
        QCOMPARE(board->panelWidth(), kdsSplitPanelWidth(size.width()));

        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        const QString name =
            QStringList{u"dish"_s, u"table"_s, u"order"_s}.at(view) + (makeStatus ? u"_making"_s : u"_queue"_s);
        QVERIFY(frame.save(u"%1/split_%2_%3x%4.png"_s.arg(dir, name).arg(size.width()).arg(size.height())));
    }

    // Switching views on a shown board, back and forth and twice in one turn of the event loop: the grid
    // shows only the tiles of the view chosen, and no tile is ever made from a row of the other kind (a
    // delegate swapped together with its model was handed such rows: "Cannot create delegate", a crash
    // notice per tile). Any QML warning fails the test.
    void viewSwitches_showOnlyTheChosenViewsTiles()
    {
        kdstest::ShellRig rig;
        KdsConfig config = rig.config->state();
        config.outModelType = OutModelType::split;
        config.isStand = false;
        config.isProduction = false;
        rig.config->setState(config);
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        KdsSplitBoardController *board = enterShown(rig, stage);
        QVERIFY(board);
        // Open orders through the engine, so that each switch's recount finds them again.
        kdstest::FakeRestaurant restaurant(rig.clock, 6);
        const StoreData base = decodeStoreData(Json{{"content", restaurant.baseData()}});
        QVERIFY(base.master.areas && base.master.categories);
        rig.state.updateCategoryList(base.master.categories->get());
        rig.state.updateAreaList(base.master.areas->get());
        rig.container.orderLoads().markSalesDataUnsynced();
        rig.container.orderLoads().updateLocalData(decodeSalesUpdate(restaurant.salesData()));
        rig.settle();
        stage.grab();
        QVERIFY(!shownItems(stage, u"dishTile"_s).isEmpty());
        const auto check = [&](int view) {
            rig.settle();
            stage.grab();
            QCOMPARE(board->viewMode(), view);
            QVERIFY2(!board->isEmpty(), qPrintable(u"view %1 is empty"_s.arg(view)));
            const QString wanted = view == 0 ? u"dishTile"_s : u"groupTile"_s;
            const QString other = view == 0 ? u"groupTile"_s : u"dishTile"_s;
            QVERIFY2(!shownItems(stage, wanted).isEmpty(), qPrintable(u"view %1 shows no %2"_s.arg(view).arg(wanted)));
            QVERIFY2(shownItems(stage, other).isEmpty(),
                     qPrintable(u"view %1 still shows a %2"_s.arg(view).arg(other)));
        };
        for (const int view : {1, 2, 0, 2, 1, 0, 1}) {
            board->setViewMode(view);
            check(view);
            if (QTest::currentTestFailed())
                return;
        }
        // Two switches before the window draws again: the grid never sees the middle view drawn.
        board->setViewMode(0);
        board->setViewMode(2);
        check(2);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(rig.uncaught.isEmpty());
    }

    // The first entry in a window already shown at 1280×720, as after a login: no script error while the
    // page is made, and the top bar laid out for that width at once (its menu button shown, the view tabs
    // clear of the search field), not only after a resize.
    void firstEntry_inAShownWindow_laysOutTheTopBar()
    {
        kdstest::ShellRig rig;
        KdsConfig config = rig.config->state();
        config.outModelType = OutModelType::split;
        rig.config->setState(config);
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        KdsSplitBoardController *board = enterShown(rig, stage);
        QVERIFY(board);
        QCOMPARE(board->panelWidth(), kdsSplitPanelWidth(1280));
        QCOMPARE(shownItems(stage, u"drawerButton"_s).size(), 1);
        const QList<QQuickItem *> search = shownItems(stage, u"searchBar"_s);
        const QList<QQuickItem *> tabs = shownItems(stage, u"viewTabs"_s);
        QCOMPARE(search.size(), 1);
        QCOMPARE(tabs.size(), 1);
        const QRectF searchRect = search.first()->mapRectToScene(search.first()->boundingRect());
        const QRectF tabsRect = tabs.first()->mapRectToScene(tabs.first()->boundingRect());
        QVERIFY2(!searchRect.intersects(tabsRect),
                 qPrintable(u"search %1,%2 %3x%4; tabs %5,%6 %7x%8"_s.arg(searchRect.x())
                                .arg(searchRect.y())
                                .arg(searchRect.width())
                                .arg(searchRect.height())
                                .arg(tabsRect.x())
                                .arg(tabsRect.y())
                                .arg(tabsRect.width())
                                .arg(tabsRect.height())));
    }

    // The debug views of the split board's long presses, as the program opens them: each names the view it
    // was pressed on. Each frame goes to screenshots/ for review.
    void debugSheets_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<QSize>("size");
        for (int i = 0; i < kdstest::splitDebugScenes().size(); ++i) {
            for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
                const QString name = kdstest::splitDebugScenes().at(i).name;
                QTest::newRow(qPrintable(u"%1@%2x%3"_s.arg(name).arg(size.width()).arg(size.height()))) << i << size;
            }
        }
    }
    void debugSheets()
    {
        QFETCH(int, scene);
        QFETCH(QSize, size);
        const kdstest::ShellScene &s = kdstest::splitDebugScenes().at(scene);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        s.act(rig, stage);
        const QImage frame = stage.grab();
        QCOMPARE(frame.size(), size);
        QVERIFY(rig.uncaught.isEmpty());
        KdsDebugSheetController *sheet = openSheet(rig);
        QVERIFY2(sheet, qPrintable(s.name));
        const QString view = s.name.contains(u"order"_s) ? u"按单"_s
            : s.name.contains(u"table"_s)                ? u"按桌"_s
                                                         : u"Split面板"_s;
        QCOMPARE(sheetField(*sheet, u"当前视图"_s), view);
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        QVERIFY(frame.save(u"%1/%2_%3x%4.png"_s.arg(dir, s.name).arg(size.width()).arg(size.height())));
    }

    // The gestures themselves: in debug mode a long press on an order tile opens the order's view and one on
    // a panel line's name row the line's, while a tap on that row still ticks the line; outside debug mode
    // neither opens anything.
    void longPresses_openTheDebugSheet_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("view");
        QTest::newRow("order tile") << false << int(DisplayItemMode::byOrder);
        QTest::newRow("order tile, debug mode") << true << int(DisplayItemMode::byOrder);
        QTest::newRow("panel line") << false << int(DisplayItemMode::byDish);
        QTest::newRow("panel line, debug mode") << true << int(DisplayItemMode::byDish);
    }
    void longPresses_openTheDebugSheet()
    {
        QFETCH(bool, debug);
        QFETCH(int, view);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.setAuthenticated(true);
        rig.setConnected(true);
        KdsConfig config = rig.config->state();
        config.outModelType = OutModelType::split;
        config.debugMode = debug;
        rig.config->setState(config);
        // The view before the page opens, as the views are shown to a cook.
        rig.state.updateShowItemMode(DisplayItemMode(view));
        rig.router->go(u"/kds/split"_s);
        stage.window()->show();
        stage.grab();
        auto *board = qobject_cast<KdsSplitBoardController *>(rig.router->current()->controller());
        QVERIFY(board);
        sceneMaking = false;
        const SceneData data = sceneData();
        rig.state.updateSplitCateList(data.categories);
        rig.state.updateShowData({.showSalesOrderList = data.orders});
        stage.grab();
        const auto longPress = [&](QQuickItem *item, QPointF at) {
            const QPoint point = item->mapToScene(at).toPoint();
            rig.waitForTaps();
            QTest::mousePress(stage.window(), Qt::LeftButton, Qt::NoModifier, point);
            QTest::qWait(1200);
            QTest::mouseRelease(stage.window(), Qt::LeftButton, Qt::NoModifier, point);
            rig.settle();
            stage.grab();
        };

        if (DisplayItemMode(view) == DisplayItemMode::byOrder) {
            const QList<QQuickItem *> tiles = shownItems(stage, u"groupTile"_s);
            QVERIFY(!tiles.isEmpty());
            longPress(tiles.first(), QPointF(tiles.first()->width() / 2, tiles.first()->height() / 2));
            QCOMPARE(rig.dialogs.openCount(), debug ? 1 : 0);
            if (!debug)
                return;
            KdsDebugSheetController *sheet = openSheet(rig);
            QVERIFY(sheet);
            QCOMPARE(sheetField(*sheet, u"当前视图"_s), u"按单"_s);
            QCOMPARE(sheetField(*sheet, u"阶段"_s), u"普通"_s);
            return;
        }
        QVERIFY(board->hasSelection());
        QQuickItem *name = nullptr;
        for (QQuickItem *area : shownItems(stage, u"lineNameArea"_s)) {
            if (!name || area->mapToScene(QPointF()).y() < name->mapToScene(QPointF()).y())
                name = area;
        }
        QVERIFY(name);
        const QString firstLine = board->lineModel().rows().first().key;
        longPress(name, QPointF(8, name->height() / 2));
        QCOMPARE(rig.dialogs.openCount(), debug ? 1 : 0);
        if (!debug)
            return;
        KdsDebugSheetController *sheet = openSheet(rig);
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), board->lineModel().rows().first().name);
        QCOMPARE(sheetField(*sheet, u"当前视图"_s), u"Split面板"_s);
        QCOMPARE(sheetField(*sheet, u"id"_s), firstLine);
        // The long press did not tick the line; a tap on the same row does.
        QVERIFY(!board->selection().checkedIds.contains(firstLine));
        rig.dialogs.current()->dismiss();
        rig.settle();
        stage.grab();
        rig.waitForTaps();
        QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier,
                          name->mapToScene(QPointF(8, name->height() / 2)).toPoint());
        rig.settle();
        QVERIFY(board->selection().checkedIds.contains(firstLine));
    }

    // The split board sits in the same guard as the normal board: the blocking card while the link is
    // down, the loading mask while a full reload runs, and the side drawer behind the top bar's menu button.
    void guardMaskAndDrawer()
    {
        kdstest::ShellRig rig;
        KdsConfig config = rig.config->state();
        config.outModelType = OutModelType::split;
        rig.config->setState(config);
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.setAuthenticated(true);
        rig.setConnected(false);
        rig.router->go(u"/kds/split"_s);
        stage.grab();
        auto *board = qobject_cast<KdsSplitBoardController *>(rig.router->current()->controller());
        QVERIFY(board && board->guard() && board->drawer());
        QCOMPARE(shownItems(stage, u"connectionOverlay"_s).size(), 1);

        rig.setConnected(true);
        stage.grab();
        QVERIFY(shownItems(stage, u"connectionOverlay"_s).isEmpty());
        QVERIFY(shownItems(stage, u"refreshMask"_s).isEmpty());
        rig.state.updateRefreshing(true);
        stage.grab();
        QCOMPARE(shownItems(stage, u"refreshMask"_s).size(), 1);
        rig.state.updateRefreshing(false);
        stage.grab();
        QVERIFY(shownItems(stage, u"refreshMask"_s).isEmpty());

        QVERIFY(!board->drawer()->isOpen());
        const QList<QQuickItem *> buttons = shownItems(stage, u"drawerButton"_s);
        QCOMPARE(buttons.size(), 1);
        QMetaObject::invokeMethod(buttons.first(), "tapped");
        stage.grab();
        QVERIFY(board->drawer()->isOpen());
    }
};

KDS_TEST_CLASS(SplitScenesTest)
#include "split_scenes_test.moc"
