#pragma once

#include "shell_fakes/shell_stage.h"

namespace kdstest {

// The settings screen on each of its ten groups, and the two quick settings screens (also on black), in Chinese
// and English.
const QList<ShellScene> &settingsScenes();

} // namespace kdstest
