#include "core/window/window_manager.h"

#include "merrow/platform/desktop_windows.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>
#include <stdexcept>

namespace kds {

QtWindowManager::QtWindowManager(QObject *parent)
    : QtWindowManager(&merrow::platformComposesTranslucentWindows, parent)
{ }

QtWindowManager::QtWindowManager(std::function<bool()> composesTranslucency, QObject *parent)
    : QObject(parent)
    , m_composesTranslucency(std::move(composesTranslucency))
{ }

void QtWindowManager::attachWindow(QWindow *window)
{
    m_window = window;
    if (!window)
        return;
    const QList<std::function<void(QWindow &)>> pending = std::exchange(m_pending, {});
    for (const auto &operation : pending)
        operation(*window);
}

void QtWindowManager::apply(std::function<void(QWindow &)> operation)
{
    if (m_window)
        operation(*m_window);
    else
        m_pending.append(std::move(operation));
}

void QtWindowManager::ensureInitialized()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("window manager unavailable: no GUI application");
}

merrow::Task<void> QtWindowManager::waitUntilReadyToShow()
{
    co_return;
}

void QtWindowManager::hideTitleBarKeepButtons() { }

bool QtWindowManager::isFullScreen()
{
    return m_window ? m_window->visibility() == QWindow::FullScreen : m_fullScreen;
}

void QtWindowManager::setFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    apply([fullScreen](QWindow &w) {
        if (fullScreen)
            merrow::showFullScreen(w);
        else if (w.visibility() == QWindow::FullScreen)
            merrow::showNormal(w);
    });
}

bool QtWindowManager::isMaximized()
{
    return m_window && m_window->visibility() == QWindow::Maximized;
}

void QtWindowManager::unmaximize()
{
    apply([](QWindow &w) {
        if (w.visibility() == QWindow::Maximized)
            w.showNormal();
    });
}

bool QtWindowManager::isMinimized()
{
    return m_window && m_window->visibility() == QWindow::Minimized;
}

void QtWindowManager::restore()
{
    apply([](QWindow &w) {
        if (w.visibility() == QWindow::Minimized)
            w.showNormal();
    });
}

void QtWindowManager::setSize(QSize size)
{
    apply([size](QWindow &w) { w.resize(size); });
}

void QtWindowManager::center()
{
    apply([](QWindow &w) {
        if (const QScreen *screen = w.screen()) {
            QRect frame = w.geometry();
            frame.moveCenter(screen->availableGeometry().center());
            w.setPosition(frame.topLeft());
        }
    });
}

void QtWindowManager::setTransparentBackground()
{
    // Where nothing composes the window over the desktop (X11 without a compositing manager, a bare
    // kiosk server, offscreen), a transparent window shows black: keep the page background there.
    if (!m_composesTranslucency())
        return;
    // A window is translucent only if its surface has an alpha channel from the start. The window is
    // made after this call: every window made from now on asks for one, and one not made yet gets it
    // here. A surface made without one stays opaque with its page background.
    if (!m_window)
        QQuickWindow::setDefaultAlphaBuffer(true);
    apply([](QWindow &w) {
        auto *quick = qobject_cast<QQuickWindow *>(&w);
        if (!quick)
            return;
        if (!quick->handle()) {
            QSurfaceFormat format = quick->requestedFormat();
            format.setAlphaBufferSize(8);
            quick->setFormat(format);
        }
        if (quick->requestedFormat().alphaBufferSize() > 0)
            quick->setColor(Qt::transparent);
    });
}

void QtWindowManager::setSkipTaskbar(bool skip)
{
    apply([skip](QWindow &w) { w.setFlag(Qt::Tool, skip); });
}

void QtWindowManager::show()
{
    apply([](QWindow &w) {
        if (!w.isVisible())
            w.show();
    });
}

void QtWindowManager::focus()
{
    apply([](QWindow &w) { w.requestActivate(); });
}

} // namespace kds
