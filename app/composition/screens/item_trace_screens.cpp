/*
 * Registers the item trace screen, whose factory builds a new controller over the database, the
 * configuration, the application state and the clock; the route context is ignored, so an extra
 * sent with the route does not reach it.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/item_trace/kds_item_trace_controller.h"

namespace kds {

void registerItemTraceScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsItemTrace, QStringLiteral("kdsItemTrace"),
                QStringLiteral("features/item_trace/KdsItemTracePage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    return new KdsItemTraceController(c.tools, app.database(), app.config(), app.state(), app.clock());
                });
}

} // namespace kds
