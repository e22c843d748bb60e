/*
 * Registers the normal and the split board, each as a route with its QML page and a factory for
 * its controller. Both factories hand over the same set of container services, so a change to what
 * the boards need usually touches both.
 */
#include "features/kds/kds_screens.h"

#include "core/di/app_container.h"
#include "core/router/route_paths.h"
#include "core/router/screen_context.h"
#include "features/kds/presentation/board/kds_normal_board_controller.h"
#include "features/kds/presentation/split/kds_split_board_controller.h"

namespace kds {

void registerKdsScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsNormalMode, QStringLiteral("features/kds/presentation/board/KdsNormalBoardPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    // The container comes from the screen context, as the lambda captures nothing.
                    // Services and the auto-refresh hook are therefore looked up when the factory
                    // runs, not at registration.
                    AppContainer &app = c.container;
                    return new KdsNormalBoardController(c.tools, app.config(), app.state(), app.shopping(),
                                                        app.connection(), app.clock(),
                                                        app.shellHooks().startAutoRefresh);
                });
    screens.add(routes::kdsSplitMode, QStringLiteral("features/kds/presentation/split/KdsSplitBoardPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // Takes its arguments in the same order as the normal board's controller.
                    return new KdsSplitBoardController(c.tools, app.config(), app.state(), app.shopping(),
                                                       app.connection(), app.clock(),
                                                       app.shellHooks().startAutoRefresh);
                });
}

} // namespace kds
