// The shell's screens in the root window offscreen: the host's entry, what the splash, the mode screen, the
// home screen and the drawer show and answer, the kit, dialogs and notices; any QML warning fails the test
// (the route sweep renders every screen and scene at both sizes).
#include "app_entry.h"
#include "await.h"
#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/l10n/kds_locale_helper.h"
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "core/ui/form_model.h"
#include "engine/config/kds_config_notifier.h"
#include "features/settings/kds_settings_controller.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

QStringList textsOf(const kdstest::ShellStage &stage, const QString &objectName)
{
    return stage.visibleTexts(objectName);
}

// A QML file of this test's own folder.
QUrl testQml(const QString &name)
{
    // The path is built from the source folder given at compile time, so these pages are read from
    // disk and need not be part of the application's QML module.
    return QUrl::fromLocalFile(QDir(QString::fromLocal8Bit(KDS_TEST_SOURCE_DIR)).filePath(u"qml/"_s + name));
}

// Walks the visual tree depth first and returns the first match, the root included. It goes by
// childItems() because items made by repeaters and loaders need not be QObject children of the
// item that shows them. A null root gives null, so a failed lookup can be passed on.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// Mouse events are sent in window coordinates, so the centre is mapped from the item to the scene.
// The item must not be null.
QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The controller of a dialog's own content in the tests.
class NoteContent : public DialogContentController
{
    Q_OBJECT
    Q_PROPERTY(QString note READ note CONSTANT)
public:
    QString note() const { return u"请选择数量"_s; }
    // Invokable so that QML can call it. The flag is set before the signal, because closeRequested
    // can close the dialog and resume its caller during the emit.
    Q_INVOKABLE void choose()
    {
        chosen = true;
        Q_EMIT closeRequested(1);
    }
    // Lets the test see that the answer came by way of the QML content calling this object.
    bool chosen = false;
};

} // namespace

class QmlScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Has to run before the first window is created, as the graphics API cannot be changed
    // afterwards. Software rendering needs no GPU, so windows can be grabbed offscreen.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    // Qt Test calls this before each test function, and it must do so: failOnWarning holds for the
    // running function only. The pattern matches any message.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // The host's entry runs the whole start-up and ends with the root window on the splash. Its files go to
    // a temporary folder instead of beside the executable.
    void hostEntry_startsOnTheSplash()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The clock and the folder are declared before the engine and so are destroyed after it.
        // The store factories below capture both by reference, which makes this order necessary.
        merrow::SystemClock clock; // the real start-up's own time
        AppContainer::Platform platform;
        platform.clock = &clock;
        platform.baseDir = dir.path();
        // The stores are given as factories, so they are created when the container asks for them
        // and not while this structure is being filled.
        platform.preferences = [&dir, &clock] {
            return std::make_unique<merrow::FilePreferencesStore>(dir.filePath(u"preferences.json"_s), clock);
        };
        platform.protectedStore = [&dir] {
            return std::make_unique<merrow::KeyFileProtectedStore>(dir.filePath(u"protection.key"_s));
        };
        platform.cloud = CloudSettings{};
        QQmlApplicationEngine engine;
        kdsStartApp(&engine, new AppContainer(std::move(platform), &engine));
        // The window appears after the start-up has gone through the event loop, so the check is
        // retried until it holds or times out.
        QTRY_VERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->title(), u"Vazzik Brolt"_s);
        // The program's icon, 48 x 48.
        QCOMPARE(window->icon().availableSizes(), QList<QSize>{QSize(48, 48)});
        // The root window exists before its first screen does, which is why the splash needs a
        // wait of its own.
        QTRY_VERIFY(window->findChild<QObject *>(u"splashTitle"_s));
        QCOMPARE(window->findChild<QObject *>(u"splashTitle"_s)->property("text").toString(), u"KDS 厨房显示系统"_s);
        // Grabbing forces a frame to be drawn, so a warning raised while painting would also fail
        // the test through init().
        QVERIFY(!window->grabWindow().isNull());
        // The start-up opened its database and its daily log in that folder.
        QVERIFY(!QDir(dir.filePath(u"databases"_s)).isEmpty());
        QVERIFY(!QDir(dir.filePath(u"logs"_s)).isEmpty());
    }

    void splash_showsTheProgressAndThePolicy()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        // The scenes are taken by position: the first one sets up the splash here, and the second
        // one its error in the next test. Reordering the shared list would change what these tests
        // show.
        kdstest::shellScenes().at(0).act(rig, stage);
        stage.grab();
        QCOMPARE(textsOf(stage, u"splashTitle"_s), QStringList{u"KDS 厨房显示系统"_s});
        QCOMPARE(textsOf(stage, u"splashMessage"_s), QStringList{u"正在准备网络服务..."_s});
        QObject *bar = stage.find(u"splashProgress"_s).value(0);
        QVERIFY(bar);
        QCOMPARE(bar->property("width").toDouble(), 200.0);
        // Compared with the controller's own state and not with a number, so the check is on the
        // binding and survives a change in the start-up's steps.
        QCOMPARE(bar->property("value").toDouble(), rig.init->state().progress);

        // The policy dialog is due after a delay on the rig's clock, so the test advances it
        // instead of waiting.
        rig.clock.advance(200);
        stage.grab();
        QCOMPARE(textsOf(stage, u"dialogTitle"_s), QStringList{u"Vazzik辅助收银用户隐私政策协议"_s});
        QCOMPARE(textsOf(stage, u"dialogButton1"_s), QStringList{u"同意"_s});
        // The button of the rendered dialog answers the controller.
        QMetaObject::invokeMethod(stage.find(u"dialogButton1"_s).value(0), "clicked");
        // Draws the frame that follows the answer: by then the dialog has gone and the router has
        // moved on to the mode screen.
        stage.grab();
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
        QVERIFY(textsOf(stage, u"splashMessage"_s).isEmpty());
        QObject *retry = stage.find(u"retryButton"_s).value(0);
        QVERIFY(retry);
        QCOMPARE(retry->property("text").toString(), u"重试"_s);
        // Emits the button's signal by name, so the page's own handler runs without a mouse event.
        QMetaObject::invokeMethod(retry, "clicked");
        stage.grab();
        // The retry is seen in the controller's state as well as on the page: the status is back
        // to initializing and the error text has gone.
        QCOMPARE(rig.init->state().status, KdsInitStatus::initializing);
        QVERIFY(textsOf(stage, u"splashError"_s).isEmpty());
    }

    void selectModel_followsTheLocale_andTheWidth()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/select-model"_s);
        stage.grab();
        // The grid found here is used again after the resize, so the second check proves that the
        // same object adapts and is not merely rebuilt.
        QObject *grid = stage.find(u"modeGrid"_s).value(0);
        QVERIFY(grid);
        QCOMPARE(grid->property("columns").toInt(), 4);
        // Going from 1280 to 1000 wide takes one column away, from 4 to 3.
        stage.window()->resize(1000, 720);
        stage.grab();
        QCOMPARE(grid->property("columns").toInt(), 3);
        rig.texts.setLangset(u"en-GB"_s);
        stage.grab();
        QCOMPARE(textsOf(stage, u"titleText"_s).value(0), rig.texts.current().text(tk::sel_model_title));
        // The line above would also pass if the language had not changed at all, since both sides
        // would still be Chinese. This one rules that out.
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
        // 120 unserved lines take the count past two digits, so the badge shows "99+" instead of
        // the number.
        rig.setLines(QList<SalesDetail>(120, unserved));
        rig.router->go(u"/kds/home"_s);
        stage.grab();
        QCOMPARE(textsOf(stage, u"homeBadgeText"_s), QStringList{u"99+"_s});
        // The home screen and the board it shows each (re)start the refresh.
        QCOMPARE(rig.refreshStarts, 2);
        // The pickup board takes the whole screen.
        rig.setMode(SysModelType::kqd, u"KQD"_s);
        stage.grab();
        auto *bar = qobject_cast<QQuickItem *>(stage.find(u"homeNavigation"_s).value(0));
        QVERIFY(bar);
        // The navigation bar is hidden and not removed: it is still found by name, so its
        // visibility has to be tested.
        QVERIFY(!bar->isVisible());
        QVERIFY(!stage.find(u"pickupAppBar"_s).isEmpty());
        QVERIFY(textsOf(stage, u"placeholderText"_s).isEmpty());
    }

    void drawer_showsTheHead()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        // The avatar is taken from the staff name, not from the number "1001": "alice" gives the
        // capital letter A.
        rig.setStaff(u"1001"_s, u"alice"_s);
        rig.router->go(u"/kds/normal"_s);
        AppDrawerController *drawer = stage.openDrawer();
        QVERIFY(drawer);
        stage.grab();
        QCOMPARE(textsOf(stage, u"drawerAvatar"_s), QStringList{u"A"_s});
        QCOMPARE(textsOf(stage, u"drawerStaffName"_s), QStringList{u"alice"_s});
        // The first entry of the drawer leads to the settings; choosing it also closes the drawer,
        // without a separate call.
        drawer->activate(0);
        stage.grab();
        QCOMPARE(rig.router->currentLocation(), u"/kds/settings"_s);
        QVERIFY(!drawer->isOpen());
    }

    // A language chosen on the settings screen is what its picker reads, in the labels of that language: the
    // new labels used to put the picker back on its first entry ("随系统语言", "Follow System").
    void languagePicker_readsTheChosenLanguage()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsSettings);
        stage.grab();
        // The controller is taken from the current route, so it is the one that the rendered page
        // is bound to.
        auto *settings = qobject_cast<KdsSettingsController *>(rig.router->current()->controller());
        QVERIFY(settings);
        // The language group is looked up by its title in the current language, so the test does
        // not depend on the order of the groups.
        const QVariantList groups = settings->groups();
        for (int i = 0; i < groups.size(); ++i)
            if (groups.at(i).toMap().value(u"title"_s).toString() == rig.texts.current().text(tk::settings_language))
                settings->selectGroup(i);
        stage.grab();
        // A group can have sections that are not forms, so the search takes the form that really
        // has a LANGSET row.
        FormModel *form = nullptr;
        for (QObject *section : settings->sections())
            if (auto *f = qobject_cast<FormModel *>(section); f && f->row(u"LANGSET"_s))
                form = f;
        QVERIFY(form);
        // Choice boxes of other rows may exist without being shown, so they are filtered by
        // visibility; exactly one must be left before it is taken as the language picker.
        QList<QObject *> boxes;
        for (QObject *box : stage.find(u"formChoiceBox"_s))
            if (qobject_cast<QQuickItem *>(box)->isVisible())
                boxes.append(box);
        QCOMPARE(boxes.size(), 1);
        // The same box is read after each change of language. Looking it up anew could return a
        // fresh one and miss a picker that lost its choice when its labels were replaced.
        QObject *box = boxes.first();
        QCOMPARE(box->property("displayText").toString(), KdsLocaleHelper::followSystemLabel(&rig.texts.current()));

        // Ending on "zh" tests the way back too. Each name is expected in the language just
        // chosen, not in the one that was active before.
        for (const QString &code : {u"en"_s, u"ja"_s, u"zh"_s}) {
            const QString langset = KdsLocaleHelper::toLangset(code);
            // The form takes a choice as an index, so the language setting is first turned into
            // its position among the options.
            form->edit(u"LANGSET"_s, int(KdsLocaleHelper::langsetOptions().indexOf(langset)));
            stage.grab();
            QCOMPARE(rig.config->state().langset, langset);
            QCOMPARE(box->property("displayText").toString(), KdsLocaleHelper::displayName(code));
        }
    }

    void pageThatCannotBeBuilt_showsTheErrorCard()
    {
        // The rig lets a test add screens of its own. This one uses a page that does exist, so the
        // failure comes from the controller's factory throwing and not from the QML.
        kdstest::ShellRig rig([](ScreenRegistry &screens) {
            screens.add(
                u"/kds/boom"_s, u"boom"_s, u"core/router/PlaceholderPage.qml"_s,
                [](const ScreenContext &, const RouteContext &) -> QObject * { throw std::runtime_error("boom"); });
        });
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/boom"_s);
        stage.grab();
        // The exception does not leave go(): the router shows one error card, and the exception's
        // text is part of it.
        QCOMPARE(textsOf(stage, u"cardError"_s).size(), 1);
        QVERIFY(textsOf(stage, u"cardError"_s).first().contains(u"boom"_s));
    }

    // A page whose QML is missing shows the error card, logged, and the back arrow leaves it; a dialog whose
    // own component is missing shows the error in its place and can still be answered.
    void pageOrDialogWhoseQmlCannotLoad_isShownAsAnError()
    {
        kdstest::ShellRig rig;
        // Past the registry, which refuses a file the module lacks: what an installation missing a file shows.
        QVERIFY(rig.router->registerScreen(u"/kds/broken"_s, u"broken"_s,
                                           QUrl(u"qrc:/qt/qml/Kds/core/router/NoSuchPage.qml"_s)));
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsAbout);
        // Pushed on top of the about page, so that there is a screen underneath for pop() to
        // return to.
        rig.router->push(u"/kds/broken"_s);
        stage.grab();
        QCOMPARE(textsOf(stage, u"cardError"_s).size(), 1);
        // The card names the file that could not be loaded. On failure the actual text of the card
        // is printed.
        QVERIFY2(textsOf(stage, u"cardError"_s).first().contains(u"NoSuchPage.qml"_s),
                 qPrintable(textsOf(stage, u"cardError"_s).first()));
        QVERIFY(rig.logs->contains(u"[ROUTER] 页面加载失败: /kds/broken"_s));
        QVERIFY(rig.router->pop());
        stage.grab();
        QCOMPARE(rig.router->currentLocation(), routes::kdsAbout);

        DialogOptions options;
        options.kind = u"Broken"_s;
        options.title = u"标题"_s;
        options.component = QUrl(u"qrc:/qt/qml/Kds/core/ui/NoSuchContent.qml"_s);
        // The failed content does not take the dialog's own buttons with it, so the close button
        // below can still answer.
        options.buttons = {DialogButton{u"关闭"_s}};
        auto closed = kdstest::shot(rig.dialogs.open(std::move(options)));
        stage.grab();
        QCOMPARE(textsOf(stage, u"dialogContentError"_s).size(), 1);
        QVERIFY(textsOf(stage, u"dialogContentError"_s).first().contains(u"NoSuchContent.qml"_s));
        QVERIFY(rig.logs->contains(u"[UI] 弹窗内容无法加载: Broken"_s));
        // Picks the button by its text, which also proves that the button is there.
        QVERIFY(rig.answer(u"关闭"_s));
        QTRY_VERIFY(closed.isCompleted());
    }

    // Every kit component drawn in its main states; each reports its own taps, and a button on a card
    // takes its press from the card.
    void kit_drawsEveryComponent_andReportsTaps()
    {
        QQmlEngine engine;
        kdsRegisterQmlModule(&engine);
        // Declared after the engine and before the gallery's root object, so the root, whose
        // bindings read the theme, is destroyed first.
        AppTheme theme(nullptr);
        AppTheme::install(&engine, &theme);
        QQmlComponent component(&engine, testQml(u"KitGallery.qml"_s));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        // Asks for more than 500 drawn pixels, so an empty window does not pass as a rendered one.
        QVERIFY(kdstest::drawnPixels(window->grabWindow()) > 500);
        QQuickItem *content = window->contentItem();

        // Sends a real mouse click to the item's centre instead of invoking its signal, so
        // stacking and press handling are tested as well. A failed check inside returns from the
        // lambda, and the log comparison afterwards then fails too.
        const auto tap = [&](const QString &name) {
            QQuickItem *item = itemNamed(content, name);
            QVERIFY2(item && item->isVisible(), qPrintable(name));
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
        };
        tap(u"filledButton"_s);
        tap(u"textButton"_s);
        tap(u"card"_s);
        // The button lies on the card tapped just before. If its press also reached the card, the
        // log would hold a second "card" entry.
        tap(u"cardButton"_s);
        tap(u"chip"_s);
        tap(u"navTab1"_s);
        tap(u"stageTab0"_s);
        QCOMPARE(root->property("log").toString(), u"filled;text;card;cardButton;chip;nav1;stage0;"_s);

        // A long press is not also a tap.
        const int holdMs = QGuiApplication::styleHints()->mousePressAndHoldInterval();
        // The interval is shortened to 100 ms so that the 200 ms wait below is safely a long
        // press. It is a setting of the whole application, so the old value is put back after the
        // release.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(100);
        // Clears the entries of the earlier taps, so the comparison below sees what this press
        // alone reports.
        root->setProperty("log", QString());
        QQuickItem *card = itemNamed(content, u"card"_s);
        // Pressed and released at the same point, so the gesture cannot be taken for a drag.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, card->mapToScene(QPointF(20, 20)).toPoint());
        QTest::qWait(200);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, card->mapToScene(QPointF(20, 20)).toPoint());
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(holdMs);
        QCOMPARE(root->property("log").toString(), u"cardLong;"_s);

        // The badge shows on its own tab only.
        QQuickItem *badgeText = itemNamed(content, u"navBadgeText"_s);
        QVERIFY(badgeText && badgeText->isVisible());
        QCOMPARE(badgeText->property("text").toString(), u"7"_s);
        int shownBadges = 0;
        // The badge is searched for inside each tab and not in the window, because a search from
        // the top would stop at the first one. A missing badge and a hidden one both count as 0.
        for (QQuickItem *tabItem : {itemNamed(content, u"navTab0"_s), itemNamed(content, u"navTab1"_s)}) {
            QQuickItem *badge = itemNamed(tabItem, u"navBadge"_s);
            shownBadges += badge && badge->isVisible() ? 1 : 0;
        }
        QCOMPARE(shownBadges, 1);
    }

    // A dialog that carries its own component: rendered with its controller, answered through it, and
    // torn down without a warning once it closes.
    void dialogWithComponent_rendersItsContent_andAnswersThroughIt()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        auto note = makeDialogController<NoteContent>();
        DialogOptions options;
        options.title = u"数量"_s;
        options.component = testQml(u"NoteContent.qml"_s);
        // The pointer is copied, so the test keeps a share in the controller and can read it after
        // the dialog has closed.
        options.controller = note;
        // One button means that 0 is the only position a button could answer with. The 1 awaited
        // below can therefore only come from the controller, whose answer is not bound to the
        // button list.
        options.buttons = {{u"取消"_s, DialogButtonStyle::text}};
        auto task = rig.dialogs.open(std::move(options));
        stage.grab();
        QCOMPARE(textsOf(stage, u"dialogTitle"_s), QStringList{u"数量"_s});
        QCOMPARE(textsOf(stage, u"contentNote"_s), QStringList{u"请选择数量"_s});
        QObject *chip = stage.find(u"contentChip"_s).value(0);
        QVERIFY(chip);
        // Emits the chip's signal; the QML handler then calls choose(), which sets the flag and
        // asks to close with 1.
        QMetaObject::invokeMethod(chip, "tapped");
        QVERIFY(task.isReady());
        QCOMPARE(kdstest::awaitTask(std::move(task)), std::optional<int>(1));
        QVERIFY(note->chosen);
        // Gives up the test's share before the next frames are drawn. Content that still read its
        // controller during the teardown would raise a QML warning, and init() makes that a
        // failure.
        note.reset();
        stage.grab();
        stage.grab();
        QVERIFY(textsOf(stage, u"contentNote"_s).isEmpty());
        QCOMPARE(rig.dialogs.openCount(), 0);
    }

    void notice_showsAtTheFoot_untilItsTimeIsUp()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/select-model"_s);
        rig.dialogs.showNotice({.text = u"打印失败（厨房）：打印机1：连接超时"_s,
                                .tone = NoticeTone::error,
                                .icon = u"print_disabled"_s,
                                .durationMs = 3000});
        stage.grab();
        QCOMPARE(textsOf(stage, u"noticeText"_s), QStringList{u"打印失败（厨房）：打印机1：连接超时"_s});
        // Advances by exactly the notice's duration: at 3000 ms it is already gone, not one tick
        // later.
        rig.clock.advance(3000);
        stage.grab();
        QVERIFY(textsOf(stage, u"noticeText"_s).isEmpty());
    }
};

KDS_TEST_CLASS(QmlScreensTest)
#include "qml_screens_test.moc"
