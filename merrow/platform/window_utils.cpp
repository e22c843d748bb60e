/*
 * Ends, minimises or restarts the application, asking the host over the window channel first and
 * acting itself when the answer falls short. A restart starts a second process and then takes the
 * same exit path; the process id on the new command line lets that instance wait for this one.
 * Minimising may have to leave full screen, and a flag remembers this until the window control
 * reports the window's return. Minimising, restoring and restarting recheck a QPointer after their
 * own waits, because the object can be destroyed while they are suspended.
 */
#include "window_utils.h"

#include "merrow/core/awaitables.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"
#include "system_services.h"
#include "window_channel.h"

#include <QDir>
#include <QThread>
#include <cstdlib>

namespace merrow {

// The channel, control, starter and clock are held by reference, so they must outlive this object.
// An empty endProcess is replaced here, which lets endProcess() call the member without testing
// it.
WindowUtils::WindowUtils(WindowChannel &channel, WindowControl &control, ProcessStarter &starter, Clock &clock,
                         EndProcess endProcess, QObject *parent)
    : QObject(parent)
    , m_channel(channel)
    , m_control(control)
    , m_starter(starter)
    , m_clock(clock)
    , m_endProcess(endProcess ? std::move(endProcess) : EndProcess([](int code) { std::exit(code); }))
{
    // The return listener is in place before the fallback can ever leave full screen.
    connect(&m_control, &WindowControl::returned, this, [this] {
        // A task runs at once up to its first suspension, so restoreFullScreen clears the flag
        // before this handler returns, and a second returned signal starts no second restore.
        if (m_restoreFullScreen)
            runDetached(restoreFullScreen(), logErrors(QStringLiteral("[WindowUtils] 还原全屏异常")));
    });
}

// Defined here because the header only forward-declares ClockTimer, and destroying the unique_ptr
// needs the complete type.
WindowUtils::~WindowUtils() = default;

void WindowUtils::log(const QString &message)
{
    LogService::instance().info(QStringLiteral("[WindowUtils] ") + message);
}

void WindowUtils::endProcess(int code)
{
    m_endProcess(code);
}

// Completes once the host call is under way; a finished task does not mean that the process has
// ended.
merrow::Task<void> WindowUtils::exitApp()
{
    log(QStringLiteral("开始退出程序: platform=") + platformName());
    const qint64 startedMs = m_clock.monotonicMs();

    log(QStringLiteral("执行退出收尾…"));
    // Flushed before the host is called, because exitProcess ends the process without teardown and
    // buffered lines would be lost with it.
    co_await LogService::instance().flush();
    co_await m_clock.sleep(150);

    // Created on the first exit and reused if exitApp runs again.
    if (!m_exitWatchdog) {
        m_exitWatchdog = m_clock.createTimer();
        m_exitWatchdog->setSingleShot(true);
        connect(m_exitWatchdog.get(), &ClockTimer::timeout, this, [this] {
            log(QStringLiteral("exitProcess 未生效 5000ms，强制 exit(0)"));
            endProcess(0);
        });
    }
    // Armed before the call, so a host that never answers, or answers without ending the process,
    // still leads to exit code 0 after 5000 ms.
    m_exitWatchdog->start(5000);

    log(QStringLiteral("调用原生 exitProcess, 耗时=%1ms").arg(m_clock.monotonicMs() - startedMs));
    // Not awaited: the host ends the process while replying.
    runDetached(callExitProcess(), logErrors(QStringLiteral("[WindowUtils] exitProcess 异常")));
}

// A thrown exception becomes an error reply, so a throw, an error and "not implemented" all end in
// endProcess(0). A success leaves the ending to the host.
merrow::Task<void> WindowUtils::callExitProcess()
{
    QPointer<WindowUtils> self(this);
    ChannelReply reply;
    try {
        reply = co_await m_channel.invokeMethod(QString::fromLatin1(WindowChannel::exitProcess));
    } catch (const std::exception &e) {
        reply = ChannelReply::error(QStringLiteral("EXCEPTION"), QString::fromUtf8(e.what()));
    }
    if (!self || reply.isSuccess())
        co_return;
    log(QStringLiteral("原生 exitProcess 失败: ") + reply.errorText() + QStringLiteral("，改用 exit(0)"));
    endProcess(0);
}

// Only a reply holding the boolean true counts as minimised. An error, "not implemented" and a
// successful false all go on to the window control.
merrow::Task<void> WindowUtils::minimizeToDesktop()
{
    QPointer<WindowUtils> self(this);
    log(QStringLiteral("返回桌面: platform=") + platformName());
    ChannelReply reply;
    try {
        reply = co_await m_channel.invokeMethod(QString::fromLatin1(WindowChannel::minimizeWindow));
    } catch (const std::exception &e) {
        reply = ChannelReply::error(QStringLiteral("EXCEPTION"), QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    const QString result = reply.isSuccess()
        ? (reply.value.typeId() == QMetaType::Bool
               ? (reply.value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
               : reply.value.toString())
        : QStringLiteral("null");
    log(QStringLiteral("原生 minimizeWindow 结果=") + result);
    if (reply.isTrue())
        co_return;
    log(QStringLiteral("原生 minimizeWindow 未生效")
        + (reply.isSuccess() ? QString() : QStringLiteral(": ") + reply.errorText())
        + QStringLiteral("，使用窗口管理器回退方案"));

    if (!m_control.hasWindow()) {
        log(QStringLiteral("回退方案: 最小化失败: no window"));
        co_return;
    }
    const bool fullScreen = m_control.isFullScreen();
    // Stored before full screen is left, so the returned handler can already see it during the
    // wait below. A call that finds the window not in full screen also drops an earlier request to
    // restore it.
    m_restoreFullScreen = fullScreen;
    log(QStringLiteral("回退方案: 当前全屏状态=") + (fullScreen ? QStringLiteral("true") : QStringLiteral("false")));
    if (fullScreen) {
        m_control.setFullScreen(false);
        // Gives the window time to leave full screen before it is minimised.
        co_await m_clock.sleep(120);
        if (!self)
            co_return;
        log(QStringLiteral("回退方案: 已退出全屏"));
    }
    m_control.minimize();
    bool minimized = m_control.isMinimized();
    log(QStringLiteral("回退方案: minimize() 完成, isMinimized=")
        + (minimized ? QStringLiteral("true") : QStringLiteral("false")));
    // One retry after a pause; if that has no effect either, the result is only logged.
    if (!minimized) {
        co_await m_clock.sleep(150);
        if (!self)
            co_return;
        m_control.minimize();
        minimized = m_control.isMinimized();
        log(QStringLiteral("回退方案: minimize() 重试完成, isMinimized=")
            + (minimized ? QStringLiteral("true") : QStringLiteral("false")));
    }
}

merrow::Task<void> WindowUtils::restoreFullScreen()
{
    QPointer<WindowUtils> self(this);
    m_restoreFullScreen = false;
    co_await m_clock.sleep(200);
    if (!self)
        co_return;
    // Checked after the wait, since the window can disappear during it.
    if (!m_control.hasWindow()) {
        log(QStringLiteral("窗口恢复：还原全屏失败: no window"));
        co_return;
    }
    m_control.setFullScreen(true);
    log(QStringLiteral("窗口恢复：已还原全屏"));
}

// The exit follows whether or not the new instance started. After a failed start the application
// is simply closed and the user has to open it again.
merrow::Task<void> WindowUtils::restartApp()
{
    QPointer<WindowUtils> self(this);
    const StartResult started =
        m_starter.startDetached(m_starter.applicationFilePath(),
                                {restart_handover::argumentFor(m_starter.currentProcessId())}, QDir::currentPath());
    if (started.ok) {
        co_await m_clock.sleep(400);
        if (!self)
            co_return;
        log(QStringLiteral("新实例已拉起，退出当前进程以完成重启"));
    } else {
        log(QStringLiteral("拉起新实例失败: ") + started.error
            + QStringLiteral("，退化为仅退出当前进程（需手动重开）"));
    }
    co_await exitApp();
}

namespace restart_handover {

namespace {
// Shared by argumentFor and previousPid, so the written and the parsed form cannot drift apart.
const QString prefix = QStringLiteral("--restart-after-pid=");
}

QString argumentFor(qint64 pid)
{
    return prefix + QString::number(pid);
}

// The first usable argument wins: "--restart-after-pid=4242" gives 4242, while a value that is not
// a number, overflows or is not positive is skipped and the search goes on.
std::optional<qint64> previousPid(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (!a.startsWith(prefix))
            continue;
        bool ok = false;
        const qint64 pid = a.mid(prefix.size()).toLongLong(&ok);
        if (ok && pid > 0)
            return pid;
    }
    return std::nullopt;
}

// Time is counted as the sum of the requested sleeps, not measured, so pollMs must be positive for
// the limit to be reached. With 15000 and 100 it sleeps up to 150 times and gives up on the 151st
// check. A process that has already ended gives true without any sleep.
bool waitForExit(ProcessStarter &starter, qint64 pid, qint64 limitMs, qint64 pollMs,
                 const std::function<void(qint64)> &sleep)
{
    for (qint64 waited = 0; starter.isProcessRunning(pid); waited += pollMs) {
        if (waited >= limitMs)
            return false;
        if (sleep)
            sleep(pollMs);
        else
            QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return true;
}

} // namespace restart_handover

} // namespace merrow
