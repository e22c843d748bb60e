// The take-number kiosk against the fake restaurant: taking a number, refusals, the checks before
// sending, the keypad, the advertising pictures from the restaurant's picture host, and the staff
// password in front of the drawer's staff actions.
#include "core/utils/media_address.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/shared/guest_gate/staff_password_gate.h"
#include "features/tn/tn_take_number_controller.h"
#include "guest_rig.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kds;
using namespace kdstest;

namespace {

// A kiosk controller without a window, over the engine linked to the fake restaurant. The
// controller works on the rig's config, link and tools, so rig is declared first and outlives it.
struct Kiosk
{
    GuestRig rig;
    // Held by pointer so that a test can close the screen with reset() while the rig and its
    // requests go on.
    std::unique_ptr<TnTakeNumberController> kiosk;

    Kiosk() { kiosk = std::make_unique<TnTakeNumberController>(rig.tools(), *rig.config, rig.ws); }

    // False when the fake cashier has no open port, in which case no link is tried.
    bool connect() { return rig.listening && rig.connectLink(); }

    // Presses the take button and waits (real time) for the answer.
    void take(const QString &persons, const QString &phone)
    {
        kiosk->setPersons(persons);
        kiosk->setPhone(phone);
        kiosk->takeNumber();
        // If the checks refuse the input, no request starts, loading stays false and the wait ends
        // at once.
        QTRY_VERIFY_WITH_TIMEOUT(!kiosk->loading(), 5000);
    }
};

} // namespace

class KioskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takeNumber_sendsTrimmedFields_showsTheTicketAndEmptiesTheForm()
    {
        Kiosk k;
        QVERIFY(k.connect());
        k.take(u" 4 "_s, u" 13812345678 "_s);
        const auto frame = k.rig.cashier.lastRequest(u"TAKEQUEUENUM"_s);
        QVERIFY(frame);
        // The whole content is compared, so an extra field would fail as well. The number of
        // persons travels as text, "4" and not 4.
        QCOMPARE(frame->content, (Json{{"personNum", "4"}, {"phone", "13812345678"}}));
        QCOMPARE(k.kiosk->successText(), u"取号成功，请排队等待"_s);
        QCOMPARE(k.kiosk->errorText(), QString());
        QCOMPARE(k.kiosk->persons(), QString());
        QCOMPARE(k.kiosk->phone(), QString());
        QCOMPARE(k.rig.restaurant.guest.tickets().size(), 1);
        // A later check failure shows beside the earlier success until the next request starts.
        k.kiosk->takeNumber();
        // The success emptied the form, so this second press stops at the persons check. That
        // check sets the error and leaves the success text alone.
        QCOMPARE(k.kiosk->errorText(), u"请输入人数"_s);
        QCOMPARE(k.kiosk->successText(), u"取号成功，请排队等待"_s);
    }

    // The rows follow the order of the checks: persons blank, persons out of range, phone blank,
    // phone malformed. Each row fails at one of them, and the message shows which.
    void checks_stopBeforeSending_data()
    {
        QTest::addColumn<QString>("persons");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("error");
        const QString range = u"人数须为 1 到 99 的整数"_s;
        QTest::newRow("both empty: persons first") << u""_s << u""_s << u"请输入人数"_s;
        QTest::newRow("persons blank") << u"  "_s << u"13812345678"_s << u"请输入人数"_s;
        // The keypad has a 00 key, so this text can be typed. It is not blank, but its value 0
        // lies below 1, hence the range message.
        QTest::newRow("00 from the keypad") << u"00"_s << u"13812345678"_s << range;
        QTest::newRow("a point") << u"."_s << u"13812345678"_s << range;
        QTest::newRow("zero") << u"0"_s << u"13812345678"_s << range;
        QTest::newRow("a hundred") << u"100"_s << u"13812345678"_s << range;
        QTest::newRow("a fraction") << u"2.5"_s << u"13812345678"_s << range;
        QTest::newRow("negative") << u"-3"_s << u"13812345678"_s << range;
        // A phone of blanks counts as missing and gets a different text from a malformed one in
        // the rows below.
        QTest::newRow("phone empty") << u"2"_s << u" "_s << u"请输入正确的电话号码"_s;
        // The length of 11 is right here, so the second digit alone causes the refusal. The next
        // two rows stand one digit on either side of 11.
        QTest::newRow("second digit 2") << u"2"_s << u"12812345678"_s << u"请输入正确的手机号码"_s;
        QTest::newRow("ten digits") << u"2"_s << u"1381234567"_s << u"请输入正确的手机号码"_s;
        QTest::newRow("twelve digits") << u"2"_s << u"138123456789"_s << u"请输入正确的手机号码"_s;
        QTest::newRow("letters") << u"2"_s << u"1381234567a"_s << u"请输入正确的手机号码"_s;
    }

    void checks_stopBeforeSending()
    {
        QFETCH(QString, persons);
        QFETCH(QString, phone);
        QFETCH(QString, error);
        Kiosk k;
        QVERIFY(k.connect());
        k.kiosk->setPersons(persons);
        k.kiosk->setPhone(phone);
        k.kiosk->takeNumber();
        // The checks answer within the call itself, so the error can be read without waiting.
        QCOMPARE(k.kiosk->errorText(), error);
        QVERIFY(!k.kiosk->loading());
        // Waits until the cashier has recorded all that was sent; only then does a missing request
        // prove that nothing went out.
        k.rig.syncCashier();
        QVERIFY(!k.rig.cashier.lastRequest(u"TAKEQUEUENUM"_s));
        // The typed texts stay for another try.
        QCOMPARE(k.kiosk->persons(), persons);
    }

    void personCount_isAWholeNumberFrom1To99_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("one") << u"1"_s << u"1"_s;
        QTest::newRow("leading zero dropped") << u"05"_s << u"5"_s;
        QTest::newRow("ninety-nine") << u"99"_s << u"99"_s;
        // The limit applies to the value and not to the number of characters: three digits typed,
        // 99 sent.
        QTest::newRow("099") << u"099"_s << u"99"_s;
    }

    void personCount_isAWholeNumberFrom1To99()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        Kiosk k;
        QVERIFY(k.connect());
        k.take(typed, u"15900001111"_s);
        const auto frame = k.rig.cashier.lastRequest(u"TAKEQUEUENUM"_s);
        QVERIFY(frame);
        // The default Json() makes a missing field fail the comparison instead of raising an
        // error.
        QCOMPARE(frame->content.value("personNum", Json()), Json(sent));
    }

    void refusal_showsTheCashiersMessage_orTheRetryText_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << true << u"今日排队已满"_s;
        QTest::newRow("no message") << false << u"取号失败，请稍后重试"_s;
    }

    // In the row with a message, shown is both the text the restaurant refuses with and the text
    // expected on screen. In the other row the reply carries no message, so the kiosk has to
    // supply its own.
    void refusal_showsTheCashiersMessage_orTheRetryText()
    {
        QFETCH(bool, withMessage);
        QFETCH(QString, shown);
        Kiosk k;
        QVERIFY(k.connect());
        if (withMessage)
            k.rig.restaurant.guest.refuseTakes(shown);
        else
            k.rig.cashier.setReply(u"TAKEQUEUENUM"_s, FakeReply::refuse(QString(), FakeReply::MessageAt::nowhere));
        k.take(u"3"_s, u"13712345678"_s);
        QCOMPARE(k.kiosk->errorText(), shown);
        QCOMPARE(k.kiosk->successText(), QString());
        // Unlike a success, a refusal keeps the form, so the guest can press again without typing
        // everything anew.
        QCOMPARE(k.kiosk->persons(), u"3"_s);
        QCOMPARE(k.kiosk->phone(), u"13712345678"_s);
    }

    void requestInFlight_ignoresASecondPress_andAClosedScreenDropsTheAnswer()
    {
        Kiosk k;
        QVERIFY(k.connect());
        // With no answer coming, the request stays open for the second press and for the closing
        // of the screen.
        k.rig.cashier.setReply(u"TAKEQUEUENUM"_s, FakeReply::silent());
        k.kiosk->setPersons(u"2"_s);
        k.kiosk->setPhone(u"13612345678"_s);
        k.kiosk->takeNumber();
        QVERIFY(k.kiosk->loading());
        k.kiosk->takeNumber();
        // The count below is only meaningful once a possible second request would have been
        // recorded.
        k.rig.syncCashier();
        QCOMPARE(k.rig.cashier.requests(u"TAKEQUEUENUM"_s).size(), 1);
        // The screen closes; the request then runs out of time and nothing touches the closed screen.
        k.kiosk.reset();
        // One second past the overall limit on the manual clock, so the request times out after
        // its controller is gone. An error reported through the screen's tools would land in
        // screenErrors.
        k.rig.runFor(KdsWsService::kOverallLimitMs + 1000);
        QVERIFY(k.rig.screenErrors.isEmpty());
    }

    // Runs without a link, since the keypad only needs the setting and the two fields. The setting
    // is changed while the kiosk is alive, so it must be followed and not just read once at the
    // start.
    void keypad_followsOpenKeyboard_andEditsTheActiveField()
    {
        Kiosk k;
        TnTakeNumberController &kiosk = *k.kiosk;
        kiosk.tapField(TnTakeNumberController::personsKey);
        QVERIFY(!kiosk.keypadShown()); // OPENKEYBORD off: the system keyboard only
        k.rig.configure([](KdsConfig &c) { c.openkeybord = true; });
        kiosk.tapField(TnTakeNumberController::personsKey);
        QVERIFY(kiosk.keypadShown());
        kiosk.pressKey(TnTakeNumberController::backspaceKey); // nothing to remove
        // The text grows from "1" to "100" to "100.": a key adds its whole text, and the keypad
        // does not judge the result. That is left to the checks in takeNumber().
        for (const QString &key : {u"1"_s, u"00"_s, u"."_s})
            kiosk.pressKey(key);
        QCOMPARE(kiosk.persons(), u"100."_s);
        // Backspace removes one character, not one key press: "100." becomes "100".
        kiosk.pressKey(TnTakeNumberController::backspaceKey);
        QCOMPARE(kiosk.persons(), u"100"_s);
        // Any other field key types into the phone.
        kiosk.tapField(TnTakeNumberController::phoneKey);
        kiosk.pressKey(u"9"_s);
        QCOMPARE(kiosk.phone(), u"9"_s);
        kiosk.pressKey(TnTakeNumberController::closeKey);
        QVERIFY(!kiosk.keypadShown());
        // Opens the keypad again, so that switching the setting off below meets one that is
        // showing.
        kiosk.tapField(TnTakeNumberController::phoneKey);
        // The spy starts after the tap, so what it records comes from the change of the setting.
        // Without that signal the page would not learn that the keypad has to go.
        QSignalSpy changed(&kiosk, &TnTakeNumberController::changed);
        k.rig.configure([](KdsConfig &c) { c.openkeybord = false; });
        QVERIFY(!changed.isEmpty());
        QVERIFY(!kiosk.keypadShown());
    }

    // Addresses named by the cashier are loaded only from the web.
    void webAddress_refusesEverythingButHttpAndHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("http") << u"http://192.168.1.5:8080/ad/1.png"_s << true;
        QTest::newRow("https") << u"https://cdn.example.com/menu.mp4"_s << true;
        QTest::newRow("upper-case scheme") << u"HTTPS://cdn.example.com/a.png"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("file on a share") << u"file://server/share/a.png"_s << false;
        QTest::newRow("qrc") << u"qrc:/qt/qml/Kds/Main.qml"_s << false;
        QTest::newRow("UNC") << u"\\\\server\\share\\a.png"_s << false;
        QTest::newRow("drive") << u"C:\\ads\\a.png"_s << false;
        // A URL parser reads the drive letter as a scheme, so this must be refused for not being
        // http or https.
        QTest::newRow("drive slash") << u"C:/ads/a.png"_s << false;
        QTest::newRow("absolute path") << u"/var/ads/a.png"_s << false;
        // This one has a host but no scheme, the reverse of the "no host" row below.
        QTest::newRow("network path") << u"//server/share/a.png"_s << false;
        QTest::newRow("bare name") << u"ad1.png"_s << false;
        QTest::newRow("ftp") << u"ftp://example.com/a.png"_s << false;
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << false;
        QTest::newRow("no host") << u"http:///a.png"_s << false;
        QTest::newRow("empty") << u""_s << false;
    }

    void webAddress_refusesEverythingButHttpAndHttps()
    {
        QFETCH(QString, address);
        QFETCH(bool, loaded);
        // An empty URL is the sign of a refusal.
        const QUrl url = media::webAddress(address, u"[TEST]"_s);
        QCOMPARE(!url.isEmpty(), loaded);
        // The first four letters cover both schemes, as "https" cut to four is "http" too.
        if (loaded)
            QCOMPARE(url.scheme().toLower().left(4), u"http"_s);
    }

    void adverts_keepTheNonBlankWebAddresses_inOrder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("adverts");
        QTest::addColumn<bool>("carousel");
        QTest::newRow("blank part between commas")
            << u"http://h/1.png, ,http://h/2.png"_s << QStringList{u"http://h/1.png"_s, u"http://h/2.png"_s} << true;
        QTest::newRow("one picture") << u"http://h/1.png"_s << QStringList{u"http://h/1.png"_s} << false;
        // Three parts, but one picture is kept, so there is no carousel: it depends on the
        // addresses that remain and not on the length of the setting.
        QTest::newRow("local ones left out")
            << u"file:///x.png,http://h/1.png,qrc:/a.png"_s << QStringList{u"http://h/1.png"_s} << false;
        QTest::newRow("empty") << u""_s << QStringList{} << false;
    }

    // The restaurant sends a kiosk its advertising pictures as it connects, and only a kiosk.
    void advertSetting_reachesAKioskAsItConnects_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("sent");
        QTest::newRow("kiosk") << int(SysModelType::tn) << true;
        QTest::newRow("menu board") << int(SysModelType::kdm) << false;
    }

    void advertSetting_reachesAKioskAsItConnects()
    {
        QFETCH(int, mode);
        QFETCH(bool, sent);
        GuestRig rig;
        QVERIFY(rig.mediaListening);
        // The mode has to be set before connecting, because the restaurant decides at that moment
        // whether to send the pictures.
        rig.configure([&](KdsConfig &c) { c.sysModelType = SysModelType(mode); });
        QVERIFY(rig.connectLink());
        // The menu board row expects nothing to arrive, so the exchange must have run its course
        // before the setting is read.
        rig.syncCashier();
        rig.settle();
        // A setting that was never sent is unset, and reads here as empty text.
        const auto adverts = [&] { return rig.config->state().tvAdImagList.value_or(QString()); };
        if (sent)
            QTRY_COMPARE(adverts(), rig.restaurant.guest.advertSetting());
        else
            QCOMPARE(adverts(), QString());
    }

    void adverts_keepTheNonBlankWebAddresses_inOrder()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, adverts);
        QFETCH(bool, carousel);
        Kiosk k;
        // Set after the controller was built, so adverts() has to reflect the present setting.
        k.rig.configure([&](KdsConfig &c) { c.tvAdImagList = setting; });
        QStringList shown;
        for (const QUrl &url : k.kiosk->adverts())
            shown.append(url.toString());
        QCOMPARE(shown, adverts);
        QCOMPARE(k.kiosk->advertCarousel(), carousel);
    }

    // The kiosk as the application shows it after a login, with the restaurant's pictures.
    void screen_showsTheAdvertFromThePictureHost()
    {
        ShellRig rig;
        LocalMediaServer media;
        // One plain colour over the whole picture, so that the pixel in the middle can be compared
        // whatever the scaling.
        media.serve(u"/red.png"_s, LocalMediaServer::pngOf(QSize(400, 220), QColor(220, 20, 20)), "image/png");
        QVERIFY(media.listen());
        rig.setMode(SysModelType::tn, u"tn"_s);
        KdsConfig c = rig.config->state();
        c.tvAdImagList = media.url(u"/red.png"_s);
        rig.config->setState(c);
        rig.setAuthenticated(true);
        ShellStage stage(rig, QSize(1280, 720));
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.router->go(routes::kdsTakeNumber);
        rig.settle();
        QQuickItem *advert = stageItem(stage, u"advertImage"_s);
        QVERIFY(advert);
        // Ready means that the picture has been loaded, not that it can be seen; the colour check
        // below covers that.
        QTRY_COMPARE_WITH_TIMEOUT(advert->property("status").toInt(), 1 /* Image.Ready */, 5000);
        QVERIFY(media.requested().contains(u"/red.png"_s));
        // With the tolerance of 24 a red from 196 to 244 passes, with green and blue up to 44.
        QVERIFY2(near(colourAt(stage, advert), QColor(220, 20, 20)), "the advert is not on screen");
    }

    // Screenshots of the kiosk with its pictures, a message, the keypad and the staff check, for review
    // (screenshots/ in the build folder); every picture comes from the host before the shot.
    void screen_screenshots_data() { addScreenSizes(); }

    void screen_screenshots()
    {
        QFETCH(QSize, size);
        // The data tag is the window size, which keeps the sizes from overwriting each other:
        // tn_error_1920x1080.png, for example.
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        GuestScreenRig screen(SysModelType::tn, u"tn"_s);
        QVERIFY(screen.mediaListening);
        ShellRig &rig = screen.rig;
        LocalMediaServer &media = screen.media;
        KdsConfig c = rig.config->state();
        c.tvAdImagList = screen.guest.advertSetting();
        c.openkeybord = true;
        rig.config->setState(c);
        rig.setAuthenticated(true);
        ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.router->go(routes::kdsTakeNumber);
        rig.settle();
        QTRY_VERIFY_WITH_TIMEOUT(
            media.requested().contains(u"/advert1.png"_s) && media.requested().contains(u"/advert2.png"_s), 5000);
        // The host has been asked for both pictures by now, but they still have to arrive and be
        // drawn.
        QTest::qWait(200);
        auto *kiosk = qobject_cast<TnTakeNumberController *>(rig.router->current()->controller());
        QVERIFY(kiosk);
        kiosk->setPersons(u"4"_s);
        // The phone is still empty, so this stops at the phone check and gives the first shot its
        // message.
        kiosk->takeNumber();
        saveShot(stage, u"tn_error_"_s + suffix);
        kiosk->tapField(TnTakeNumberController::phoneKey);
        kiosk->pressKey(u"138"_s);
        saveShot(stage, u"tn_keypad_"_s + suffix);
        // Closed so that the keypad is not in the picture of the staff check.
        kiosk->pressKey(TnTakeNumberController::closeKey);
        kiosk->drawer()->exitApp();
        rig.settle();
        saveShot(stage, u"tn_password_"_s + suffix);
        QCOMPARE(rig.currentDialogTitle(), u"员工验证"_s);
    }

    // The drawer's staff actions on the kiosk wait for the logged-in staff member's password.
    void drawer_asksForTheStaffPassword_aWrongOneChangesNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("right") << u"123456"_s << true;
        QTest::newRow("wrong") << u"654321"_s << false;
        QTest::newRow("prefix") << u"12345"_s << false;
        // This row is also left out of the log check below, because every line contains the empty
        // text.
        QTest::newRow("empty") << u""_s << false;
    }

    void drawer_asksForTheStaffPassword_aWrongOneChangesNothing()
    {
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        ShellRig rig;
        rig.setMode(SysModelType::tn, u"tn"_s);
        KdsConfig c = rig.config->state();
        // The staff login kept in the config is what the typed password is compared with.
        c.savedStaffCode = u"1001"_s;
        c.savedPassword = u"123456"_s;
        rig.config->setState(c);
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsTakeNumber);
        rig.settle();
        auto *kiosk = qobject_cast<TnTakeNumberController *>(rig.router->current()->controller());
        QVERIFY(kiosk);
        QVERIFY(kiosk->drawer());

        kiosk->drawer()->logout();
        QCOMPARE(rig.currentDialogTitle(), u"员工验证"_s);
        // Null if the open dialog is not the password check, which fails the test before anything
        // is typed.
        auto *field = qobject_cast<StaffPasswordController *>(rig.dialogs.current()->controller());
        QVERIFY(field);
        field->setPassword(typed);
        QVERIFY(rig.answer(u"确认"_s));
        rig.settle();
        if (passes) {
            // The logout's own question comes next.
            QVERIFY(rig.dialogs.current());
            QVERIFY(rig.currentDialogTitle() != u"员工验证"_s);
        } else {
            // After a wrong password the check closes without a second try: there is only a
            // notice, and the kiosk stays where it was.
            QVERIFY(!rig.dialogs.current());
            QCOMPARE(rig.dialogs.noticeText(), u"密码错误，操作已取消"_s);
            QVERIFY(rig.dialogs.noticeIsError());
            QCOMPARE(rig.router->current()->location(), routes::kdsTakeNumber);
        }
        // Never the password in the log.
        for (const QString &line : rig.logs->messages())
            QVERIFY2(typed.isEmpty() || !line.contains(typed), qPrintable(line));

        // The logout's question is still open in this case. It is cancelled so that the next
        // action starts with no dialog, as it does after a wrong password.
        if (passes) {
            QVERIFY(rig.answer(u"取消"_s));
            rig.settle();
        }
        // A cancelled check does not open the settings either.
        kiosk->drawer()->activate(0);
        // The check appears again even in the row where the right password was given before, so
        // one pass does not carry over to the next action.
        QCOMPARE(rig.currentDialogTitle(), u"员工验证"_s);
        QVERIFY(rig.answer(u"取消"_s));
        rig.settle();
        QCOMPARE(rig.router->current()->location(), routes::kdsTakeNumber);
    }

    void passwordMatch_comparesWholeTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal") << u"abc123"_s << u"abc123"_s << true;
        // This row and the next differ from the stored text only at the end, so a comparison that
        // stopped at the shorter length would let them through.
        QTest::newRow("longer") << u"abc1234"_s << u"abc123"_s << false;
        QTest::newRow("shorter") << u"abc12"_s << u"abc123"_s << false;
        QTest::newRow("case") << u"ABC123"_s << u"abc123"_s << false;
        QTest::newRow("wide characters") << u"密码1"_s << u"密码1"_s << true;
        QTest::newRow("both empty") << u""_s << u""_s << true;
    }

    void passwordMatch_comparesWholeTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, same);
        QCOMPARE(StaffPasswordGate::matches(typed, stored), same);
    }
};

KDS_TEST_CLASS(KioskTest)
#include "kiosk_test.moc"
