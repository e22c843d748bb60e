// The login screen as a person sees it: the start-up through the host's entry to the login screen and on
// to the working mode's screen against the fake cashier, and the rendered page (layout by width, status
// line by link state, language, masked password) in the root window offscreen; any QML warning fails.
#include "app_entry.h"
#include "composition/app_container.h"
#include "core/l10n/kds_text_keys.h"
#include "core/router/router.h"
#include "engine/config/kds_config_notifier.h"
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/login/kds_login_controller.h"
#include "golden/golden.h"
#include "link/discovery/mdns_scanner.h"
#include "mdns_fakes/fake_mdns_transport.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"
#include "platform_fakes/fake_system.h"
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

QQuickItem *itemOf(const kdstest::ShellStage &stage, const QString &objectName)
{
    for (QObject *found : stage.find(objectName)) {
        if (auto *item = qobject_cast<QQuickItem *>(found); item && item->isVisible())
            return item;
    }
    return nullptr;
}

QString textOf(const kdstest::ShellStage &stage, const QString &objectName)
{
    QQuickItem *item = itemOf(stage, objectName);
    return item ? item->property("text").toString() : QString();
}

KdsLoginController *loginOf(kdstest::ShellRig &rig)
{
    return qobject_cast<KdsLoginController *>(rig.router->current()->controller());
}

QObject *findIn(QQuickWindow *window, const QString &objectName)
{
    QList<QObject *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QObject *next = pending.takeFirst();
        if (next->objectName() == objectName) {
            if (auto *item = qobject_cast<QQuickItem *>(next); !item || item->isVisible())
                return next;
        }
        pending.append(next->children());
        if (auto *item = qobject_cast<QQuickItem *>(next)) {
            for (QQuickItem *child : item->childItems())
                pending.append(child);
        }
    }
    return nullptr;
}

// A frame as the cashier PC received it, checked to be the compact text of its JSON so that the golden holds
// the bytes; a compressed payload is kept as what it inflates to.
Json receivedFrame(const kdstest::FakeFrame &frame)
{
    if (merrow::jsonDump(frame.json) != frame.text)
        return QString(u"not the compact text of its JSON: "_s + frame.text);
    Json json = frame.json;
    if (frame.compressed)
        json["data"] = Json{{"compressed", true}, {"content", frame.content}};
    return json;
}

} // namespace

class LoginScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // The whole road through the host's entry: the splash, the login screen, Connect to the fake cashier,
    // the staff code and password typed, LOGIN, and the kitchen board's route.
    void hostEntry_splashThenLoginThenTheModeScreen()
    {
        kdstest::FakeCashier cashier(merrow::SystemClock::instance());
        kdstest::FakeRestaurant restaurant(merrow::SystemClock::instance(), 2);
        restaurant.install(cashier);
        QVERIFY(cashier.listen());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        kdstest::FakeMdnsTransport::Shared lan;
        AppContainer::Platform platform;
        platform.baseDir = dir.path();
        platform.preferences = [] {
            auto prefs = std::make_unique<merrow::MemoryPreferencesStore>();
            // A kitchen display that has been set up before: its mode chosen and the policy accepted.
            prefs->setString(u"kds_config"_s, u"{\"SYS_MODEL_TYPE\":\"SysModelType.kds\",\"SYS_MODEL_KEY\":\"KDS\"}"_s);
            prefs->setBool(u"privacy_policy_agreed"_s, true);
            return prefs;
        };
        platform.protectedStore = [&dir] {
            return std::make_unique<merrow::KeyFileProtectedStore>(dir.filePath(u"protection.key"_s));
        };
        platform.mdnsTransport = [&lan] { return std::make_unique<kdstest::FakeMdnsTransport>(lan); };
        platform.signatureVerifier = [] { return std::make_unique<kdstest::FakeSignatureVerifier>(); };
        platform.cashierPort = cashier.port();
        platform.cloud = CloudSettings{};
        QQmlApplicationEngine engine;
        auto *container = new AppContainer(std::move(platform), &engine);
        kdsStartApp(&engine, container);
        QTRY_VERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QTRY_VERIFY(findIn(window, u"splashTitle"_s));

        // The splash hands over to the login screen.
        QTRY_VERIFY_WITH_TIMEOUT(findIn(window, u"loginCard"_s), 5000);
        Router *router = container->findChild<Router *>();
        QVERIFY(!router || router->currentLocation() == u"/kds/login"_s);
        QCOMPARE(findIn(window, u"loginModeName"_s)->property("text").toString(), u"出品模式"_s);

        // The address typed, then Connect.
        QObject *address = findIn(window, u"addressField"_s);
        QVERIFY(address);
        QMetaObject::invokeMethod(address, "edited", Q_ARG(QString, u"127.0.0.1"_s));
        QMetaObject::invokeMethod(findIn(window, u"connectButton"_s), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(findIn(window, u"connectButton"_s)->property("text").toString(), u"已连接"_s, 5000);

        QMetaObject::invokeMethod(findIn(window, u"staffCodeField"_s), "edited",
                                  Q_ARG(QString, kdstest::FakeRestaurant::staffCode));
        QMetaObject::invokeMethod(findIn(window, u"passwordField"_s), "edited",
                                  Q_ARG(QString, kdstest::FakeRestaurant::password));
        QMetaObject::invokeMethod(findIn(window, u"loginButton"_s), "clicked");

        // The login screen gives way to the kitchen board's route; the display state is logged in.
        QTRY_VERIFY_WITH_TIMEOUT(!findIn(window, u"loginCard"_s), 5000);
        QVERIFY(container->state().state().isAuthenticated);
        QVERIFY(container->state().state().staff);
        QCOMPARE(container->state().state().staff->staffName, std::optional<QString>(u"张师傅"_s));
        QCOMPARE(container->config().state().savedIp, u"127.0.0.1"_s);
        // The kitchen board shows, over the data the login loaded.
        QTRY_VERIFY(findIn(window, u"viewTabs"_s));
        QVERIFY(!cashier.requests(u"LOADDATA"_s).isEmpty());
        QCOMPARE(cashier.requests(u"LOGIN"_s).size(), 1);
    }

    // What a cashier PC receives of a login through the production screens and link, byte for byte: the LOGIN
    // request and the envelope of the first load after it. Both report the application's version, "1.0.3",
    // which a cashier PC may decide by: it never follows the installed package's version.
    void frames_theLoginAndTheFirstLoad_asTheCashierReceivesThem()
    {
        kdstest::FakeCashier cashier(merrow::SystemClock::instance());
        kdstest::FakeRestaurant restaurant(merrow::SystemClock::instance(), 2);
        restaurant.install(cashier);
        QVERIFY(cashier.listen());
        kdstest::ShellRig rig({},
                              [&cashier](AppContainer::Platform &platform) { platform.cashierPort = cashier.port(); });
        KdsConfig config = rig.config->state();
        config.sysModelKey = u"KDS"_s;
        config.deviceId = u"DEV1"_s;
        rig.config->setState(config);
        // Every request is sent at this wall time, so the frames' times and ids stay the same.
        rig.clock.setWallTime(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));
        rig.router->go(u"/kds/login"_s);
        KdsLoginController *login = loginOf(rig);
        QVERIFY(login);
        login->setAddress(u"127.0.0.1"_s);
        login->setStaffCode(kdstest::FakeRestaurant::staffCode);
        login->setPassword(kdstest::FakeRestaurant::password);
        login->login();
        QTRY_VERIFY_WITH_TIMEOUT(!cashier.requests(u"LOADDATA"_s).isEmpty(), 5000);

        QCOMPARE(cashier.requests(u"LOGIN"_s).size(), 1);
        KDS_VERIFY_GOLDEN(u"frame_login"_s, receivedFrame(cashier.requests(u"LOGIN"_s).first()));
        KDS_VERIFY_GOLDEN(u"frame_first_load"_s, receivedFrame(cashier.requests(u"LOADDATA"_s).first()));
    }

    // Below 520 logical pixels the Connect button goes under the address field at full width.
    void layout_connectButtonByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("under");
        QTest::newRow("519") << 519 << true;
        QTest::newRow("520") << 520 << false;
        QTest::newRow("1280") << 1280 << false;
    }
    void layout_connectButtonByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, under);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(width, 900));
        rig.router->go(u"/kds/login"_s);
        stage.grab();
        QQuickItem *field = itemOf(stage, u"addressField"_s);
        QQuickItem *button = itemOf(stage, u"connectButton"_s);
        QVERIFY(field && button);
        const QRectF f = field->mapRectToScene(field->boundingRect());
        const QRectF b = button->mapRectToScene(button->boundingRect());
        if (under) {
            QVERIFY(b.top() >= f.bottom());
            QCOMPARE(b.width(), f.width());
        } else {
            QVERIFY(b.left() >= f.right());
            QVERIFY(b.top() < f.bottom());
        }
    }

    // The status line by the link's state, first match; hidden when connected (unless reconnecting).
    void statusLine_byConnectionState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("circuitOpen");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        using S = WsConnectionState;
        QTest::newRow("breaker pause over connecting")
            << int(S::connecting) << true << QString() << u"网络不稳定，暂停重连中..."_s;
        QTest::newRow("connected: no line") << int(S::connected) << false << QString() << QString();
        QTest::newRow("connecting") << int(S::connecting) << false << QString() << u"连接中..."_s;
        QTest::newRow("reconnecting") << int(S::reconnecting) << false << QString() << u"重连中..."_s;
        QTest::newRow("disconnected with error")
            << int(S::disconnected) << false << u"服务器连接失败，已重试 10 次"_s << u"服务器连接失败，已重试 10 次"_s;
        QTest::newRow("disconnected") << int(S::disconnected) << false << QString() << u"未连接"_s;
    }
    void statusLine_byConnectionState()
    {
        QFETCH(int, state);
        QFETCH(bool, circuitOpen);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/login"_s);
        KdsConnectionState next = rig.connection.state();
        next.connectionState = WsConnectionState(state);
        next.circuitOpen = circuitOpen;
        next.errorMessage = error.isEmpty() ? std::nullopt : std::optional<QString>(error);
        rig.connection.setState(next);
        stage.grab();
        QCOMPARE(textOf(stage, u"connectionStatus"_s), shown);
        if (!shown.isEmpty()) {
            const QColor ink = itemOf(stage, u"connectionStatus"_s)->property("color").value<QColor>();
            QCOMPARE(ink == AppTheme::orange(), WsConnectionState(state) == WsConnectionState::reconnecting);
        }
    }

    // A link that drops while the screen is open: Connect turns back and the error shows in red.
    void linkDrop_showsTheErrorUnderThePassword()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.connection.setState(rig.connection.state().copyWith({.connectionState = WsConnectionState::connected}));
        rig.router->go(u"/kds/login"_s);
        stage.grab();
        QCOMPARE(textOf(stage, u"connectButton"_s), u"已连接"_s);
        QVERIFY(textOf(stage, u"loginError"_s).isEmpty());
        rig.connection.setState(rig.connection.state().copyWith(
            {.connectionState = WsConnectionState::disconnected, .errorMessage = u"服务器连接断开"_s}));
        stage.grab();
        stage.grab();
        QCOMPARE(textOf(stage, u"connectButton"_s), u"连接"_s);
        QCOMPARE(textOf(stage, u"loginError"_s), u"服务器连接断开"_s);
    }

    // The language menu re-labels the whole screen at once, for every language it offers.
    void language_relabelsAtOnce()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/login"_s);
        stage.grab();
        KdsLoginController *login = loginOf(rig);
        QVERIFY(login);
        const QVariantList options = login->languages();
        QCOMPARE(options.size(), 16);
        QSet<QString> loginTexts;
        for (const QVariant &option : options) {
            const QString value = option.toMap().value(u"value"_s).toString();
            login->chooseLanguage(value);
            stage.grab();
            QCOMPARE(rig.config->state().langset, value);
            QCOMPARE(textOf(stage, u"loginButton"_s), rig.texts.current().text(tk::login));
            QCOMPARE(textOf(stage, u"languageButton"_s), login->langsetLabel());
            QCOMPARE(textOf(stage, u"connectButton"_s), rig.texts.current().text(tk::connect));
            loginTexts.insert(textOf(stage, u"loginButton"_s));
        }
        // The languages really differ on screen (the system's language and its own entry may agree).
        QVERIFY(loginTexts.size() >= 10);
    }

    // The address field's keypad: Escape closes it, Enter in the field connects (here the empty address is
    // refused, which shows that Connect ran) and puts the keypad away.
    void addressKeypad_escapeClosesEnterConnects()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/login"_s);
        stage.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.window()));
        stage.grab();
        QObject *field = stage.find(u"addressField"_s).value(0);
        QVERIFY(field);
        loginOf(rig)->setAddress(QString());
        QQuickItem *input = field->findChild<QQuickItem *>(u"keyboardFieldInput"_s);
        QVERIFY(input);
        input->forceActiveFocus();
        QVERIFY(QMetaObject::invokeMethod(field, "open"));
        QTRY_VERIFY(field->property("keypadOpen").toBool());
        QTest::keyClick(stage.window(), Qt::Key_Escape);
        QTRY_VERIFY(!field->property("keypadOpen").toBool());
        QVERIFY(loginOf(rig)->addressError().isEmpty());

        QVERIFY(QMetaObject::invokeMethod(field, "open"));
        QTRY_VERIFY(field->property("keypadOpen").toBool());
        input->forceActiveFocus();
        QTest::keyClick(stage.window(), Qt::Key_Return);
        QTRY_COMPARE(loginOf(rig)->addressError(), rig.texts.current().text(tk::enter_server_address));
        QTRY_VERIFY(!field->property("keypadOpen").toBool());
    }

    // A choice in the language menu closes it.
    void languageMenu_closesAfterAChoice()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/login"_s);
        stage.grab();
        const QList<QObject *> menus = stage.find(u"languageMenu"_s);
        QCOMPARE(menus.size(), 1);
        QObject *menu = menus.first();
        QVERIFY(QMetaObject::invokeMethod(menu, "open"));
        QTRY_VERIFY(menu->property("opened").toBool());
        const QVariantList options = loginOf(rig)->languages();
        qsizetype index = -1;
        for (qsizetype i = 0; i < options.size() && index < 0; ++i)
            if (options.at(i).toMap().value(u"value"_s).toString().startsWith(u"en"_s))
                index = i;
        QVERIFY(index >= 0);
        QQuickItem *english = nullptr;
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, english), Q_ARG(int, int(index))));
        QVERIFY(english);
        QVERIFY(QMetaObject::invokeMethod(english, "triggered"));
        QCOMPARE(rig.config->state().langset, options.at(index).toMap().value(u"value"_s).toString());
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // A wrong address is said once, under the address field, wrapped inside the card at both review sizes
    // (the line under the password would only repeat it).
    void addressError_showsOnceInsideTheCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void addressError_showsOnceInsideTheCard()
    {
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        rig.router->go(u"/kds/login"_s);
        stage.grab();
        KdsLoginController *login = loginOf(rig);
        login->setAddress(u"192.168.1"_s);
        login->connectToServer();
        stage.grab();
        const QString error = rig.texts.current().text(tk::ip_format_incomplete);
        QCOMPARE(login->addressError(), error);
        QCOMPARE(textOf(stage, u"keyboardFieldError"_s), error);
        QVERIFY(textOf(stage, u"loginError"_s).isEmpty());
        QQuickItem *card = itemOf(stage, u"loginCard"_s);
        QQuickItem *shown = itemOf(stage, u"keyboardFieldError"_s);
        QVERIFY(card && shown);
        // The text wraps within the label, and the label lies within the card.
        const QRectF inside = card->mapRectToScene(card->boundingRect());
        QVERIFY2(inside.contains(shown->mapRectToScene(shown->boundingRect())),
                 qPrintable(u"%1 wide of %2"_s.arg(shown->width()).arg(inside.width())));
        QVERIFY(shown->property("contentWidth").toReal() <= shown->width() + 0.5);
    }

    // The LAN search hides the subnet hint while it runs; the line keeps its room, so 登录 stays where a
    // finger is about to tap it when the search ends.
    void loginButton_staysPutWhenTheLanSearchEnds()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1920, 1080));
        KdsConfig config = rig.config->state();
        config.savedIp = u"192.168.1.20"_s;
        rig.config->setState(config);
        rig.router->go(u"/kds/login"_s);
        stage.grab();
        KdsLoginController *login = loginOf(rig);
        QTRY_VERIFY(login->scanning());
        stage.grab();
        QVERIFY(login->subnetHintText().isEmpty());
        QQuickItem *button = itemOf(stage, u"loginButton"_s);
        QVERIFY(button);
        const QPointF during = button->mapToScene(QPointF(0, 0));
        rig.clock.advance(mdns::MdnsScanner::kLookupMs);
        QTRY_VERIFY(!login->scanning());
        stage.grab();
        QVERIFY(!login->subnetHintText().isEmpty());
        QCOMPARE(textOf(stage, u"subnetHint"_s), login->subnetHintText());
        QCOMPARE(button->mapToScene(QPointF(0, 0)), during);
    }

    // The password shows masked: its text is never drawn.
    void password_isMasked()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.router->go(u"/kds/login"_s);
        loginOf(rig)->setPassword(u"s3cret-77"_s);
        stage.grab();
        QQuickItem *field = itemOf(stage, u"passwordField"_s);
        QVERIFY(field);
        QObject *input = nullptr;
        for (QObject *candidate : stage.find(u"keyboardFieldInput"_s)) {
            if (qobject_cast<QQuickItem *>(candidate) && field->isAncestorOf(qobject_cast<QQuickItem *>(candidate)))
                input = candidate;
        }
        QVERIFY(input);
        QCOMPARE(input->property("text").toString(), u"s3cret-77"_s);
        QVERIFY(!input->property("displayText").toString().contains(u"s3cret"_s));
        QCOMPARE(input->property("displayText").toString().size(), 9);
    }
};

KDS_TEST_CLASS(LoginScreenTest)
#include "login_screen_test.moc"
