#pragma once

#include "shell_fakes/shell_stage.h"

namespace kdstest {

// The queue-calling board with queues, tickets and called numbers, logged in in mode TV, at a fixed time.
void showTvBoard(ShellRig &rig, int queueCount = 5);
// The queue-calling board and its settings page in their main states: the board's layouts, each popup
// arrangement, the settings page, its colour picker.
const QList<ShellScene> &tvScenes();

} // namespace kdstest
