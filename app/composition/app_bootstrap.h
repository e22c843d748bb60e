#pragma once

#include "core/app_export.h"
#include "merrow/crash/crash_snapshot.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QQmlApplicationEngine;

namespace kds {

class AppContainer;
class StartupRecovery;
class WindowManager;
class QtWindowManager;

// The start-up of the application: prepares the crash handler, then, strictly in order, sets up the
// window, caches the crash folders, starts the toolkit, registers the services and opens the base
// database, loads the configuration and runs the daily maintenance, installs the cloud token refresh,
// starts the metric sampler, and only then hands the root of the screen tree to the QML engine. A failure
// of any step after the window set-up shows the crash handler's start-up error page and builds no
// screen tree.
class KDS_APP_EXPORT AppBootstrap : public QObject
{
    Q_OBJECT
public:
    // Builds the root of the screen tree in the engine once the container is ready.
    using BuildApp = std::function<void(AppContainer &, QQmlApplicationEngine &)>;

    struct Options
    {
        // The window manager of the start-up; one over the engine's root window when none.
        WindowManager *windowManager = nullptr;
        BuildApp buildApp; // defaultBuildApp when none
    };

    AppBootstrap(AppContainer &container, QQmlApplicationEngine &engine, QObject *parent = nullptr);
    AppBootstrap(AppContainer &container, QQmlApplicationEngine &engine, Options options, QObject *parent = nullptr);
    ~AppBootstrap() override;

    // What "main" does: gives the crash handler its application record, texts and engine, installs it,
    // then starts the start-up in the guarded scope. Returns at once.
    void start();

    // The start-up sequence; reports its own failure to the crash handler and never throws.
    [[nodiscard]] merrow::Task<void> bootstrap();
    // Never fails: errors of the window manager are ignored (the window stays as the host made it).
    [[nodiscard]] merrow::Task<void> initWindowManager();
    [[nodiscard]] merrow::Task<void> initMerrow();
    [[nodiscard]] merrow::Task<void> initToolkitBridgeExtras();

    // The texts of the screens installed in the engine, then qrc:/qt/qml/Kds/Main.qml loaded.
    static void defaultBuildApp(AppContainer &container, QQmlApplicationEngine &engine);
    static merrow::CrashAppInfo crashAppInfo();

    bool isFinished() const { return m_finished; }
    bool hasSucceeded() const { return m_succeeded; }

Q_SIGNALS:
    // The start-up ended: the root was handed over (true) or a step failed (false).
    void finished(bool succeeded);

private:
    void finish(bool succeeded);

    AppContainer &m_container;
    QPointer<QQmlApplicationEngine> m_engine;
    Options m_options;
    std::unique_ptr<QtWindowManager> m_ownWindowManager;
    WindowManager *m_windowManager = nullptr;
    bool m_windowManagerReady = false; // it took the window's set-up, showing it included
    std::unique_ptr<StartupRecovery> m_recovery;
    bool m_finished = false;
    bool m_succeeded = false;
};

} // namespace kds
