#pragma once

#include "core/app_export.h"

namespace kds {

class ScreenRegistry;

// The digital menu board's screen.
KDS_APP_EXPORT void registerKdmScreens(ScreenRegistry &screens);

} // namespace kds
