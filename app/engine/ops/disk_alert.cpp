/*
 * Checks once whether a watched disk is nearly full and warns if so. checkOnce collects the disks,
 * DiskAlertTarget reduces them to the watched ones, and those at the threshold go into the state,
 * the log and a detached coroutine that lets the screen settle before it calls the presenter. The
 * notifier may be destroyed during a wait, so its coroutines test a QPointer to it before they
 * touch members again. State changes go through setState, which signals only real differences.
 */
#include "engine/ops/disk_alert.h"

#include "core/log/log.h"
#include "core/router/router.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/device/device_info_service.h"
#include "merrow/device/linux_sources.h"
#include "merrow/platform/system_services.h"
#include "merrow/utils/clock.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace kds {

using merrow::DiskInfo;

// An empty list and no list differ: the first clears criticalDisks, the second keeps them. From a
// checked state with two disks, passing only an error keeps both disks and sets the error; a
// following copyWith(true) keeps the disks and clears the error.
DiskAlertState DiskAlertState::copyWith(std::optional<bool> checked, std::optional<QList<DiskInfo>> criticalDisks,
                                        std::optional<QString> error) const
{
    DiskAlertState next;
    next.checked = checked.value_or(this->checked);
    next.criticalDisks = criticalDisks ? std::move(*criticalDisks) : this->criticalDisks;
    next.error = std::move(error);
    return next;
}

// ---- Watched disks ---------------------------------------------------------------------------------------

merrow::Task<QList<DiskInfo>> DiskAlertTarget::resolve(QList<DiskInfo> disks)
{
    if (disks.isEmpty())
        co_return QList<DiskInfo>();
    QList<DiskInfo> targets;
    auto addOnce = [&targets](const DiskInfo &disk) {
        for (const DiskInfo &t : targets) {
            if (t.path == disk.path)
                return;
        }
        targets.append(disk);
    };
    for (const DiskInfo &disk : disks) {
        if (disk.isSystem || disk.isAppDisk)
            addOnce(disk);
    }
    const QStringList folders = co_await dataDirPaths();
    for (const QString &folder : folders) {
        if (const std::optional<DiskInfo> disk = findDiskForPath(disks, folder))
            addOnce(*disk);
    }
    co_return targets;
}

merrow::Task<QStringList> DiskAlertTarget::dataDirPaths()
{
    QStringList paths;
    const QString crashDir = merrow::CrashFileWriter::cachedCrashDir();
    // The placeholder neither starts with "/" nor has a colon, so findDiskForPath finds no disk
    // for it.
    paths.append(crashDir.isEmpty() ? u"未初始化"_s : crashDir);

    // A folder that cannot be had is not watched; the check goes on with the others.
    if (const std::shared_ptr<merrow::LogDirProvider> logs = merrow::ToolkitBridge::logDirProvider()) {
        try {
            const QString logDir = co_await logs->logDirPath();
            if (!logDir.isEmpty())
                paths.append(logDir);
        } catch (...) { }
    }
    if (const std::shared_ptr<merrow::DatabasePathProvider> databases = merrow::ToolkitBridge::dbPathProvider()) {
        try {
            const QString dbDir = co_await databases->basePath();
            if (!dbDir.isEmpty())
                paths.append(dbDir);
        } catch (...) { }
    }
    co_return paths;
}

std::optional<DiskInfo> DiskAlertTarget::findDiskForPath(const QList<DiskInfo> &disks, const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Where disks are mount points ("/", "/home"), an absolute folder is on the longest one that holds it.
    // Drive roots never hold a path that starts with "/", so this finds nothing on Windows.
    if (path.startsWith(u'/')) {
        QList<QString> mounts;
        for (const DiskInfo &d : disks)
            mounts.append(d.path);
        // With "/" and "/home" as mounts, "/home/kds/logs" gives "/home". An empty result means
        // that no mount holds the folder.
        const QString mount = merrow::linuxparse::mountPointOf(path, mounts);
        for (const DiskInfo &d : disks) {
            if (!mount.isEmpty() && d.path == mount)
                return d;
        }
        return std::nullopt;
    }
    const qsizetype colon = path.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    // The drive with its colon, in upper case: "d:\logs" gives "D:", which matches a disk written
    // "D:" as well as "d:\".
    const QString drive = path.left(colon + 1).toUpper();
    for (const DiskInfo &d : disks) {
        const QString upper = d.path.toUpper();
        if (upper == drive || upper.startsWith(drive))
            return d;
    }
    return std::nullopt;
}

// ---- The check -------------------------------------------------------------------------------------------

DiskAlertNotifier::DiskAlertNotifier(merrow::DeviceInfoService &deviceInfo, Router &router,
                                     DiskAlertPresenter &presenter, merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_deviceInfo(deviceInfo)
    , m_router(router)
    , m_presenter(presenter)
    , m_clock(clock)
{ }

void DiskAlertNotifier::setState(DiskAlertState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    // Emitted after the assignment, so a slot that reads state() sees the new one.
    Q_EMIT changed();
}

QString DiskAlertNotifier::detailText(const DiskInfo &disk)
{
    // The percentage is the used share, while the gigabytes after it are the free space and the
    // total.
    QString text = disk.path + u' ' + QString::number(disk.usagePercent, 'f', 1) + u"% 可用"_s + disk.freeGB()
        + u"GB/共"_s + disk.totalGB() + u"GB"_s;
    if (disk.isSystem)
        text += u" [系统盘]"_s;
    if (disk.isAppDisk)
        text += u" [软件盘]"_s;
    return text;
}

merrow::Task<void> DiskAlertNotifier::checkOnce()
{
    if (m_state.checked)
        co_return;
    // Set before the first wait: a second call made meanwhile, or after a failure, does nothing.
    setState(m_state.copyWith(true));
    QPointer<DiskAlertNotifier> self(this);
    std::optional<QString> failure;
    try {
        const merrow::DeviceInfo info = co_await m_deviceInfo.collectAllFast();
        if (!self)
            co_return;
        const QList<DiskInfo> targets = co_await DiskAlertTarget::resolve(info.disks);
        if (!self)
            co_return;
        QList<DiskInfo> critical;
        for (const DiskInfo &d : targets) {
            // A percentage that is not a number compares false: never critical.
            if (d.usagePercent >= criticalPercent)
                critical.append(d);
        }
        setState(m_state.copyWith(std::nullopt, critical));
        // Also taken when no disk was collected or watched; the counts in the log line tell that
        // apart from disks with enough space.
        if (critical.isEmpty()) {
            Json watched = Json::array();
            for (const DiskInfo &d : targets)
                watched.push_back(d.path);
            Log::info(u"[磁盘] 启动检测通过：无目标磁盘达到危险阈值"_s,
                      Json{{"平台", merrow::platformName()},
                           {"采集磁盘数", info.disks.size()},
                           {"关注磁盘数", targets.size()},
                           {"关注明细", watched}});
            co_return;
        }
        Json details = Json::array();
        for (const DiskInfo &d : critical)
            details.push_back(detailText(d));
        Log::error(u"[磁盘] 启动检测：磁盘空间达到危险阈值"_s,
                   Json{{"平台", merrow::platformName()}, {"危险磁盘数", critical.size()}, {"明细", details}});
        showAlertAfterNavigationStabilized(critical);
    } catch (...) {
        failure = merrow::exceptionText(std::current_exception());
    }
    // Success leaves failure empty. An exception may also arrive after the notifier was destroyed,
    // and then there is no state left to set.
    if (!failure || !self)
        co_return;
    setState(m_state.copyWith(std::nullopt, std::nullopt, failure));
    Log::warning(u"[磁盘] 启动检测失败："_s + *failure);
}

void DiskAlertNotifier::showAlertAfterNavigationStabilized(QList<DiskInfo> disks)
{
    // Detached, so checkOnce ends without waiting for the dialog. The list travels by value
    // because the coroutine outlives this call.
    merrow::runDetached(showWhenSettled(std::move(disks)), merrow::logErrors(u"[磁盘] 告警弹窗"_s));
}

merrow::Task<void> DiskAlertNotifier::showWhenSettled(QList<DiskInfo> disks)
{
    QPointer<DiskAlertNotifier> self(this);
    co_await nextFrame();
    if (!self)
        co_return;
    // Starts only once the frame wait is over, so a slow frame does not use up the settling time.
    co_await m_clock.sleep(settleMs);
    // Nothing to show it over (the window has gone): the alert is dropped; the error line stays in the log.
    if (!self || !m_router.current())
        co_return;
    m_presenter.showDiskAlert(disks);
}

// Ends when the window has drawn a frame or has been destroyed. The caller is not told which, so
// it has to test for a screen itself, as showWhenSettled does.
merrow::Task<void> DiskAlertNotifier::nextFrame()
{
    merrow::OneShot<bool> drawn;
    QQuickItem *screen = m_router.currentItem();
    QQuickWindow *window = screen ? screen->window() : nullptr;
    if (window) {
        // frameSwapped may come from the render thread: queued back onto this one.
        connect(
            window, &QQuickWindow::frameSwapped, this, [drawn]() mutable { drawn.complete(true); },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // Without this, a window destroyed before its next frame would leave the wait pending.
        connect(
            window, &QObject::destroyed, this, [drawn]() mutable { drawn.complete(false); }, Qt::SingleShotConnection);
        // Requested after the connections are made, so the frame cannot be missed. An idle scene
        // may draw nothing by itself, and the wait would then last until something else caused a
        // redraw.
        window->update();
    } else {
        // No window to draw (no view attached yet): the next turn of the event loop stands for the frame.
        QMetaObject::invokeMethod(
            this, [drawn]() mutable { drawn.complete(true); }, Qt::QueuedConnection);
    }
    co_await drawn;
}

} // namespace kds
