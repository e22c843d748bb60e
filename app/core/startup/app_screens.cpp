#include "app_screens.h"

#include "core/router/route_paths.h"
#include "core/router/screen_context.h"
#include "features/kdm/board/kdm_screens.h"
#include "features/kds/kds_screens.h"
#include "features/kds/presentation/login/login_screens.h"
#include "features/kqd/kqd_screens.h"
#include "features/ksm/ksm_screens.h"
#include "features/shell/shell_screens.h"
#include "features/tn/tn_screens.h"
#include "features/tv/tv_screens.h"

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
