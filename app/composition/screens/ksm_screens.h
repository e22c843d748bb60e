#pragma once

#include "core/app_export.h"

namespace kds {

class ScreenRegistry;

// The dish monitor ("/kds/dish-monitor"), the screen of the kitchen-management mode.
KDS_APP_EXPORT void registerKsmScreens(ScreenRegistry &screens);

} // namespace kds
