// The disk alert drawn in the application's window offscreen: its texts and rows, and the whole way from the
// check to the dialog over the login screen. Any QML warning fails the test.
#include "composition/app_container.h"
#include "core/router/router.h"
#include "engine/ops/disk_alert.h"
#include "features/shared/disk_alert/disk_space_alert_dialog.h"
#include "merrow_core/toolkit_sandbox.h"
#include "ops_fakes/disk_alert_scenes.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QDir>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 diskGib = 1073741824;

// For review by eye (not compared): build/tests/engine/ops/screenshots/<name>.png.
bool keepShot(const QImage &frame, const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
    return QDir().mkpath(dir) && frame.save(QDir(dir).filePath(name + u".png"_s));
}

} // namespace

class DiskAlertDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void scenes_data() { kdstest::addSceneRows(kdstest::diskAlertScenes(), {QSize(1280, 720), QSize(1920, 1080)}); }
    void scenes()
    {
        QFETCH(int, scene);
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const kdstest::ShellScene &shown = kdstest::diskAlertScenes().at(scene);
        shown.act(rig, stage);
        const QImage frame = stage.grab();
        QCOMPARE(frame.size(), size);
        QVERIFY(keepShot(frame, u"%1_%2x%3"_s.arg(shown.name).arg(size.width()).arg(size.height())));
        QCOMPARE(stage.visibleTexts(u"diskAlertTitle"_s), QStringList{u"磁盘空间不足"_s});
        QCOMPARE(stage.visibleTexts(u"diskAlertIntro"_s), QStringList{DiskSpaceAlertController::intro()});
        QCOMPARE(stage.visibleTexts(u"dialogButton0"_s), QStringList{u"我知道了"_s});
        const QStringList titles = stage.visibleTexts(u"diskAlertRowTitle"_s);
        QCOMPARE(titles.size(), shown.name == u"disk_alert_one" ? 1 : 8);
        QCOMPARE(titles.first(), shown.name == u"disk_alert_one" ? u"C: (系统盘/软件盘)"_s : u"C: (系统盘)"_s);
        // The dialog fits the window: long lists scroll inside it.
        QObject *dialog = stage.find(u"dialog"_s).value(0);
        QVERIFY(dialog);
        QVERIFY(dialog->property("height").toReal() <= size.height());
        QVERIFY(rig.uncaught.isEmpty());
    }

    // From the check to the dialog in the real window: the check runs after the splash went to the login
    // screen, the dialog opens after the window's next frame and 600 ms, over the login screen, and its
    // button closes it.
    void check_opensTheAlertOverTheLoginScreen()
    {
        kdstest::ToolkitSandbox sandbox; // the folders of a clean toolkit, on the root mount
        kdstest::ShellRig rig;
        rig.environment.appPath = u"/opt/brolt/vazzik_brolt"_s;
        rig.environment.files.insert(u"/proc/mounts"_s, "/dev/sda2 / ext4 rw 0 0\n/dev/sdb1 /srv ext4 rw 0 0\n");
        rig.environment.space.insert(u"/"_s, merrow::DiskSpace{true, 120 * diskGib, 3 * diskGib});
        rig.environment.space.insert(u"/srv"_s, merrow::DiskSpace{true, 100 * diskGib, 1 * diskGib});
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        DiskSpaceAlertDialog presenter(rig.dialogs, rig.texts);
        DiskAlertNotifier notifier(rig.container.deviceInfo(), *rig.router, presenter, rig.clock);

        rig.router->go(u"/kds/login"_s);
        stage.grab();
        auto task = notifier.checkOnce();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(notifier.state().criticalDisks.size(), 1);
        // The next frame, then not quite the settling time: nothing yet.
        stage.grab();
        QTest::qWait(20);
        rig.clock.advance(DiskAlertNotifier::settleMs - 1);
        QCOMPARE(rig.dialogs.openCount(), 0);
        rig.clock.advance(1);
        QCOMPARE(rig.dialogs.openCount(), 1);
        const QImage frame = stage.grab();
        QVERIFY(keepShot(frame, u"disk_alert_check_1280x720"_s));
        QCOMPARE(stage.visibleTexts(u"diskAlertRowTitle"_s), QStringList{u"/ (系统盘/软件盘)"_s});
        QCOMPARE(stage.visibleTexts(u"diskAlertRowDetail"_s),
                 QStringList{u"已用 97.5%\u3000可用 3.0 GB / 共 120.0 GB"_s});
        QCOMPARE(rig.router->currentLocation(), u"/kds/login"_s);

        QMetaObject::invokeMethod(stage.find(u"dialogButton0"_s).value(0), "clicked");
        QCOMPARE(rig.dialogs.openCount(), 0);
        stage.grab();
        stage.grab();
        QVERIFY(stage.visibleTexts(u"diskAlertTitle"_s).isEmpty());
    }
};

KDS_TEST_CLASS(DiskAlertDialogTest)
#include "disk_alert_dialog_test.moc"
