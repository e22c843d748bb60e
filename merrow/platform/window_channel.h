#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <qcoro/qcorotask.h>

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
    static ChannelReply error(QString code, QString message) { return {Kind::error, {}, std::move(code), std::move(message)}; }
    static ChannelReply notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::success; }
    // True only for the boolean true.
    bool isTrue() const { return isSuccess() && value.typeId() == QMetaType::Bool && value.toBool(); }
    // The text form of a failed call, for log lines.
    QString errorText() const;
};

// The host's window method channel "com.vazzik.brolt/window". The application reaches the host only
// through it: "exitProcess" (the host replies true and ends the process) and "minimizeWindow" (the host
// minimises its window and replies whether it is minimised, or the error "NO_WINDOW").
class WindowChannel
{
public:
    static inline const char *const channelName = "com.vazzik.brolt/window";
    static inline const char *const exitProcess = "exitProcess";
    static inline const char *const minimizeWindow = "minimizeWindow";

    virtual ~WindowChannel() = default;
    virtual QCoro::Task<ChannelReply> invokeMethod(QString method) = 0;
};

// The channel answered in-process over the Qt window, the way the host answers it.
class QtWindowChannel final : public WindowChannel
{
public:
    using WindowProvider = std::function<QWindow *()>;
    using EndProcess = std::function<void(int)>;

    // Without a provider the first top-level window is used; without endProcess the event loop is
    // left with exit code 0.
    explicit QtWindowChannel(WindowProvider window = {}, EndProcess endProcess = {});
    QCoro::Task<ChannelReply> invokeMethod(QString method) override;

private:
    WindowProvider m_window;
    EndProcess m_endProcess;
};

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
