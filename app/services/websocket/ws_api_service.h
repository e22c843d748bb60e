#pragma once

#include "message_handlers.h"
#include "web_socket_manager.h"

#include <QList>
#include <QPair>
#include <array>

namespace kds {

using WsQuery = QList<QPair<QString, QString>>;

// The process-wide facade over the transport: turns its four notifications into a state callback and an
// error callback, builds the ws:// address with its query and opens or closes the connection. It owns the
// six typed message handlers.
class KDS_APP_EXPORT WsApiService
{
public:
    explicit WsApiService(WebSocketManager &transport);
    ~WsApiService();
    WsApiService(const WsApiService &) = delete;
    WsApiService &operator=(const WsApiService &) = delete;

    // The facade over WebSocketManager::instance(), made anew when that transport was replaced.
    static WsApiService &instance();

    // Points the transport's callbacks at this facade; on the first call also registers the typed
    // handlers under "product.*", "category.*", "order.*", "inventory.*", "settings.*" and "system.*".
    void initialize();
    // Builds the address and opens it; never fails towards the caller.
    QCoro::Task<void> connect(QString ip, int port, WsQuery params);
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

    std::function<void(WsConnectionState)> onStateChanged;
    std::function<void(const QString &)> onError;

private:
    WebSocketManager &m_ws;
    std::array<std::unique_ptr<BaseHandler>, 6> m_handlers;
    bool m_handlersRegistered = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kds
