/*
 * Supplies the disk alert scenes: diskOf() turns GiB figures into a record, and
 * showAlertOverLogin() goes to the login route and opens the dialog with such records. The scene
 * list is built once, but its lambdas create the disks and the dialog only when a scene runs.
 */
#include "ops_fakes/disk_alert_scenes.h"

#include "core/router/router.h"
#include "features/shared/disk_alert/disk_space_alert_dialog.h"

using namespace Qt::StringLiterals;

namespace kdstest {

merrow::DiskInfo diskOf(const QString &path, double totalGiB, double freeGiB, bool isSystem, bool isAppDisk)
{
    constexpr double gib = 1073741824.0;
    merrow::DiskInfo d;
    d.path = path;
    d.totalBytes = qint64(totalGiB * gib);
    d.freeBytes = qint64(freeGiB * gib);
    d.usedBytes = d.totalBytes - d.freeBytes;
    // With 237.9 GiB in total and 3.2 free, 234.7 are used, about 98.7 percent. A total of 0 gives
    // 0 instead of a division by zero.
    d.usagePercent = d.totalBytes > 0 ? double(d.usedBytes) / double(d.totalBytes) * 100.0 : 0;
    d.isSystem = isSystem;
    d.isAppDisk = isAppDisk;
    return d;
}

namespace {
void showAlertOverLogin(ShellRig &rig, const QList<merrow::DiskInfo> &disks)
{
    rig.router->go(u"/kds/login"_s);
    kds::DiskSpaceAlertDialog(rig.dialogs, rig.texts).showDiskAlert(disks);
}
} // namespace

const QList<ShellScene> &diskAlertScenes()
{
    static const QList<ShellScene> scenes = {
        {u"disk_alert_one"_s,
         [](ShellRig &rig, ShellStage &) { showAlertOverLogin(rig, {diskOf(u"C:"_s, 237.9, 3.2, true, true)}); }},
        {u"disk_alert_many"_s,
         [](ShellRig &rig, ShellStage &) {
             QList<merrow::DiskInfo> disks{diskOf(u"C:"_s, 237.9, 3.2, true),
                                           diskOf(u"D:"_s, 931.5, 12.4, false, true)};
             // The letter's code varies the free space: E is 69, 69 % 7 is 6, giving 15.6 GiB; F
             // gives 9.6.
             for (const QChar letter : u"EFGHIJ"_s)
                 disks.append(diskOf(QString(letter) + u":"_s, 465.8, 9.6 + letter.unicode() % 7));
             showAlertOverLogin(rig, disks);
         }},
    };
    return scenes;
}

} // namespace kdstest
