#pragma once

#include "merrow/core/task.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QWindow;

namespace merrow {

// The answer of a window-channel call, as a platform method channel gives it: a value, an error with
// a code and a message, or "not implemented".
struct ChannelReply
{
    enum class Kind { success, error, notImplemented };
    Kind kind = Kind::notImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static ChannelReply success(QVariant value) { return {Kind::success, std::move(value), {}, {}}; }
    static ChannelReply error(QString code, QString message)
    {
        return {Kind::error, {}, std::move(code), std::move(message)};
    }
    static ChannelReply notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::success; }
    // True only for the boolean true.
    bool isTrue() const { return isSuccess() && value.typeId() == QMetaType::Bool && value.toBool(); }
    // The text form of a failed call, for log lines.
    QString errorText() const;
};

// The host's window method channel "com.vazzik.brolt/window". The application reaches the host only
// through it. Methods are matched by exact, case-sensitive name; any other name gets "not implemented".
//   "minimizeWindow"  minimises the main window; whether it is minimised after, or "NO_WINDOW"
//   "restoreWindow"   restores the main window and asks for the foreground; true, or "NO_WINDOW"
//   "isMinimized"     whether the main window is minimised (false without a window)
//   "exitProcess"     replies true, then ends the process at once with exit code 0
//   "activateProcess" {"processNames": [file names], "dir": folder}: raises a window of a matching
//                     program; true when a visible one was raised, or "INVALID_ARGS"
class WindowChannel
{
public:
    static inline const char *const channelName = "com.vazzik.brolt/window";
    static inline const char *const exitProcess = "exitProcess";
    static inline const char *const minimizeWindow = "minimizeWindow";
    static inline const char *const restoreWindow = "restoreWindow";
    static inline const char *const isMinimized = "isMinimized";
    static inline const char *const activateProcess = "activateProcess";

    virtual ~WindowChannel() = default;
    virtual merrow::Task<ChannelReply> invokeMethod(QString method, QVariant argument = QVariant()) = 0;
};

class DesktopWindows;

// The host's side of the channel, answered in-process over the Qt window and the desktop's windows.
class QtWindowChannel final : public WindowChannel
{
public:
    using WindowProvider = std::function<QWindow *()>;
    using EndProcess = std::function<void(int)>;

    // Without a provider the first top-level window is used; without endProcess the process ends at
    // once (no teardown), as the host ends it. Without desktop windows the system's are used.
    explicit QtWindowChannel(WindowProvider window = {}, EndProcess endProcess = {},
                             std::shared_ptr<DesktopWindows> desktop = {});
    merrow::Task<ChannelReply> invokeMethod(QString method, QVariant argument = QVariant()) override;

private:
    DesktopWindows &desktop();

    WindowProvider m_window;
    EndProcess m_endProcess;
    std::shared_ptr<DesktopWindows> m_desktop;
};

// Restores a minimised window to the state it had before (see rememberStatesBeforeMinimized), shows a
// hidden one, raises it and asks for the keyboard focus; a refused request is not reported.
void bringWindowForward(QWindow &window);
// Keeps, on the window, the states it had before it was last minimised, for bringWindowForward.
void rememberStatesBeforeMinimized(QWindow &window);

// The window-manager side the window utilities fall back on when the host does not help.
class WindowControl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool hasWindow() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual void minimize() = 0;
    virtual bool isMinimized() const = 0;

Q_SIGNALS:
    // The window came back from the desktop: it was focused or restored.
    void returned();
};

// Window control over the Qt window.
class QtWindowControl final : public WindowControl
{
    Q_OBJECT
public:
    explicit QtWindowControl(QtWindowChannel::WindowProvider window = {}, QObject *parent = nullptr);

    bool hasWindow() const override { return window() != nullptr; }
    bool isFullScreen() const override;
    void setFullScreen(bool fullScreen) override;
    void minimize() override;
    bool isMinimized() const override;

private:
    QWindow *window() const;
    QtWindowChannel::WindowProvider m_window;
};

} // namespace merrow
