#pragma once

#include "core/app_export.h"

namespace kds {

class ScreenRegistry;

// The login screen ("/kds/login").
KDS_APP_EXPORT void registerLoginScreens(ScreenRegistry &screens);

} // namespace kds
