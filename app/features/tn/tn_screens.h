#pragma once

#include "app_entry.h"

namespace kds {

class ScreenRegistry;

// The take-number kiosk's screen.
KDS_APP_EXPORT void registerTnScreens(ScreenRegistry &screens);

} // namespace kds
