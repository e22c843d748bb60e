#include "composition/app_screens.h"

#include "core/router/route_paths.h"
#include "composition/screen_context.h"
#include "composition/screens/kdm_screens.h"
#include "composition/screens/board_screens.h"
#include "composition/screens/login_screens.h"
#include "composition/screens/kqd_screens.h"
#include "composition/screens/ksm_screens.h"
#include "composition/screens/shell_screens.h"
#include "composition/screens/tn_screens.h"
#include "composition/screens/tv_screens.h"
#include "records/sales_detail.h"

namespace kds {

namespace {

// The screens of the table that are not built yet. A feature that builds one adds its registration call
// below and takes its path out of this list.
const QStringList &pendingScreens()
{
    static const QStringList list = {
        routes::kdsSettings,      routes::kdsHistoryOut,     routes::kdsPrintJobList,  routes::kdsSalesDetail,
        routes::kdsPrinterDevice, routes::kdsPrinterEdit,    routes::kdsPrintTemplate,
        routes::kdsCategorySet,   routes::kdsItemTrace,      routes::kdsCommodityStock, routes::kdsFastSetting,
        routes::kdsTableSet,      routes::kdsRetreatFood,    routes::kdsPrinterWifi,
        routes::kdsPrinterBluetooth, routes::kdsOps,         routes::kdsSkuItemSet,    routes::kdsTableSlabSet,
        routes::kdsRemoteAssist,
    };
    return list;
}

} // namespace

void registerAppScreens(ScreenRegistry &screens)
{
    // The dish detail shows an empty dish line when it is opened without one.
    screens.context().router().setDefaultExtra(routes::kdsSalesDetail, QVariant::fromValue(SalesDetail{}));
    registerShellScreens(screens);
    registerLoginScreens(screens);
    registerKdsScreens(screens);
    registerTvScreens(screens);
    registerKqdScreens(screens);
    registerKsmScreens(screens);
    registerTnScreens(screens);
    registerKdmScreens(screens);
    for (const QString &pattern : pendingScreens())
        screens.addPlaceholder(pattern);
}

} // namespace kds
