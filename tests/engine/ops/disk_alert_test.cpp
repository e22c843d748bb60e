// The start-up disk check: which disks it watches, the threshold, its log lines, the once-per-process rule
// and when its dialog opens.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/ops/disk_alert.h"
#include "features/shared/disk_alert/disk_space_alert_dialog.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/system_services.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/toolkit_sandbox.h"
#include "ops_fakes/disk_alert_scenes.h"
#include "platform_fakes/fake_device_environment.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
using merrow::DevicePlatform;
using merrow::DiskInfo;

// Lets a DiskInfo be stored in a test data column and fetched again, as rows_data does. The macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(merrow::DiskInfo)

namespace {

// 1024 * 1024 * 1024 bytes. Being qint64, it keeps products such as 200 * gib from overflowing an
// int.
constexpr qint64 gib = 1073741824;

// Preferences that can be made unreadable, so that the device collection fails.
class UnreadablePreferences final : public merrow::JsonPreferencesStore
{
public:
    // Read again on each getString call, so a test can break the preferences and mend them between
    // two checks on the same rig.
    bool unreadable = false;
    std::optional<QString> getString(const QString &key) const override
    {
        // The text of this exception is what the failed check is expected to keep in its state and
        // put into its warning line.
        if (unreadable)
            throw std::runtime_error("偏好设置不可读");
        return JsonPreferencesStore::getString(key);
    }

protected:
    // Reports success without writing, so no preferences reach the real disk.
    bool persist(const Json &) override { return true; }
};

// A display whose disks, folders and screens a test sets: the real device service over a fake machine, a
// router with no screens registered, the dialog service and the dialog the check opens.
struct DiskRig
{
    explicit DiskRig(DevicePlatform platform = DevicePlatform::windows)
        : env(clock, platform)
    { }

    // First member on purpose: the fake machine, router, dialogs and notifier are all given this
    // clock, so it has to be built before them and destroyed after them.
    kdstest::ManualClock clock;
    kdstest::ToolkitSandbox sandbox; // a clean toolkit: no crash folder, no log folder, databases in a temp folder
    kdstest::FakeDeviceEnvironment env;
    UnreadablePreferences prefs;
    merrow::DeviceInfoService deviceInfo{env, prefs};
    Router router{clock, [] { return false; }};
    DialogService dialogs{clock};
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    DiskSpaceAlertDialog presenter{dialogs, texts};
    // Takes the device service, router and presenter, so it is declared last and is the first to
    // be destroyed.
    DiskAlertNotifier notifier{deviceInfo, router, presenter, clock};

    // Windows drives as the system lists them: "C:,size,free,NTFS" lines.
    void setDrives(const QList<std::tuple<QString, qint64, qint64>> &drives)
    {
        // One line per drive, ended by a carriage return and line feed. A drive C: with 1000 bytes
        // in all and 500 free becomes "C:,1000,500,NTFS".
        QString lines;
        for (const auto &[path, total, free] : drives)
            lines += u"%1,%2,%3,NTFS\r\n"_s.arg(path).arg(total).arg(free);
        env.commands.answer(u"powershell"_s, u"Win32_LogicalDisk"_s, lines);
    }
    // Call this after setLogDir when a test needs both, since setLogDir puts the database folder
    // back to the sandbox's own.
    void setDatabaseDir(const QString &path)
    {
        merrow::ToolkitBridge::setDbPathProvider(std::make_shared<merrow::FixedDirProvider>(path));
    }
    void setLogDir(const QString &path)
    {
        merrow::ToolkitBridge::init({.logDirProvider = std::make_shared<merrow::FixedDirProvider>(path)});
        sandbox.useDbDir(); // init resets the database folder
    }
    // Counts the drive queries that were run, which tells a check that did nothing from one that
    // collected again with the same result.
    int diskQueries() const { return env.commands.callCount(u"powershell"_s, u"Win32_LogicalDisk"_s); }

    // Runs the check to its end without moving the clock.
    void check() { kdstest::awaitTask(notifier.checkOnce(), 2000); }
    // The next turn of the event loop (the frame when no window is drawn), then the settling time.
    void settle(qint64 ms = DiskAlertNotifier::settleMs)
    {
        // The event loop turns first so that the frame step can start the settling timer. If the
        // clock moved before that, the time would pass without counting towards the timer.
        QCoreApplication::processEvents();
        clock.advance(ms);
    }
    QList<merrow::LogRecord> diskLines() const { return sandbox.logCapture->starting(u"[磁盘]"_s); }
    // Null when no dialog is open, and also when the current dialog's controller is of another
    // type, so callers test the result before using it.
    DiskSpaceAlertController *shownAlert() const
    {
        return dialogs.current() ? qobject_cast<DiskSpaceAlertController *>(dialogs.current()->controller()) : nullptr;
    }
    // Gives each row as "title | detail", and an empty list when no alert is shown, so a missing
    // dialog fails a comparison instead of crashing the test.
    QStringList shownRows() const
    {
        QStringList rows;
        if (const DiskSpaceAlertController *alert = shownAlert()) {
            for (const DiskAlertItem &item : alert->items())
                rows.append(item.title + u" | "_s + item.detail);
        }
        return rows;
    }
};

QStringList pathsOf(const QList<DiskInfo> &disks)
{
    QStringList paths;
    for (const DiskInfo &d : disks)
        paths.append(d.path);
    return paths;
}

} // namespace

// The once-only rule is kept by the notifier, not by the process as a whole, so each test that
// runs a check builds its own DiskRig and starts unchecked.
class DiskAlertTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void threshold_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("critical");
        // 9499 of 10000 used is 94.99 %. With one decimal that would read 95.0, so this row shows
        // that the threshold is compared with the unrounded share.
        QTest::newRow("94.99 %") << qint64(10000) << qint64(501) << false;
        // 95000 of 100000 used is exactly 95 %, which already counts as critical: the limit is
        // inclusive.
        QTest::newRow("exactly 95.0 %") << qint64(100000) << qint64(5000) << true;
        QTest::newRow("full") << qint64(100000) << qint64(0) << true;
        QTest::newRow("half") << qint64(100000) << qint64(50000) << false;
    }
    void threshold()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        QFETCH(bool, critical);
        DiskRig rig;
        rig.setDrives({{u"C:"_s, total, free}});
        // A screen has to be shown, or the dialog would be dropped and the count below would be 0
        // for a critical disk too.
        rig.router.go(u"/kds/login"_s);
        rig.check();
        QCOMPARE(rig.notifier.state().checked, true);
        QCOMPARE(pathsOf(rig.notifier.state().criticalDisks), critical ? QStringList{u"C:"_s} : QStringList());
        const QList<merrow::LogRecord> lines = rig.diskLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, critical ? merrow::LogLevel::error : merrow::LogLevel::info);
        // Settles in the uncritical rows as well, so that a count of 0 means no dialog was due and
        // not that it was still waiting.
        rig.settle();
        QCOMPARE(rig.dialogs.openCount(), critical ? 1 : 0);
    }

    // The system disk is half full and the database's disk nearly full: only the latter is critical, and the
    // error line names it in the detail form.
    void databaseDiskFull_isTheOneCriticalDisk()
    {
        DiskRig rig;
        rig.env.appPath = u"C:/brolt/vazzik_brolt.exe"_s;
        // C: is half used; D: has 96 of its 100 GB used and passes the limit. D: is watched only
        // through the database folder set next.
        rig.setDrives({{u"C:"_s, 200 * gib, 100 * gib}, {u"D:"_s, 100 * gib, 4 * gib}});
        rig.setDatabaseDir(u"D:/brolt/databases"_s);
        rig.router.go(u"/kds/login"_s);
        rig.check();
        QCOMPARE(pathsOf(rig.notifier.state().criticalDisks), QStringList{u"D:"_s});
        QVERIFY(!rig.notifier.state().error);
        const QList<merrow::LogRecord> lines = rig.diskLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, merrow::LogLevel::error);
        QCOMPARE(lines[0].message, u"[磁盘] 启动检测：磁盘空间达到危险阈值"_s);
        const Json expected = {{"平台", merrow::platformName()},
                               {"危险磁盘数", 1},
                               {"明细", Json::array({"D: 96.0% 可用4.0GB/共100.0GB"})}};
        // A line without data falls back to a null Json, which fails the comparison instead of
        // throwing. Comparing the dumps also covers the value types and the order inside the
        // array.
        QCOMPARE(lines[0].data.value_or(Json()).dump(), expected.dump());

        rig.settle();
        // The row has no tag, as D: is neither the system's nor the program's disk. The dialog
        // writes "4.0 GB / 共 100.0 GB" with spaces, the log line without them.
        QCOMPARE(rig.shownRows(), QStringList{u"D: | 已用 96.0%\u3000可用 4.0 GB / 共 100.0 GB"_s});
    }

    // One disk that is the system's, the program's and the database's (written in lower case) is watched,
    // logged and shown once, with both tags.
    void sameDiskForEverything_isListedOnceWithBothTags()
    {
        DiskRig rig;
        rig.env.appPath = u"C:/brolt/vazzik_brolt.exe"_s;
        rig.setDrives({{u"C:"_s, 100 * gib, 3 * gib}});
        // The log folder is set before the database folder, since the reverse order would lose the
        // latter. The two use different slashes and a lower-case drive letter, and both must still
        // be matched to "C:".
        rig.setLogDir(u"c:/brolt/logs"_s);
        rig.setDatabaseDir(u"c:\\brolt\\databases"_s);
        rig.router.go(u"/kds/login"_s);
        rig.check();
        QCOMPARE(pathsOf(rig.notifier.state().criticalDisks), QStringList{u"C:"_s});
        const QList<merrow::LogRecord> lines = rig.diskLines();
        QCOMPARE(lines.size(), 1);
        // In the log each tag has its own square brackets, while the dialog row checked below
        // joins them with a slash in one pair.
        QCOMPARE(lines[0].data.value_or(Json())["明细"].dump(),
                 Json::array({"C: 97.0% 可用3.0GB/共100.0GB [系统盘] [软件盘]"}).dump());
        rig.settle();
        QCOMPARE(rig.shownRows(), QStringList{u"C: (系统盘/软件盘) | 已用 97.0%\u3000可用 3.0 GB / 共 100.0 GB"_s});
    }

    // Nothing critical: the information line lists the watched disks; a data disk is watched because the
    // database folder, written with a lower-case letter, is on it. A disk nothing is on is not watched.
    void nothingCritical_logsTheWatchedDisks()
    {
        DiskRig rig;
        // E: is 99 % used but holds none of the folders, so it must not turn this into an alert.
        // Three disks are collected and two are watched, C: and F:.
        rig.setDrives({{u"C:"_s, 100 * gib, 50 * gib}, {u"E:"_s, 100 * gib, 1 * gib}, {u"F:"_s, 100 * gib, 60 * gib}});
        rig.setDatabaseDir(u"f:\\kds\\databases"_s);
        rig.check();
        const QList<merrow::LogRecord> lines = rig.diskLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, merrow::LogLevel::info);
        QCOMPARE(lines[0].message, u"[磁盘] 启动检测通过：无目标磁盘达到危险阈值"_s);
        const Json expected = {{"平台", merrow::platformName()},
                               {"采集磁盘数", 3},
                               {"关注磁盘数", 2},
                               {"关注明细", Json::array({"C:", "F:"})}};
        QCOMPARE(lines[0].data.value_or(Json()).dump(), expected.dump());
        QVERIFY(rig.notifier.state().criticalDisks.isEmpty());
    }

    // A machine that lists no drives is a check that passed, not one that failed: the line has
    // information level and zero counts.
    void noDisks_logsZeroDisksAndZeroTargets()
    {
        DiskRig rig; // no drive answers
        rig.check();
        const QList<merrow::LogRecord> lines = rig.diskLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, merrow::LogLevel::info);
        const Json expected = {
            {"平台", merrow::platformName()}, {"采集磁盘数", 0}, {"关注磁盘数", 0}, {"关注明细", Json::array()}};
        QCOMPARE(lines[0].data.value_or(Json()).dump(), expected.dump());
    }

    // Where disks are mount points, the database folder is on the longest mount point that holds it; a
    // full disk that holds none of the folders is not watched.
    void mountPoints_watchTheLongestMountHoldingAFolder()
    {
        DiskRig rig(DevicePlatform::posix);
        rig.env.appPath = u"/opt/brolt/vazzik_brolt"_s;
        // Each line gives device, mount point, file system type and options. The mount point is
        // the path by which the free space is looked up below.
        rig.env.files.insert(u"/proc/mounts"_s,
                             "/dev/sda2 / ext4 rw 0 0\n/dev/sdb1 /data ext4 rw 0 0\n"
                             "/dev/sdc1 /home ext4 rw 0 0\n");
        rig.env.space.insert(u"/"_s, merrow::DiskSpace{true, 100 * gib, 50 * gib});
        rig.env.space.insert(u"/data"_s, merrow::DiskSpace{true, 100 * gib, 4 * gib});
        rig.env.space.insert(u"/home"_s, merrow::DiskSpace{true, 100 * gib, 1 * gib});
        // This folder lies under both "/" and "/data"; the longer one must win. At 96 % used
        // "/data" is critical, while "/" is half used and "/home", though 99 % used, holds nothing
        // of interest.
        rig.setDatabaseDir(u"/data/brolt/databases"_s);
        rig.router.go(u"/kds/login"_s);
        rig.check();
        QCOMPARE(pathsOf(rig.notifier.state().criticalDisks), QStringList{u"/data"_s});
        rig.settle();
        QCOMPARE(rig.shownRows(), QStringList{u"/data | 已用 96.0%\u3000可用 4.0 GB / 共 100.0 GB"_s});
    }

    void secondCheck_doesNothing()
    {
        DiskRig rig;
        rig.setDrives({{u"C:"_s, 100 * gib, 1 * gib}});
        rig.router.go(u"/kds/login"_s);
        rig.check();
        rig.settle();
        QCOMPARE(rig.dialogs.openCount(), 1);
        // A copy of the whole state, so the comparison at the end covers its error and disk list
        // as well as the checked flag.
        const DiskAlertState before = rig.notifier.state();
        rig.check();
        rig.settle();
        // Still one query after two calls: the second returned before collecting, rather than
        // collecting again and hiding the result.
        QCOMPARE(rig.diskQueries(), 1);
        QCOMPARE(rig.diskLines().size(), 1);
        QCOMPARE(rig.dialogs.openCount(), 1);
        QVERIFY(rig.notifier.state() == before);
    }

    // A second call while the first is still collecting returns at once and collects nothing.
    void callWhileCollecting_returnsAtOnce()
    {
        DiskRig rig;
        // The drives answer only after 5000 ms of the rig's clock, which holds the first call in
        // the middle of its collection.
        rig.env.commands.answerAfter(u"powershell"_s, u"Win32_LogicalDisk"_s, 5000, u"C:,1000,500,NTFS\r\n"_s);
        auto first = rig.notifier.checkOnce();
        QCoreApplication::processEvents();
        QVERIFY(!first.isReady());
        // The flag is already set while the collection runs. This is what turns the second call
        // away; were it set at the end, both calls would collect.
        QVERIFY(rig.notifier.state().checked);
        auto second = rig.notifier.checkOnce();
        QVERIFY(second.isReady());
        // At most 40 steps of 250 ms, so 10000 ms, twice the delay of the answer. The limit makes
        // a check that never ends fail the test instead of hanging it. Events run before each step
        // so that waiting work can go on.
        for (int i = 0; i < 40 && !first.isReady(); ++i) {
            QCoreApplication::processEvents();
            rig.clock.advance(250);
        }
        QVERIFY(first.isReady());
        QCOMPARE(rig.diskQueries(), 1);
        QCOMPARE(rig.diskLines().size(), 1);
    }

    // A failed collection keeps its text in the state, logs one warning, shows nothing and is not retried.
    void failedCheck_isLoggedOnce_andNeverRetried()
    {
        DiskRig rig;
        // The disk is 99 % used, so a retry after the preferences are readable again would show up
        // as a second log line and a dialog.
        rig.setDrives({{u"C:"_s, 100 * gib, 1 * gib}});
        rig.router.go(u"/kds/login"_s);
        rig.prefs.unreadable = true;
        rig.check();
        QCOMPARE(rig.notifier.state().checked, true);
        QCOMPARE(rig.notifier.state().error, std::optional<QString>(u"偏好设置不可读"_s));
        QVERIFY(rig.notifier.state().criticalDisks.isEmpty());
        QList<merrow::LogRecord> lines = rig.diskLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, merrow::LogLevel::warning);
        QCOMPARE(lines[0].message, u"[磁盘] 启动检测失败：偏好设置不可读"_s);
        rig.settle();
        QCOMPARE(rig.dialogs.openCount(), 0);

        rig.prefs.unreadable = false;
        rig.check();
        rig.settle();
        // Zero even after two calls: the first failed before it asked for the drives, and the
        // second did not start a collection.
        QCOMPARE(rig.diskQueries(), 0);
        QCOMPARE(rig.diskLines().size(), 1);
        QCOMPARE(rig.dialogs.openCount(), 0);
    }

    // The dialog waits for the next frame and 600 ms, and is dropped when no screen is shown by then; the
    // error line is written either way.
    void dialog_waitsForTheNavigation_andNeedsAScreen_data()
    {
        QTest::addColumn<bool>("screenShown");
        QTest::newRow("login shown") << true;
        QTest::newRow("no screen") << false;
    }
    void dialog_waitsForTheNavigation_andNeedsAScreen()
    {
        QFETCH(bool, screenShown);
        DiskRig rig;
        rig.setDrives({{u"C:"_s, 100 * gib, 1 * gib}});
        // The only difference between the two rows. Without this call the router has no screen,
        // and the dialog must be dropped when the time is up.
        if (screenShown)
            rig.router.go(u"/kds/login"_s);
        rig.check();
        QCOMPARE(rig.diskLines().size(), 1);
        QCOMPARE(rig.diskLines().at(0).level, merrow::LogLevel::error);
        // One millisecond short of the settling time. The single step that follows brings it to
        // exactly 600, so both sides of the limit are tested.
        rig.settle(599);
        QCOMPARE(rig.dialogs.openCount(), 0);
        rig.clock.advance(1);
        QCOMPARE(rig.dialogs.openCount(), screenShown ? 1 : 0);
    }

    // The dialog: the localised title, the text, one button that closes it; a tap outside does not.
    void dialog_closesOnlyThroughItsButton()
    {
        DiskRig rig;
        rig.setDrives({{u"C:"_s, 100 * gib, 1 * gib}});
        rig.router.go(u"/kds/login"_s);
        rig.check();
        rig.settle();
        DialogRequest *dialog = rig.dialogs.current();
        QVERIFY(dialog);
        QCOMPARE(dialog->buttonTexts(), QStringList{u"我知道了"_s});
        // Not dismissible, so the dismiss call below, which stands for a tap outside, must leave
        // the dialog open. Answering button 0, the one button there is, closes it.
        QCOMPARE(dialog->dismissible(), false);
        QCOMPARE(dialog->component(), DiskSpaceAlertController::component());
        const DiskSpaceAlertController *alert = rig.shownAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"磁盘空间不足"_s);
        QCOMPARE(alert->intro(),
                 u"以下磁盘可用空间已达到危险阈值，请及时清理，否则可能影响日志、数据库及小票缓存的正常写入："_s);
        dialog->dismiss();
        QCOMPARE(rig.dialogs.openCount(), 1);
        dialog->answer(0);
        QCOMPARE(rig.dialogs.openCount(), 0);
    }

    void dialogTitle_followsTheLocale()
    {
        DiskRig rig;
        rig.texts.setLangset(u"en-GB"_s);
        // The options are built without opening a dialog. They hold the controller, so they must
        // outlive the plain pointer taken from them below.
        const DialogOptions options =
            DiskSpaceAlertDialog::options({kdstest::diskOf(u"C:"_s, 100, 1)}, rig.texts.current());
        const auto *alert = qobject_cast<DiskSpaceAlertController *>(options.controller.get());
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"Low Disk Space"_s);
    }

    void rows_data()
    {
        QTest::addColumn<DiskInfo>("disk");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        // The share is worked out from the sizes: (465.8 - 9.6) / 465.8 is 0.9794, shown as 97.9
        // %.
        QTest::newRow("plain disk") << kdstest::diskOf(u"E:"_s, 465.8, 9.6) << u"E:"_s
                                    << u"已用 97.9%\u3000可用 9.6 GB / 共 465.8 GB"_s;
        // The path is shown as the system gave it, here with its trailing backslash. The two flags
        // passed after the sizes are system disk and program disk, in that order.
        QTest::newRow("system disk") << kdstest::diskOf(u"C:\\"_s, 100, 5, true) << u"C:\\ (系统盘)"_s
                                     << u"已用 95.0%\u3000可用 5.0 GB / 共 100.0 GB"_s;
        QTest::newRow("program disk") << kdstest::diskOf(u"D:"_s, 100, 2, false, true) << u"D: (软件盘)"_s
                                      << u"已用 98.0%\u3000可用 2.0 GB / 共 100.0 GB"_s;
        QTest::newRow("both") << kdstest::diskOf(u"C:"_s, 100, 0.5, true, true) << u"C: (系统盘/软件盘)"_s
                              << u"已用 99.5%\u3000可用 0.5 GB / 共 100.0 GB"_s;
    }
    void rows()
    {
        QFETCH(DiskInfo, disk);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const DiskAlertItem item = DiskAlertItem::of(disk);
        QCOMPARE(item.title, title);
        QCOMPARE(item.detail, detail);
    }

    void findDiskForPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("disk"); // empty: none
        QTest::newRow("lower-case drive") << u"d:\\brolt\\databases"_s << u"D:"_s;
        // The disk is listed as "C:\" and the path is written with forward slashes, so the match
        // has to go by the drive and not by a plain text prefix.
        QTest::newRow("drive root written with a backslash") << u"C:/brolt/logs"_s << u"C:\\"_s;
        QTest::newRow("drive without a disk") << u"E:/brolt"_s << QString();
        // The list holds a "/" disk that takes absolute paths, but a share begins with backslashes
        // and must not fall to it.
        QTest::newRow("network share") << u"\\\\server\\share\\logs"_s << QString();
        QTest::newRow("relative path") << u"brolt/logs"_s << QString();
        QTest::newRow("colon first") << u":odd"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // This is the text dataDirPaths returns in place of an unknown crash folder. It matches no
        // disk, so it can stay in the list without causing a wrong target.
        QTest::newRow("crash folder unknown") << u"未初始化"_s << QString();
        QTest::newRow("longest mount point") << u"/home/kds/brolt/logs"_s << u"/home"_s;
        QTest::newRow("mount point itself") << u"/home"_s << u"/home"_s;
        // "/home" is a prefix of the text but not a parent folder, so a match must end at a slash
        // or at the end of the path. The path then falls to "/".
        QTest::newRow("name that only starts like a mount") << u"/homework/logs"_s << u"/"_s;
        QTest::newRow("root holds the rest") << u"/var/log/brolt"_s << u"/"_s;
    }
    void findDiskForPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, disk);
        // Drives and mount points stand in one list, so each row also shows that one kind of path
        // does not pick a disk of the other kind.
        const QList<DiskInfo> disks{kdstest::diskOf(u"C:\\"_s, 100, 50), kdstest::diskOf(u"D:"_s, 100, 50),
                                    kdstest::diskOf(u"/"_s, 100, 50), kdstest::diskOf(u"/home"_s, 100, 50)};
        const std::optional<DiskInfo> found = DiskAlertTarget::findDiskForPath(disks, path);
        // No match is turned into an empty string, which is how the rows write "none"; no disk in
        // the list has an empty path.
        QCOMPARE(found ? found->path : QString(), disk);
    }

    // System and program disks in list order, then the folders' disks, each disk once.
    void resolve_keepsOrder_andListsEachDiskOnce()
    {
        kdstest::ToolkitSandbox sandbox;
        // The providers are registered in this order because init resets the database folder.
        merrow::ToolkitBridge::init({.logDirProvider = std::make_shared<merrow::FixedDirProvider>(u"e:/logs"_s)});
        merrow::ToolkitBridge::setDbPathProvider(std::make_shared<merrow::FixedDirProvider>(u"C:/db"_s));
        // D: is the program's disk, C: the system's, and E: is reached through the log folder
        // written as "e:/logs". F: is nearly full but holds nothing, and fullness plays no part in
        // choosing targets.
        const QList<DiskInfo> disks{kdstest::diskOf(u"D:"_s, 100, 50, false, true),
                                    kdstest::diskOf(u"C:"_s, 100, 50, true), kdstest::diskOf(u"E:"_s, 100, 50),
                                    kdstest::diskOf(u"F:"_s, 100, 1)};
        // D: comes before C: because the list order counts, not the kind of disk. C: also holds
        // the database folder and still appears once. The extra parentheses keep the commas of the
        // list from splitting the macro's arguments.
        QCOMPARE(pathsOf(kdstest::awaitTask(DiskAlertTarget::resolve(disks))),
                 (QStringList{u"D:"_s, u"C:"_s, u"E:"_s}));
        // With no disks there is nothing to match, so the result is empty even though the folders
        // are registered.
        QVERIFY(kdstest::awaitTask(DiskAlertTarget::resolve({})).isEmpty());
    }

    // The crash folder (or "未初始化"), the log folder and the database folder; one that cannot be had is left out.
    void dataDirPaths_data()
    {
        QTest::addColumn<bool>("crashCached");
        QTest::addColumn<QString>("logs"); // "none", "ok" or "failing"
        QTest::addColumn<bool>("databaseFails");
        QTest::newRow("all known") << true << u"ok"_s << false;
        QTest::newRow("crash folder not cached") << false << u"ok"_s << false;
        QTest::newRow("no log folder registered") << true << u"none"_s << false;
        QTest::newRow("log folder fails") << true << u"failing"_s << false;
        // Two of the three sources are missing at once. The crash entry keeps its place as a
        // placeholder text while the failing database folder is left out, so two entries remain.
        QTest::newRow("database folder fails") << false << u"ok"_s << true;
    }
    void dataDirPaths()
    {
        QFETCH(bool, crashCached);
        QFETCH(QString, logs);
        QFETCH(bool, databaseFails);
        kdstest::ManualClock clock;
        kdstest::ToolkitSandbox sandbox;
        if (crashCached)
            merrow::CrashFileWriter::cachePaths(sandbox.path());
        // For "none" init is not called at all, which leaves the clean toolkit of the sandbox
        // without a log folder. The last argument of the provider makes it fail.
        if (logs != u"none")
            merrow::ToolkitBridge::init({.logDirProvider = std::make_shared<kdstest::SlowDirProvider>(
                                             clock, sandbox.logDir(), 0, logs == u"failing")});
        // Set after the log folder, because the init above would otherwise replace this provider.
        merrow::ToolkitBridge::setDbPathProvider(
            std::make_shared<kdstest::SlowDirProvider>(clock, sandbox.dbDir(), 0, databaseFails));
        // The expected list is built in the order crash, logs, database. The first entry is
        // present in each row, as a folder or as the placeholder.
        QStringList expected{crashCached ? sandbox.path() + u"/crashes"_s : u"未初始化"_s};
        if (logs == u"ok")
            expected.append(sandbox.logDir());
        if (!databaseFails)
            expected.append(sandbox.dbDir());
        QCOMPARE(kdstest::finishTask(clock, DiskAlertTarget::dataDirPaths()), expected);
    }

    // The error is not carried over like the other fields: a copy made without one clears it. Code
    // that wants to keep an error through a copy has to pass it again.
    void copyWith_keepsWhatIsNotGiven_butAlwaysReplacesTheError()
    {
        DiskAlertState state;
        state = state.copyWith(true, QList<DiskInfo>{kdstest::diskOf(u"C:"_s, 100, 1)}, u"boom"_s);
        const DiskAlertState next = state.copyWith();
        QCOMPARE(next.checked, true);
        QCOMPARE(pathsOf(next.criticalDisks), QStringList{u"C:"_s});
        QVERIFY(!next.error);
    }
};

// As the class has Q_OBJECT in a .cpp file, its moc output is included after it; without that
// include the class's meta-object would be undefined at link time.
KDS_TEST_CLASS(DiskAlertTest)
#include "disk_alert_test.moc"
