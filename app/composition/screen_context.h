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

    Router &router() const { return tools.router; }
    DialogService &dialogs() const { return tools.dialogs; }
    KdsTexts &texts() const { return tools.texts; }
};

// Makes the controller of one visit of a screen; the router's page owns it.
using ScreenFactory = std::function<QObject *(const ScreenContext &, const RouteContext &)>;

// The one list of the display's screens: each feature's file in composition/screens/ registers, per screen,
// the route's path (a constant of route_paths.h), its QML file and the factory of its controller. A route
// without a registration shows the placeholder page.
class KDS_APP_EXPORT ScreenRegistry
{
public:
    ScreenRegistry(Router &router, ScreenContext context);

    const ScreenContext &context() const { return m_context; }

    // qmlFile is the page's path inside the QML module ("features/shell/KdsHomePage.qml"). Throws
    // RouteRegistrationError for a path that is not in the route table or already has its screen, and for
    // a QML file that is not in the module.
    void add(const QString &pattern, const QString &qmlFile, ScreenFactory factory = {});

private:
    Router &m_router;
    ScreenContext m_context;
};

} // namespace kds
