/*
 * Registers the menu board screen and builds its controller with a drawer and two staff password
 * gates, one for the drawer and one for leaving the screen.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/kdm/kdm_screen_menus_controller.h"
#include "features/shared/drawer/app_drawer_controller.h"

namespace kds {

void registerKdmScreens(ScreenRegistry &screens)
{
    screens.add(
        routes::kdsScreenMenus, QStringLiteral("kdsScreenMenus"), QStringLiteral("features/kdm/KdmScreenMenusPage.qml"),
        [](const ScreenContext &c, const RouteContext &) -> QObject * {
            AppContainer &app = c.container;
            // Guests stand before this screen: the drawer's and the leave button's ways out ask
            // for the staff password.
            AppDrawerController *drawer = createAppDrawer(c, nullptr);
            // Set before the controller receives the drawer, so the controller is never handed one
            // without its gate.
            drawer->setGate(StaffPasswordGate(c.dialogs(), c.texts(), app.config(), QStringLiteral("kdm-drawer")));
            // The leave gate is a separate object from the drawer's; their last arguments,
            // kdm-leave and kdm-drawer, keep them apart.
            return new KdmScreenMenusController(
                {c.tools, app.kdmState(), app.config(), app.clock(), app.windowUtils(),
                 StaffPasswordGate(c.dialogs(), c.texts(), app.config(), QStringLiteral("kdm-leave")), drawer});
        });
}

} // namespace kds
