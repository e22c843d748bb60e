#pragma once

#include "core/app_export.h"

class QObject;

namespace kds {

class AppDrawerController;
struct ScreenContext;
class ScreenRegistry;

// The shell's screens: the splash ("/"), mode selection, home and about, each with a controller made for
// the visit.
KDS_APP_EXPORT void registerShellScreens(ScreenRegistry &screens);

// The side drawer that a board shows; owned by parent.
KDS_APP_EXPORT AppDrawerController *createAppDrawer(const ScreenContext &context, QObject *parent);

} // namespace kds
