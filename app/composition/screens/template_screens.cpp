/*
 * Connects the print-template route to its QML page and to a lambda that builds the page's
 * controller from the container's services when a screen is created. The route's own context is
 * not read.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/templates/template_list_controller.h"

namespace kds {

void registerTemplateScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsPrintTemplate, QStringLiteral("kdsPrintTemplate"),
                QStringLiteral("features/templates/KdsPrintTemplatePage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    return new TemplateListController(c.tools, app.config(), app.preferences(), app.clock());
                });
}

} // namespace kds
