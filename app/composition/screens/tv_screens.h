#pragma once

#include "core/app_export.h"

namespace kds {

class ScreenRegistry;

// The screens of mode TV: the queue-calling board and its settings page.
KDS_APP_EXPORT void registerTvScreens(ScreenRegistry &screens);

} // namespace kds
