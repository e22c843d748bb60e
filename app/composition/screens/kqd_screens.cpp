/*
 * Registers the pickup board screen, whose factory builds the controller from the container's
 * services and a drawer made for that controller alone.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/kqd/kqd_fast_foods_controller.h"
#include "merrow/core/awaitables.h"

namespace kds {

void registerKqdScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsFastFoods, QStringLiteral("kdsFastFoods"),
                QStringLiteral("features/kqd/KqdFastFoodsPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // The drawer has no parent when it is made; the constructor receives it as its
                    // last argument.
                    return new KqdFastFoodsController(app.config(), app.kqdState(), app.audio(), app.clock(),
                                                      app.orderLoads(), createAppDrawer(c, nullptr));
                });
}

} // namespace kds
