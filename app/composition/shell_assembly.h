#pragma once

#include "composition/screen_context.h"
#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <functional>
#include <memory>

class QQmlApplicationEngine;

namespace kds {

class AppContainer;
class AppDrawerController;
class AppTheme;
class DiagnosticsDialogs;
class DialogService;
class DiskAlertNotifier;
class DiskSpaceAlertDialog;
class PrintFailureFeedback;
class Router;
class SettingsNotifier;
class ShellRoot;

// The screen tree's objects over the application container: the router with every screen registered, the
// dialog service, the theme and the root that Main.qml shows. The application makes one once the start-up
// has finished; screen tests make one over a container of fakes, so they run the same wiring.
class KDS_APP_EXPORT ShellAssembly : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Where errors of work that screens start without waiting for it go: the crash handler when none.
        merrow::ErrorSink errors;
        // Registers the screens: registerAppScreens when none.
        std::function<void(ScreenRegistry &)> registerScreens;
    };

    explicit ShellAssembly(AppContainer &container, QObject *parent = nullptr);
    ShellAssembly(AppContainer &container, Options options, QObject *parent = nullptr);
    ~ShellAssembly() override;

    // The start-up's last step: hands the root window to the engine and opens the first route.
    // Throws when the root cannot be created.
    static void buildApp(AppContainer &container, QQmlApplicationEngine &engine);

    // Installs the texts and the theme in the engine and makes the application's QML module importable.
    void prepare(QQmlEngine &engine);

    Router &router() { return *m_router; }
    DialogService &dialogs() { return *m_dialogs; }
    AppTheme &theme() { return *m_theme; }
    ShellRoot &root() { return *m_root; }
    DiskAlertNotifier &diskAlert() { return *m_diskAlert; }
    DiagnosticsDialogs &diagnostics() { return *m_diagnostics; }
    const ScreenContext &context() const { return m_registry->context(); }
    // The side drawer of a board; owned by parent.
    AppDrawerController *createDrawer(QObject *parent);

private:
    void load(QQmlApplicationEngine &engine);

    AppContainer &m_container;
    std::unique_ptr<DialogService> m_dialogs;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<SettingsNotifier> m_settings;
    std::unique_ptr<AppTheme> m_theme;
    std::unique_ptr<DiskSpaceAlertDialog> m_diskAlertDialog;
    std::unique_ptr<DiskAlertNotifier> m_diskAlert;
    std::unique_ptr<DiagnosticsDialogs> m_diagnostics;
    std::unique_ptr<ScreenRegistry> m_registry;
    std::unique_ptr<ShellRoot> m_root;
    std::unique_ptr<PrintFailureFeedback> m_printFailure;
};

} // namespace kds
