/*
 * Registers the three pages that choose what this display shows: categories, tables and dishes.
 * Each controller gets its own ScopeSession, built by scopeSession from the same services.
 * Categories and tables share one controller class and differ in the Kind passed to it, while
 * dishes have a class of their own.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/scope/kds_scope_switch_controller.h"
#include "features/scope/kds_sku_item_set_controller.h"

namespace kds {

namespace {

ScopeSession scopeSession(const ScreenContext &c)
{
    AppContainer &app = c.container;
    // The display scopes are passed as a function, so app.displayScopes() runs only when that
    // function is called, not while the session is built. The lambda refers to the container
    // itself, not to a local, so it stays valid after the return for as long as the container
    // lives.
    return ScopeSession{c.tools,     app.config(),
                        app.state(), app.orderDisplay(),
                        app.clock(), [&app]() -> DisplayScopeSync & { return app.displayScopes(); },
                        &app.ws()};
}

} // namespace

void registerScopeScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsCategorySet, QStringLiteral("kdsCategorySet"),
                QStringLiteral("features/scope/KdsCategorySetPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    return new KdsScopeSwitchController(KdsScopeSwitchController::Kind::category, scopeSession(c));
                });
    screens.add(routes::kdsTableSlabSet, QStringLiteral("kdsTableSlabSet"),
                QStringLiteral("features/scope/KdsTableSlabSetPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    // The Kind has to match the page registered above: table for
                    // KdsTableSlabSetPage, category for KdsCategorySetPage.
                    return new KdsScopeSwitchController(KdsScopeSwitchController::Kind::table, scopeSession(c));
                });
    screens.add(routes::kdsSkuItemSet, QStringLiteral("kdsSkuItemSet"),
                QStringLiteral("features/scope/KdsSkuItemSetPage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    return new KdsSkuItemSetController(scopeSession(c));
                });
}

} // namespace kds
