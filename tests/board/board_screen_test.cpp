// The normal board as a cook sees it, in the root window offscreen over the fake restaurant's orders:
// every view and stage, the overdue levels, full pages, the empty board and the return dialog at both
// screen sizes of the review, the loading mask and the connection guard around it; any QML warning fails.
#include "core/ui/dialog_service.h"
#include "features/kds/presentation/board/kds_normal_board_controller.h"
#include "features/kds/presentation/widgets/kds_flex_wrap.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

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

    void scenes_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<QSize>("size");
        for (int i = 0; i < kdstest::boardScenes().size(); ++i) {
            const QString name = kdstest::boardScenes().at(i).name;
            for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)})
                QTest::newRow(qPrintable(u"%1@%2x%3"_s.arg(name).arg(size.width()).arg(size.height()))) << i << size;
        }
    }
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

    // The loading mask lies over the board only while a full reload runs; the guard's card is there
    // while the link is down.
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
        QCOMPARE(stage.find(u"connectionOverlay"_s).size(), 1);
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
        QList<QQuickItem *> buttons = visibleItems(stage, u"drawerButton"_s);
        QCOMPARE(buttons.size(), 1);
        QMetaObject::invokeMethod(buttons.first(), "tapped");
        stage.grab();
        QVERIFY(board->drawer()->isOpen());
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
