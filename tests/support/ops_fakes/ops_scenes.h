#pragma once

#include "shell_fakes/shell_stage.h"

namespace kdstest {

// The operations assistant (with sampled history), its upload and clear-cache dialogs and remote assistance,
// in Chinese and English.
const QList<ShellScene> &opsScenes();

} // namespace kdstest
