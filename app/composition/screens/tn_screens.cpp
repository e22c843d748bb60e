/*
 * Registers the take-number route with a lambda that first builds the side drawer, then puts a
 * password gate on it, and last passes it to the page's controller.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/shared/guest_gate/staff_password_gate.h"
#include "features/tn/tn_take_number_controller.h"

namespace kds {

void registerTnScreens(ScreenRegistry &screens)
{
    screens.add(
        routes::kdsTakeNumber, QStringLiteral("kdsTakeNumber"), QStringLiteral("features/tn/TnTakeNumberPage.qml"),
        [](const ScreenContext &c, const RouteContext &) -> QObject * {
            AppContainer &app = c.container;
            // Guests stand at this screen: the drawer's ways out ask for the staff password.
            AppDrawerController *drawer = createAppDrawer(c, nullptr);
            // The gate is set before the controller receives the drawer, so the controller is
            // never built around an ungated one.
            drawer->setGate(StaffPasswordGate(c.dialogs(), c.texts(), app.config(), QStringLiteral("tn-drawer")));
            return new TnTakeNumberController(c.tools, app.config(), app.ws(), drawer);
        });
}

} // namespace kds
