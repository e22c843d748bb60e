#pragma once

#include "core/app_export.h"

namespace kds {

class KdsTopBarController;
class ScreenRegistry;
struct ScreenContext;

// The kitchen boards' screens.
void registerKdsScreens(ScreenRegistry &screens);

// The top bar of a kitchen board, over the application's services; the board takes it.
KDS_APP_EXPORT KdsTopBarController *createKdsTopBar(const ScreenContext &context);

} // namespace kds
