/*
 * Answers window requests by method name and gives the rest of the program a control object for
 * the same window. Both classes ask a provider for the window at each use, so a window that
 * appears late or goes away is handled, and both fall back to the first top-level window when no
 * provider is given. invokeMethod turns each outcome into a ChannelReply, and errorText renders
 * that as text. Restoring from minimised relies on a property that rememberStatesBeforeMinimized
 * must have set up on the window.
 */
#include "window_channel.h"

#include "desktop_windows.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace merrow {

namespace {
QWindow *firstTopLevelWindow()
{
    // topLevelWindows needs a GUI application; under a plain QCoreApplication, or none, there is
    // simply no window.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}
} // namespace

QString ChannelReply::errorText() const
{
    // A missing window, for example, reads "PlatformException(NO_WINDOW, Native window handle is
    // null)", while success gives an empty text.
    switch (kind) {
    case Kind::success:
        return QString();
    case Kind::error:
        return QStringLiteral("PlatformException(%1, %2)").arg(errorCode, errorMessage);
    case Kind::notImplemented:
        break;
    }
    return QStringLiteral("MissingPluginException(No implementation found)");
}

QtWindowChannel::QtWindowChannel(WindowProvider window, EndProcess endProcess, std::shared_ptr<DesktopWindows> desktop)
    : m_window(window ? std::move(window) : WindowProvider(firstTopLevelWindow))
    , m_endProcess(endProcess ? std::move(endProcess) : EndProcess([](int code) {
        // At once, without tearing the window or the engine down: what must be kept was written before
        // the caller asked (its logs are flushed).
        std::fflush(nullptr);
        // Skips destructors and exit handlers, so the flush before it is the last chance for
        // buffered C streams.
        std::_Exit(code);
    }))
    , m_desktop(std::move(desktop))
{ }

DesktopWindows &QtWindowChannel::desktop()
{
    // Created on first use, so a channel that is never asked to activate another process does not
    // set it up.
    if (!m_desktop)
        m_desktop = createSystemDesktopWindows();
    return *m_desktop;
}

// The parameters are taken by value so that the coroutine owns them, even if its body runs after
// the caller's strings are gone.
merrow::Task<ChannelReply> QtWindowChannel::invokeMethod(QString method, QVariant argument)
{
    const auto noWindow = [] {
        return ChannelReply::error(QStringLiteral("NO_WINDOW"), QStringLiteral("Native window handle is null"));
    };
    if (method == QLatin1String(exitProcess)) {
        // Reply first, then end: the caller sees true before the process goes.
        QTimer::singleShot(0, [end = m_endProcess] { end(0); });
        co_return ChannelReply::success(true);
    }
    if (method == QLatin1String(minimizeWindow)) {
        QWindow *window = m_window();
        if (!window)
            co_return noWindow();
        window->showMinimized();
        // Reports the state read back from the window rather than assuming that the request took
        // effect.
        co_return ChannelReply::success(bool(window->windowStates() & Qt::WindowMinimized));
    }
    if (method == QLatin1String(restoreWindow)) {
        QWindow *window = m_window();
        if (!window)
            co_return noWindow();
        bringWindowForward(*window);
        co_return ChannelReply::success(true);
    }
    if (method == QLatin1String(isMinimized)) {
        QWindow *window = m_window();
        // Unlike the two methods above, a missing window is no error here: it counts as not
        // minimised.
        co_return ChannelReply::success(bool(window && (window->windowStates() & Qt::WindowMinimized)));
    }
    if (method == QLatin1String(activateProcess)) {
        const std::optional<ProcessActivation> request = ProcessActivation::fromArgument(argument);
        if (!request)
            co_return ChannelReply::error(QStringLiteral("INVALID_ARGS"),
                                          QStringLiteral("processNames or dir is required"));
        co_return ChannelReply::success(activateProcessWindow(desktop(), *request));
    }
    co_return ChannelReply::notImplemented();
}

// Restores the states first, then makes the window visible, and raises it and asks for focus last.
// A window that is neither minimised nor hidden keeps its states.
void bringWindowForward(QWindow &window)
{
    if (window.windowStates() & Qt::WindowMinimized) {
        // Back to what it was before it was minimised (full screen for the display).
        const QVariant before = window.property("kdsStatesBeforeMinimized");
        // Without a remembered value the window returns to its normal state.
        window.setWindowStates(before.isValid() ? Qt::WindowStates(before.toInt()) : Qt::WindowNoState);
        window.setVisible(true);
    } else if (!window.isVisible()) {
        window.setVisible(true);
    }
    window.raise();
    window.requestActivate();
}

void rememberStatesBeforeMinimized(QWindow &window)
{
    // Records the starting states with the minimised bit masked out: full screen and minimised
    // together are 4 + 1 = 5, and 4 is stored.
    window.setProperty("kdsStatesBeforeMinimized", int(window.windowStates() & ~Qt::WindowMinimized));
    QObject::connect(&window, &QWindow::windowStateChanged, &window, [w = &window](Qt::WindowState) {
        // While the window is minimised the property is left alone, so it still holds the last
        // states from before.
        if (!(w->windowStates() & Qt::WindowMinimized))
            w->setProperty("kdsStatesBeforeMinimized", int(w->windowStates()));
    });
}

QtWindowControl::QtWindowControl(QtWindowChannel::WindowProvider provider, QObject *parent)
    : WindowControl(parent)
    , m_window(provider ? std::move(provider) : QtWindowChannel::WindowProvider(firstTopLevelWindow))
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // One return to the program can trigger both connections, so receivers of returned() must
        // cope with getting it twice. The first fires only for this window; the second fires when
        // the application becomes active, whichever window has the focus.
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            if (focus && focus == window())
                Q_EMIT returned();
        });
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Q_EMIT returned();
        });
    }
}

QWindow *QtWindowControl::window() const
{
    return m_window();
}

bool QtWindowControl::isFullScreen() const
{
    QWindow *w = window();
    return w && (w->windowStates() & Qt::WindowFullScreen);
}

void QtWindowControl::setFullScreen(bool fullScreen)
{
    // With no window the request is dropped and not repeated when one appears.
    if (QWindow *w = window()) {
        if (fullScreen)
            showFullScreen(*w);
        else
            showNormal(*w);
    }
}

void QtWindowControl::minimize()
{
    if (QWindow *w = window())
        w->showMinimized();
}

bool QtWindowControl::isMinimized() const
{
    QWindow *w = window();
    return w && (w->windowStates() & Qt::WindowMinimized);
}

} // namespace merrow
