#pragma once

#include "core/app_export.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWindow>
#include <functional>

namespace kds {

// The window manager the start-up drives: size, placement, full screen, background and showing of the
// application window. Any call may throw when the platform has no window manager.
class KDS_APP_EXPORT WindowManager
{
public:
    virtual ~WindowManager() = default;

    virtual void ensureInitialized() = 0;
    // Completes when the window may be shown.
    [[nodiscard]] virtual merrow::Task<void> waitUntilReadyToShow() = 0;
    virtual void hideTitleBarKeepButtons() = 0;
    virtual bool isFullScreen() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isMaximized() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() = 0;
    virtual void restore() = 0;
    virtual void setSize(QSize size) = 0;
    virtual void center() = 0;
    virtual void setTransparentBackground() = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
};

// The window manager over the application's Qt window. The window is made with the screen tree, after
// the start-up has set its options, so every call made before it exists is kept, in order, and carried
// out on the window as soon as attachWindow gives it; queries answer for the window-to-be until then.
class KDS_APP_EXPORT QtWindowManager final : public QObject, public WindowManager
{
    Q_OBJECT
public:
    explicit QtWindowManager(QObject *parent = nullptr);
    // composesTranslucency tells whether the platform composes a transparent window (the system's
    // answer unless given).
    QtWindowManager(std::function<bool()> composesTranslucency, QObject *parent = nullptr);

    // The application window; the kept calls run on it now.
    void attachWindow(QWindow *window);
    QWindow *window() const { return m_window; }

    // Throws when there is no GUI application (no window can be made).
    void ensureInitialized() override;
    [[nodiscard]] merrow::Task<void> waitUntilReadyToShow() override;
    // Qt has no title bar without its buttons short of a frameless window; a full-screen window shows
    // no title bar, so nothing is done here.
    void hideTitleBarKeepButtons() override;
    bool isFullScreen() override;
    void setFullScreen(bool fullScreen) override;
    bool isMaximized() override;
    void unmaximize() override;
    bool isMinimized() override;
    void restore() override;
    void setSize(QSize size) override;
    void center() override;
    // Only where the platform composes translucent windows; elsewhere the page background stays.
    void setTransparentBackground() override;
    // Qt windows are in the task bar unless they are tool windows.
    void setSkipTaskbar(bool skip) override;
    void show() override;
    void focus() override;

private:
    void apply(std::function<void(QWindow &)> operation);

    std::function<bool()> m_composesTranslucency;
    QPointer<QWindow> m_window;
    QList<std::function<void(QWindow &)>> m_pending;
    // What the kept calls make of the window-to-be.
    bool m_fullScreen = false;
};

} // namespace kds
