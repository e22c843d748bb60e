#include "window_channel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace merrow {

namespace {
QWindow *firstTopLevelWindow()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}
} // namespace

QString ChannelReply::errorText() const
{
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

QtWindowChannel::QtWindowChannel(WindowProvider window, EndProcess endProcess)
    : m_window(window ? std::move(window) : WindowProvider(firstTopLevelWindow))
    , m_endProcess(endProcess ? std::move(endProcess) : EndProcess([](int code) { QCoreApplication::exit(code); }))
{
}

QCoro::Task<ChannelReply> QtWindowChannel::invokeMethod(QString method)
{
    if (method == QLatin1String(exitProcess)) {
        // Reply first, then end: the caller sees true before the process goes.
        QTimer::singleShot(0, [end = m_endProcess] { end(0); });
        co_return ChannelReply::success(true);
    }
    if (method == QLatin1String(minimizeWindow)) {
        QWindow *window = m_window();
        if (!window)
            co_return ChannelReply::error(QStringLiteral("NO_WINDOW"), QStringLiteral("Native window handle is null"));
        window->showMinimized();
        co_return ChannelReply::success(bool(window->windowStates() & Qt::WindowMinimized));
    }
    co_return ChannelReply::notImplemented();
}

QtWindowControl::QtWindowControl(QtWindowChannel::WindowProvider provider, QObject *parent)
    : WindowControl(parent)
    , m_window(provider ? std::move(provider) : QtWindowChannel::WindowProvider(firstTopLevelWindow))
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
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
    if (QWindow *w = window()) {
        if (fullScreen)
            w->showFullScreen();
        else
            w->showNormal();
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
