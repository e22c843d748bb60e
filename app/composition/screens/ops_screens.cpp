/*
 * Registers the operations assistant and the remote assistance screen. Both factories follow the
 * same steps: build the controller from the context's tools and the container's services, call
 * start on it, then return it. The assistant also receives two smaller controllers, one for the
 * sampler's configuration and one for the history trend.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/ops/history_trend_controller.h"
#include "features/ops/ops_assistant_controller.h"
#include "features/ops/remote_assist_controller.h"
#include "features/ops/sampler_config_controller.h"

namespace kds {

void registerOpsScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsOps, QStringLiteral("kdsOps"), QStringLiteral("features/ops/KdsOpsAssistantPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // The two inner controllers are given the same metricSampler, so the settings
                    // and the trend concern one sampler. They are made without a parent argument
                    // and travel in deps as raw pointers.
                    OpsAssistantController::Deps deps{
                        c.tools,
                        app.opsAssistant(),
                        app.state(),
                        app.deviceInfo(),
                        c.diagnostics,
                        new SamplerConfigController(app.metricSampler(), app.config(), app.clock(), c.tools),
                        new HistoryTrendController(app.metricSampler(), c.tools)};
                    auto *controller = new OpsAssistantController(std::move(deps));
                    // Start comes after deps has been moved in, so it can rely on the full set of
                    // dependencies.
                    controller->start();
                    return controller;
                });
    screens.add(routes::kdsRemoteAssist, QStringLiteral("kdsRemoteAssist"),
                QStringLiteral("features/ops/KdsRemoteAssistPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    auto *controller =
                        new RemoteAssistController(c.tools, app.remoteAssist(), app.config(), app.processStarter());
                    controller->start();
                    return controller;
                });
}

} // namespace kds
