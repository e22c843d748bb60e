#pragma once

// The pickup board and the dish monitor on the application's root window, offscreen, with data: shared by
// their tests, which also write the pictures for review.
#include "records/salesh.h"
#include "shell_fakes/shell_stage.h"

namespace kds {
class KqdFastFoodsController;
class KsmDishMonitorController;
} // namespace kds

namespace kdstest {

// Mode KQD, logged in, the home screen with the board as its body and the fake restaurant's pickup orders
// in its three stages; gives those orders.
QList<kds::Salesh> showPickupBoard(ShellRig &rig);
kds::KqdFastFoodsController *pickupBoardOf(ShellRig &rig);
// Mode KSM, logged in, the dish monitor over the fake restaurant's waiting dishes (1 to 38 minutes).
void showDishMonitor(ShellRig &rig);
kds::KsmDishMonitorController *dishMonitorOf(ShellRig &rig);

// Writes the window's picture to screenshots/<name>_<w>x<h>.png under the test's working folder.
bool saveScreenshot(ShellStage &stage, const QString &name, QSize size);

} // namespace kdstest
