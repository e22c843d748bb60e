#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/router/screen_tools.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QString>
#include <functional>

namespace kds {

class AppContainer;
class DiagnosticsDialogs;
class DialogService;
class DiskAlertNotifier;
class SettingsNotifier;

// What a screen factory gets: the tools and the container, from which it hands the controller exactly
// what the controller uses.
struct ScreenContext
{
    ScreenTools tools;
    AppContainer &container;
    // The start-up disk check, which the splash starts once it hands over.
    DiskAlertNotifier &diskAlert;
    // The application's own settings (the theme colour).
    SettingsNotifier &appSettings;
    // The diagnostics upload and clear-cache dialogs.
    DiagnosticsDialogs &diagnostics;

    Router &router() const { return tools.router; }
    DialogService &dialogs() const { return tools.dialogs; }
    KdsTexts &texts() const { return tools.texts; }
};

// Makes the controller of one visit of a screen; the router's page owns it.
using ScreenFactory = std::function<QObject *(const ScreenContext &, const RouteContext &)>;

// The one list of the display's screens, from which the router's table is made: each feature's file in
// composition/screens/ registers, per screen, the route's path (a constant of route_paths.h), its name, its
// QML file and the factory of its controller; placeholder_screens.cpp registers the routes that only show a
// placeholder page.
class KDS_APP_EXPORT ScreenRegistry
{
public:
    ScreenRegistry(Router &router, ScreenContext context);

    const ScreenContext &context() const { return m_context; }

    // qmlFile is the page's path inside the QML module ("features/shell/KdsHomePage.qml"). Throws
    // RouteRegistrationError for a QML file that is not in the module; a path or name registered already
    // is refused and logged by the router.
    void add(const QString &pattern, const QString &name, const QString &qmlFile, ScreenFactory factory = {});
    // A route that shows the placeholder page with text.
    void addPlaceholder(const QString &pattern, const QString &name, const QString &text);

private:
    Router &m_router;
    ScreenContext m_context;
};

} // namespace kds
