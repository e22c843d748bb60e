#include "window_manager.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <stdexcept>

namespace kds {

QtWindowManager::QtWindowManager(QObject *parent)
    : QObject(parent)
{
}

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

QCoro::Task<void> QtWindowManager::waitUntilReadyToShow()
{
    co_return;
}

void QtWindowManager::hideTitleBarKeepButtons()
{
}

bool QtWindowManager::isFullScreen()
{
    return m_window ? m_window->visibility() == QWindow::FullScreen : m_fullScreen;
}

void QtWindowManager::setFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    apply([fullScreen](QWindow &w) {
        if (fullScreen)
            w.showFullScreen();
        else if (w.visibility() == QWindow::FullScreen)
            w.showNormal();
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
    // The screen tree paints its own background over it.
    apply([](QWindow &w) {
        if (auto *quick = qobject_cast<QQuickWindow *>(&w))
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
