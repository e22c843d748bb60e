/*
 * Follows the connection to the server, starts a reconnect when it is lost, and supplies the texts
 * and states of the overlay that covers the board meanwhile. Connection changes arrive in
 * onConnectionChanged, which compares them with the previous state and may run startReconnect;
 * retry enters the same coroutine by hand. Two flags, m_running and m_failed, record how that
 * attempt stands, and the getters combine them with the live connection state. look decides the
 * overall appearance, body refines it, and the title, message and detail are derived from those
 * two. Flags are set before signalIfChanged is called, so listeners read the new values.
 */
#include "features/board_kit/connection_guard/kds_connection_guard_controller.h"

#include "core/l10n/kds_texts.h"
#include "core/log/log.h"
#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_state_notifier.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

// Starting m_previous from the current state means the first change is compared with what really
// held before it. The connection and the state are kept as references and must outlive this
// object.
KdsConnectionGuardController::KdsConnectionGuardController(ScreenTools tools, KdsConnectionNotifier &connection,
                                                           KdsStateNotifier &state, QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_connection(connection)
    , m_state(state)
    , m_previous(connection.state())
{
    connect(&m_connection, &KdsConnectionNotifier::changed, this, &KdsConnectionGuardController::onConnectionChanged);
    followChanges(this, &KdsConnectionGuardController::changed, m_shown,
                  KdsStateSlices{m_state, unsigned(KdsStateSlice::boardUi)}, m_tools.texts);
}

void KdsConnectionGuardController::onConnectionChanged()
{
    // The exchange stores the new state and hands back a copy of the old one; next is then just
    // another name for m_previous.
    const KdsConnectionState previous = std::exchange(m_previous, m_connection.state());
    const KdsConnectionState &next = m_previous;
    const bool wasUp = previous.connectionState == WsConnectionState::connected;
    const bool isUp = next.connectionState == WsConnectionState::connected;
    const bool unplannedDrop = wasUp && !isUp && !next.intentionalDisconnect;
    // The second trigger is needed because the link was already down during the pause, so wasUp is
    // false when the pause ends and the first condition cannot hold.
    const bool pauseEnded = previous.circuitOpen && !next.circuitOpen && !isUp && !next.intentionalDisconnect;
    if (unplannedDrop || pauseEnded)
        merrow::runDetached(startReconnect(), m_tools.errors);
    // A link that is up settles both flags, even if startReconnect is still waiting for its
    // result.
    if (isUp) {
        m_running = false;
        m_failed = false;
    }
    signalIfChanged(this, &KdsConnectionGuardController::changed, m_shown);
}

merrow::Task<void> KdsConnectionGuardController::startReconnect()
{
    // One attempt at a time: a drop, the end of a pause and a retry can all lead here, and later
    // calls return while the first still runs.
    if (m_running)
        co_return;
    // The object may be destroyed while the coroutine is suspended, so self must be checked after
    // the co_await before any member is touched.
    QPointer<KdsConnectionGuardController> self(this);
    m_running = true;
    m_failed = false;
    signalIfChanged(this, &KdsConnectionGuardController::changed, m_shown);
    const std::optional<QString> url = m_connection.state().serverUrl;
    const QStringList parts = url ? url->split(u':') : QStringList();
    // Exactly "host:port" is accepted. A missing address gives no parts and one with a scheme
    // gives too many; both end as a failed attempt without reaching the connection.
    if (parts.size() != 2) {
        m_running = false;
        m_failed = true;
        signalIfChanged(this, &KdsConnectionGuardController::changed, m_shown);
        co_return;
    }
    const QString ip = parts[0];
    bool ok = false;
    int port = parts[1].toInt(&ok);
    // A port that is not a number does not stop the attempt; the default port takes its place.
    if (!ok)
        port = kCashierLinkPort;
    Log::info(u"[GUARD] 自动重连启动"_s, Json{{"ip", ip}, {"port", port}});
    const bool back = co_await m_connection.startAutoReconnect(ip, port);
    if (!self)
        co_return;
    m_running = false;
    // A false result alone is not a failure: the link may have come up by another way while this
    // waited.
    m_failed = !back && m_connection.state().connectionState != WsConnectionState::connected;
    signalIfChanged(this, &KdsConnectionGuardController::changed, m_shown);
}

void KdsConnectionGuardController::retry()
{
    // Cleared here as well as in startReconnect, which returns before its own reset when an
    // attempt is already running.
    m_failed = false;
    signalIfChanged(this, &KdsConnectionGuardController::changed, m_shown);
    merrow::runDetached(startReconnect(), m_tools.errors);
}

void KdsConnectionGuardController::backToLogin()
{
    merrow::runDetached(confirmBackToLogin(), m_tools.errors);
}

merrow::Task<void> KdsConnectionGuardController::confirmBackToLogin()
{
    QPointer<KdsConnectionGuardController> self(this);
    const KdsLocalizations &t = m_tools.texts.current();
    DialogOptions options;
    options.title = t.text(tk::conn_back_to_login);
    options.text = t.text(tk::conn_back_to_login_confirm);
    // The answer is compared with 1 below, the position of confirm in this list, so the order of
    // the two buttons matters. A dialog closed without an answer does not equal 1 either.
    options.buttons = {{t.text(tk::cancel), DialogButtonStyle::text},
                       {t.text(tk::confirm), DialogButtonStyle::filledOrange}};
    const std::optional<int> answer = co_await m_tools.dialogs.open(options);
    // Only a confirmed answer, and only while the board is still shown: a cancel changes nothing.
    if (!self || answer != 1)
        co_return;
    m_connection.disconnect();
    m_tools.router.go(routes::kdsLogin);
}

bool KdsConnectionGuardController::refreshing() const
{
    return m_state.state().isRefreshing;
}

bool KdsConnectionGuardController::overlayVisible() const
{
    // The overlay depends on the link state alone; an open circuit or a running attempt changes
    // its look but does not bring it up.
    const WsConnectionState s = m_connection.state().connectionState;
    return s == WsConnectionState::disconnected || s == WsConnectionState::reconnecting;
}

QString KdsConnectionGuardController::look() const
{
    const KdsConnectionState &s = m_connection.state();
    // The pause comes first, so it wins even while an attempt is marked as running.
    if (s.circuitOpen)
        return u"storm"_s;
    // m_running covers the time when an attempt has begun but the connection still reports itself
    // as disconnected.
    if (s.connectionState == WsConnectionState::reconnecting || m_running)
        return u"reconnecting"_s;
    return u"offline"_s;
}

QString KdsConnectionGuardController::title() const
{
    const QString l = look();
    const KdsLocalizations &t = m_tools.texts.current();
    if (l == u"storm")
        return t.text(tk::conn_network_unstable);
    if (l == u"reconnecting")
        return t.text(tk::conn_server_disconnected);
    return t.text(tk::conn_not_connected);
}

QString KdsConnectionGuardController::serverUrl() const
{
    return m_connection.state().serverUrl.value_or(QString());
}

QString KdsConnectionGuardController::body() const
{
    if (m_connection.state().circuitOpen)
        return u"pause"_s;
    // A failure takes precedence over the reconnecting look: if the link reports reconnecting
    // while m_failed is set, the title stays the reconnecting one but the body is "failed".
    if (look() == u"reconnecting" && !m_failed)
        return u"reconnecting"_s;
    if (m_failed)
        return u"failed"_s;
    return u"idle"_s;
}

QString KdsConnectionGuardController::message() const
{
    const QString b = body();
    const KdsLocalizations &t = m_tools.texts.current();
    if (b == u"pause")
        return t.text(tk::conn_too_frequent);
    if (b == u"reconnecting")
        return t.text(tk::conn_reconnecting);
    // The connection's own error text is preferred, and the general one is used only when there is
    // none.
    if (b == u"failed")
        return m_connection.state().errorMessage.value_or(t.text(tk::conn_reconnect_failed));
    return QString();
}

QString KdsConnectionGuardController::detail() const
{
    // The countdown belongs to the pause only; in the other states the cooldown is not shown.
    if (body() != u"pause")
        return QString();
    return m_tools.texts.current().format(tk::conn_auto_retry_after, m_connection.state().circuitCooldownRemaining);
}

QString KdsConnectionGuardController::backToLoginText() const
{
    return m_tools.texts.current().text(tk::conn_back_to_login);
}

QString KdsConnectionGuardController::cancelReconnectText() const
{
    return m_tools.texts.current().text(tk::conn_cancel_reconnect);
}

QString KdsConnectionGuardController::retryText() const
{
    return m_tools.texts.current().text(tk::retry);
}

QString KdsConnectionGuardController::loadingText() const
{
    return m_tools.texts.current().text(tk::loading);
}

} // namespace kds
