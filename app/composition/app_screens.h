#pragma once

#include "core/app_export.h"

namespace kds {

class ScreenRegistry;

// Registers every screen of the route table: each feature's own registration, then a placeholder for each
// screen that no feature has built yet.
KDS_APP_EXPORT void registerAppScreens(ScreenRegistry &screens);

} // namespace kds
