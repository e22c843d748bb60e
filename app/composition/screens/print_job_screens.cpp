/*
 * Registers the print-job list screen, whose controller works over the print jobs, the kds
 * printing service, the database and the configuration.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/printjobs/print_job_list_controller.h"

namespace kds {

void registerPrintJobScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsPrintJobList, QStringLiteral("kdsPrintJobList"),
                QStringLiteral("features/printjobs/KdsPrintJobPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    auto *controller = new PrintJobListController(
                        {c.tools, app.printJobs(), app.kdsPrint(), app.database(), app.config()});
                    // The factory starts the controller itself, so a caller that receives it from
                    // here must not expect to start it.
                    controller->start();
                    return controller;
                });
}

} // namespace kds
