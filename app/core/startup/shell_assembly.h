#pragma once

#include "app_entry.h"

#include <QObject>
#include <memory>

class QQmlApplicationEngine;

namespace kds {

class AppContainer;
class AppTheme;
class DialogService;
class KdsInitNotifier;
class Router;
class SettingsNotifier;
class ShellHooks;
class ShellRoot;
class ShellScreens;

// The screen tree's objects, made once the start-up has finished: the router with its screens, the dialog
// service, the theme, and the hooks through which the screens read and reset the display state. Lives as
// long as the engine.
class KDS_APP_EXPORT ShellAssembly : public QObject
{
    Q_OBJECT
public:
    ShellAssembly(AppContainer &container, QQmlApplicationEngine &engine);
    ~ShellAssembly() override;

    // The start-up's last step: hands the root window to the engine and opens the first route.
    // Throws when the root cannot be created.
    static void buildApp(AppContainer &container, QQmlApplicationEngine &engine);

    Router &router() { return *m_router; }
    DialogService &dialogs() { return *m_dialogs; }
    ShellHooks &hooks() { return *m_hooks; }
    ShellScreens &screens() { return *m_screens; }

private:
    void load(QQmlApplicationEngine &engine);

    AppContainer &m_container;
    std::unique_ptr<ShellHooks> m_hooks;
    std::unique_ptr<DialogService> m_dialogs;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<KdsInitNotifier> m_init;
    std::unique_ptr<SettingsNotifier> m_settings;
    std::unique_ptr<AppTheme> m_theme;
    std::unique_ptr<ShellScreens> m_screens;
    std::unique_ptr<ShellRoot> m_root;
};

} // namespace kds
