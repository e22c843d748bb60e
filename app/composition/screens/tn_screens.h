#pragma once

#include "core/app_export.h"

namespace kds {

class ScreenRegistry;

// The take-number kiosk's screen.
KDS_APP_EXPORT void registerTnScreens(ScreenRegistry &screens);

} // namespace kds
