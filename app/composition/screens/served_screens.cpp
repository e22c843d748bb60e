/*
 * Registers the served-dish history, the sold-out list, the sales detail page and the return page.
 * The factories build their controllers from the container's services and return them without a
 * start call. The sales detail page is the one that reads the route's extra; the others ignore the
 * route context.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/board_kit/board/kds_sales_detail_page.h"
#include "features/history/kds_history_controller.h"
#include "features/retreat/kds_retreat_food_controller.h"
#include "features/soldout/kds_sold_out_controller.h"

namespace kds {

void registerServedDishScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsHistoryOut, QStringLiteral("kdsHistoryOut"),
                QStringLiteral("features/history/KdsHistoryOutPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // The history gets deferredTicketPrinting, whereas the printer pages work with
                    // ticketPrinting; the two are separate calls on the container, so take care
                    // not to swap them.
                    return new KdsHistoryController(KdsHistoryController::Deps{
                        c.tools, app.config(), app.state(), app.orderDisplay(), app.orderLoads(), app.orderWrites(),
                        app.deferredTicketPrinting(), app.preferences(), app.clock()});
                });
    screens.add(routes::kdsCommodityStock, QStringLiteral("kdsCommodityStock"),
                QStringLiteral("features/soldout/KdsCommodityStockPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // This controller gets ws but neither orderLoads nor orderWrites, unlike the
                    // history and the return page.
                    return new KdsSoldOutController(c.tools, app.config(), app.state(), app.ws());
                });
    // The route's dish line when it carries one, else an empty one (every quantity 0).
    screens.add(routes::kdsSalesDetail, QStringLiteral("kdsSalesDetail"),
                QStringLiteral("features/board_kit/board/KdsSalesDetailPage.qml"),
                [](const ScreenContext &c, const RouteContext &route) -> QObject * {
                    AppContainer &app = c.container;
                    // canConvert accepts a SalesDetail and also types that Qt can convert to one,
                    // so it is looser than the exact type check of the printer pages. Without an
                    // extra the test fails and the default line is used, so the page opens either
                    // way.
                    const SalesDetail line =
                        route.extra.canConvert<SalesDetail>() ? route.extra.value<SalesDetail>() : SalesDetail{};
                    // The board actions' dependencies are assembled here because the page is
                    // opened by route, without a board controller being passed in. Dialogs and
                    // texts come from the context, the order services from the container.
                    return new KdsSalesDetailPageController(
                        c.tools,
                        KdsBoardActions::Deps{app.orderWrites(), app.orderLoads(), app.orderDisplay(), app.state(),
                                              app.config(), c.dialogs(), c.texts(), app.clock()},
                        line);
                });
    screens.add(routes::kdsRetreatFood, QStringLiteral("kdsRetreatFood"),
                QStringLiteral("features/retreat/KdsRetreatFoodPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    AppContainer &app = c.container;
                    // Returning dishes changes orders, so orderWrites is passed along with the
                    // loads and the display service.
                    return new KdsRetreatFoodController(c.tools, app.config(), app.state(), app.orderDisplay(),
                                                        app.orderLoads(), app.orderWrites());
                });
}

} // namespace kds
