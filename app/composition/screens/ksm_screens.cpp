/*
 * Registers the dish monitor screen, whose factory joins the container's order services and the
 * ksm state with the context's texts in one controller.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/ksm/ksm_dish_monitor_controller.h"

namespace kds {

void registerKsmScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsDishMonitor, QStringLiteral("kdsDishMonitor"),
                QStringLiteral("features/ksm/KsmDishMonitorPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // As on the other boards, the drawer is made without a parent and handed
                    // straight to the constructor.
                    return new KsmDishMonitorController(app.config(), app.ksmState(), c.texts(), app.orderDisplay(),
                                                        app.orderLoads(), createAppDrawer(c, nullptr));
                });
}

} // namespace kds
