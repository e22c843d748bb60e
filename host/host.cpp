#include "host.h"

#include "app_entry.h"
#include "kds_version.h"
#include "merrow/crash/crash_guarded_application.h"
#include "merrow/log/log_service.h"
#include "merrow/platform/free_memory.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/single_instance.h"
#include "merrow/platform/system_services.h"
#include "merrow/platform/termination_signal.h"
#include "merrow/platform/window_channel.h"
#include "merrow/platform/window_utils.h"
#include "merrow/utils/clock.h"

#include "merrow/core/task.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QWindow>
#include <cstdio>

#if defined(Q_OS_WIN)
#include "merrow/platform/win32/win32_platform.h"
#include <QAbstractNativeEventFilter>
#endif

namespace kds::host {

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void say(const char *line)
{
    std::fprintf(stderr, "[Host] %s\n", line);
}

// The window a later start brings forward: the application's window, or, while there is none (the
// start-up failed), the start-up error page's.
QWindow *windowToShow(QWindow *main)
{
    if (main)
        return main;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible() || (window->windowStates() & Qt::WindowMinimized))
            return window;
    return nullptr;
}

// The folder of the preferences, which instances would share. The guard is taken before the application
// object exists, so the name Qt gives it then (the program's file name) is lent for the look-up.
QString stateFolder(const char *argv0)
{
    const QString program = QString::fromLocal8Bit(argv0);
    QCoreApplication::setApplicationName(program.mid(program.lastIndexOf(u'/') + 1));
    const QString folder = QFileInfo(merrow::FilePreferencesStore::defaultFilePath()).absolutePath();
    QCoreApplication::setApplicationName(QString());
    return folder;
}

#if defined(Q_OS_WIN)
// The title bar follows the user's app theme when the system's colours change, without a restart.
class TitleBarThemeFollower final : public QAbstractNativeEventFilter
{
public:
    explicit TitleBarThemeFollower(const QPointer<QWindow> &window)
        : m_window(window)
    { }
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (m_window && eventType == "windows_generic_MSG")
            merrow::win32::followSystemColours(message, reinterpret_cast<void *>(m_window->winId()));
        return false; // Qt handles the message as well
    }

private:
    const QPointer<QWindow> &m_window;
};
#endif

} // namespace

int run(int argc, char *argv[])
{
    merrow::limitFreeMemoryHeld();
#if defined(Q_OS_WIN)
    merrow::win32::attachConsole();
#endif
    // An instance started by a restart of the application carries on only once the old one has ended;
    // the old one still holds the guard and shows its window until then.
    if (const std::optional<qint64> previous = merrow::restart_handover::previousPid(argumentsOf(argc, argv))) {
        const std::unique_ptr<merrow::ProcessStarter> processes = merrow::createSystemProcessStarter();
        // A slow shutdown (a speech engine that no longer answers) can take many seconds; giving up early would
        // find the guard still held and end this instance too, leaving no display at all.
        if (!merrow::restart_handover::waitForExit(*processes, *previous, 60000))
            say("the instance being restarted has not ended; going on");
    }

    const merrow::InstanceNames names = merrow::InstanceNames::forCurrentUser(stateFolder(argc > 0 ? argv[0] : ""));
    const std::unique_ptr<merrow::InstanceGuard> guard = merrow::createSystemInstanceGuard(names);
    if (!guard->tryAcquire()) {
        // A second start: the running instance comes forward, this one makes no window and ends.
        QCoreApplication application(argc, argv);
        const bool shown =
            QCoro::waitFor(merrow::activateRunningInstance(names.socketName, merrow::SystemClock::instance()));
        say(shown ? "another instance is running; its window was brought to the front"
                  : "another instance is running; no window of it came forward");
        return 0;
    }

#if defined(Q_OS_WIN)
    merrow::win32::initComApartment();
#endif
    // An exception escaping an event handler reaches the crash handler instead of ending the program.
    merrow::CrashGuardedGuiApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KDS_PACKAGE_VERSION));
    application.setProperty("buildNumber", QStringLiteral(KDS_PACKAGE_BUILD_NUMBER));

    // A stop asked by the system ends through the event loop, with a line that says why.
    const merrow::TerminationSignalWatcher termination([](int) {
        say("SIGTERM received; ending");
        merrow::LogService::instance().info(QStringLiteral("[Host] 收到 SIGTERM，程序退出"));
        QCoreApplication::quit();
    });

    QQmlApplicationEngine engine;
    QPointer<QWindow> mainWindow;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [&mainWindow](QObject *object) {
        auto *window = qobject_cast<QWindow *>(object);
        if (!window || mainWindow)
            return;
        mainWindow = window;
        merrow::rememberStatesBeforeMinimized(*window);
#if defined(Q_OS_WIN)
        merrow::win32::applyTitleBarTheme(reinterpret_cast<void *>(window->winId()));
#endif
    });
#if defined(Q_OS_WIN)
    TitleBarThemeFollower titleBarTheme(mainWindow);
    application.installNativeEventFilter(&titleBarTheme);
#endif

    merrow::InstanceActivationServer activation(names.socketName, [&mainWindow]() {
        QPointer<QWindow> window = windowToShow(mainWindow);
        if (!window)
            return false;
        merrow::bringWindowForward(*window);
        // The system may refuse the foreground: the window then asks for attention instead.
        merrow::SystemClock::instance().singleShot(300, window.data(), [window] {
            if (window && !window->isActive())
                window->alert(1500);
        });
        return true;
    });
    if (!activation.listen())
        say("cannot answer later starts (local socket unavailable)");

    if (kds_app_start(&engine) != 0)
        return 1;
    return application.exec();
}

} // namespace kds::host
