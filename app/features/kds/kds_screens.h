#pragma once

namespace kds {

class ScreenRegistry;

// The kitchen boards' screens.
void registerKdsScreens(ScreenRegistry &screens);

} // namespace kds
