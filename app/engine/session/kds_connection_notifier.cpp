#include "engine/session/kds_connection_notifier.h"

#include "core/log/log.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
Json orNull(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json(nullptr);
}
} // namespace

KdsConnectionNotifier::KdsConnectionNotifier(KdsWsService &ws, merrow::Clock &clock, int port, QObject *parent)
    : QObject(parent)
    , m_ws(ws)
    , m_clock(clock)
    , m_port(port)
{
    m_retryTimer = m_clock.createTimer(this);
    m_retryTimer->setSingleShot(true);
    QObject::connect(m_retryTimer.get(), &merrow::ClockTimer::timeout, this, [this]() {
        // A copy: the attempt may schedule the next one, replacing the action while it runs.
        if (const auto action = m_retryAction)
            action();
    });
    m_cooldownTimer = m_clock.createTimer(this);
    m_cooldownTimer->setSingleShot(false);
    QObject::connect(m_cooldownTimer.get(), &merrow::ClockTimer::timeout, this, [this]() { cooldownTick(); });
    QObject::connect(&m_ws, &KdsWsService::stateChanged, this, [this](WsConnectionState s) {
        if (m_listening == Listening::login)
            onWsStateChange(s);
        else if (m_listening == Listening::loop)
            onLoopStateChange(s);
    });
    QObject::connect(&m_ws, &KdsWsService::errorOccurred, this, [this](const WsError &error) {
        if (m_listening == Listening::login)
            onWsError(error);
        else if (m_listening == Listening::loop)
            setState(m_state.copyWith({.errorMessage = error.text, .errorCode = connectionErrorOf(error.code)}));
    });
}

KdsConnectionNotifier::~KdsConnectionNotifier() = default;

void KdsConnectionNotifier::setState(KdsConnectionState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

int KdsConnectionNotifier::calcDelaySeconds(int attempt)
{
    // 2^attempt, computed only as far as the clamp needs.
    const qint64 delay = attempt <= 0 ? 1 : qint64(1) << qMin(attempt, 20);
    return int(qBound(qint64(reconnectConfig.baseDelaySeconds), delay, qint64(reconnectConfig.maxDelaySeconds)));
}

void KdsConnectionNotifier::cleanup()
{
    ++m_loop;
    m_retryTimer->stop();
    m_attempt = 0;
    m_cooldownTimer->stop();
    m_breakerOpen = false;
    m_attemptTimes.clear();
    // Waiters resume right here; a stale attempt then checks the flags and the counter as usual.
    if (auto w = std::exchange(m_connectWaiter, std::nullopt))
        w->complete(false);
    if (auto w = std::exchange(m_reconnectWaiter, std::nullopt))
        w->complete(false);
}

void KdsConnectionNotifier::markSalesDataUnsynced()
{
    Q_EMIT salesDataUnsynced();
}

void KdsConnectionNotifier::onWsStateChange(WsConnectionState s)
{
    Log::info(u"[WS] 连接状态变化"_s, Json{{"state", stateName(s)}, {"serverUrl", orNull(m_state.serverUrl)}});
    const WsConnectionState previous = m_state.connectionState;
    setState(m_state.copyWith({.connectionState = s}));
    if (s != WsConnectionState::connected) {
        markSalesDataUnsynced();
        if (previous == WsConnectionState::connected)
            reconnectIfKeptUp();
        return;
    }
    if (m_connectWaiter)
        m_connectWaiter->complete(true);
    if (m_reconnectWaiter)
        m_reconnectWaiter->complete(true);
    if (previous != WsConnectionState::connected)
        setState(m_state.copyWith({.reconnectNonce = m_state.reconnectNonce + 1}));
}

void KdsConnectionNotifier::onWsError(const WsError &error)
{
    // A refused frame is logged by the link as a refusal; the connection stays up.
    if (error.code != WsErrorCode::badFrame)
        Log::warning(u"[WS] 连接错误"_s, Json{{"error", error.text}});
    setState(m_state.copyWith({.errorMessage = error.text, .errorCode = connectionErrorOf(error.code)}));
    // The transport gave up: a login connect fails now instead of waiting out its 15 s.
    if (error.code == WsErrorCode::retriesExhausted && m_connectWaiter)
        m_connectWaiter->complete(false);
}

// The loop's own way of following the link: it neither marks the sales data unsynced nor watches for the
// transport's end of retries.
void KdsConnectionNotifier::onLoopStateChange(WsConnectionState s)
{
    const WsConnectionState previous = m_state.connectionState;
    setState(m_state.copyWith({.connectionState = s}));
    if (s != WsConnectionState::connected) {
        if (previous == WsConnectionState::connected)
            reconnectIfKeptUp();
        return;
    }
    if (m_loopWaiter)
        m_loopWaiter->complete(true);
    if (previous != WsConnectionState::connected)
        setState(m_state.copyWith({.reconnectNonce = m_state.reconnectNonce + 1}));
}

void KdsConnectionNotifier::reconnectIfKeptUp()
{
    // A listener of the drop (the boards' connection guard) may have started a loop already.
    if (!m_keepUp || m_state.intentionalDisconnect || loopRunning() || m_breakerOpen
        || m_state.connectionState == WsConnectionState::connected)
        return;
    const QStringList parts = m_state.serverUrl.value_or(QString()).split(u':');
    if (parts.size() != 2)
        return;
    bool ok = false;
    const int port = parts.at(1).toInt(&ok);
    Log::info(u"[WS] 连接断开，自动重连"_s, Json{{"serverUrl", orNull(m_state.serverUrl)}});
    merrow::runDetached(startAutoReconnect(parts.at(0), ok ? port : m_port), merrow::logErrors(u"[WS] 自动重连异常"_s));
}

merrow::Task<bool> KdsConnectionNotifier::connect(QString ip)
{
    cleanup();
    // The login screen's own connect: its failure is shown there, not reconnected.
    m_keepUp = false;
    merrow::OneShot<bool> waiter;
    m_connectWaiter = waiter;
    // Ending a running pause also ends it in the published state.
    setState(m_state.copyWith({.connectionState = WsConnectionState::connecting,
                               .serverUrl = serverUrlOf(ip),
                               .intentionalDisconnect = false,
                               .circuitOpen = false,
                               .circuitCooldownRemaining = 0}));
    m_listening = Listening::login;
    QPointer<KdsConnectionNotifier> self(this);
    co_await m_ws.connect(ip, m_port);
    if (!self)
        co_return false;
    const std::optional<bool> result = co_await merrow::waitFor(waiter, m_clock, kConnectWaitMs);
    if (!self)
        co_return false;
    if (!result) {
        waiter.complete(false);
        setState(m_state.copyWith({.connectionState = WsConnectionState::disconnected,
                                   .errorMessage = u"连接超时，请检查服务器地址和网络"_s,
                                   .errorCode = KdsConnectionError::connectTimeout}));
        co_return false;
    }
    if (*result)
        setState(m_state.copyWith({.connectionState = WsConnectionState::connected}));
    co_return *result;
}

void KdsConnectionNotifier::disconnect()
{
    cleanup();
    m_keepUp = false;
    markSalesDataUnsynced();
    setState(m_state.copyWith({.intentionalDisconnect = true, .circuitOpen = false, .circuitCooldownRemaining = 0}));
    m_ws.disconnect();
    setState(KdsConnectionState::disconnectedState());
}

merrow::Task<bool> KdsConnectionNotifier::startAutoReconnect(QString ip, int port)
{
    if (m_state.intentionalDisconnect)
        co_return false;
    m_attempt = 0;
    cleanup();
    merrow::OneShot<bool> waiter;
    m_reconnectWaiter = waiter;
    setState(m_state.copyWith(
        {.connectionState = WsConnectionState::reconnecting, .circuitOpen = false, .circuitCooldownRemaining = 0}));
    scheduleRetry(ip, port, waiter, m_loop);
    co_return co_await waiter;
}

void KdsConnectionNotifier::scheduleRetry(QString ip, int port, merrow::OneShot<bool> waiter, quint64 loop)
{
    if (loop != m_loop)
        return;
    if (m_state.intentionalDisconnect) {
        waiter.complete(false);
        return;
    }
    recordConnectAttempt();
    if (checkCircuitBreaker()) {
        waiter.complete(false);
        return;
    }
    m_retryTimer->stop();
    const int delaySeconds = calcDelaySeconds(m_attempt);
    Log::info(u"[WS] 自动重连 第"_s + QString::number(m_attempt + 1) + u"次"_s,
              Json{{"delayMs", delaySeconds * 1000}, {"maxAttempts", reconnectConfig.maxAttempts}});
    m_retryAction = [this, ip, port, waiter, loop]() {
        merrow::runDetached(runAttempt(ip, port, waiter, loop), merrow::logErrors(u"[WS] 自动重连异常"_s));
    };
    m_retryTimer->start(qint64(delaySeconds) * 1000);
}

merrow::Task<void> KdsConnectionNotifier::runAttempt(QString ip, int port, merrow::OneShot<bool> waiter, quint64 loop)
{
    if (loop != m_loop)
        co_return;
    if (m_state.intentionalDisconnect) {
        waiter.complete(false);
        co_return;
    }
    // The link came back by itself (the transport's own retry) while this attempt waited for its turn: a connect
    // now would only replace the socket under the reload that its return started.
    if (m_state.connectionState == WsConnectionState::connected) {
        waiter.complete(true);
        co_return;
    }
    ++m_attempt;
    // The loop's way of following the link stays in force until a later connect or loop replaces it.
    m_listening = Listening::loop;
    m_loopWaiter = waiter;
    QPointer<KdsConnectionNotifier> self(this);
    co_await m_ws.connect(ip, port);
    if (!self || loop != m_loop)
        co_return;
    const std::optional<bool> result = co_await merrow::waitFor(waiter, m_clock, m_attemptWaitMs);
    // A connect, a disconnect or a newer loop took over meanwhile: this loop ends here.
    if (!self || loop != m_loop)
        co_return;
    if (result && *result) {
        // The link's own report of the connection raised the nonce already: one reconnect, one nonce (the
        // boards reload the day once per nonce).
        if (m_state.connectionState != WsConnectionState::connected)
            setState(m_state.copyWith(
                {.connectionState = WsConnectionState::connected, .reconnectNonce = m_state.reconnectNonce + 1}));
        co_return;
    }
    // A link kept up goes on trying at the longest delay: a cashier back after minutes is found again.
    if ((m_attempt < reconnectConfig.maxAttempts || m_keepUp) && !m_state.intentionalDisconnect) {
        scheduleRetry(ip, port, waiter, loop);
        co_return;
    }
    waiter.complete(false);
    setState(m_state.copyWith({.connectionState = WsConnectionState::disconnected,
                               .errorMessage = u"服务器连接失败，已重试 "_s + QString::number(m_attempt) + u" 次"_s,
                               .errorCode = KdsConnectionError::reconnectFailed}));
}

void KdsConnectionNotifier::recordConnectAttempt()
{
    const qint64 now = m_clock.nowMs();
    m_attemptTimes.append(now);
    const qint64 oldest = now - qint64(reconnectConfig.windowSeconds) * 1000;
    m_attemptTimes.removeIf([oldest](qint64 t) { return t < oldest; });
}

bool KdsConnectionNotifier::checkCircuitBreaker()
{
    if (m_breakerOpen)
        return true;
    if (m_attemptTimes.size() < reconnectConfig.threshold)
        return false;
    m_breakerOpen = true;
    setState(m_state.copyWith({.errorMessage = u"网络不稳定，暂停重连 60s"_s,
                               .errorCode = KdsConnectionError::unstableNetwork,
                               .circuitOpen = true,
                               .circuitCooldownRemaining = reconnectConfig.cooldownSeconds}));
    Log::warning(u"[WS] 熔断器触发"_s,
                 Json{{"attempts", m_attemptTimes.size()}, {"window", "30s"}, {"cooldown", "60s"}});
    m_cooldownTimer->stop();
    m_cooldownRemaining = reconnectConfig.cooldownSeconds;
    m_cooldownTimer->start(1000);
    return true;
}

void KdsConnectionNotifier::cooldownTick()
{
    --m_cooldownRemaining;
    if (m_cooldownRemaining > 0) {
        setState(m_state.copyWith(
            {.errorMessage = u"网络不稳定，"_s + QString::number(m_cooldownRemaining) + u"s 后自动重试"_s,
             .errorCode = KdsConnectionError::unstableNetwork,
             .circuitCooldownRemaining = m_cooldownRemaining}));
        return;
    }
    m_cooldownTimer->stop();
    m_breakerOpen = false;
    m_attemptTimes.clear();
    setState(m_state.copyWith({.circuitOpen = false, .circuitCooldownRemaining = 0}));
    Log::info(u"[WS] 熔断器冷却完成，恢复重连"_s);
    reconnectIfKeptUp();
}

void KdsConnectionNotifier::markConnected(QString ip)
{
    m_keepUp = true;
    // A login over a socket that the notifier did not open (the saved login at start) is followed from here
    // on, so that a drop reaches the state, the guard and the log.
    if (m_listening == Listening::none)
        m_listening = Listening::login;
    if (m_state.connectionState == WsConnectionState::connected)
        return;
    Log::info(u"[WS] markConnected"_s,
              Json{{"serverUrl", serverUrlOf(ip)}, {"prevState", stateName(m_state.connectionState)}});
    setState(m_state.copyWith({.connectionState = WsConnectionState::connected,
                               .serverUrl = serverUrlOf(ip),
                               .intentionalDisconnect = false,
                               .reconnectNonce = m_state.reconnectNonce + 1}));
}

} // namespace kds
