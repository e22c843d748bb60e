// The login flow against the fake cashier on loopback, with the manual clock: logging in, storing what the
// reply carries, the Connect button, the automatic login and the screen's view of the link.
#include "await.h"
#include "features/login/kds_login_rules.h"
#include "login_rig.h"
#include "test_json.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The tests search the log for this text, so it has to be distinctive enough not to turn up there
// by chance.
const QString kPassword = u"pw-7f3a9c"_s;

// A reply with the awkward cases built in: a numeric staff id, a time difference with a fraction,
// a repeated caption key, entries that lack the key or the value, and an entry that is no map. The
// first test traces what becomes of each.
Json fullReply()
{
    return R"({
        "version": "V0.01.100",
        "differenceTime": 1500.7,
        "staff": {"id": 7, "staffCode": "1001", "staffName": "王厨"},
        "cashier": {"id": "c1", "staffCode": "9001", "staffName": "收银一"},
        "store": {"storeName": "一号店", "storeSysCode": "S1"},
        "pos_printer": [{"id": "p1", "printerName": "后厨"}, {"id": "p2", "printerName": "吧台"}],
        "storeParam": {"adsSetting": [
            {"paramKey": "kdsQueueQueuing", "paramValue": "排队中"},
            {"paramKey": "kdsQueueQueuing", "paramValue": "排队中2"},
            {"paramKey": "kdsQueueMaking"},
            {"paramValue": "孤值"},
            "not a map",
            {"paramKey": "kdsQueueNotityContent", "paramValue": "请留意"}
        ]}
    })"_json_o;
}

} // namespace

// A test sets up a LoginRig, scripts the fake cashier, opens the controller, fills in the fields
// and passes the controller's task to rig.finish. The outcome is then read from what the rig
// holds: display state, settings, router, recorded dialogs, logs and the requests the cashier
// received. Saved settings and an open link that the screen should find at its start have to be in
// place before rig.open().
class LoginFlowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // On an open socket to the address in the field, LOGIN goes out on it: no dialog, no reconnect. The
    // reply is stored, the settings saved (awaited) before the engine's load, and the board opens.
    void login_onTheOpenSocket_storesTheReply_andOpensTheBoard()
    {
        LoginRig rig;
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::ok(fullReply()));
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        c.setAddress(u" 127.0.0.1 "_s);
        c.setStaffCode(u"1001"_s);
        c.setPassword(kPassword);
        QString savedAtLoad;
        // The caption is copied at the moment the engine loads. Checking the settings after the
        // login would not show whether they were stored before or after the load.
        rig.onLoadData = [&rig, &savedAtLoad] { savedAtLoad = rig.configNotifier().state().kdsQueueQueuing; };
        // The clock is manual, so the time read here can be compared exactly with the loginNowTime
        // in the request.
        const qint64 sentAt = rig.clock.nowMs();
        // Created after the link is up and the screen is open, so that the count covers the login
        // alone.
        QSignalSpy published(&rig.state, &KdsStateNotifier::changed);
        QVERIFY(rig.finish(c.handleLogin()));

        // The reply reaches the display state in one publish, the login done in another.
        QCOMPARE(published.count(), 2);
        QVERIFY(rig.dialogs.calls.isEmpty());
        // The one connection is that of connectLink(); a second would mean that the login had
        // reconnected.
        QCOMPARE(rig.cashier.connectionCount(), 1);
        const Json content = rig.loginContent();
        // The whole content is compared, so a field added to the request or dropped from it fails
        // here.
        QCOMPARE(content,
                 Json({{"staffCode", "1001"},
                       {"password", kPassword.toStdString()},
                       {"loginNowTime", sentAt},
                       {"platform", {{"deviceType", "KDS"}, {"version", "1.0.3"}}}}));
        const KdsState &s = rig.state.state();
        QCOMPARE(s.pcDeviceVersion, std::optional<QString>(u"V0.01.100"_s));
        // The fraction is cut off, not rounded: 1500.7 becomes 1500, where rounding would give
        // 1501.
        QCOMPARE(s.differenceTime, 1500);
        // The id came as the number 7 and is kept as text.
        QCOMPARE(s.staff, std::optional<Staff>(Staff{u"7"_s, u"1001"_s, u"王厨"_s}));
        QCOMPARE(s.cashier, std::optional<Staff>(Staff{u"c1"_s, u"9001"_s, u"收银一"_s}));
        QCOMPARE(s.store->storeName.form, std::optional<QString>(u"一号店"_s));
        QCOMPARE(s.posPrinterList.size(), 2);
        QVERIFY(s.isAuthenticated);
        const KdsConfig &config = rig.configNotifier().state();
        QCOMPARE(config.savedStaffCode, u"1001"_s);
        QCOMPARE(config.savedPassword, kPassword);
        QCOMPARE(config.savedIp, u"127.0.0.1"_s);
        // A later entry of the same key wins; an entry with one of the two keys is skipped.
        QCOMPARE(config.kdsQueueQueuing, u"排队中2"_s);
        // The reply names this key without a value and does not name the calling caption at all,
        // so both keep their defaults.
        QCOMPARE(config.kdsQueueMaking, u"制作"_s);
        QCOMPARE(config.kdsQueueCalling, u"取餐"_s);
        QCOMPARE(config.kdsQueueNotity, u"请留意"_s);
        QCOMPARE(rig.loadDataCalls, 1);
        QCOMPARE(savedAtLoad, u"排队中2"_s);
        QCOMPARE(rig.router.currentLocation(), u"/kds/normal"_s);
        QCOMPARE(rig.connection.state().connectionState, WsConnectionState::connected);
        QCOMPARE(rig.printerChecks, 1);
        QVERIFY(!c.loginRunning());
        QVERIFY(rig.logs->contains(u"[LOGIN] 开始登录"_s));
        const auto ok = rig.logs->matching(u"[LOGIN] 登录成功"_s);
        QCOMPARE(ok.size(), 1);
        QCOMPARE(ok[0].data->at("staffName"), "王厨");
        // The password appears in no log line and not in the stored settings text.
        QVERIFY(!rig.logs->anywhere(kPassword));
        // The settings state holds the password as typed, as checked above, but the text written
        // to the preferences must not contain it.
        QVERIFY(!rig.prefs.getString(u"kds_config"_s).value_or(QString()).contains(kPassword));
        QVERIFY(rig.uncaught.isEmpty());
    }

    void login_ignoredWhileRunning_orWithABlankStaffCode()
    {
        LoginRig rig;
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        // Blanks alone count as no staff code.
        c.setStaffCode(u"   "_s);
        QVERIFY(rig.finish(c.handleLogin()));
        QCOMPARE(c.loginError(), u"请输入员工编号"_s);
        // The staff code is checked before the login counts as started, so there is no start line
        // in the log and no connection to the cashier.
        QVERIFY(!rig.logs->contains(u"[LOGIN] 开始登录"_s));
        QCOMPARE(rig.cashier.connectionCount(), 0);
    }

    void login_withoutAnAddress_asksForOne()
    {
        LoginRig rig;
        KdsLoginController &c = rig.open();
        // The field can open prefilled with the device's subnet, so it has to be emptied by hand
        // for this case.
        c.setAddress(QString());
        c.setStaffCode(u"1001"_s);
        QVERIFY(rig.finish(c.handleLogin()));
        QCOMPARE(c.loginError(), u"请先输入服务器地址并连接"_s);
        // Unlike the staff code, a missing address is found after the start has been logged. The
        // running flag must therefore be down again on this early way out.
        QVERIFY(rig.logs->contains(u"[LOGIN] 开始登录"_s));
        QVERIFY(!c.loginRunning());
    }

    // A socket open to another cashier: a manual login asks first, the automatic one switches at once.
    void login_onAnotherSocket_asksUnlessAutomatic_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("answer"); // -1 dismissed, 0 cancel, 1 confirm
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("manual, dismissed") << false << -1 << false;
        QTest::newRow("manual, cancelled") << false << 0 << false;
        QTest::newRow("manual, confirmed") << false << 1 << true;
        QTest::newRow("automatic") << true << -1 << true;
    }
    void login_onAnotherSocket_asksUnlessAutomatic()
    {
        QFETCH(bool, automatic);
        QFETCH(int, answer);
        QFETCH(bool, loggedIn);
        LoginRig rig;
        FakeCashier other(rig.clock);
        QVERIFY(other.listen());
        auto opened = shot(rig.service.connect(u"127.0.0.1"_s, other.port()));
        QVERIFY(LinkRig::finished(opened));
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::ok(fullReply()));
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u"1001"_s);
        // For -1 no answer is queued, which stands for a dismissed dialog. In the automatic row
        // the -1 has no effect, since no question is asked.
        if (answer >= 0)
            rig.dialogs.reconnectAnswers.push_back(answer == 1);
        QVERIFY(rig.finish(c.handleLogin(automatic)));
        if (automatic)
            QVERIFY(rig.dialogs.calls.isEmpty());
        else
            QCOMPARE(rig.dialogs.calls,
                     QStringList{u"reconnect 127.0.0.1:%1 -> 127.0.0.1:%2"_s.arg(other.port()).arg(rig.port())});
        QCOMPARE(rig.cashier.requests(u"LOGIN"_s).size(), loggedIn ? 1 : 0);
        // The staff code and password are meant for the cashier in the field, so the one on the
        // old link must not receive them, whatever the answer.
        QCOMPARE(other.requests(u"LOGIN"_s).size(), 0);
        QCOMPARE(rig.state.state().isAuthenticated, loggedIn);
        if (!loggedIn) {
            // Backing out is not an error: no message appears, the controller is idle again and
            // the link to the other cashier stays up.
            QVERIFY(c.loginError().isEmpty());
            QVERIFY(!c.loginRunning());
            QVERIFY(rig.service.isConnected());
        }
    }

    // Without an open socket the login opens one itself; a cashier that cannot be reached fails with the
    // transport's words.
    void login_opensTheSocketItself_orReportsTheTransport()
    {
        // No connectLink() here, so the LOGIN that arrives below must have come over a socket the
        // login opened.
        LoginRig rig;
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::ok(fullReply()));
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u"1001"_s);
        QVERIFY(rig.finish(c.handleLogin()));
        QCOMPARE(rig.cashier.requests(u"LOGIN"_s).size(), 1);
        QVERIFY(rig.state.state().isAuthenticated);

        // A second rig with a cashier of its own keeps the failing case apart from the login that
        // has just succeeded. Its cashier stops listening before the screen opens.
        LoginRig down;
        down.cashier.stopListening();
        KdsLoginController &d = down.open();
        d.setAddress(u"127.0.0.1"_s);
        d.setStaffCode(u"1001"_s);
        QVERIFY(down.finish(d.handleLogin()));
        // The test fixes just the start of the message, with the transport's code in brackets.
        // QVERIFY2 prints the full text if it differs.
        QVERIFY2(d.loginError().startsWith(u"连接异常(NotConnected)"_s), qPrintable(d.loginError()));
        QVERIFY(down.logs->contains(u"[LOGIN] 登录失败"_s));
        QVERIFY(!down.state.state().isAuthenticated);
    }

    void login_refused_showsTheCashiersMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a message") << u"密码错误"_s << u"密码错误"_s;
        QTest::newRow("without one") << QString() << u"登录失败，请检查员工编号和密码"_s;
    }
    void login_refused_showsTheCashiersMessage()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        LoginRig rig;
        // An empty message is left out of the reply altogether, so the second row tests a missing
        // message rather than a blank one.
        rig.cashier.setReply(
            u"LOGIN"_s,
            FakeReply::refuse(message, message.isEmpty() ? FakeReply::MessageAt::nowhere : FakeReply::MessageAt::msg));
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u"1001"_s);
        c.setPassword(kPassword);
        QVERIFY(rig.finish(c.handleLogin()));
        QCOMPARE(c.loginError(), shown);
        const auto failed = rig.logs->matching(u"[LOGIN] 登录失败"_s);
        QCOMPARE(failed.size(), 1);
        // Without a message from the cashier the screen and the log use different words: the
        // screen asks the user to check the staff code and password, the log says "未知错误".
        QCOMPARE(failed[0].data->at("msg"), message.isEmpty() ? "未知错误" : message.toStdString());
        QVERIFY(!rig.state.state().isAuthenticated);
        // Credentials are saved after the cashier has accepted them, so a refused password leaves
        // the settings as they were, and the router has not moved.
        QCOMPARE(rig.configNotifier().state().savedPassword, QString());
        QCOMPARE(rig.router.currentLocation(), QString());
        QVERIFY(!rig.logs->anywhere(kPassword));
    }

    // A reply without content: the typed staff code, no cashier, store or printers, the credentials saved
    // and the captions left alone.
    void login_replyWithoutContent()
    {
        LoginRig rig;
        FakeReply reply = FakeReply::ok();
        // The reply still counts as a success; only its content is an empty object.
        reply.data = Json::object();
        rig.cashier.setReply(u"LOGIN"_s, reply);
        // A caption that differs from the default "制作" shows that the login neither overwrites it
        // nor puts the default back.
        rig.saveSettings([](KdsConfig &c) { c.kdsQueueMaking = u"旧值"_s; });
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u" 1001 "_s);
        QVERIFY(rig.finish(c.handleLogin()));
        const KdsState &s = rig.state.state();
        // With no staff in the reply the entry is built from the field: no id, the typed code
        // without its blanks, and an empty name.
        QCOMPARE(s.staff, std::optional<Staff>(Staff{std::nullopt, u"1001"_s, u""_s}));
        QCOMPARE(s.cashier, std::nullopt);
        QCOMPARE(s.store, std::nullopt);
        QVERIFY(s.posPrinterList.isEmpty());
        QCOMPARE(rig.configNotifier().state().savedStaffCode, u"1001"_s);
        QCOMPARE(rig.configNotifier().state().kdsQueueMaking, u"旧值"_s);
        QVERIFY(s.isAuthenticated);
    }

    // A value of the wrong form stops the login with the friendly text; what was stored before stays.
    void login_malformedReply_stopsWithTheFriendlyText_data()
    {
        // Each row breaks one value and leaves the version valid, so the version can show how far
        // the reply was read.
        QTest::addColumn<Json>("content");
        QTest::newRow("differenceTime a text") << R"({"version": "V1", "differenceTime": "abc"})"_json_o;
        QTest::newRow("pos_printer not a list") << R"({"version": "V1", "pos_printer": {"id": 1}})"_json_o;
        QTest::newRow("pos_printer of texts") << R"({"version": "V1", "pos_printer": ["a"]})"_json_o;
        QTest::newRow("storeParam a list") << R"({"version": "V1", "storeParam": []})"_json_o;
        QTest::newRow("adsSetting a map") << R"({"version": "V1", "storeParam": {"adsSetting": {}}})"_json_o;
        // A number is not turned into text here, although a numeric staff id is accepted.
        QTest::newRow("paramValue a number")
            << R"({"version": "V1", "storeParam": {"adsSetting": [{"paramKey": "k", "paramValue": 3}]}})"_json_o;
    }
    void login_malformedReply_stopsWithTheFriendlyText()
    {
        QFETCH(Json, content);
        LoginRig rig;
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::ok(content));
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u"1001"_s);
        QVERIFY(rig.finish(c.handleLogin()));
        QCOMPARE(c.loginError(), u"服务器返回数据格式异常，请联系管理员"_s);
        // A reply that cannot be read is logged as "登录异常", apart from the "登录失败" of a refusal or a
        // failed connection.
        QCOMPARE(rig.logs->matching(u"[LOGIN] 登录异常"_s).size(), 1);
        // The version is stored before the broken value is reached and is not taken back. The
        // state can thus hold part of a reply while isAuthenticated is still false.
        QCOMPARE(rig.state.state().pcDeviceVersion, std::optional<QString>(u"V1"_s));
        QVERIFY(!rig.state.state().isAuthenticated);
        QVERIFY(!c.loginRunning());
    }

    // Three minutes or more between the clocks: a warning with the cashier's time; the login goes on.
    void login_clockSkew_warnsAndGoesOn()
    {
        LoginRig rig;
        // -210000 ms is 3.5 minutes, past the three-minute threshold. The warning gives it as 4
        // whole minutes, and the minus sign makes it "慢" rather than "快".
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::ok(Json{{"differenceTime", -210000}}));
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u"1001"_s);
        QVERIFY(rig.finish(c.handleLogin()));
        QCOMPARE(rig.dialogs.timeSkews.size(), 1);
        QCOMPARE(rig.dialogs.timeSkews[0][0], u"慢 4 分钟"_s);
        // The cashier's time is the device's time plus the difference, so a negative difference
        // puts it earlier than the device's.
        const QDateTime cashier = rig.clock.now().addMSecs(-210000);
        QCOMPARE(rig.dialogs.timeSkews[0][1], cashier.toString(u"yyyy-MM-dd HH:mm:ss"_s));
        QVERIFY(rig.logs->contains(u"[LOGIN] 设备时间与服务器时间偏差过大: differenceTime=-210000 约慢 4 分钟"_s));
        QVERIFY(rig.state.state().isAuthenticated);
    }

    // A difference beyond any clock (it is added to the clock's milliseconds) is held to a century.
    void login_hugeClockDifference_isBounded()
    {
        LoginRig rig;
        // 1e19 is above the largest 64-bit integer, about 9.22e18. Converting it without a bound
        // first would be undefined behaviour in C++.
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::ok(Json{{"differenceTime", 1e19}}));
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u"1001"_s);
        QVERIFY(rig.finish(c.handleLogin()));
        // That is 3,162,240,000,000 ms, a hundred years of 366 days. The LL on the first factor
        // makes the whole product 64-bit; as plain int it would overflow.
        QCOMPARE(rig.state.state().differenceTime, 100LL * 366 * 24 * 3600 * 1000);
        QCOMPARE(rig.dialogs.timeSkews.size(), 1);
        QVERIFY(rig.state.state().isAuthenticated);
    }

    void login_leadsToTheModesScreen_selfCheckOnlyForKitchenDisplays_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("checkPrinters");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("printerChecks");
        QTest::newRow("kds") << u"KDS"_s << true << u"/kds/normal"_s << 1;
        QTest::newRow("kds, self-check off") << u"KDS"_s << false << u"/kds/normal"_s << 0;
        // The self-check is switched on for this row and the next, so their zero checks come from
        // the mode and not from the setting.
        QTest::newRow("tv") << u"TV"_s << true << u"/kds/call-number"_s << 0;
        QTest::newRow("ksm") << u"KSM"_s << true << u"/kds/dish-monitor"_s << 0;
    }
    void login_leadsToTheModesScreen_selfCheckOnlyForKitchenDisplays()
    {
        QFETCH(QString, mode);
        QFETCH(bool, checkPrinters);
        QFETCH(QString, route);
        QFETCH(int, printerChecks);
        LoginRig rig;
        // Mode and self-check are saved before the screen opens. The mode decides three things
        // checked below: the route, whether printers are checked and the device type sent to the
        // cashier.
        rig.saveSettings([&](KdsConfig &c) {
            c.sysModelType = sysModelTypeFromCode(mode);
            c.autoInspectAfterLogin = checkPrinters;
        });
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        c.setStaffCode(u"1001"_s);
        QVERIFY(rig.finish(c.handleLogin()));
        QCOMPARE(rig.router.currentLocation(), route);
        QCOMPARE(rig.printerChecks, printerChecks);
        QCOMPARE(rig.loginContent().at("platform").at("deviceType"), mode.toStdString());
    }

    // ---- Connect ----

    void connect_checksTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << u"  "_s << u"请输入服务器地址"_s;
        QTest::newRow("three parts") << u"192.168.1"_s
                                     << u"服务器地址格式不正确，请输入正确的 IPv4 地址（如 192.168.1.100）"_s;
        // Four numeric parts pass the check of the form, so the range check is what fails and
        // gives its own message. The blanks around the address are not the fault.
        QTest::newRow("256") << u" 192.168.1.256 "_s << u"每段取值范围为 0-255，请检查输入的地址。"_s;
    }
    void connect_checksTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, error);
        LoginRig rig;
        KdsLoginController &c = rig.open();
        c.setAddress(address);
        QVERIFY(rig.finish(c.runConnectToServer()));
        QCOMPARE(c.addressError(), error);
        // The same text is set as the field's error and as the screen's general error, and the
        // address is checked before a dialog or a connection is started.
        QCOMPARE(c.loginError(), error);
        QVERIFY(rig.dialogs.calls.isEmpty());
        QCOMPARE(rig.cashier.connectionCount(), 0);
    }

    // A successful Connect shows the connecting dialog until the link is up and records the address; a
    // ninth address drops the oldest and a repeated one moves to the front.
    void connect_succeeds_recordsTheAddress()
    {
        LoginRig rig;
        QStringList older;
        for (int i = 1; i <= 8; ++i)
            older.append(u"10.0.0.%1"_s.arg(i));
        rig.prefs.setStringList(u"recent_server_ips"_s, older);
        KdsLoginController &c = rig.open();
        // The stored list is available as soon as the screen is open, in its stored order.
        QCOMPARE(c.recentIps(), older);
        c.setAddress(u"127.0.0.1"_s);
        QVERIFY(rig.finish(c.runConnectToServer()));
        QCOMPARE(rig.dialogs.calls, (QStringList{u"connecting 127.0.0.1"_s, u"connecting closed"_s}));
        QVERIFY(c.connected());
        QCOMPARE(c.connectText(), u"已连接"_s);
        const QStringList recent = rig.prefs.getStringList(u"recent_server_ips"_s).value();
        QCOMPARE(recent.size(), 8);
        QCOMPARE(recent.first(), u"127.0.0.1"_s);
        QVERIFY(!recent.contains(u"10.0.0.8"_s));
        // The controller's list and the stored one must agree after the change, without opening
        // the screen again.
        QCOMPARE(c.recentIps(), recent);
        QVERIFY(rig.logs->contains(u"[LOGIN] 服务器连接成功"_s));

        // Connect again to the same address: nothing at all happens.
        rig.dialogs.calls.clear();
        rig.logs->clear();
        QVERIFY(rig.finish(c.runConnectToServer()));
        QVERIFY(rig.dialogs.calls.isEmpty());
        QVERIFY(rig.logs->records().isEmpty());
        // Still the first connection: the second Connect did not open another socket behind the
        // existing one.
        QCOMPARE(rig.cashier.connectionCount(), 1);
    }

    void connect_fails_showsTheTroubleshooting_recordsNothing()
    {
        LoginRig rig;
        rig.cashier.refuseHandshakes(-1);
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        // The limit is raised for this call because the transport works through its retries before
        // it gives up.
        QVERIFY(rig.finish(c.runConnectToServer(), 120'000));
        QCOMPARE(rig.dialogs.troubleshoots.size(), 1);
        QCOMPARE(rig.dialogs.troubleshoots[0][0], u"127.0.0.1"_s);
        QVERIFY(!c.connected());
        QVERIFY(!c.loginError().isEmpty());
        // The transport gave up (or the wait ran out): the general text, by the state's code.
        QVERIFY(rig.connection.state().errorCode == KdsConnectionError::retriesExhausted
                || rig.connection.state().errorCode == KdsConnectionError::connectTimeout);
        QCOMPARE(rig.dialogs.troubleshoots[0][1], u"连接失败，请检查网络和服务器配置"_s);
        // The list may not have been stored at all, hence value_or; a failed address must not be
        // offered again as a recent one.
        QVERIFY(rig.prefs.getStringList(u"recent_server_ips"_s).value_or(QStringList()).isEmpty());
        QVERIFY(rig.logs->contains(u"[LOGIN] 服务器连接失败"_s));
    }

    // Cancel: "连接已取消" at once; the dialog closes only when the attempt has ended.
    void connect_cancelled()
    {
        LoginRig rig;
        // A stalled cashier keeps the attempt pending, which leaves time to cancel it while the
        // connecting dialog is open.
        rig.cashier.setStalled(true);
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        // shot() starts the task without waiting for its end, so the test can act while the
        // attempt is running.
        auto done = shot(c.runConnectToServer());
        QTRY_VERIFY(rig.dialogs.connectingOpen);
        QVERIFY(!done.isCompleted());
        rig.dialogs.cancelConnecting();
        rig.settle();
        // Connect itself has ended by now, while the dialog may still be open. That is why the
        // check of the dialog below waits with QTRY_VERIFY.
        QVERIFY(done.isCompleted());
        QCOMPARE(c.loginError(), u"连接已取消"_s);
        // The link records the end as intended, and a cancelled attempt shows no troubleshooting
        // dialog.
        QVERIFY(rig.connection.state().intentionalDisconnect);
        QTRY_VERIFY(!rig.dialogs.connectingOpen);
        QVERIFY(rig.dialogs.troubleshoots.isEmpty());
    }

    // Connected to another address: Connect asks before it switches.
    void connect_whileConnectedElsewhere_asksFirst()
    {
        LoginRig rig;
        KdsLoginController &c = rig.open();
        c.setAddress(u"127.0.0.1"_s);
        QVERIFY(rig.finish(c.runConnectToServer()));
        QVERIFY(c.connected());
        c.setAddress(u"127.0.0.2"_s);
        rig.dialogs.calls.clear();
        // No answer is queued, so the question counts as dismissed: the link and its server
        // address must stay as they were.
        QVERIFY(rig.finish(c.runConnectToServer()));
        // %1 stands in the text twice and one arg() fills both places, since the two addresses
        // share the port.
        QCOMPARE(rig.dialogs.calls, QStringList{u"reconnect 127.0.0.1:%1 -> 127.0.0.2:%1"_s.arg(rig.port())});
        QVERIFY(c.connected());
        QCOMPARE(rig.connection.state().serverUrl, std::optional<QString>(u"127.0.0.1:%1"_s.arg(rig.port())));
    }

    // ---- the screen and the link ----

    // The screen opened after a logout with the link up and a saved staff code and password logs in again
    // by itself after its first frame.
    void autoLogin_afterTheFirstFrame_data()
    {
        QTest::addColumn<bool>("linkUp");
        QTest::addColumn<bool>("savedPassword");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("scanned");
        QTest::newRow("link up, both saved") << true << true << true << false;
        // Without a password there is no login, and as the link is already up there is no scan
        // either. The scan belongs to the case where the link is down.
        QTest::newRow("link up, no password") << true << false << false << false;
        QTest::newRow("link down") << false << true << false << true;
    }
    void autoLogin_afterTheFirstFrame()
    {
        QFETCH(bool, linkUp);
        QFETCH(bool, savedPassword);
        QFETCH(bool, loggedIn);
        QFETCH(bool, scanned);
        LoginRig rig;
        rig.saveSettings([&](KdsConfig &c) {
            c.savedIp = u"127.0.0.1"_s;
            c.savedStaffCode = u"1001"_s;
            c.savedPassword = savedPassword ? kPassword : QString();
        });
        if (linkUp)
            QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        QCOMPARE(c.address(), u"127.0.0.1"_s);
        QCOMPARE(c.staffCode(), u"1001"_s);
        QCOMPARE(c.password(), savedPassword ? kPassword : QString());
        QCOMPARE(c.subnetPrefix(), std::optional<QString>(u"127.0.0"_s));
        // Opening the screen fills the fields but sends nothing; the login has to wait for
        // afterFirstFrame().
        QCOMPARE(rig.cashier.requests(u"LOGIN"_s).size(), 0);
        c.afterFirstFrame();
        // The result is left unchecked on purpose of the table: in the rows without a login the
        // condition stays false and the clock runs the full 10 seconds, so the checks below also
        // show that no late login came.
        rig.runUntil([&rig] { return rig.state.state().isAuthenticated; }, 10'000);
        QCOMPARE(rig.cashier.requests(u"LOGIN"_s).size(), loggedIn ? 1 : 0);
        QCOMPARE(rig.state.state().isAuthenticated, loggedIn);
        QCOMPARE(!rig.lan.sent.isEmpty(), scanned);
        if (loggedIn) {
            // The log entry marks the login as automatic, which tells it apart from one started
            // with the button.
            QCOMPARE(rig.logs->matching(u"[LOGIN] 开始登录"_s)[0].data->at("autoLogin"), true);
            QVERIFY(!rig.logs->anywhere(kPassword));
        }
    }

    // Without a saved address the field opens with this device's subnet, so only the last part is typed.
    void subnet_prefillsTheField()
    {
        LoginRig rig;
        rig.mainIp = u"10.0.0.15"_s;
        KdsLoginController &c = rig.open();
        QCOMPARE(c.address(), u"10.0.0."_s);
        QCOMPARE(c.subnetHintText(), u"本机位于 10.0.0.x 网段，请补全最后一段"_s);
        QCOMPARE(c.deviceIpText(), u"当前设备 IP: 10.0.0.15"_s);
        QVERIFY(rig.logs->contains(u"[LOGIN] 自动探测本机网段"_s));

        LoginRig none;
        // Without a device address there is no subnet to derive, and the field and both texts stay
        // empty.
        none.mainIp.reset();
        KdsLoginController &d = none.open();
        QCOMPARE(d.address(), QString());
        QVERIFY(d.subnetHintText().isEmpty());
        QVERIFY(d.deviceIpText().isEmpty());
    }

    // The connected flag follows the link after the frame: a drop turns Connect back and shows the error.
    void connectedFlag_followsTheLink()
    {
        LoginRig rig;
        QVERIFY(rig.connectLink());
        KdsLoginController &c = rig.open();
        QVERIFY(c.connected());
        QVERIFY(!c.showStatus());
        // The state is set directly on the connection, so the test picks each step itself without
        // a real socket having to drop.
        rig.connection.setState(rig.connection.state().copyWith({.connectionState = WsConnectionState::reconnecting}));
        // Reconnecting does not clear the flag: the Connect button stays as it is and the status
        // line carries the warning.
        QVERIFY(c.connected());
        QVERIFY(c.showStatus());
        QVERIFY(c.statusWarning());
        QCOMPARE(c.statusText(), u"重连中..."_s);
        rig.connection.setState(rig.connection.state().copyWith(
            {.connectionState = WsConnectionState::disconnected, .errorMessage = u"连接已断开"_s}));
        // The flag is still up right after the drop. It changes, together with the button and the
        // error, once settleUi() has let the pending update run.
        QVERIFY(c.connected());
        rig.settleUi();
        QVERIFY(!c.connected());
        QCOMPARE(c.connectText(), u"连接"_s);
        QCOMPARE(c.loginError(), u"连接已断开"_s);
        QCOMPARE(c.statusText(), u"连接已断开"_s);
    }

    void recentChip_fillsTheField_clearsErrors_connectsNothing()
    {
        LoginRig rig;
        KdsLoginController &c = rig.open();
        // Two parts are not a valid address, so this Connect leaves errors behind for the chip to
        // clear.
        c.setAddress(u"1.2"_s);
        QVERIFY(rig.finish(c.runConnectToServer()));
        QVERIFY(!c.addressError().isEmpty());
        c.chooseRecentIp(u"192.168.3.9"_s);
        QCOMPARE(c.address(), u"192.168.3.9"_s);
        QCOMPARE(c.subnetPrefix(), std::optional<QString>(u"192.168.3"_s));
        QVERIFY(c.addressError().isEmpty());
        QVERIFY(c.loginError().isEmpty());
        QCOMPARE(rig.cashier.connectionCount(), 0);
    }

    // The language menu stores the choice and the screen shows it at once, in every language offered.
    void language_relabelsTheScreen()
    {
        LoginRig rig;
        KdsLoginController &c = rig.open();
        QCOMPARE(c.labels()->login, u"登录"_s);
        const QVariantList languages = c.languages();
        QCOMPARE(languages.size(), KdsTexts::langsetOptions().size());
        QCOMPARE(languages.first().toMap().value(u"value"_s).toString(), QString());
        int changes = 0;
        connect(&c, &KdsLoginController::changed, &c, [&changes] { ++changes; });
        for (const QString &option : KdsTexts::langsetOptions()) {
            // The empty option stands for the system language and has no table of its own to look
            // up, so it is checked after the loop.
            if (option.isEmpty())
                continue;
            // Reset for each language, so that every choice has to announce a change itself.
            changes = 0;
            c.chooseLanguage(option);
            // The choice may reach the settings after chooseLanguage() has returned, so the test
            // waits for it before it reads the labels.
            QTRY_COMPARE(rig.configNotifier().state().langset, option);
            QVERIFY(changes > 0);
            // The expected words come straight from the language's table, so a newly offered
            // language is tested without a change here.
            const KdsLocalizations &table = KdsLocalizations::lookup(*KdsLocaleHelper::fromLangset(option));
            QCOMPARE(c.labels()->login, table.text(tk::login));
            QCOMPARE(c.connectText(), table.text(tk::connect));
            QCOMPARE(c.langsetLabel(), rig.texts.langsetLabel(option));
            QVERIFY(rig.prefs.getString(u"kds_config"_s).value_or(QString()).contains(option));
        }
        // The empty entry follows the system language (Chinese here).
        c.chooseLanguage(QString());
        QTRY_COMPARE(rig.configNotifier().state().langset, QString());
        QCOMPARE(c.labels()->login, u"登录"_s);
    }

    // A language the store refuses to write: the screen still takes it, and says in the new language, in red, that
    // the setting was not saved; the store's error is in the log and nothing goes to the error sink.
    void language_refusedWrite_isShownAndLogged()
    {
        LoginRig rig;
        KdsLoginController &c = rig.open();
        // Writes start to fail once the screen is open, and the log is cleared after that, so the
        // error found below belongs to the language choice.
        rig.prefs.setFailWrites(true);
        rig.logs->clear();
        const QString english = KdsLocaleHelper::toLangset(u"en"_s);
        const KdsLocalizations &en = KdsLocalizations::lookup(*KdsLocaleHelper::fromLangset(english));
        c.chooseLanguage(english);
        QTRY_VERIFY(rig.dialogService.isNoticeShown());
        // The failed write does not roll the choice back: settings and labels are English for as
        // long as the program runs with them.
        QCOMPARE(rig.configNotifier().state().langset, english);
        QCOMPARE(c.labels()->login, en.text(tk::login));
        // The notice is compared with the English table, so it must be built after the switch and
        // not in the language that was left.
        QCOMPARE(rig.dialogService.noticeText(), en.text(tk::config_save_failed));
        QVERIFY(rig.dialogService.noticeIsError());
        QVERIFY2(rig.logs->contains(u"writes refused"_s), qPrintable(rig.logs->messages().join(u'\n')));
        QVERIFY(rig.uncaught.isEmpty());
    }

    void exit_onlyAfterConfirmation()
    {
        LoginRig rig;
        KdsLoginController &c = rig.open();
        c.exitProgram();
        // exitProgram() hands back no task to wait for, so settle() lets the question be asked and
        // answered before the checks.
        rig.settle();
        QCOMPARE(rig.dialogs.calls, QStringList{u"exit"_s});
        // Without a yes, nothing at all may reach the platform channel.
        QVERIFY(rig.channel.calls.isEmpty());
        rig.dialogs.exitAnswer = true;
        c.exitProgram();
        // The clock is run on before the check, as the exit need not come at once. The check uses
        // contains() because other channel calls may go with it.
        rig.runFor(6'000);
        QVERIFY(rig.channel.calls.contains(u"exitProcess"_s));
    }
};

KDS_TEST_CLASS(LoginFlowTest)
#include "login_flow_test.moc"
