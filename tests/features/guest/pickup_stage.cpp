/*
 * Puts a ShellRig into one of two ready states, the pickup board or the dish monitor: it sets mode
 * and login, loads the fake restaurant's data, and only then navigates. The two finder functions
 * read the controller back from the router's current page, so call them after the matching show
 * function. A last helper saves a stage's picture once its size checks out.
 */
#include "pickup_stage.h"

#include "core/router/route_paths.h"
#include "engine/boards/kds_customer_boards.h"
#include "fake_cashier/fake_restaurant_pickup.h"
#include "features/kqd/kqd_fast_foods_controller.h"
#include "features/ksm/ksm_dish_monitor_controller.h"
#include "features/shell/kds_home_controller.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace kdstest {

QList<kds::Salesh> showPickupBoard(ShellRig &rig)
{
    rig.setMode(kds::SysModelType::kqd, u"KQD"_s);
    rig.setAuthenticated(true);
    // The fake restaurant's counter as it stands now, through the engine's own stage rules.
    QList<kds::Salesh> heads;
    const Json data = FakeRestaurantPickup(rig.clock).pickupData();
    for (const Json &row : data["pos_salesh"])
        heads.append(kds::Salesh::fromMap(row));
    rig.container.kqdState().updateKqdList(kds::kqdDisplayListsOf(heads).all());
    rig.router->go(kds::routes::kdsHome);
    return heads;
}

kds::KqdFastFoodsController *pickupBoardOf(ShellRig &rig)
{
    // A page must already be current here. The result is null when that page is not the home
    // screen, has no body, or its body belongs to another controller.
    auto *home = qobject_cast<kds::KdsHomeController *>(rig.router->current()->controller());
    if (!home || !home->body())
        return nullptr;
    return qobject_cast<kds::KqdFastFoodsController *>(home->body()->controller());
}

void showDishMonitor(ShellRig &rig)
{
    rig.setMode(kds::SysModelType::ksm, u"KSM"_s);
    rig.setAuthenticated(true);
    // The fake restaurant's waiting dishes; the monitor computes its rows from them when it starts.
    QList<kds::SalesDetail> lines;
    const Json data = FakeRestaurantPickup(rig.clock).monitorSalesData();
    for (const Json &row : data["pos_salesdetail"])
        lines.append(kds::SalesDetail::fromMap(row));
    rig.setLines(lines);
    rig.router->go(kds::routes::kdsDishMonitor);
}

kds::KsmDishMonitorController *dishMonitorOf(ShellRig &rig)
{
    return qobject_cast<kds::KsmDishMonitorController *>(rig.router->current()->controller());
}

bool saveScreenshot(ShellStage &stage, const QString &name, QSize size)
{
    const QImage frame = stage.grab();
    // A picture of another size counts as a failure, so the size in the file name is the real one.
    // mkpath also succeeds when the folder already exists.
    if (frame.isNull() || frame.size() != size || !QDir().mkpath(u"screenshots"_s))
        return false;
    return frame.save(u"screenshots/%1_%2x%3.png"_s.arg(name).arg(size.width()).arg(size.height()));
}

} // namespace kdstest
