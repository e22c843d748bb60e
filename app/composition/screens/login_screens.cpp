#include "composition/screens/login_screens.h"

#include "composition/app_container.h"
#include "core/router/route_paths.h"
#include "composition/screen_context.h"
#include "core/theme/app_settings.h"
#include "features/login/kds_login_controller.h"
#include "features/login/kds_login_dialogs_service.h"
#include "engine/printing/login_printer_check.h"
#include "merrow/core/awaitables.h"

namespace kds {

void registerLoginScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsLogin, QStringLiteral("features/login/KdsLoginPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    merrow::DeviceInfoService &deviceInfo = app.deviceInfo();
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
                                      [c, &app] {
                                          merrow::runDetached(LoginPrinterCheck::runAfterLogin(
                                                                  app.config(), app.state(), app.printerSelfCheck(),
                                                                  c.router(), c.dialogs(), c.texts(), app.clock()),
                                                              c.tools.errors);
                                      },
                                      readAppVersion()};
                    auto *controller = new KdsLoginController(std::move(deps));
                    controller->start();
                    return controller;
                });
}

} // namespace kds
