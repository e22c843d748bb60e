#pragma once

#include "app_entry.h"
#include "core/ui/detached.h"
#include "features/shell/app_drawer_controller.h"
#include "features/shell/kds_splash_controller.h"

#include <QUrl>

namespace merrow {
class PreferencesStore;
class WindowUtils;
} // namespace merrow

namespace kds {

class DialogService;
class KdsConfigNotifier;
class KdsInitNotifier;
class KdsTexts;
class Router;
class ShellHooks;

// What the shell's screens are made of; everything outlives the screens.
struct ShellScreenDeps
{
    merrow::PreferencesStore &preferences;
    KdsConfigNotifier &config;
    KdsTexts &texts;
    merrow::WindowUtils &windowUtils;
    Router &router;
    DialogService &dialogs;
    KdsInitNotifier &init;
    ShellHooks &hooks;
    // The drawer's local address (NetworkCollector::getMainIp).
    AppDrawerController::MainIpLookup mainIp;
    // What the privacy exit notice asks of the platform; nothing by default, as on the target system.
    KdsSplashController::CloseRequest requestClose = {};
    ErrorSink onUncaught = crashHandlerSink();
};

// Wires the shell's screens into the router: the splash ("/"), mode selection, home and about, each with
// a controller made for the visit; and makes the side drawer for the boards.
class KDS_APP_EXPORT ShellScreens
{
public:
    explicit ShellScreens(ShellScreenDeps deps);

    // Registers the four screens and lets the login guard follow the display state (hooks.changed).
    void registerScreens();
    // The drawer of a board; owned by parent.
    AppDrawerController *createDrawer(QObject *parent) const;

    static QUrl sourceOf(const QString &qmlFile);

private:
    ShellScreenDeps m_deps;
};

} // namespace kds
