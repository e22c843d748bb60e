/*
 * Ties the menu board's route to its QML page and to a factory that builds the page's controller
 * from the app container. The drawer is made and gated first, then handed to the controller among
 * its dependencies.
 */
#include "features/kdm/board/kdm_screens.h"

#include "core/di/app_container.h"
#include "core/router/route_paths.h"
#include "core/router/screen_context.h"
#include "features/kdm/board/kdm_screen_menus_controller.h"
#include "features/shell/app_drawer_controller.h"
#include "features/shell/shell_screens.h"

namespace kds {

void registerKdmScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsScreenMenus, QStringLiteral("features/kdm/board/KdmScreenMenusPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // Guests stand before this screen: the drawer's and the leave button's ways out ask
                    // for the staff password.
                    AppDrawerController *drawer = createAppDrawer(c, nullptr);
                    // The drawer and the leave button get separate askers, told apart by their
                    // string.
                    drawer->setGate(StaffPasswordGate::askerFor(c, QStringLiteral("kdm-drawer")));
                    // The constructor makes the drawer its child, so destroying the controller
                    // destroys the drawer too.
                    return new KdmScreenMenusController({c.tools, app.kdmState(), app.config(), app.clock(),
                                                         app.windowUtils(),
                                                         StaffPasswordGate::askerFor(c, QStringLiteral("kdm-leave")),
                                                         drawer});
                });
}

} // namespace kds
