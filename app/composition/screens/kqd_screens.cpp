#include "composition/screens/kqd_screens.h"

#include "composition/app_container.h"
#include "core/router/route_paths.h"
#include "composition/screen_context.h"
#include "features/kqd/kqd_fast_foods_controller.h"
#include "composition/screens/shell_screens.h"
#include "merrow/core/awaitables.h"

namespace kds {

void registerKqdScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsFastFoods, QStringLiteral("features/kqd/KqdFastFoodsPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // A failed reload keeps the lists on screen; the failure is only logged.
                    auto reload = [&shopping = app.shopping()] {
                        merrow::runDetached(shopping.getKqdSales(),
                                            merrow::logErrors(QStringLiteral("[KQD] getKqdSales")));
                    };
                    return new KqdFastFoodsController(app.config(), app.kqdState(), app.audio(), app.clock(),
                                                      std::move(reload), createAppDrawer(c, nullptr));
                });
}

} // namespace kds
