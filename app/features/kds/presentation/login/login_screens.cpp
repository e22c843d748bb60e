/*
 * Registers the login page's route with a factory that gathers the container's services into one
 * set of dependencies and builds the page's controller from it. Callbacks cover the work done on
 * demand: reading the device's IP address, loading data after login and running the printer check.
 * The controller is started before the factory hands it back.
 */
#include "features/kds/presentation/login/login_screens.h"

#include "core/di/app_container.h"
#include "core/router/route_paths.h"
#include "core/router/screen_context.h"
#include "core/theme/app_settings.h"
#include "features/kds/presentation/login/kds_login_controller.h"
#include "features/kds/presentation/login/kds_login_dialogs_service.h"
#include "features/kds/state/login_printer_check.h"
#include "merrow/core/awaitables.h"

namespace kds {

void registerLoginScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsLogin, QStringLiteral("features/kds/presentation/login/KdsLoginPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // A callback below captures this by reference, which binds it to the service
                    // and not to this local name, so the service has to outlive the controller.
                    merrow::DeviceInfoService &deviceInfo = app.deviceInfo();
                    // The printer check captures c by copy because it runs after the factory has
                    // returned, when the reference parameter may no longer be valid.
                    KdsLoginDeps deps{c.tools,
                                      std::make_shared<KdsServiceLoginDialogs>(c.dialogs(), c.texts()),
                                      app.config(),
                                      app.state(),
                                      app.connection(),
                                      app.ws(),
                                      app.preferences(),
                                      app.clock(),
                                      app.windowUtils(),
                                      app.mdnsScanner(),
                                      app.updater(),
                                      [&deviceInfo] { return deviceInfo.network().getMainIp(); },
                                      // Local printers, then all the cashier's data, before the mode's screen opens.
                                      [&shopping = app.shopping()] { return shopping.loginLoadData(); },
                                      // The printer check after a kitchen display's login; it decides itself
                                      // whether it applies.
                                      [c] { merrow::runDetached(LoginPrinterCheck::runAfterLogin(c), c.tools.errors); },
                                      readAppVersion()};
                    // deps is given up here and must not be read afterwards.
                    auto *controller = new KdsLoginController(std::move(deps));
                    controller->start();
                    return controller;
                });
}

} // namespace kds
