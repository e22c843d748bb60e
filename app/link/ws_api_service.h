#pragma once

#include "link/message_handlers.h"
#include "link/web_socket_manager.h"

#include <QList>
#include <QPair>
#include <array>

namespace kds {

using WsQuery = QList<QPair<QString, QString>>;

// The facade over the transport (the service locator's cashier-link object, owned by the application
// container): turns its four notifications into a state signal and passes its errors on, builds the ws://
// address with its query and opens or closes the connection. It owns the six typed message handlers.
class KDS_APP_EXPORT WsApiService : public QObject
{
    Q_OBJECT
public:
    explicit WsApiService(WebSocketManager &transport, QObject *parent = nullptr);
    ~WsApiService() override;

    // On the first call registers the typed handlers under "product.*", "category.*", "order.*",
    // "inventory.*", "settings.*" and "system.*"; later calls do nothing.
    void initialize();
    // Builds the address and opens it; never fails towards the caller.
    [[nodiscard]] merrow::Task<void> connect(QString ip, int port, WsQuery params);
    void disconnect();
    bool isConnected() const;

    WebSocketManager &transport() const { return m_ws; }
    const BaseHandler &handler(MessageType type) const { return *m_handlers[size_t(type)]; }

    // "ws://", ip, ":", port, then "?" and the entries as key=value joined by "&", each percent-encoded as
    // a URI component (upper-case hex); no "?" when params is empty.
    static QString buildUrl(const QString &ip, int port, const WsQuery &params);
    // Keeps ASCII letters, digits and - _ . ! ~ * ' ( ); every other character becomes its UTF-8 bytes
    // percent-encoded.
    static QString encodeUriComponent(const QString &text);

Q_SIGNALS:
    // connected, disconnected or reconnecting, as the transport reports them.
    void stateChanged(kds::WsConnectionState state);
    void errorOccurred(const kds::WsError &error);

private:
    WebSocketManager &m_ws;
    std::array<std::unique_ptr<BaseHandler>, 6> m_handlers;
    bool m_handlersRegistered = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kds
