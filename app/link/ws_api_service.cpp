/*
 * Puts a typed facade over the shared WebSocket transport: it turns an address and query
 * parameters into a URL, relays the transport's signals as state changes and errors, and hooks one
 * handler per message type into the transport's dispatch. Constructing it creates the handlers,
 * but they are registered only by initialize().
 */
#include "link/ws_api_service.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kds {

WsApiService::WsApiService(WebSocketManager &transport, QObject *parent)
    : QObject(parent)
    , m_ws(transport)
{
    // Slots are indexed by the enum value, and initialize() dereferences every one, so none may
    // stay empty.
    m_handlers[size_t(MessageType::system)] = std::make_unique<SystemHandler>();
    m_handlers[size_t(MessageType::product)] = std::make_unique<ProductHandler>();
    m_handlers[size_t(MessageType::category)] = std::make_unique<CategoryHandler>();
    m_handlers[size_t(MessageType::order)] = std::make_unique<OrderHandler>();
    m_handlers[size_t(MessageType::inventory)] = std::make_unique<InventoryHandler>();
    m_handlers[size_t(MessageType::settings)] = std::make_unique<SettingsHandler>();
    // The transport may outlive this facade (the process-wide one does): these end with it.
    QObject::connect(&m_ws, &WebSocketManager::connected, this,
                     [this] { Q_EMIT stateChanged(WsConnectionState::connected); });
    QObject::connect(&m_ws, &WebSocketManager::disconnected, this,
                     [this] { Q_EMIT stateChanged(WsConnectionState::disconnected); });
    QObject::connect(&m_ws, &WebSocketManager::reconnecting, this,
                     [this] { Q_EMIT stateChanged(WsConnectionState::reconnecting); });
    // A failed handshake comes through here with no disconnected notice; once the retries are used
    // up, this error is the only sign.
    QObject::connect(&m_ws, &WebSocketManager::errorOccurred, this, &WsApiService::errorOccurred);
}

WsApiService::~WsApiService() = default;

void WsApiService::initialize()
{
    // registerHandler() appends, so a second pass would run each handler twice per frame.
    if (m_handlersRegistered)
        return;
    m_handlersRegistered = true;
    const std::weak_ptr<bool> alive = m_alive;
    for (const auto &h : m_handlers) {
        const BaseHandler *handler = h.get();
        // The transport keeps this callback for good, so the raw handler pointer is used only
        // while the facade's token lives.
        m_ws.registerHandler(typeName(handler->type()) + u".*"_s, [handler, alive](WsMessage m) {
            if (alive.lock())
                merrow::runDetached(handler->handle(std::move(m)), merrow::logErrors(u"[WS] 消息处理失败"_s));
        });
    }
}

merrow::Task<void> WsApiService::connect(QString ip, int port, WsQuery params)
{
    // Finishing normally does not mean connected, as the attempt's result is dropped.
    co_await m_ws.connect(buildUrl(ip, port, params));
}

void WsApiService::disconnect()
{
    m_ws.disconnect();
}

bool WsApiService::isConnected() const
{
    return m_ws.state() == WsConnectionState::connected;
}

QString WsApiService::encodeUriComponent(const QString &text)
{
    // Spaces, & and = are escaped: "a b&c" becomes "a%20b%26c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString WsApiService::buildUrl(const QString &ip, int port, const WsQuery &params)
{
    QString url = u"ws://"_s + ip + u':' + QString::number(port);
    if (params.isEmpty())
        return url;
    QStringList entries;
    for (const auto &[key, value] : params)
        entries.append(encodeUriComponent(key) + u'=' + encodeUriComponent(value));
    return url + u'?' + entries.join(u'&');
}

} // namespace kds
