/*
 * Links the transport's callback slots to the facade's two callbacks and routes incoming messages
 * by type to six handlers. The constructor fills the handlers, but nothing reaches the facade
 * until initialize() has wired the slots and registrations; connect() then opens the address made
 * by buildUrl. The destructor clears the four slots, while the handler registrations stay with the
 * transport and are disarmed through m_alive.
 */
#include "ws_api_service.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
WsApiService *g_facade = nullptr;
// The transport generation g_facade was built for; both must be set together, or instance() would
// build a facade on each call.
int g_facadeGeneration = -1;
} // namespace

WsApiService::WsApiService(WebSocketManager &transport)
    : m_ws(transport)
{
    // The slot index is the enumerator's value, and handler() dereferences it unchecked, so each
    // type needs an entry here and room in the array.
    m_handlers[size_t(MessageType::system)] = std::make_unique<SystemHandler>();
    m_handlers[size_t(MessageType::product)] = std::make_unique<ProductHandler>();
    m_handlers[size_t(MessageType::category)] = std::make_unique<CategoryHandler>();
    m_handlers[size_t(MessageType::order)] = std::make_unique<OrderHandler>();
    m_handlers[size_t(MessageType::inventory)] = std::make_unique<InventoryHandler>();
    m_handlers[size_t(MessageType::settings)] = std::make_unique<SettingsHandler>();
}

WsApiService::~WsApiService()
{
    // The transport may outlive this facade (tests): its notices must not reach it any more.
    m_ws.onConnected = nullptr;
    m_ws.onDisconnected = nullptr;
    m_ws.onReconnecting = nullptr;
    m_ws.onError = nullptr;
}

WsApiService &WsApiService::instance()
{
    WebSocketManager &transport = WebSocketManager::instance();
    if (!g_facade || g_facadeGeneration != WebSocketManager::instanceGeneration()) {
        // The previous facade pointed at a transport that tests have replaced; it is left alone
        // (never destroyed, like the transport it served) rather than deleted under a caller.
        g_facade = new WsApiService(transport);
        g_facadeGeneration = WebSocketManager::instanceGeneration();
    }
    return *g_facade;
}

void WsApiService::initialize()
{
    // onStateChanged is looked up when the notice arrives, so it may be set after initialize() or
    // left empty.
    m_ws.onConnected = [this]() {
        if (onStateChanged)
            onStateChanged(WsConnectionState::connected);
    };
    m_ws.onDisconnected = [this]() {
        if (onStateChanged)
            onStateChanged(WsConnectionState::disconnected);
    };
    m_ws.onReconnecting = [this]() {
        if (onStateChanged)
            onStateChanged(WsConnectionState::reconnecting);
    };
    m_ws.onError = [this](const QString &text) {
        if (onError)
            onError(text);
    };
    if (m_handlersRegistered)
        return;
    m_handlersRegistered = true;
    // The lambdas hold raw pointers into m_handlers. m_alive is the sole strong reference and,
    // being declared after m_handlers, is destroyed first, so a message arriving later finds the
    // token expired and is dropped.
    const std::weak_ptr<bool> alive = m_alive;
    for (const auto &h : m_handlers) {
        const BaseHandler *handler = h.get();
        m_ws.registerHandler(typeName(handler->type()) + u".*"_s, [handler, alive](const WsMessage &m) {
            if (alive.lock())
                handler->handle(m);
        });
    }
}

QCoro::Task<void> WsApiService::connect(QString ip, int port, WsQuery params)
{
    // The parameters are taken by value because the coroutine may outlive the caller's strings.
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
    // QUrl itself keeps letters, digits and - . _ ~; the second argument adds the other five. "a
    // b&c" becomes "a%20b%26c", pure ASCII, so fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString WsApiService::buildUrl(const QString &ip, int port, const WsQuery &params)
{
    QString url = u"ws://"_s + ip + u':' + QString::number(port);
    if (params.isEmpty())
        return url;
    QStringList entries;
    // Entries keep the list's order, and repeated keys all stay. Encoding each side separately
    // keeps a & or = inside a value from splitting it: name with "A&B" gives name=A%26B.
    for (const auto &[key, value] : params)
        entries.append(encodeUriComponent(key) + u'=' + encodeUriComponent(value));
    return url + u'?' + entries.join(u'&');
}

} // namespace kds
