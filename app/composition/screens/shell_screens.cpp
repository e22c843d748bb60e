/*
 * Registers the splash, mode selection, home and about screens, and builds the side drawer that
 * other screens' factories ask for. The screens' factories take what they need from the context
 * and return a new controller for each call. createAppDrawer is separate from them: it registers
 * nothing and can be called by any factory that holds a context.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/shell/kds_about_controller.h"
#include "features/shell/kds_home_controller.h"
#include "features/shell/kds_select_model_controller.h"
#include "features/shell/kds_splash_controller.h"

namespace kds {

void registerShellScreens(ScreenRegistry &screens)
{
    screens.add(routes::splash, QStringLiteral("splash"), QStringLiteral("features/shell/KdsSplashPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // The disk alert comes from the context, not from the container like the other
                    // services here.
                    return new KdsSplashController(c.tools, app.init(), app.preferences(), app.config(),
                                                   app.windowUtils(), c.diskAlert);
                });
    screens.add(routes::kdsSelectModel, QStringLiteral("kdsSelectModel"),
                QStringLiteral("features/shell/KdsSelectModelPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    return new KdsSelectModelController(c.tools, c.container.config(), c.container.windowUtils());
                });
    screens.add(routes::kdsHome, QStringLiteral("kdsHome"), QStringLiteral("features/shell/KdsHomePage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // The home controller gets the router and the texts singly instead of the
                    // whole tools bundle that the splash and mode selection receive.
                    return new KdsHomeController(c.router(), c.texts(), app.config(), app.state(), app.refresh());
                });
    screens.add(routes::kdsAbout, QStringLiteral("kdsAbout"), QStringLiteral("features/shell/KdsAboutPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    return new KdsAboutController(c.container.config(), c.texts());
                });
}

// The board factories pass nullptr as parent and hand the drawer to their controller. A caller
// without a parent therefore has to see to the drawer's lifetime itself.
AppDrawerController *createAppDrawer(const ScreenContext &context, QObject *parent)
{
    AppContainer &app = context.container;
    // The kqd, ksm and kdm states go in together, whichever screen asks, so the drawer is built
    // the same way for each board. They are matched by position and must keep this order.
    return new AppDrawerController(context.tools, app.config(), app.state(),
                                   CustomerDisplayStates{app.kqdState(), app.ksmState(), app.kdmState()},
                                   app.connection(), app.windowUtils(), app.deviceInfo().network(), parent);
}

} // namespace kds
