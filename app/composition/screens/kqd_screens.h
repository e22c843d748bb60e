#pragma once

#include "core/app_export.h"

namespace kds {

class ScreenRegistry;

// The pickup board ("/kds/fast-foods"), the whole home screen of the pickup-board mode.
KDS_APP_EXPORT void registerKqdScreens(ScreenRegistry &screens);

} // namespace kds
