#pragma once

#include "shell_fakes/shell_stage.h"

namespace kds {
class KdsVoicePanelController;
}

namespace kdstest {

// The kitchen voice settings panel laid over the settings route, as the settings screen places it, with a
// controller made from the rig's container; the stage owns both. Nothing when it cannot be made.
kds::KdsVoicePanelController *showVoicePanel(ShellRig &rig, ShellStage &stage);
// Scrolls the shown panel to its end.
void scrollVoicePanelToEnd(ShellStage &stage);

// The voice settings panel in Chinese and in English, top and bottom, with every optional block shown in
// the English scenes.
const QList<ShellScene> &voiceScenes();

} // namespace kdstest
