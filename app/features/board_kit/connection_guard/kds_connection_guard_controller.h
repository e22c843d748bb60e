#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/session/kds_connection_state.h"

#include <QObject>
#include <QQmlEngine>

namespace kds {

class KdsConnectionNotifier;
class KdsStateNotifier;

// The guard around the kitchen boards: the loading mask during a full reload, a blocking card while the
// link to the cashier PC is down, and the automatic reconnect after an unplanned drop or when the
// breaker's pause ends (one loop at a time). Going back to the login screen always asks first, and only a
// confirmed answer closes the link.
class KDS_APP_EXPORT KdsConnectionGuardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with its board")
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY changed)
    // "storm", "reconnecting" or "offline": which icon and colour the card's top shows.
    Q_PROPERTY(QString look READ look NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY changed)
    // "pause", "reconnecting", "failed" or "idle": the card's body.
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString backToLoginText READ backToLoginText NOTIFY changed)
    Q_PROPERTY(QString cancelReconnectText READ cancelReconnectText NOTIFY changed)
    Q_PROPERTY(QString retryText READ retryText NOTIFY changed)
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY changed)

public:
    KdsConnectionGuardController(ScreenTools tools, KdsConnectionNotifier &connection, KdsStateNotifier &state,
                                 QObject *parent = nullptr);

    bool refreshing() const;
    bool overlayVisible() const;
    QString look() const;
    QString title() const;
    QString serverUrl() const;
    QString body() const;
    QString message() const;
    QString detail() const;
    QString backToLoginText() const;
    QString cancelReconnectText() const;
    QString retryText() const;
    QString loadingText() const;

    bool reconnectRunning() const { return m_running; }
    bool reconnectFailed() const { return m_failed; }

    // The failed card's retry.
    Q_INVOKABLE void retry();
    // Every "back to login" and "cancel reconnect" button: asks, then closes the link and goes to login.
    Q_INVOKABLE void backToLogin();

    [[nodiscard]] merrow::Task<void> startReconnect();
    [[nodiscard]] merrow::Task<void> confirmBackToLogin();

Q_SIGNALS:
    void changed();

private:
    void onConnectionChanged();

    ScreenTools m_tools;
    KdsConnectionNotifier &m_connection;
    KdsStateNotifier &m_state;
    KdsConnectionState m_previous;
    bool m_running = false;
    bool m_failed = false;
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
