// The connection guard around the boards, over the real connection state machine and link against the
// fake cashier, on the manual clock.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "features/board_kit/connection_guard/kds_connection_guard_controller.h"
#include "link/link_rig.h"
#include "log_capture.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Everything a guard needs, wired together without a screen. Member order matters: the log capture
// comes before the parts that may log, and the guard comes last because it is built from the
// connection, state, router, dialogs and texts. It is therefore also destroyed before them.
struct GuardRig : LinkRig
{
    std::shared_ptr<LogCapture> logs = LogCapture::install();
    KdsConnectionNotifier connection{service, clock, port()};
    KdsStateNotifier state;
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    Router router{clock, [] { return true; }};
    DialogService dialogs{clock};
    // Collects what the guard hands to its error callback. It must be declared before the guard,
    // whose callback appends to it.
    QStringList uncaught;
    KdsConnectionGuardController guard{
        ScreenTools{router, dialogs, texts, [this](std::exception_ptr) { uncaught.append(u"error"_s); }}, connection,
        state};

    // Starts on a board, so that a test can tell staying there from being sent to /kds/login.
    GuardRig() { router.start(u"/kds/normal"_s); }

    bool connectLink()
    {
        // finished is asked first, so the value of a task that is still running is never read.
        auto r = shot(connection.connect(ip()));
        return finished(r) && r.value();
    }
    // Counts starts of the loop, not attempts: a single start can cover many tries.
    int reconnectStarts() const { return int(logs->matching(u"[GUARD] 自动重连启动"_s).size()); }
    // Presses a button of the open dialog by its position in buttonTexts, so for the back to login
    // question 0 is 取消 and 1 is 确认. It returns false when no dialog is open, and settles so that
    // the code waiting for the answer has run when it returns.
    bool answer(int button)
    {
        DialogRequest *d = dialogs.current();
        if (!d)
            return false;
        d->answer(button);
        settle();
        return true;
    }
};

} // namespace

// Each test builds its own GuardRig. Two kinds of time are in play: a dropped socket is noticed in
// real time, hence the QTRY checks, while retries and countdowns move only with runFor on the
// manual clock.
class ConnectionGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An unplanned drop shows the reconnecting card and starts one loop; later changes start nothing
    // more; the link coming back removes the card.
    void drop_startsOneReconnect_thenTheCardGoes()
    {
        GuardRig rig;
        QVERIFY(rig.connectLink());
        QVERIFY(!rig.guard.overlayVisible());
        rig.cashier.closeConnections();
        QTRY_VERIFY(rig.guard.overlayVisible());
        QCOMPARE(rig.reconnectStarts(), 1);
        // The start is logged with the address it will use, which shows that the loop goes back to
        // the cashier it was connected to.
        QCOMPARE(rig.logs->matching(u"[GUARD] 自动重连启动"_s)[0].data->dump(),
                 Json({{"ip", "127.0.0.1"}, {"port", rig.port()}}).dump());
        QCOMPARE(rig.guard.body(), u"reconnecting"_s);
        QCOMPARE(rig.guard.look(), u"reconnecting"_s);
        QCOMPARE(rig.guard.title(), u"服务器连接断开"_s);
        QCOMPARE(rig.guard.message(), u"正在重新连接..."_s);
        QCOMPARE(rig.guard.serverUrl(), u"127.0.0.1:%1"_s.arg(rig.port()));
        rig.runFor(300);
        QCOMPARE(rig.reconnectStarts(), 1);
        // With the 300 ms above this makes 1.3 s on the clock, enough for the retry to succeed
        // since the cashier still accepts connections.
        rig.runFor(1'000);
        QCOMPARE(rig.connection.state().connectionState, WsConnectionState::connected);
        QVERIFY(!rig.guard.overlayVisible());
        QVERIFY(!rig.guard.reconnectRunning());
        QVERIFY(!rig.guard.reconnectFailed());
        QCOMPARE(rig.reconnectStarts(), 1);
        QVERIFY(rig.uncaught.isEmpty());
    }

    // A requested disconnect starts nothing; the card offers only the way back.
    void requestedDisconnect_startsNothing()
    {
        GuardRig rig;
        QVERIFY(rig.connectLink());
        rig.connection.disconnect();
        // Far longer than the 1.3 s in which the drop above has already reconnected, so a loop
        // started by mistake would show up in the count.
        rig.runFor(20'000);
        QCOMPARE(rig.reconnectStarts(), 0);
        QVERIFY(rig.guard.overlayVisible());
        QCOMPARE(rig.guard.body(), u"idle"_s);
        QCOMPARE(rig.guard.look(), u"offline"_s);
        QCOMPARE(rig.guard.backToLoginText(), u"返回登录"_s);
    }

    void connecting_showsNoCard()
    {
        GuardRig rig;
        rig.cashier.setStalled(true);
        // The result is ignored on purpose: the stalled cashier leaves the attempt open, and the
        // state in between is what is tested.
        shot(rig.connection.connect(rig.ip()));
        QCOMPARE(rig.connection.state().connectionState, WsConnectionState::connecting);
        QVERIFY(!rig.guard.overlayVisible());
    }

    // The breaker's pause: the countdown card; when it ends the guard starts the loop again.
    void breakerPause_countsDown_thenReconnectsAgain()
    {
        GuardRig rig;
        // Short attempts, so that enough of them fail for the breaker to open within the 15.4 s
        // below.
        rig.connection.setAttemptWaitMs(100);
        QVERIFY(rig.connectLink());
        // Refusing comes before the abort. The other way round, a quick retry could get through
        // and the loop would end.
        rig.cashier.refuseHandshakes(-1);
        rig.cashier.abortConnections();
        QTRY_COMPARE(rig.reconnectStarts(), 1);
        rig.runFor(15'400);
        QVERIFY(rig.connection.state().circuitOpen);
        QCOMPARE(rig.guard.body(), u"pause"_s);
        QCOMPARE(rig.guard.look(), u"storm"_s);
        QCOMPARE(rig.guard.title(), u"网络不稳定"_s);
        QCOMPARE(rig.guard.message(), u"连接过于频繁，已暂停自动重连"_s);
        // The full 60 seconds show that the pause has only just begun. One second later it reads
        // 59, and another 59 s bring it to its end, where the second start is counted.
        QCOMPARE(rig.guard.detail(), u"60 秒后自动重试"_s);
        rig.runFor(1'000);
        QCOMPARE(rig.guard.detail(), u"59 秒后自动重试"_s);
        rig.runFor(59'000);
        QVERIFY(!rig.connection.state().circuitOpen);
        QCOMPARE(rig.reconnectStarts(), 2);
        QCOMPARE(rig.guard.body(), u"reconnecting"_s);
    }

    // Back to login during the pause asks first; a cancel changes nothing, a confirmation closes the link
    // and opens the login screen.
    void backToLogin_duringThePause_onlyAfterConfirmation()
    {
        GuardRig rig;
        rig.connection.setAttemptWaitMs(100);
        QVERIFY(rig.connectLink());
        rig.cashier.refuseHandshakes(-1);
        rig.cashier.abortConnections();
        QTRY_COMPARE(rig.reconnectStarts(), 1);
        rig.runFor(15'400);
        QVERIFY(rig.connection.state().circuitOpen);
        // Taken before the question opens. Comparing the whole state afterwards shows that asking
        // alone changes nothing; the clock does not move in between.
        const KdsConnectionState before = rig.connection.state();

        rig.guard.backToLogin();
        QVERIFY(rig.dialogs.current());
        QCOMPARE(rig.dialogs.current()->title(), u"返回登录"_s);
        QCOMPARE(rig.dialogs.current()->text(), u"确认返回登录界面？\n\n你可以在登录界面变更服务器 IP 后重新连接。"_s);
        QCOMPARE(rig.dialogs.current()->buttonTexts(), (QStringList{u"取消"_s, u"确认"_s}));
        QCOMPARE(rig.connection.state(), before);
        QVERIFY(rig.answer(0));
        QVERIFY(rig.connection.state().circuitOpen);
        QVERIFY(!rig.connection.state().intentionalDisconnect);
        QCOMPARE(rig.guard.body(), u"pause"_s);
        QCOMPARE(rig.router.currentLocation(), u"/kds/normal"_s);

        rig.guard.backToLogin();
        QVERIFY(rig.answer(1));
        QVERIFY(rig.connection.state().intentionalDisconnect);
        QVERIFY(!rig.connection.state().circuitOpen);
        QCOMPARE(rig.router.currentLocation(), u"/kds/login"_s);
        // Twice the length of the pause. The countdown was running when the user left, and it must
        // not start the loop again on the login screen.
        rig.runFor(120'000);
        QCOMPARE(rig.reconnectStarts(), 1);
    }

    // Cancel reconnect asks too; the loop goes on while the question is open and after a cancel.
    void cancelReconnect_asks_loopGoesOn()
    {
        GuardRig rig;
        QVERIFY(rig.connectLink());
        rig.cashier.refuseHandshakes(-1);
        rig.cashier.abortConnections();
        QTRY_COMPARE(rig.guard.body(), u"reconnecting"_s);
        QCOMPARE(rig.guard.cancelReconnectText(), u"取消重连"_s);
        rig.guard.backToLogin();
        QVERIFY(rig.dialogs.current());
        // The question stays open during these 15 s, and the log line of the second attempt proves
        // that the loop kept working behind it.
        rig.runFor(15'000);
        QVERIFY(rig.logs->matching(u"[WS] 自动重连 第2次"_s).size() == 1);
        // Closes the question without pressing a button, which has to count as a cancel just as
        // button 0 does.
        rig.dialogs.current()->dismiss();
        rig.settle();
        QVERIFY(rig.guard.reconnectRunning());
        QVERIFY(!rig.connection.state().intentionalDisconnect);
        QCOMPARE(rig.router.currentLocation(), u"/kds/normal"_s);
    }

    // No address to reconnect to, or a loop that gives up: the failed card, whose retry tries again.
    void failedCard_showsWhyAndRetries()
    {
        GuardRig rig;
        // The states are set by hand, so there was a connection to lose but never a connect call
        // that gave an address. It has to go from connected to disconnected, because the guard
        // reacts to the drop.
        KdsConnectionState up;
        up.connectionState = WsConnectionState::connected;
        rig.connection.setState(up);
        rig.connection.setState(up.copyWith({.connectionState = WsConnectionState::disconnected}));
        rig.settle();
        QVERIFY(rig.guard.reconnectFailed());
        QCOMPARE(rig.guard.body(), u"failed"_s);
        QCOMPARE(rig.guard.message(), u"重连失败"_s);
        QCOMPARE(rig.guard.retryText(), u"重试"_s);
        // There is still no address, so the retry ends on the same card, and no start is logged.
        rig.guard.retry();
        rig.settle();
        QCOMPARE(rig.guard.body(), u"failed"_s);
        QCOMPARE(rig.reconnectStarts(), 0);

        GuardRig gives;
        QVERIFY(gives.connectLink());
        gives.cashier.refuseHandshakes(-1);
        gives.cashier.abortConnections();
        QTRY_COMPARE(gives.reconnectStarts(), 1);
        // Five minutes of refused handshakes, after which the loop has given up by itself. No
        // attempt wait is set here, unlike in the tests that want the breaker to open.
        gives.runFor(300'000);
        QVERIFY(gives.guard.reconnectFailed());
        QCOMPARE(gives.guard.body(), u"failed"_s);
        // The state's error, or the plain text once a later report of the transport has cleared it.
        QCOMPARE(gives.guard.message(), gives.connection.state().errorMessage.value_or(u"重连失败"_s));
    }

    void refreshMask_followsTheDisplayState()
    {
        GuardRig rig;
        QVERIFY(!rig.guard.refreshing());
        // The mask depends on the display state alone: it shows with no link at all, and at once,
        // without settling.
        rig.state.updateRefreshing(true);
        QVERIFY(rig.guard.refreshing());
        QCOMPARE(rig.guard.loadingText(), u"加载中..."_s);
    }
};

KDS_TEST_CLASS(ConnectionGuardTest)
#include "connection_guard_test.moc"
