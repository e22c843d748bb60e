/*
 * Registers the dish monitor's route with its QML page and a factory, which takes the shared
 * services from the app container and returns a newly made controller with a side drawer of its
 * own each time it is called.
 */
#include "ksm_screens.h"

#include "core/di/app_container.h"
#include "core/router/route_paths.h"
#include "core/router/screen_context.h"
#include "features/ksm/ksm_dish_monitor_controller.h"
#include "features/shell/shell_screens.h"

namespace kds {

void registerKsmScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsDishMonitor, QStringLiteral("features/ksm/KsmDishMonitorPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    return new KsmDishMonitorController(app.config(), app.ksmState(), c.texts(),
                                                        [&shopping = app.shopping()] { shopping.getKsmList(); },
                                                        createAppDrawer(c, nullptr));
                });
}

} // namespace kds
