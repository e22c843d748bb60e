/*
 * Taps its way from the order board to the print-job list along two routes, the failure badge and
 * the drawer entry, and checks where the router ends up. Each test builds its own rig and stage,
 * and openBoard() replays a ready-made scene on them to bring the board up. The controller type is
 * checked besides the location, because the path alone would also match a page that stands in for
 * the real one.
 */
#include "core/router/router.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/printjobs/print_job_list_controller.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kds;

namespace {

// The board as the program shows it, over the application's own registrations and an open database.
KdsNormalBoardController *openBoard(kdstest::ShellRig &rig, kdstest::ShellStage &stage)
{
    rig.openDatabase();
    // Scenes are looked up by name; if none matches, nothing is played and the callers' checks on
    // the returned controller fail.
    for (const kdstest::ShellScene &s : kdstest::boardScenes()) {
        if (s.name == u"board_by_order_queue"_s)
            s.act(rig, stage);
    }
    stage.grab();
    // Null when the current page is driven by another controller, which both tests check before
    // going on.
    return qobject_cast<KdsNormalBoardController *>(rig.router->current()->controller());
}

} // namespace

// The entries of the running program that lead to the print-job list open the page itself, not a stand-in.
class PrintJobEntriesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Quick takes the graphics API only before its first window exists, so it is set here,
    // once, ahead of all the tests.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void failureBadgeTap_opensTheJobList()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY(openBoard(rig, stage));
        rig.container.printFailHub().report(u"timeout"_s, u"宫保鸡丁"_s, u"厨房1"_s);
        stage.grab();
        QList<QObject *> badges = stage.find(u"printFailBadge"_s);
        QCOMPARE(badges.size(), 1);
        auto *badge = qobject_cast<QQuickItem *>(badges.first());
        QVERIFY(badge && badge->isVisible());
        // The click needs window coordinates, while the badge knows its own: for a 40 by 20 badge,
        // the local point (20, 10) is mapped to the scene.
        const QPointF centre = badge->mapToScene(QPointF(badge->width() / 2, badge->height() / 2));
        rig.waitForTaps();
        QTest::mouseClick(stage.window(), Qt::LeftButton, {}, centre.toPoint());
        rig.settle();
        QCOMPARE(rig.router->currentLocation(), u"/kds/print-job-list"_s);
        QVERIFY(qobject_cast<PrintJobListController *>(rig.router->current()->controller()));
        QVERIFY(rig.router->current()->buildError().isEmpty());
    }

    void drawerEntry_opensTheJobList()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        KdsNormalBoardController *board = openBoard(rig, stage);
        QVERIFY(board && board->drawer());
        const QVariantList entries = board->drawer()->entries();
        // Stays -1 when no entry carries the route. Searching by route keeps the test independent
        // of the drawer's order.
        int index = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).toMap().value(u"route"_s).toString() == u"/kds/print-job-list"_s)
                index = i;
        }
        QVERIFY(index >= 0);
        board->drawer()->activate(index);
        QTRY_COMPARE(rig.router->currentLocation(), u"/kds/print-job-list"_s);
        QVERIFY(qobject_cast<PrintJobListController *>(rig.router->current()->controller()));
    }
};

KDS_TEST_CLASS(PrintJobEntriesTest)
#include "print_job_entries_test.moc"
