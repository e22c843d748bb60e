#pragma once

#include "app_entry.h"

namespace kds {

class ScreenRegistry;

// The screens of mode TV: the queue-calling board and its settings page.
KDS_APP_EXPORT void registerTvScreens(ScreenRegistry &screens);

} // namespace kds
