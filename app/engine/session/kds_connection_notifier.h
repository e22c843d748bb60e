#pragma once

#include "engine/session/kds_connection_state.h"
#include "link/cashier_link.h"
#include "link/kds_ws_service.h"

#include <QObject>

namespace kds {

// The constants of the reconnect loop and its breaker.
struct ReconnectConfig
{
    int maxAttempts = 10; // attempts of one loop
    int baseDelaySeconds = 1; // first delay
    int maxDelaySeconds = 16; // longest delay
    int windowSeconds = 30; // breaker window
    int threshold = 5; // attempts within the window that open the breaker
    int cooldownSeconds = 60; // the breaker's pause
};

// The one holder of the cashier link's connection state as the screens see it. It drives the login's
// first connection (waiting at most 15 s), the automatic reconnect loop after an unplanned drop (back-off
// 1, 2, 4, 8, then 16 s, at most 10 attempts, each waiting up to 10 s for the link) with its circuit
// breaker (a 60 s pause after 5 attempts within 30 s), a requested disconnect that stops all of it, and
// the login's confirmation that the link is up.
class KDS_APP_EXPORT KdsConnectionNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr ReconnectConfig reconnectConfig{};
    static constexpr qint64 kConnectWaitMs = 15'000;
    static constexpr qint64 kAttemptWaitMs = 10'000;

    // port: the cashier's link port used by connect and markConnected (10002 unless overridden, see
    // cashierLinkPort()).
    KdsConnectionNotifier(KdsWsService &ws, merrow::Clock &clock, int port = cashierLinkPort(),
                          QObject *parent = nullptr);
    ~KdsConnectionNotifier() override;

    const KdsConnectionState &state() const { return m_state; }
    // Replaces the state as a whole; emits changed() when it differs.
    void setState(KdsConnectionState state);

    // Opens the link to ip on the link port and waits at most 15 s for it to come up.
    [[nodiscard]] merrow::Task<bool> connect(QString ip);
    // Closes the link by request and stops every timer of the notifier.
    void disconnect();
    // Runs the reconnect loop: true when the link came back; false when it gave up, was stopped or the
    // breaker opened; false at once after a requested disconnect.
    [[nodiscard]] merrow::Task<bool> startAutoReconnect(QString ip, int port);
    // Records that the link is up after a successful login (nothing when already connected). From then until a
    // requested disconnect the link is kept up: a drop shows in the state at once, and when no one else runs
    // the reconnect loop the notifier runs it itself, and a loop does not give up after its ten attempts but
    // goes on at the longest delay.
    void markConnected(QString ip);
    bool keepsLinkUp() const { return m_keepUp; }

    int port() const { return m_port; }
    // How long one attempt of the loop waits for the link (10 s). At that wait the attempts of one loop are
    // at least 11 s apart, too far apart for the breaker; tests shorten it to reach the breaker.
    void setAttemptWaitMs(qint64 ms) { m_attemptWaitMs = ms; }
    // 2 to the power of attempt, clamped to 1..16 seconds.
    static int calcDelaySeconds(int attempt);

Q_SIGNALS:
    void changed();
    // The order engine's sales data are no longer in step with the cashier: the login's way of following the
    // link saw it leave the connected state, or the link was closed by request.
    void salesDataUnsynced();

private:
    // Which of the two ways of following the link is in force: the login's (from connect) or the reconnect
    // loop's (from its last attempt); none before the first connect. The way in force stays until the
    // other replaces it.
    enum class Listening { none, login, loop };

    void cleanup();
    void markSalesDataUnsynced();
    void onWsStateChange(WsConnectionState s);
    void onWsError(const WsError &error);
    void onLoopStateChange(WsConnectionState s);
    void scheduleRetry(QString ip, int port, merrow::OneShot<bool> waiter, quint64 loop);
    [[nodiscard]] merrow::Task<void> runAttempt(QString ip, int port, merrow::OneShot<bool> waiter, quint64 loop);
    void recordConnectAttempt();
    bool checkCircuitBreaker();
    void cooldownTick();
    bool loopRunning() const { return m_reconnectWaiter && !m_reconnectWaiter->isCompleted(); }
    // Starts the reconnect loop to the server in use when the link is kept up, down, and no loop or pause runs.
    void reconnectIfKeptUp();
    QString serverUrlOf(const QString &ip) const { return ip + u':' + QString::number(m_port); }

    KdsWsService &m_ws;
    merrow::Clock &m_clock;
    const int m_port;
    KdsConnectionState m_state;
    Listening m_listening = Listening::none;
    std::optional<merrow::OneShot<bool>> m_loopWaiter; // the waiter of the loop's last attempt
    std::optional<merrow::OneShot<bool>> m_connectWaiter;
    std::optional<merrow::OneShot<bool>> m_reconnectWaiter;
    std::unique_ptr<merrow::ClockTimer> m_retryTimer;
    std::function<void()> m_retryAction;
    int m_attempt = 0;
    qint64 m_attemptWaitMs = kAttemptWaitMs;
    // Rises at every clean-up: an attempt of an older loop stops instead of scheduling the next one, so
    // one drop never leaves two loops running.
    quint64 m_loop = 0;
    QList<qint64> m_attemptTimes; // wall-clock ms of scheduled attempts within the breaker window
    std::unique_ptr<merrow::ClockTimer> m_cooldownTimer;
    bool m_breakerOpen = false;
    bool m_keepUp = false;
    int m_cooldownRemaining = 0;
};

} // namespace kds
