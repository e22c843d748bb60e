#pragma once

#include "shell_fakes/shell_stage.h"

namespace kdstest {

// The category, table and dish scope screens over a small menu with some targets hidden, and the table
// screen without tables, in Chinese and English, and the three on black.
const QList<ShellScene> &scopeScenes();

} // namespace kdstest
