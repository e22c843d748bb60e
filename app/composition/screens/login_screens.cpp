/*
 * Registers the login screen and supplies the steps of a login that need the whole application.
 * The factory gathers the services, the dialogs and an AppLoginServices in one KdsLoginDeps, then
 * builds and starts the controller. Through the KdsLoginServices interface the controller can ask
 * for the device's address, load the data and set off the printer check.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "core/theme/app_settings.h"
#include "engine/printing/login_printer_check.h"
#include "features/login/kds_login_controller.h"
#include "features/login/kds_login_dialogs_service.h"
#include "merrow/core/awaitables.h"

namespace kds {

namespace {

// The application's side of a login: the device's address, the engine's loads, the printer check over
// whatever screen the router shows by then.
class AppLoginServices final : public KdsLoginServices
{
public:
    explicit AppLoginServices(const ScreenContext &context)
        : m_context(context)
    { }
    merrow::Task<std::optional<QString>> mainIp() override
    {
        // The network service's task is passed on as it is; its optional may be empty, so the
        // caller has to handle a missing address.
        return m_context.container.deviceInfo().network().getMainIp();
    }
    merrow::Task<void> loadAfterLogin() override { return m_context.container.orderLoads().loginLoadData(); }
    void checkPrintersAfterLogin() override
    {
        AppContainer &app = m_context.container;
        // The method returns void, so the caller cannot wait for the check or learn its result;
        // the errors object goes along with the detached task. Router, dialogs and texts are
        // fetched at this moment, not when the object was made.
        merrow::runDetached(LoginPrinterCheck::runAfterLogin(app.config(), app.state(), app.printerSelfCheck(),
                                                             m_context.router(), m_context.dialogs(), m_context.texts(),
                                                             app.clock()),
                            m_context.tools.errors);
    }

private:
    // Held by value, because this object is shared with the controller and outlives the factory
    // call that passed the context by reference.
    ScreenContext m_context;
};

} // namespace

void registerLoginScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsLogin, QStringLiteral("kdsLogin"), QStringLiteral("features/login/KdsLoginPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    KdsLoginDeps deps{c.tools,
                                      std::make_shared<KdsServiceLoginDialogs>(c.dialogs(), c.texts()),
                                      app.config(),
                                      app.state(),
                                      app.connection(),
                                      app.loginSession(),
                                      app.ws(),
                                      app.preferences(),
                                      app.clock(),
                                      app.windowUtils(),
                                      app.mdnsScanner(),
                                      app.updater(),
                                      std::make_shared<AppLoginServices>(c),
                                      readAppVersion()};
                    auto *controller = new KdsLoginController(std::move(deps));
                    // The dependencies were moved into the controller, so deps must not be read
                    // from here on. The start belongs to the factory, and the caller receives a
                    // controller that is already started.
                    controller->start();
                    return controller;
                });
}

} // namespace kds
