#pragma once

#include "core/app_export.h"
#include "merrow/device/device_records.h"

#include "merrow/core/task.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace merrow {
class Clock;
class DeviceInfoService;
} // namespace merrow

namespace kds {

class Router;

// What the start-up disk check found. Immutable; the holder replaces it whole.
struct KDS_APP_EXPORT DiskAlertState
{
    bool checked = false; // the check has started in this process
    QList<merrow::DiskInfo> criticalDisks; // the watched disks at or above the threshold
    std::optional<QString> error; // the failure's text when the check failed

    // Keeps checked and criticalDisks when they are not given; error is always replaced (absent clears it),
    // like every state record of the operations assistant.
    DiskAlertState copyWith(std::optional<bool> checked = std::nullopt,
                            std::optional<QList<merrow::DiskInfo>> criticalDisks = std::nullopt,
                            std::optional<QString> error = std::nullopt) const;

    bool operator==(const DiskAlertState &) const = default;
};

// Chooses the disks the start-up check watches: the system disk, the program's disk and the disks that hold
// the crash, log and database folders, each once, in that order.
class KDS_APP_EXPORT DiskAlertTarget
{
public:
    // All disks of the snapshot in, the watched disks out.
    [[nodiscard]] static merrow::Task<QList<merrow::DiskInfo>> resolve(QList<merrow::DiskInfo> disks);

    // The steps of resolve.
    // The crash folder the crash-file writer cached ("未初始化" when none), the registered log folder and the
    // database folder, each when known and not empty; a folder that cannot be had is skipped.
    [[nodiscard]] static merrow::Task<QStringList> dataDirPaths();
    // The disk holding path: by its drive letter ("d:\x" is on the disk "D:\"), or, for an absolute path
    // where disks are mount points, the longest mount point that holds it. Nothing for a path without
    // either (a network share, a relative path, "未初始化").
    static std::optional<merrow::DiskInfo> findDiskForPath(const QList<merrow::DiskInfo> &disks, const QString &path);
};

// Shows the warning dialog over the current screen; the screens' side implements it (DiskSpaceAlertDialog).
class KDS_APP_EXPORT DiskAlertPresenter
{
public:
    virtual ~DiskAlertPresenter() = default;
    virtual void showDiskAlert(const QList<merrow::DiskInfo> &disks) = 0;
};

// Once per process, right after the splash hands over, checks whether a disk the display depends on is
// nearly full (95 % or more used), logs the verdict either way and warns with a dialog once the navigation
// has settled.
class KDS_APP_EXPORT DiskAlertNotifier : public QObject
{
    Q_OBJECT

public:
    // The used share at which a watched disk counts as critical.
    static constexpr double criticalPercent = 95.0;
    // How long after the next frame the dialog waits, so that it opens over the screen the splash went to.
    static constexpr qint64 settleMs = 600;

    DiskAlertNotifier(merrow::DeviceInfoService &deviceInfo, Router &router, DiskAlertPresenter &presenter,
                      merrow::Clock &clock, QObject *parent = nullptr);

    const DiskAlertState &state() const { return m_state; }

    // Does its work on the first call only, also when that one failed; never throws. A call made while the
    // first is collecting returns at once.
    [[nodiscard]] merrow::Task<void> checkOnce();

    // "D: 96.0% 可用4.0GB/共100.0GB [软件盘]": one entry of the error line's details.
    static QString detailText(const merrow::DiskInfo &disk);

Q_SIGNALS:
    void changed();

private:
    void setState(DiskAlertState state);
    // Schedules the dialog: after the next frame, then settleMs on the clock; dropped when no screen is shown.
    void showAlertAfterNavigationStabilized(QList<merrow::DiskInfo> disks);
    [[nodiscard]] merrow::Task<void> showWhenSettled(QList<merrow::DiskInfo> disks);
    [[nodiscard]] merrow::Task<void> nextFrame();

    merrow::DeviceInfoService &m_deviceInfo;
    Router &m_router;
    DiskAlertPresenter &m_presenter;
    merrow::Clock &m_clock;
    DiskAlertState m_state;
};

} // namespace kds
