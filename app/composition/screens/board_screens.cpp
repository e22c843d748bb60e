/*
 * Registers the normal board, the dashboard and the split board, each as a route with a name, a
 * QML page and a factory that builds its controller. The factories capture nothing and take their
 * services from the context passed to the call. Both boards are put together in the same order:
 * session and drawer in the constructor, then the top bar, then the debug views.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/board_kit/debug_view/kds_board_inspect.h"
#include "features/board_kit/topbar/kds_top_bar_controller.h"
#include "features/dashboard/kds_dashboard_controller.h"
#include "features/split/kds_split_board_controller.h"

namespace kds {

// No parent is passed, so the caller has to give the result an owner; both board factories pass it
// straight to setTopBar.
KdsTopBarController *createKdsTopBar(const ScreenContext &c)
{
    AppContainer &app = c.container;
    return new KdsTopBarController(c.tools, app.config(), app.state(), app.orderLoads(), app.orderWrites(), app.audio(),
                                   app.printFailHub(), app.connection());
}

namespace {

// What both kitchen boards are given for a visit.
BoardSession boardSession(const ScreenContext &c)
{
    AppContainer &app = c.container;
    // The services are matched by position, so this list has to keep the order that BoardSession
    // expects.
    return BoardSession{c.tools,           app.config(),     app.state(),   app.orderDisplay(), app.orderLoads(),
                        app.orderWrites(), app.connection(), app.refresh(), app.clock()};
}

} // namespace

void registerKdsScreens(ScreenRegistry &screens)
{
    screens.add(
        routes::kdsNormalMode, QStringLiteral("kdsNormalMode"), QStringLiteral("features/board/KdsNormalBoardPage.qml"),
        [](const ScreenContext &c, const RouteContext &) -> QObject * {
            AppContainer &app = c.container;
            // The drawer is created with no parent and goes directly into the board's constructor;
            // no pointer to it is kept here.
            auto *board = new KdsNormalBoardController(boardSession(c), createAppDrawer(c, nullptr));
            board->setTopBar(createKdsTopBar(c));
            // Comes last, so the board already has its top bar when the debug views receive it.
            showBoardDebugViews(*board, {app.logQueue(), c.dialogs(), c.tools.texts, c.tools.errors}, app.config());
            return board;
        });
    screens.add(routes::kdsDashboard, QStringLiteral("kdsDashboard"),
                QStringLiteral("features/dashboard/KdsDashboardPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // The dashboard gets orderLoads but not orderWrites, and neither a drawer nor
                    // a top bar.
                    return new KdsDashboardController(c.dialogs(), c.tools.texts, c.tools.errors, app.config(),
                                                      app.state(), app.orderLoads());
                });
    screens.add(
        routes::kdsSplitMode, QStringLiteral("kdsSplitMode"), QStringLiteral("features/split/KdsSplitBoardPage.qml"),
        [](const ScreenContext &c, const RouteContext &) -> QObject * {
            AppContainer &app = c.container;
            auto *board = new KdsSplitBoardController(boardSession(c), createAppDrawer(c, nullptr));
            board->setTopBar(createKdsTopBar(c));
            showBoardDebugViews(*board, {app.logQueue(), c.dialogs(), c.tools.texts, c.tools.errors}, app.config());
            return board;
        });
}

} // namespace kds
