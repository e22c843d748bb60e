#pragma once

#include "merrow/crash/crash_snapshot.h"
#include "merrow/crash/crash_strings.h"

#include <QString>
#include <exception>
#include <functional>

class QObject;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace merrow {

class Clock;

// Catches what nothing else handled: errors of the QML engine, uncaught exceptions of the event loop,
// and failures of the guarded start-up that the application passes in. Each is written to the crash
// files, logged, and shown: during start-up as a full-screen error page (a safe-mode page after the
// third start-up crash in a row), after start-up as a notice with a details dialog. It never throws.
//
// The application wires it before install(): appInfo, the strings provider and the navigator hooks;
// once its screen tree is shown it calls setStarted(true), resetCrashCount() and installs the upload
// action. Its screens reach the handler only through these hooks.
class CrashHandler
{
public:
    static void setAppInfo(CrashAppInfo info);
    static CrashAppInfo appInfo();
    static void setStringsProvider(CrashStringsProvider provider);
    // The provider's texts for a context (nullptr: none); the defaults without a provider.
    static CrashStrings strings(QObject *context);

    // The navigator's current screen context (an item of the application's window), nullptr when
    // there is none yet. Notices and the details dialog need one.
    static void setScreenContextProvider(std::function<QQuickItem *()> provider);
    // The name of the route of the navigator's current screen, empty when unknown.
    static void setRouteNameLookup(std::function<QString()> lookup);
    // Goes back one screen when the navigator can; says whether it did. Used by the error card.
    static void setNavigatorBack(std::function<bool()> back);
    // Set by the application's route observer; "unknown" until then.
    static void setCurrentRoute(const QString &route);
    static QString currentRoute();
    // The details dialog's upload action, installed once the application has started.
    static void setUploadLogsHandler(std::function<void(QQuickItem *context)> handler);
    // What the start-up page's buttons do after their resets (the handler has no start-up of its own).
    static void setRetryStartHandler(std::function<void()> handler);
    static void setClearDataHandler(std::function<void()> handler);
    // True once the application has shown its screen tree.
    static void setStarted(bool started);
    static bool isStarted();
    // The window the start-up page fills; without one the page opens a window of its own.
    static void setPageWindow(QQuickWindow *window);
    static void setClock(Clock *clock);
    // The folder that holds crash_count.txt: the executable's folder unless set (tests).
    static void setBaseDir(const QString &dir);

    // Reads the crash count and installs the terminate hook (uncaught exceptions) and the handlers of fatal
    // signals, which leave the same record and count a failed start.
    static void install();
    // Routes the engine's errors here as uiBuild crashes.
    static void attachEngine(QQmlEngine *engine);

    // Records and shows one crash.
    static void handle(const QString &error, const QString &stack, CrashCategory category,
                       const QString &fullDetails = QString());
    // handle() for a caught exception, with the stack of the catch site.
    static void reportException(std::exception_ptr error, CrashCategory category);

    static int crashCount();
    static void resetCrashCount();

    // Puts the error card in place of a part of a screen that failed to build; fills parent.
    static QQuickItem *createErrorCard(QQuickItem *parent, const QString &error);

    // What is on screen (tests).
    static QQuickItem *currentNotice();
    static QQuickItem *currentDetailsDialog();
    static QQuickItem *currentStartupPage();
    static bool isStartupPageShowing();

    static void resetForTests();

    // Prepares again what a fatal signal writes (the crash folder, the log file, the route and the count
    // have changed); nothing before install().
    static void refreshFatalRecord();

private:
    static void showNotice(const QString &error, const QString &stack);
    static void showDetails(QQuickItem *context, const QString &detailText);
    static void showStartupPage(const QString &title, const QString &error, const QString &stack);
    static void closeStartupPage();
    static void afterStartupButton(const std::function<void()> &handler, bool freshStart);
    static bool navigateBack();
};

} // namespace merrow
