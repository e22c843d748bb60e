#pragma once

#include "shell_fakes/shell_stage.h"

namespace kdstest {

// The served-dish history over a fake restaurant whose dishes were all served a minute ago: by dish, by table
// and by order in normal mode, by table and by dish in split mode with a card chosen, and empty; the sold-out
// list with goods on its working list; the return page in each grouping. In Chinese and English.
const QList<ShellScene> &historyScenes();

} // namespace kdstest
