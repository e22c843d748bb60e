#pragma once

#include "merrow/core/task.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace merrow {

class Clock;
class ClockTimer;
class ProcessStarter;
class WindowChannel;
class WindowControl;

// Leaves the full-screen application in an orderly way: exit, minimise to the desktop, restart. Talks to
// the host over the window channel and falls back to the window manager where the host does not help.
class WindowUtils final : public QObject
{
    Q_OBJECT
public:
    using EndProcess = std::function<void(int)>;

    // endProcess ends the process with an exit code (std::exit unless given).
    WindowUtils(WindowChannel &channel, WindowControl &control, ProcessStarter &starter, Clock &clock,
                EndProcess endProcess = {}, QObject *parent = nullptr);
    ~WindowUtils() override;

    [[nodiscard]] merrow::Task<void> exitApp();
    [[nodiscard]] merrow::Task<void> minimizeToDesktop();
    // Starts a new instance (told to wait for this one to end) and ends this one.
    [[nodiscard]] merrow::Task<void> restartApp();

    // The fallback left full screen to minimise; full screen comes back when the window returns.
    bool fullScreenToRestore() const { return m_restoreFullScreen; }

private:
    void log(const QString &message);
    void endProcess(int code);
    [[nodiscard]] merrow::Task<void> callExitProcess();
    [[nodiscard]] merrow::Task<void> restoreFullScreen();

    WindowChannel &m_channel;
    WindowControl &m_control;
    ProcessStarter &m_starter;
    Clock &m_clock;
    EndProcess m_endProcess;
    std::unique_ptr<ClockTimer> m_exitWatchdog;
    bool m_restoreFullScreen = false;
};

// How a restarted instance learns which process it replaces. The new instance must not be turned away
// by the host's single-instance guard while the old one is still ending: the host reads the old
// process id from its arguments and waits for that process to end before it takes the guard.
namespace restart_handover {

// "--restart-after-pid=<pid>"
QString argumentFor(qint64 pid);
// The pid of such an argument, nullopt when there is none.
std::optional<qint64> previousPid(const QStringList &arguments);
// Polls every pollMs until the process has ended; false when it still runs after limitMs. It blocks:
// the host waits before anything else of it exists. sleep waits the given milliseconds (the thread
// sleeps unless given).
bool waitForExit(ProcessStarter &starter, qint64 pid, qint64 limitMs = 15000, qint64 pollMs = 100,
                 const std::function<void(qint64)> &sleep = {});

} // namespace restart_handover

} // namespace merrow
