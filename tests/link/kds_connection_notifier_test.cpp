// The connection state machine against the fake cashier on the manual clock.
#include "engine/session/kds_connection_notifier.h"
#include "link_rig.h"
#include "log_capture.h"
#include "test_json.h"
#include "test_registry.h"

#include <QScopeGuard>
#include <QTest>
#include <algorithm>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The rig plus the notifier and what it publishes.
struct NotifierRig : LinkRig
{
    KdsConnectionNotifier notifier{service, clock, port()};
    int unsynced = 0;
    QList<KdsConnectionState> history;

    NotifierRig()
    {
        QObject::connect(&notifier, &KdsConnectionNotifier::salesDataUnsynced, &notifier, [this]() { ++unsynced; });
        QObject::connect(&notifier, &KdsConnectionNotifier::changed, &notifier,
                         [this]() { history.append(notifier.state()); });
    }
    const KdsConnectionState &state() const { return notifier.state(); }
    QString serverUrl() const { return ip() + u':' + QString::number(port()); }

    bool connectNotifier()
    {
        auto r = shot(notifier.connect(ip()));
        return finished(r) && r.value();
    }
    // Takes the link down with the cashier refusing every further handshake.
    bool dropAndRefuse()
    {
        cashier.refuseHandshakes(-1);
        cashier.abortConnections();
        return QTest::qWaitFor([this]() { return transport.state() == WsConnectionState::reconnecting; }, 5000);
    }
};

} // namespace

class KdsConnectionNotifierTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyWith_errorAlwaysTakesTheGivenValue()
    {
        KdsConnectionState s;
        s.errorMessage = u"旧错误"_s;
        s.serverUrl = u"1.2.3.4:10002"_s;
        const KdsConnectionState a = s.copyWith({.reconnectNonce = 3});
        QCOMPARE(a.errorMessage, std::nullopt);
        QCOMPARE(s.copyWith({.errorCode = KdsConnectionError::refused}).copyWith({}).errorCode, std::nullopt);
        QCOMPARE(a.serverUrl, s.serverUrl);
        QCOMPARE(a.reconnectNonce, 3);
        QCOMPARE(s.copyWith({.serverUrl = std::optional<QString>()}).serverUrl, std::nullopt);
        QCOMPARE(s.copyWith({.errorMessage = u"新"_s}).errorMessage, std::optional<QString>(u"新"_s));
        KdsConnectionState expected;
        expected.intentionalDisconnect = true;
        QCOMPARE(KdsConnectionState::disconnectedState(), expected);
    }

    void backoffDelays_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("seconds");
        for (auto [a, s] : {std::pair{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 16}, {9, 16}, {40, 16}, {-1, 1}})
            QTest::addRow("attempt %d", a) << a << s;
    }
    void backoffDelays()
    {
        QFETCH(int, attempt);
        QTEST(KdsConnectionNotifier::calcDelaySeconds(attempt), "seconds");
    }

    void connect_succeeds_andPublishesTheLink()
    {
        auto logs = LogCapture::attach();
        NotifierRig rig;
        QCOMPARE(rig.notifier.port(), rig.port());
        QVERIFY(rig.connectNotifier());
        QCOMPARE(rig.state().connectionState, WsConnectionState::connected);
        QCOMPARE(rig.state().serverUrl, std::optional<QString>(rig.serverUrl()));
        QCOMPARE(rig.state().errorMessage, std::nullopt);
        QCOMPARE(rig.state().reconnectNonce, 1);
        QVERIFY(!rig.state().intentionalDisconnect);
        QCOMPARE(rig.history.first().connectionState, WsConnectionState::connecting);
        const auto lines = logs->starting(u"[WS] 连接状态变化"_s);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].data->dump(), Json({{"state", "connected"}, {"serverUrl", rig.serverUrl()}}).dump());
        QCOMPARE(rig.unsynced, 0);
        QCOMPARE(rig.cashier.lastQuery().left(12), u"sysModel=KDS"_s);
    }

    // The 15 s wait begins once the transport's first attempt has ended (here after its own 8 s limit).
    void connect_givesUp15sAfterTheFirstAttempt()
    {
        NotifierRig rig;
        rig.cashier.setStalled(true);
        auto result = shot(rig.notifier.connect(rig.ip()));
        QTRY_COMPARE(rig.cashier.tcpConnectionCount(), 1);
        rig.clock.advance(8'000); // the handshake's own limit: error, then the transport's retry
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.state().connectionState, WsConnectionState::reconnecting);
        QCOMPARE(rig.state().errorMessage, std::nullopt);
        QVERIFY(std::any_of(rig.history.begin(), rig.history.end(), [](const KdsConnectionState &s) {
            return s.errorMessage == u"Exception: WebSocket 握手超时"_s
                && s.errorCode == KdsConnectionError::handshakeTimeout;
        }));
        QCOMPARE(rig.unsynced, 1);
        rig.clock.advance(14'999);
        QVERIFY(rig.cashier.sync());
        QVERIFY(!result.isCompleted());
        rig.clock.advance(1);
        QVERIFY(result.isCompleted());
        QVERIFY(!result.value());
        QCOMPARE(rig.state().connectionState, WsConnectionState::disconnected);
        QCOMPARE(rig.state().errorMessage, std::optional<QString>(u"连接超时，请检查服务器地址和网络"_s));
        QCOMPARE(rig.state().errorCode, std::optional(KdsConnectionError::connectTimeout));
    }

    void connect_endsAtOnceWhenTheTransportGivesUp()
    {
        NotifierRig rig;
        rig.cashier.refuseHandshakes(-1);
        auto result = shot(rig.notifier.connect(rig.ip()));
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::reconnecting);
        rig.runFor(4'000);
        QVERIFY(!result.isCompleted());
        // Only the typed end of the retries ends the wait, not an error that merely reads like it.
        Q_EMIT rig.service.errorOccurred(WsError{WsErrorCode::badFrame, u"消息解析错误: 已达到最大重试次数"_s});
        QVERIFY(!result.isCompleted());
        Q_EMIT rig.service.errorOccurred(WsError{WsErrorCode::retriesExhausted, u"连接失败，已达到最大重试次数"_s});
        QVERIFY(result.isCompleted());
        QVERIFY(!result.value());
        QCOMPARE(rig.state().errorMessage, std::optional<QString>(u"连接失败，已达到最大重试次数"_s));
        QCOMPARE(rig.state().errorCode, std::optional(KdsConnectionError::retriesExhausted));
    }

    // A frame the link refuses is logged once, as a refusal: it is no connection error, the link stays up.
    void refusedFrame_isLoggedOnceAsARefusal()
    {
        auto logs = LogCapture::attach();
        NotifierRig rig;
        QVERIFY(rig.connectNotifier());
        QStringList errors;
        QObject::connect(&rig.service, &KdsWsService::errorOccurred, &rig.notifier,
                         [&errors](const WsError &e) { errors.append(e.text); });
        rig.cashier.pushText(u"{\"msgType\": "_s);
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(logs->starting(u"[WS] 收到无法读取的消息，已丢弃"_s).size(), 1);
        QCOMPARE(logs->starting(u"[WS] 连接错误"_s).size(), 0);
        QCOMPARE(rig.state().connectionState, WsConnectionState::connected);

        // A failure of the link itself is still logged as one.
        Q_EMIT rig.service.errorOccurred(WsError{WsErrorCode::connectionFailed, u"Exception: 连接已断开"_s});
        QCOMPARE(logs->starting(u"[WS] 连接错误"_s).size(), 1);
    }

    void transportReports_clearTheError_andMarkSalesUnsynced()
    {
        NotifierRig rig;
        QVERIFY(rig.connectNotifier());
        rig.cashier.abortConnections();
        QTRY_COMPARE(rig.state().connectionState, WsConnectionState::reconnecting);
        QCOMPARE(rig.state().errorMessage, std::nullopt);
        QVERIFY(rig.unsynced >= 1);
        // The transport's own retry brings the link back: a new nonce tells the boards to recompute.
        rig.runFor(3'000);
        QTRY_COMPARE(rig.state().connectionState, WsConnectionState::connected);
        QCOMPARE(rig.state().reconnectNonce, 2);
    }

    void disconnect_resetsToTheConstantState_andNothingReconnects()
    {
        auto logs = LogCapture::attach();
        NotifierRig rig;
        QVERIFY(rig.connectNotifier());
        rig.notifier.disconnect();
        QCOMPARE(rig.state(), KdsConnectionState::disconnectedState());
        QCOMPARE(rig.state().reconnectNonce, 0);
        QVERIFY(rig.unsynced >= 1);
        // The closed socket's end arrives later: a second disconnected and the end-of-retries text.
        QTRY_COMPARE(rig.state().errorMessage, std::optional<QString>(u"连接失败，已达到最大重试次数"_s));
        QCOMPARE(rig.state().connectionState, WsConnectionState::disconnected);
        QVERIFY(rig.state().intentionalDisconnect);
        const KdsConnectionState before = rig.state();
        auto again = shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        QVERIFY(again.isCompleted());
        QVERIFY(!again.value());
        QCOMPARE(rig.state(), before);
        const int tcp = rig.cashier.tcpConnectionCount();
        rig.clock.advance(120'000);
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.cashier.tcpConnectionCount(), tcp);
        QCOMPARE(logs->starting(u"[WS] 自动重连"_s).size(), 0);
    }

    void markConnected_onlyWhenNotConnected()
    {
        auto logs = LogCapture::attach();
        NotifierRig rig;
        rig.notifier.markConnected(u"10.0.0.5"_s);
        QCOMPARE(rig.state().connectionState, WsConnectionState::connected);
        QCOMPARE(rig.state().serverUrl, std::optional<QString>(u"10.0.0.5:"_s + QString::number(rig.port())));
        QCOMPARE(rig.state().reconnectNonce, 1);
        const auto lines = logs->starting(u"[WS] markConnected"_s);
        QCOMPARE(lines.size(), 1);
        QCOMPARE((*lines[0].data)["prevState"], Json("disconnected"));
        rig.notifier.markConnected(u"10.0.0.6"_s);
        QCOMPARE(rig.state().reconnectNonce, 1);
        QCOMPARE(logs->starting(u"[WS] markConnected"_s).size(), 1);
    }

    // After a login the link is kept up, also over a socket the notifier did not open (the saved login's at
    // start): a drop shows in the state and the log at once, and the notifier reconnects by itself, on past
    // the loop's ten attempts at the longest delay, until the cashier is back.
    void keptUpLink_dropShowsAtOnce_andReconnectsPastTenAttempts()
    {
        auto logs = LogCapture::attach();
        NotifierRig rig;
        QVERIFY(rig.connectService());
        rig.notifier.markConnected(rig.ip());
        QVERIFY(rig.notifier.keepsLinkUp());
        const int nonce = rig.state().reconnectNonce;
        QVERIFY(rig.dropAndRefuse());
        QVERIFY(rig.state().connectionState != WsConnectionState::connected);
        QVERIFY(!logs->starting(u"[WS] 连接状态变化"_s).isEmpty());
        QCOMPARE(logs->starting(u"[WS] 连接断开，自动重连"_s).size(), 1);
        rig.runFor(600'000);
        QVERIFY(rig.state().connectionState != WsConnectionState::connected);
        QVERIFY(!logs->starting(u"[WS] 自动重连 第12次"_s).isEmpty());
        QCOMPARE((*logs->starting(u"[WS] 自动重连 第12次"_s).first().data)["delayMs"].get<int>(), 16000);
        QVERIFY(!rig.state().circuitOpen);
        rig.cashier.refuseHandshakes(0);
        rig.runFor(30'000);
        QCOMPARE(rig.state().connectionState, WsConnectionState::connected);
        QVERIFY(rig.state().reconnectNonce > nonce);
        // A requested disconnect ends keeping it up: nothing reconnects.
        rig.notifier.disconnect();
        QVERIFY(!rig.notifier.keepsLinkUp());
        const auto attempts = logs->starting(u"[WS] 自动重连 第"_s).size();
        rig.runFor(60'000);
        QCOMPARE(logs->starting(u"[WS] 自动重连 第"_s).size(), attempts);
    }

    // A kept-up link that comes back raises the nonce once: the boards reload the day once per new nonce, and a
    // second nonce a moment later loaded the whole day twice. Whichever comes first, the transport's own retry
    // or the notifier's loop, the other does not open the link again under the reload.
    void keptUpLink_comesBack_withOneNewNonce_data()
    {
        QTest::addColumn<qint64>("downMs"); // how long the cashier refuses
        QTest::newRow("back within the transport's retries") << qint64(2'000);
        QTest::newRow("back after the loop took over") << qint64(40'000);
    }
    void keptUpLink_comesBack_withOneNewNonce()
    {
        QFETCH(qint64, downMs);
        NotifierRig rig;
        QVERIFY(rig.connectService());
        rig.notifier.markConnected(rig.ip());
        const int nonce = rig.state().reconnectNonce;
        QVERIFY(rig.dropAndRefuse());
        rig.runFor(downMs);
        rig.cashier.refuseHandshakes(0);
        const int connects = rig.cashier.tcpConnectionCount();
        rig.history.clear();
        rig.runFor(60'000);
        QCOMPARE(rig.state().connectionState, WsConnectionState::connected);
        QCOMPARE(rig.state().reconnectNonce, nonce + 1);
        // What the boards watch: a connected state with a nonce they have not seen, once.
        int reloads = 0;
        int seen = nonce;
        for (const KdsConnectionState &s : std::as_const(rig.history)) {
            if (s.connectionState == WsConnectionState::connected && s.reconnectNonce != seen)
                ++reloads;
            seen = s.reconnectNonce;
        }
        QCOMPARE(reloads, 1);
        QCOMPARE(rig.cashier.tcpConnectionCount(), connects + 1); // the link opened once, not again under the reload
    }

    void autoReconnect_comesBackOnTheFirstAttempt()
    {
        NotifierRig rig;
        QVERIFY(rig.connectNotifier());
        rig.cashier.closeConnections();
        QTRY_COMPARE(rig.state().connectionState, WsConnectionState::reconnecting);
        const int unsyncedAfterDrop = rig.unsynced;
        auto result = shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        rig.clock.advance(999);
        QVERIFY(rig.cashier.sync());
        QVERIFY(!result.isCompleted());
        rig.clock.advance(1);
        QVERIFY(LinkRig::finished(result));
        QVERIFY(result.value());
        QCOMPARE(rig.state().connectionState, WsConnectionState::connected);
        QCOMPARE(rig.state().errorMessage, std::nullopt);
        QVERIFY(rig.state().reconnectNonce > 1);
        // The loop's callbacks stay installed and never mark the sales data unsynced.
        rig.cashier.abortConnections();
        QTRY_COMPARE(rig.state().connectionState, WsConnectionState::reconnecting);
        QCOMPARE(rig.unsynced, unsyncedAfterDrop);
    }

    void autoReconnect_backsOff_thenGivesUpAfterTenAttempts()
    {
        auto logs = LogCapture::attach();
        NotifierRig rig;
        merrow::LogService::instance().setClock(&rig.clock);
        const auto restoreClock = qScopeGuard([]() { merrow::LogService::instance().setClock(nullptr); });
        QVERIFY(rig.connectNotifier());
        QVERIFY(rig.dropAndRefuse());
        const qint64 t0 = rig.clock.nowMs();
        auto result = shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        QCOMPARE(rig.state().connectionState, WsConnectionState::reconnecting);
        rig.runFor(300'000);
        QVERIFY(result.isCompleted());
        QVERIFY(!result.value());
        // The loop gives up after its tenth attempt (the transport's own retries may still report later).
        const auto gaveUp = std::find_if(rig.history.begin(), rig.history.end(), [](const KdsConnectionState &s) {
            return s.errorMessage == u"服务器连接失败，已重试 10 次"_s;
        });
        QVERIFY(gaveUp != rig.history.end());
        QCOMPARE(gaveUp->errorCode, std::optional(KdsConnectionError::reconnectFailed));
        QCOMPARE(gaveUp->connectionState, WsConnectionState::disconnected);
        QVERIFY(!rig.state().circuitOpen);
        QCOMPARE(logs->starting(u"[WS] 熔断器触发"_s).size(), 0);

        const auto scheduled = logs->starting(u"[WS] 自动重连 第"_s);
        QCOMPARE(scheduled.size(), 10);
        const QList<int> delays{1000, 2000, 4000, 8000, 16000, 16000, 16000, 16000, 16000, 16000};
        qint64 expectedAt = t0;
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(scheduled[i].message, u"[WS] 自动重连 第%1次"_s.arg(i + 1));
            QCOMPARE((*scheduled[i].data)["delayMs"].get<int>(), delays[i]);
            QCOMPARE((*scheduled[i].data)["maxAttempts"].get<int>(), 10);
            // Each attempt waits its delay, then up to 10 s for the link.
            QCOMPARE(scheduled[i].timestampMicros / 1000, expectedAt);
            expectedAt += delays[i] + 10'000;
        }
    }

    // A login connect (or a disconnect, or a newer loop) ends a running loop for good: it schedules no
    // further attempt, so one drop never has two loops dialling.
    void supersededLoop_stops_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("login connect") << "connect";
        QTest::newRow("newer loop") << "loop";
        QTest::newRow("disconnect") << "disconnect";
    }
    void supersededLoop_stops()
    {
        QFETCH(QString, action);
        const auto logs = LogCapture::attach();
        NotifierRig rig;
        QVERIFY(rig.connectNotifier());
        QVERIFY(rig.dropAndRefuse());
        auto loop = shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        rig.runFor(2'000); // the first attempt is waiting for the link
        QCOMPARE(logs->starting(u"[WS] 自动重连 第"_s).size(), 1);
        if (action == u"connect"_s)
            shot(rig.notifier.connect(rig.ip()));
        else if (action == u"loop"_s)
            shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        else
            rig.notifier.disconnect();
        rig.settle();
        QVERIFY(loop.isCompleted());
        QVERIFY(!loop.value());
        rig.runFor(120'000);
        // Only the newer loop (when there is one) schedules attempts, at its own pace; the old one none.
        const auto scheduled = logs->starting(u"[WS] 自动重连 第"_s);
        QStringList numbers;
        for (const auto &r : scheduled)
            numbers.append(r.message.mid(11));
        const QStringList expected = action == u"loop"_s
            ? QStringList{u"1次"_s, u"1次"_s, u"2次"_s, u"3次"_s, u"4次"_s, u"5次"_s, u"6次"_s, u"7次"_s}
            : QStringList{u"1次"_s};
        QCOMPARE(numbers, expected);
        QVERIFY(!rig.state().circuitOpen);
        QCOMPARE(logs->starting(u"[WS] 熔断器触发"_s).size(), 0);
    }

    // At the normal wait one loop's attempts are at least 11 s apart and never trip the breaker; with
    // attempts failing faster, five within 30 s open it and it pauses for 60 s.
    void breaker_opensAfterFiveAttemptsWithin30s_andPausesFor60s()
    {
        auto logs = LogCapture::attach();
        NotifierRig rig;
        rig.notifier.setAttemptWaitMs(100);
        merrow::LogService::instance().setClock(&rig.clock);
        const auto restoreClock = qScopeGuard([]() { merrow::LogService::instance().setClock(nullptr); });
        QVERIFY(rig.connectNotifier());
        QVERIFY(rig.dropAndRefuse());
        const qint64 t0 = rig.clock.nowMs();
        auto loop = shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        // Attempts are scheduled at 0, 1.1, 3.2 and 7.3 s; the fifth, at 15.4 s, trips the breaker.
        rig.runFor(15'399);
        QVERIFY(!rig.state().circuitOpen);
        rig.runFor(1);
        QVERIFY(loop.isCompleted());
        QVERIFY(!loop.value());
        QVERIFY(rig.state().circuitOpen);
        QCOMPARE(rig.state().circuitCooldownRemaining, 60);
        QCOMPARE(rig.state().errorMessage, std::optional<QString>(u"网络不稳定，暂停重连 60s"_s));
        QCOMPARE(rig.state().errorCode, std::optional(KdsConnectionError::unstableNetwork));
        const auto tripped = logs->starting(u"[WS] 熔断器触发"_s);
        QCOMPARE(tripped.size(), 1);
        QCOMPARE(tripped[0].data->dump(), std::string(R"({"attempts":5,"window":"30s","cooldown":"60s"})"));
        QCOMPARE(tripped[0].timestampMicros / 1000, t0 + 15'400);
        QCOMPARE(logs->starting(u"[WS] 自动重连 第"_s).size(), 4);

        rig.clock.advance(1'000);
        QCOMPARE(rig.state().circuitCooldownRemaining, 59);
        QCOMPARE(rig.state().errorMessage, std::optional<QString>(u"网络不稳定，59s 后自动重试"_s));
        QCOMPARE(rig.state().errorCode, std::optional(KdsConnectionError::unstableNetwork));
        rig.runFor(58'000);
        QVERIFY(rig.state().circuitOpen);
        QCOMPARE(rig.state().circuitCooldownRemaining, 1);
        rig.runFor(1'000);
        QVERIFY(!rig.state().circuitOpen);
        QCOMPARE(rig.state().circuitCooldownRemaining, 0);
        QCOMPARE(rig.state().errorMessage, std::nullopt);
        QCOMPARE(logs->starting(u"[WS] 熔断器冷却完成，恢复重连"_s).size(), 1);

        QList<int> countdown;
        for (const KdsConnectionState &s : std::as_const(rig.history))
            if (countdown.isEmpty() || countdown.last() != s.circuitCooldownRemaining)
                countdown.append(s.circuitCooldownRemaining);
        QList<int> expected{0};
        for (int n = 60; n >= 0; --n)
            expected.append(n);
        QCOMPARE(countdown, expected);
    }

    // A new loop, connect or disconnect during the pause ends it in the published state as well.
    void endingThePauseEarly_clearsItInTheState_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("new loop") << "loop";
        QTest::newRow("login connect") << "connect";
        QTest::newRow("disconnect") << "disconnect";
    }
    void endingThePauseEarly_clearsItInTheState()
    {
        QFETCH(QString, action);
        auto logs = LogCapture::attach();
        NotifierRig rig;
        rig.notifier.setAttemptWaitMs(100);
        QVERIFY(rig.connectNotifier());
        QVERIFY(rig.dropAndRefuse());
        shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        rig.runFor(15'400);
        QVERIFY(rig.state().circuitOpen);
        rig.runFor(5'000);
        QCOMPARE(rig.state().circuitCooldownRemaining, 55);
        rig.history.clear();
        if (action == u"loop"_s)
            shot(rig.notifier.startAutoReconnect(rig.ip(), rig.port()));
        else if (action == u"connect"_s)
            shot(rig.notifier.connect(rig.ip()));
        else
            rig.notifier.disconnect();
        QVERIFY(!rig.history.isEmpty());
        // The first state published after the call already shows the pause ended.
        QVERIFY(!rig.history.first().circuitOpen);
        QCOMPARE(rig.history.first().circuitCooldownRemaining, 0);
        QVERIFY(!rig.state().circuitOpen);
        if (action == u"disconnect"_s)
            QVERIFY(rig.history.first().intentionalDisconnect);
        // The countdown is over: no further ticks.
        rig.clock.advance(3'000);
        QVERIFY(rig.cashier.sync());
        for (const KdsConnectionState &s : std::as_const(rig.history))
            QVERIFY(!s.circuitOpen && s.circuitCooldownRemaining == 0);
        QCOMPARE(logs->starting(u"[WS] 熔断器冷却完成"_s).size(), 0);
    }
};

KDS_TEST_CLASS(KdsConnectionNotifierTest)
#include "kds_connection_notifier_test.moc"
