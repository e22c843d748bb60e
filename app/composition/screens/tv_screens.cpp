/*
 * Registers the two TV routes, the calling board and its settings page. Both lambdas take services
 * from the container, build a controller, start it and return it already running. The two
 * controllers are given the same call settings and audio service, which is how the pages share
 * them.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/tv/tv_call_number_controller.h"
#include "features/tv/tv_call_settings_controller.h"

namespace kds {

void registerTvScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsCallNumber, QStringLiteral("kdsCallNumber"),
                QStringLiteral("features/tv/TvCallNumberPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // Filled by position, so the order of values has to follow the declaration of
                    // Deps. The drawer is made here because the board, unlike the settings page,
                    // has one.
                    TvCallNumberController::Deps deps{
                        c.tools,     app.config(), app.tvCallSettings(), app.kqdState(),
                        app.audio(), app.clock(),  app.orderLoads(),     createAppDrawer(c, nullptr)};
                    auto *controller = new TvCallNumberController(std::move(deps));
                    controller->start();
                    return controller;
                });
    screens.add(routes::kdsCallSettings, QStringLiteral("kdsCallSettings"),
                QStringLiteral("features/tv/TvCallSettingsPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    auto *controller = new TvCallSettingsController(c.tools, app.tvCallSettings(), app.audio(),
                                                                    app.clock(), app.processStarter());
                    controller->start();
                    return controller;
                });
}

} // namespace kds
