// The normal board as a cook sees it, in the root window offscreen over the fake restaurant's orders:
// every view and stage, the overdue levels, full pages, the empty board and the return dialog at both
// screen sizes of the review, the loading mask and the connection guard around it; any QML warning fails.
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/board_kit/debug_view/kds_debug_sheet_controller.h"
#include "features/shared/kds_flex_wrap.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QDir>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

QList<QQuickItem *> visibleItems(const kdstest::ShellStage &stage, const QString &objectName)
{
    QList<QQuickItem *> out;
    for (QObject *found : stage.find(objectName)) {
        if (auto *item = qobject_cast<QQuickItem *>(found); item && item->isVisible())
            out.append(item);
    }
    return out;
}

const kdstest::ShellScene *sceneNamed(const QString &name)
{
    for (const kdstest::ShellScene &s : kdstest::boardScenes()) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

KdsNormalBoardController *boardOf(kdstest::ShellRig &rig)
{
    return qobject_cast<KdsNormalBoardController *>(rig.router->current()->controller());
}

} // namespace

class BoardScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void scenes_data() { kdstest::addSceneRows(kdstest::boardScenes(), {QSize(1280, 720), QSize(1920, 1080)}); }
    // Each scene renders; a board with orders shows cards inside the window, an empty one its text.
    void scenes()
    {
        QFETCH(int, scene);
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const kdstest::ShellScene &s = kdstest::boardScenes().at(scene);
        s.act(rig, stage);
        const QImage frame = stage.grab();
        QCOMPARE(frame.size(), size);
        // For review by eye (not compared): build/tests/features/board/screenshots.
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        QVERIFY(frame.save(u"%1/%2_%3x%4.png"_s.arg(dir, s.name).arg(size.width()).arg(size.height())));
        QVERIFY(rig.uncaught.isEmpty());
        KdsNormalBoardController *board = boardOf(rig);
        QVERIFY(board);
        if (s.name == u"board_empty"_s) {
            QCOMPARE(visibleItems(stage, u"emptyText"_s).size(), 1);
            return;
        }
        QVERIFY2(!board->isEmpty(), qPrintable(s.name));
        const QList<QQuickItem *> grids = visibleItems(stage, u"cardGrid"_s);
        QCOMPARE(grids.size(), 1);
        // The grid lies between the top bar and the window's foot.
        const QRectF grid = grids.first()->mapRectToScene(grids.first()->boundingRect());
        QVERIFY(grid.top() >= visibleItems(stage, u"topBar"_s).first()->height());
        QVERIFY(grid.bottom() <= size.height());
        if (s.name == u"board_return_dialog"_s)
            QVERIFY(rig.dialogs.current());
        if (s.name.startsWith(u"board_full_page"_s)) {
            QVERIFY(board->showPagination());
            QCOMPARE(visibleItems(stage, u"pagination"_s).size(), 1);
        }
    }

    // Switching views on a shown board: each view's grid gets only its own kind of cards (a grid whose
    // delegate was swapped with its model gave cards the other view's rows: delegate errors and crash notices).
    void viewSwitches_keepEachGridToItsOwnCards()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        sceneNamed(u"board_by_dish_queue"_s)->act(rig, stage);
        stage.window()->show();
        stage.grab();
        KdsNormalBoardController *board = boardOf(rig);
        QVERIFY(board);
        using V = DisplayItemMode;
        for (const V view : {V::byTable, V::byOrder, V::byDish, V::byOrder, V::byTable, V::byDish, V::byTable}) {
            board->setViewMode(int(view));
            rig.settle();
            stage.grab();
            QVERIFY(!board->isEmpty());
            QCOMPARE(visibleItems(stage, u"cardGrid"_s).size(), 1);
        }
        QVERIFY(rig.uncaught.isEmpty());
    }

    // The first chip of the by-dish view is the engine's "all" entry, named in the display's language.
    void allChip_followsTheLanguage()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        sceneNamed(u"board_by_dish_queue"_s)->act(rig, stage);
        KdsNormalBoardController *board = boardOf(rig);
        QVERIFY(board);
        const auto firstChip = [board] { return board->categoryChips().value(0).toMap().value(u"label"_s).toString(); };
        QCOMPARE(firstChip(), u"全部"_s);
        rig.texts.setLangset(u"en-GB"_s);
        board->setViewMode(int(DisplayItemMode::byTable));
        board->setViewMode(int(DisplayItemMode::byDish));
        rig.settle();
        QCOMPARE(firstChip(), u"All"_s);
    }

    // The loading mask lies over the board only while a full reload runs, the guard's card only while the
    // link is down; neither is kept hidden beneath the board.
    void refreshMaskAndGuard()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        sceneNamed(u"board_by_order_queue"_s)->act(rig, stage);
        stage.grab();
        QVERIFY(visibleItems(stage, u"refreshMask"_s).isEmpty());
        rig.state.updateRefreshing(true);
        stage.grab();
        QCOMPARE(visibleItems(stage, u"refreshMask"_s).size(), 1);
        rig.state.updateRefreshing(false);
        stage.grab();
        QVERIFY(visibleItems(stage, u"refreshMask"_s).isEmpty());
        QVERIFY(stage.find(u"connectionOverlay"_s).isEmpty());
        rig.setConnected(false);
        stage.grab();
        QCOMPARE(visibleItems(stage, u"connectionOverlay"_s).size(), 1);
        rig.setConnected(true);
        stage.grab();
        QVERIFY(stage.find(u"connectionOverlay"_s).isEmpty());
    }

    // A shown board that nothing changes renders no frame: a display stands idle all day, and anything that
    // redraws on its own (the focused search field's caret, an animation left running) costs a share of a
    // core all day. A change still gets its frame.
    void idleBoard_rendersNoFrame()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        sceneNamed(u"board_by_dish_queue"_s)->act(rig, stage);
        stage.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.window()));
        auto *field = qobject_cast<QQuickItem *>(stage.find(u"searchField"_s).value(0));
        QVERIFY(field);
        // The field takes the focus once the board is on screen: the case that redrew.
        QTRY_VERIFY(field->hasActiveFocus());
        rig.settle();
        QTest::qWait(300);

        int frames = 0;
        connect(stage.window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(1500);
        QCOMPARE(frames, 0);

        rig.state.updateSearchText(u"6901"_s);
        QTRY_VERIFY(frames > 0);
        QVERIFY(rig.uncaught.isEmpty());
    }

    // The menu button opens the side drawer that hangs on the board.
    void drawerButton_opensTheDrawer()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        sceneNamed(u"board_by_dish_queue"_s)->act(rig, stage);
        stage.grab();
        KdsNormalBoardController *board = boardOf(rig);
        QVERIFY(board && board->drawer());
        QVERIFY(!board->drawer()->isOpen());
        // Its content is made on the first opening (a closed drawer would hold it all day).
        QVERIFY(stage.find(u"drawerEntries"_s).isEmpty());
        QList<QQuickItem *> buttons = visibleItems(stage, u"drawerButton"_s);
        QCOMPARE(buttons.size(), 1);
        QMetaObject::invokeMethod(buttons.first(), "tapped");
        stage.grab();
        QVERIFY(board->drawer()->isOpen());
        QCOMPARE(visibleItems(stage, u"drawerEntries"_s).size(), 1);
    }

    // The bars hold a filter group for each place it may show in; only the shown ones make chips, so that a
    // board does not carry rows of chips nobody sees.
    void hiddenFilterGroups_makeNoChips_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1920, 1080);
        QTest::newRow("narrow") << QSize(1280, 720);
    }
    void hiddenFilterGroups_makeNoChips()
    {
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        sceneNamed(u"board_by_dish_queue"_s)->act(rig, stage);
        stage.grab();
        int shownChips = 0;
        for (const QString &name :
             {u"takeoutChip0"_s, u"dishStatusChip0"_s, u"boardTakeoutChip0"_s, u"boardDishStatusChip0"_s}) {
            for (QObject *chip : stage.find(name)) {
                QVERIFY2(qobject_cast<QQuickItem *>(chip)->isVisible(), qPrintable(name));
                ++shownChips;
            }
        }
        // The two groups this board shows (sale type and dish status).
        QCOMPARE(shownChips, 2);
    }

    // In debug mode a long press on a card opens the debug sheet on that card's record.
    void longPress_opensTheDebugSheet_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("sheetTitle");
        QTest::addColumn<QString>("viewName");
        QTest::newRow("order card") << u"board_by_order_queue"_s << u"A01"_s << u"按单"_s;
        QTest::newRow("table card") << u"board_by_table_queue"_s << u"A01"_s << u"按桌"_s;
        QTest::newRow("dish card") << u"board_by_dish_queue"_s << QString() << u"按菜"_s;
    }
    void longPress_opensTheDebugSheet()
    {
        QFETCH(QString, scene);
        QFETCH(QString, sheetTitle);
        QFETCH(QString, viewName);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        sceneNamed(scene)->act(rig, stage);
        stage.window()->show();
        stage.grab();
        const QList<QQuickItem *> grids = visibleItems(stage, u"cardGrid"_s);
        QCOMPARE(grids.size(), 1);
        // The first card's head: no button or line lies there.
        const QPoint head = grids.first()->mapToScene(QPointF(24, 16)).toPoint();
        const auto longPress = [&] {
            rig.waitForTaps();
            QTest::mousePress(stage.window(), Qt::LeftButton, Qt::NoModifier, head);
            QTest::qWait(1200);
            QTest::mouseRelease(stage.window(), Qt::LeftButton, Qt::NoModifier, head);
            rig.settle();
        };
        // Without debug mode a dish card's long press opens its detail page; a group card's does nothing.
        if (scene != u"board_by_dish_queue"_s) {
            longPress();
            QCOMPARE(rig.dialogs.openCount(), 0);
        }

        kds::KdsConfig config = rig.config->state();
        config.debugMode = true;
        rig.config->setState(config);
        stage.grab();
        longPress();
        QCOMPARE(rig.dialogs.openCount(), 1);
        QCOMPARE(rig.dialogs.current()->kind(), u"调试面板"_s);
        auto *sheet = qobject_cast<KdsDebugSheetController *>(rig.dialogs.current()->controller());
        QVERIFY(sheet);
        if (!sheetTitle.isNull())
            QCOMPARE(sheet->title(), sheetTitle);
        // The card's own record: the context section names the view it was pressed on.
        bool named = false;
        for (const KdsDebugSection &section : sheet->sections()) {
            for (const KdsDebugField &field : section.fields)
                named = named || (field.label == u"当前视图"_s && field.value == viewName);
        }
        QVERIFY(named);
        stage.grab();
    }

    // Equal widths, as many per row as fit; a last row with fewer children keeps the same width.
    void flexWrap_givesEqualWidths()
    {
        KdsFlexWrap wrap;
        wrap.setMinItemWidth(260);
        wrap.setSpacing(12);
        wrap.setWidth(900);
        std::vector<std::unique_ptr<QQuickItem>> children;
        for (int i = 0; i < 4; ++i) {
            children.push_back(std::make_unique<QQuickItem>());
            children.back()->setHeight(40 + i);
            children.back()->setParentItem(&wrap);
        }
        wrap.layoutChildren();
        QCOMPARE(children[0]->width(), 292.0);
        QCOMPARE(children[2]->position(), QPointF(608, 0));
        QCOMPARE(children[3]->position(), QPointF(0, 42 + 12));
        QCOMPARE(children[3]->width(), 292.0);
        QCOMPARE(wrap.implicitHeight(), 42.0 + 12 + 43);
        children[3]->setVisible(false);
        wrap.setWidth(500);
        wrap.layoutChildren();
        QCOMPARE(children[0]->width(), 500.0);
        QCOMPARE(children[2]->position(), QPointF(0, 40 + 12 + 41 + 12));
    }
};

KDS_TEST_CLASS(BoardScreenTest)
#include "board_screen_test.moc"
