// Every screen of the shell loaded in the root window offscreen, at both screen sizes; any QML warning
// fails the test.
#include "app_entry.h"
#include "core/di/app_container.h"
#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "core/router/screen_context.h"
#include "features/shell/app_drawer_controller.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The texts of all items with this object name, in the order in which find() returns them. Hidden
// items are left out, and isVisible() is also false when a parent is hidden, so an empty list
// means that nothing of that name is shown. An item without a text property still adds an empty
// string.
QStringList textsOf(const kdstest::ShellStage &stage, const QString &objectName)
{
    QStringList texts;
    for (QObject *item : stage.find(objectName)) {
        if (auto *quick = qobject_cast<QQuickItem *>(item); quick && !quick->isVisible())
            continue;
        texts.append(item->property("text").toString());
    }
    return texts;
}

// Pixels that differ from the colour at the right edge's middle: a blank frame has none.
int drawnPixels(const QImage &image)
{
    // The background is sampled from the frame itself, so the count does not depend on the colours
    // of the theme.
    const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
    int differing = 0;
    // Every third pixel in both directions is enough to tell a drawn frame from a blank one and
    // reads a ninth of the image.
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != background)
                ++differing;
        }
    }
    return differing;
}

} // namespace

class QmlScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests, since the graphics API has to be chosen before the first window
    // sets up its scene graph. The software renderer needs no GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    // Runs before each test function and each data row. It has to be repeated because Qt drops the
    // failing pattern when a test function ends.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // The host's entry runs the whole start-up and ends with the root window on the splash. Its files go to
    // a temporary folder instead of beside the executable.
    void hostEntry_startsOnTheSplash()
    {
        // Declared before the engine, so it is destroyed after it: the container is a child of the
        // engine and has its files in this folder. The store factories below also hold a reference
        // to it.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        AppContainer::Platform platform;
        platform.baseDir = dir.path();
        platform.preferences = [&dir] {
            return std::make_unique<merrow::FilePreferencesStore>(dir.filePath(u"preferences.json"_s));
        };
        platform.protectedStore = [&dir] {
            return std::make_unique<merrow::KeyFileProtectedStore>(dir.filePath(u"protection.key"_s));
        };
        platform.cloud = CloudSettings{};
        QQmlApplicationEngine engine;
        kdsStartApp(&engine, new AppContainer(std::move(platform), &engine));
        // Runs the event loop until the root window exists, because the start-up goes on after
        // kdsStartApp() returns. The splash title is waited for in the same way.
        QTRY_VERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->title(), u"Kitchen Display System"_s);
        QTRY_VERIFY(window->findChild<QObject *>(u"splashTitle"_s));
        QCOMPARE(window->findChild<QObject *>(u"splashTitle"_s)->property("text").toString(), u"KDS 厨房显示系统"_s);
        QVERIFY(!window->grabWindow().isNull());
        // The start-up opened its database and its daily log in that folder.
        QVERIFY(!QDir(dir.filePath(u"databases"_s)).isEmpty());
        // isEmpty() is also true for a folder that does not exist, so this covers both the folder
        // and its content.
        QVERIFY(!QDir(dir.filePath(u"logs"_s)).isEmpty());
    }

    // Qt calls this before scenes() and runs that once per row. Each scene gives two rows, one per
    // screen size, and is passed as its index in shellScenes().
    void scenes_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<QSize>("size");
        for (int i = 0; i < kdstest::shellScenes().size(); ++i) {
            const QString name = kdstest::shellScenes().at(i).name;
            QTest::newRow(qPrintable(name + u"@1280x720"_s)) << i << QSize(1280, 720);
            QTest::newRow(qPrintable(name + u"@1920x1080"_s)) << i << QSize(1920, 1080);
        }
    }
    void scenes()
    {
        QFETCH(int, scene);
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        // Checked twice: here for the loading of the root window, and again after the scene has
        // acted, since that can bring up further pages.
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        kdstest::shellScenes().at(scene).act(rig, stage);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const QImage frame = stage.grab();
        QCOMPARE(frame.size(), size);
        // At 1280x720 the sampling looks at 427 x 240 = 102,480 pixels, so 500 is about half a
        // percent: enough to rule out a blank frame, low enough for a sparse screen.
        QVERIFY(drawnPixels(frame) > 500);
        QVERIFY(rig.uncaught.isEmpty());
    }

    void splash_showsTheProgressAndThePolicy()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        // Uses the scene by its position: the first must stay the splash and the second, used by
        // the next test, the failed start-up. A new scene put before them would break both tests.
        kdstest::shellScenes().at(0).act(rig, stage);
        // The image is dropped here; the texts are read from the items afterwards.
        stage.grab();
        QCOMPARE(textsOf(stage, u"splashTitle"_s), QStringList{u"KDS 厨房显示系统"_s});
        QCOMPARE(textsOf(stage, u"splashMessage"_s), QStringList{u"正在准备网络服务..."_s});
        QObject *bar = stage.find(u"splashProgress"_s).value(0);
        QVERIFY(bar);
        QCOMPARE(bar->property("width").toDouble(), 200.0);
        // Compared with the controller's state instead of a fixed number, so the test holds when
        // the progress steps change.
        QCOMPARE(bar->property("value").toDouble(), rig.init->state().progress);

        // The policy dialog comes up after a delay on the rig's clock, which moves only by hand.
        rig.clock.advance(200);
        stage.grab();
        QCOMPARE(textsOf(stage, u"dialogTitle"_s), QStringList{u"Vazzik辅助收银用户隐私政策协议"_s});
        QCOMPARE(textsOf(stage, u"dialogButton1"_s), QStringList{u"同意"_s});
        // The button of the rendered dialog answers the controller.
        QMetaObject::invokeMethod(stage.find(u"dialogButton1"_s).value(0), "clicked");
        stage.grab();
        // Accepting the policy lets the controller go on to the choice of the mode, and the dialog
        // is gone with it.
        QCOMPARE(rig.router->currentLocation(), u"/kds/select-model"_s);
        QVERIFY(textsOf(stage, u"dialogTitle"_s).isEmpty());
        QCOMPARE(textsOf(stage, u"modeTitle"_s).value(0), u"出品模式(KDS)"_s);
    }

    void splashError_offersTheRetry()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        kdstest::shellScenes().at(1).act(rig, stage);
        stage.grab();
        QCOMPARE(textsOf(stage, u"splashError"_s), QStringList{u"初始化失败: 本地存储无法打开"_s});
        // The error takes the place of the progress message; the two are not shown together.
        QVERIFY(textsOf(stage, u"splashMessage"_s).isEmpty());
        QObject *retry = stage.find(u"retryButton"_s).value(0);
        QVERIFY(retry);
        QCOMPARE(retry->property("text").toString(), u"重试"_s);
        QMetaObject::invokeMethod(retry, "clicked");
        stage.grab();
        // The click goes through the controller: the status is back at initializing and the error
        // text has gone.
        QCOMPARE(rig.init->state().status, KdsInitStatus::initializing);
        QVERIFY(textsOf(stage, u"splashError"_s).isEmpty());
    }

    void selectModel_followsTheLocale_andTheWidth()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/select-model"_s);
        stage.grab();
        QObject *grid = stage.find(u"modeGrid"_s).value(0);
        QVERIFY(grid);
        // The number of columns follows the window's width: 4 at 1280 and 3 at 1000, on the same
        // grid object, which is not built anew.
        QCOMPARE(grid->property("columns").toInt(), 4);
        stage.window()->resize(1000, 720);
        stage.grab();
        QCOMPARE(grid->property("columns").toInt(), 3);
        // The language changes while the page is open, so its bindings have to pick up the new
        // texts without a reload.
        rig.texts.setLangset(u"en-GB"_s);
        stage.grab();
        QCOMPARE(textsOf(stage, u"titleText"_s).value(0), rig.texts.current().text(tk::sel_model_title));
        // The line above would also pass if the lookup itself still gave the Chinese text; this
        // one rules that out.
        QVERIFY(textsOf(stage, u"titleText"_s).value(0) != u"选择系统模式"_s);
    }

    void home_badgeAndBars()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1920, 1080));
        SalesDetail unserved;
        unserved.salesQty = 1;
        unserved.outNum = 1;
        rig.setAuthenticated(true);
        // 120 lines, above the 99 that the badge shows as a number, so it reads 99+.
        rig.setLines(QList<SalesDetail>(120, unserved));
        rig.router->go(u"/kds/home"_s);
        stage.grab();
        QCOMPARE(textsOf(stage, u"homeBadgeText"_s), QStringList{u"99+"_s});
        // Opening the home page starts the refresh once, not once per line or per frame.
        QCOMPARE(rig.refreshStarts, 1);
        // The pickup board takes the whole screen.
        rig.setMode(SysModelType::kqd, u"KQD"_s);
        stage.grab();
        auto *bar = qobject_cast<QQuickItem *>(stage.find(u"homeNavigation"_s).value(0));
        QVERIFY(bar);
        // The bar stays in the item tree and is only hidden, so the test looks at its visibility
        // and not at whether it can be found.
        QVERIFY(!bar->isVisible());
        QCOMPARE(textsOf(stage, u"placeholderText"_s), QStringList{u"KqdFastFoodsPage"_s});
    }

    void drawer_showsTheHead()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        rig.setStaff(u"1001"_s, u"alice"_s);
        rig.router->go(u"/kds/normal"_s);
        AppDrawerController *drawer = stage.openDrawer();
        QVERIFY(drawer);
        stage.grab();
        // The avatar is the first letter of the staff name in upper case: alice gives A.
        QCOMPARE(textsOf(stage, u"drawerAvatar"_s), QStringList{u"A"_s});
        QCOMPARE(textsOf(stage, u"drawerStaffName"_s), QStringList{u"alice"_s});
        // The first entry leads to the settings, and choosing it also closes the drawer.
        drawer->activate(0);
        stage.grab();
        QCOMPARE(rig.router->currentLocation(), u"/kds/settings"_s);
        QVERIFY(!drawer->isOpen());
    }

    void pageThatCannotBeBuilt_showsTheErrorCard()
    {
        // The callback changes the screen registry while the rig is being built, so the route
        // already has its throwing factory when the router goes there.
        kdstest::ShellRig rig([](ScreenRegistry &screens) {
            screens.add(routes::kdsOps, u"core/router/PlaceholderPage.qml"_s,
                        [](const ScreenContext &, const RouteContext &) -> QObject * { throw std::runtime_error("boom"); });
        });
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsOps);
        stage.grab();
        // The size is checked first: first() must not be called on an empty list, and a failed
        // QCOMPARE returns before it.
        QCOMPARE(textsOf(stage, u"cardError"_s).size(), 1);
        // The text of the exception reaches the card, so a page that fails to build shows its
        // reason instead of ending the app.
        QVERIFY(textsOf(stage, u"cardError"_s).first().contains(u"boom"_s));
    }
};

KDS_TEST_CLASS(QmlScreensTest)
#include "qml_screens_test.moc"
