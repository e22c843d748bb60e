#pragma once

#include "shell_fakes/shell_stage.h"

namespace kdstest {

// The print-job list (cards, filters, dialogs) and the template list and editor (its three layouts, a
// header picture, the print preview), in Chinese and in English.
const QList<ShellScene> &printingScenes();

} // namespace kdstest
