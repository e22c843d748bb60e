/*
 * Passes one registry through the registration function of each feature in turn, after giving the
 * dish detail route its default extra. The router refuses a path or name that is registered
 * already, so when two of these functions claim the same one, the earlier call keeps it. Mind this
 * when moving or adding a call.
 */
#include "composition/app_screens.h"

#include "composition/screen_context.h"
#include "composition/screens/screen_list.h"
#include "core/router/route_paths.h"
#include "records/sales_detail.h"

namespace kds {

void registerAppScreens(ScreenRegistry &screens)
{
    // The dish detail shows an empty dish line when it is opened without one.
    screens.context().router().setDefaultExtra(routes::kdsSalesDetail, QVariant::fromValue(SalesDetail{}));
    registerShellScreens(screens);
    registerPlaceholderScreens(screens);
    registerLoginScreens(screens);
    registerKdsScreens(screens);
    registerTvScreens(screens);
    registerKqdScreens(screens);
    registerKsmScreens(screens);
    registerTnScreens(screens);
    registerKdmScreens(screens);
    registerSettingsScreens(screens);
    registerPrinterScreens(screens);
    registerItemTraceScreens(screens);
    registerOpsScreens(screens);
    registerPrintJobScreens(screens);
    registerTemplateScreens(screens);
    registerScopeScreens(screens);
    registerServedDishScreens(screens);
}

} // namespace kds
