#include "fake_cashier.h"

#include "link/ws_compression.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

using namespace Qt::StringLiterals;

namespace kdstest {

QString FakeFrame::uniqueSwapId() const
{
    const Json *id = merrow::jsonFind(json, "uniqueSwapId");
    return id && id->is_string() ? merrow::qs(id->get<std::string>()) : QString();
}

FakeReply FakeReply::ok(Json content)
{
    FakeReply r;
    r.content = std::move(content);
    return r;
}

FakeReply FakeReply::refuse(const QString &message, MessageAt at)
{
    FakeReply r;
    r.kind = Kind::refusal;
    r.message = message;
    r.messageAt = at;
    return r;
}

FakeReply FakeReply::silent()
{
    FakeReply r;
    r.kind = Kind::none;
    return r;
}

FakeCashier::FakeCashier(merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_ws(new QWebSocketServer(u"fake cashier"_s, QWebSocketServer::NonSecureMode, this))
{
    connect(&m_tcp, &QTcpServer::newConnection, this, &FakeCashier::onTcpConnection);
    connect(m_ws, &QWebSocketServer::newConnection, this, &FakeCashier::onWebSocketConnection);
    connect(m_ws, &QWebSocketServer::originAuthenticationRequired, this, [this](QWebSocketCorsAuthenticator *auth) {
        if (m_refuseCount == 0)
            return;
        auth->setAllowed(false);
        if (m_refuseCount > 0)
            --m_refuseCount;
    });
}

FakeCashier::~FakeCashier()
{
    abortConnections();
}

bool FakeCashier::listen(const QHostAddress &address, quint16 port)
{
    m_address = address;
    if (!m_tcp.listen(address, port))
        return false;
    m_port = m_tcp.serverPort();
    return true;
}

void FakeCashier::stopListening()
{
    m_tcp.close();
}

bool FakeCashier::resumeListening()
{
    return m_tcp.isListening() || m_tcp.listen(m_address, m_port);
}

void FakeCashier::onTcpConnection()
{
    while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
        if (m_probePorts.remove(socket->peerPort())) {
            socket->abort();
            socket->deleteLater();
            if (m_syncProgress)
                m_syncProgress();
            continue;
        }
        ++m_tcpCount;
        if (m_stalled) {
            // Read and forget whatever comes: the handshake is never answered.
            connect(socket, &QTcpSocket::readyRead, socket, [socket]() { socket->readAll(); });
            m_stalledSockets.append(socket);
            continue;
        }
        m_ws->handleConnection(socket);
    }
}

void FakeCashier::onWebSocketConnection()
{
    while (QWebSocket *socket = m_ws->nextPendingConnection()) {
        socket->setParent(this);
        socket->setOutgoingFrameSize(m_frameSize > 0 ? m_frameSize : QWebSocket::maxOutgoingFrameSize());
        Client c;
        c.socket = socket;
        c.number = ++m_connectionCount;
        c.query = socket->requestUrl().query(QUrl::FullyEncoded);
        m_lastQuery = c.query;
        m_clients.append(c);
        const int number = c.number;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, number](const QString &text) { onText(number, text); });
        connect(socket, &QWebSocket::pong, this, [this](quint64, const QByteArray &payload) {
            if (m_awaitedPongs.remove(payload) && m_syncProgress)
                m_syncProgress();
        });
        // Told when a closing handshake begins or this side ends the connection, not when the display just drops it.
        connect(socket, &QWebSocket::aboutToClose, this, [this, number]() { m_handshakeClosed.insert(number); });
        connect(socket, &QWebSocket::disconnected, this, [this, number, socket]() {
            m_endings.append(m_handshakeClosed.contains(number) ? Ending::closed : Ending::dropped);
            m_clients.removeIf([number](const Client &x) { return x.number == number; });
            socket->deleteLater();
            // A connection that went answers no ping: sync() waits for it no longer.
            const auto ofThisConnection = [number](QHash<QByteArray, int>::iterator it) {
                return it.value() == number;
            };
            if (m_awaitedPongs.removeIf(ofThisConnection) > 0 && m_syncProgress)
                m_syncProgress();
        });
        Q_EMIT clientConnected();
    }
}

void FakeCashier::setFrameSize(quint64 bytes)
{
    m_frameSize = bytes;
    for (const Client &c : std::as_const(m_clients))
        if (c.socket)
            c.socket->setOutgoingFrameSize(bytes > 0 ? bytes : QWebSocket::maxOutgoingFrameSize());
}

void FakeCashier::onText(int client, const QString &text)
{
    FakeFrame f;
    f.connection = client;
    f.text = text;
    f.receivedAtMs = m_clock.monotonicMs();
    for (const Client &c : std::as_const(m_clients))
        if (c.number == client)
            f.query = c.query;
    if (std::optional<Json> parsed = merrow::jsonParse(text)) {
        f.json = *parsed;
        if (const Json *biz = merrow::jsonFind(f.json, "bizType"); biz && biz->is_string())
            f.bizType = merrow::qs(biz->get<std::string>());
        if (const Json *data = merrow::jsonFind(f.json, "data")) {
            Json payload = *data;
            if (data->is_string()) {
                const QString packed = merrow::qs(data->get<std::string>());
                const QString inflated = kds::gzipInflate(packed);
                if (inflated != packed) {
                    f.compressed = true;
                    payload = merrow::jsonParse(inflated).value_or(Json());
                }
            }
            if (const Json *content = merrow::jsonFind(payload, "content"))
                f.content = *content;
        }
    }
    m_frames.append(f);
    Q_EMIT frameReceived(f);
    if (!f.bizType.isEmpty() && !f.isHeartbeat())
        answer(f);
}

void FakeCashier::answer(const FakeFrame &request)
{
    const auto it = m_script.constFind(request.bizType);
    const FakeReply reply = it != m_script.constEnd() ? (*it)(request)
        : m_defaultResponder                          ? m_defaultResponder(request)
                                                      : m_defaultReply;
    if (reply.kind == FakeReply::Kind::none)
        return;
    const Json frame = replyFrame(request, reply);
    const int client = request.connection;
    if (reply.delayMs <= 0) {
        send(client, frame);
        return;
    }
    m_clock.singleShot(reply.delayMs, this, [this, client, frame]() { send(client, frame); });
}

Json FakeCashier::replyFrame(const FakeFrame &request, const FakeReply &reply) const
{
    Json frame = Json::object();
    frame["bizType"] = request.bizType;
    frame["EVENT"] = request.bizType;
    if (reply.swapType)
        frame["swapType"] = *reply.swapType;
    const QString id = request.uniqueSwapId();
    switch (reply.correlation) {
    case FakeReply::Correlation::echo:
        frame["uniqueSwapId"] = id;
        break;
    case FakeReply::Correlation::wrong:
        frame["uniqueSwapId"] = QString(u"9"_s + id);
        break;
    case FakeReply::Correlation::numeric:
        frame["uniqueSwapId"] = id.toLongLong();
        break;
    case FakeReply::Correlation::missing:
        break;
    }
    frame["success"] = reply.kind == FakeReply::Kind::success;
    Json data = Json::object();
    if (reply.kind == FakeReply::Kind::success)
        data["content"] = reply.content;
    else
        data = nullptr;
    if (reply.data)
        data = *reply.data;
    if (!reply.message.isEmpty()) {
        switch (reply.messageAt) {
        case FakeReply::MessageAt::msg:
            frame["msg"] = reply.message;
            break;
        case FakeReply::MessageAt::message:
            frame["message"] = reply.message;
            break;
        case FakeReply::MessageAt::errorMessage:
            frame["errorMessage"] = reply.message;
            break;
        case FakeReply::MessageAt::error:
            frame["error"] = reply.message;
            break;
        case FakeReply::MessageAt::data:
            data = reply.message;
            break;
        case FakeReply::MessageAt::dataContent:
            data = Json{{"content", reply.message}};
            break;
        case FakeReply::MessageAt::dataMsg:
            data = Json{{"msg", reply.message}};
            break;
        case FakeReply::MessageAt::dataErrMsg:
            data = Json{{"errMsg", reply.message}};
            break;
        case FakeReply::MessageAt::nowhere:
            break;
        }
    }
    switch (reply.compression) {
    case FakeReply::Compression::none:
        frame["data"] = data;
        break;
    case FakeReply::Compression::latin1:
        frame["data"] = kds::gzipCompress(merrow::jsonDump(data));
        break;
    case FakeReply::Compression::base64:
        frame["data"] = QString::fromLatin1(kds::gzipBytes(merrow::jsonDump(data).toUtf8()).toBase64());
        break;
    }
    frame["createTime"] = nowText();
    frame["pushTime"] = nowText();
    if (reply.edit)
        reply.edit(frame);
    return frame;
}

QString FakeCashier::nowText() const
{
    return m_clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

void FakeCashier::send(int client, const Json &frame)
{
    for (const Client &c : std::as_const(m_clients))
        if (c.number == client && c.socket)
            c.socket->sendTextMessage(merrow::jsonDump(frame));
}

void FakeCashier::setReply(const QString &bizType, FakeReply reply)
{
    m_script.insert(bizType, [reply](const FakeFrame &) { return reply; });
}

void FakeCashier::setResponder(const QString &bizType, std::function<FakeReply(const FakeFrame &)> responder)
{
    m_script.insert(bizType, std::move(responder));
}

void FakeCashier::setDefaultReply(FakeReply reply)
{
    m_defaultReply = std::move(reply);
}

void FakeCashier::setDefaultResponder(std::function<FakeReply(const FakeFrame &)> responder)
{
    m_defaultResponder = std::move(responder);
}

void FakeCashier::clearScript()
{
    m_script.clear();
    m_defaultReply = FakeReply();
}

Json FakeCashier::pushFrame(const QString &bizType, const Json &content, const QString &msgType)
{
    Json frame = Json::object();
    frame["bizType"] = bizType;
    frame["EVENT"] = bizType;
    frame["swapType"] = 2;
    frame["msgType"] = msgType;
    frame["uniqueSwapId"] = QString(u"push-"_s + QString::number(++m_pushSeq));
    frame["success"] = true;
    frame["data"] = Json{{"content", content}};
    frame["createTime"] = nowText();
    frame["pushTime"] = nowText();
    return frame;
}

void FakeCashier::push(const Json &frame)
{
    pushText(merrow::jsonDump(frame));
}

int FakeCashier::pushTo(const QStringList &modes, const Json &frame)
{
    const QString text = merrow::jsonDump(frame);
    int sent = 0;
    for (const Client &c : std::as_const(m_clients)) {
        if (c.socket && modes.contains(modeOf(c.query))) {
            c.socket->sendTextMessage(text);
            ++sent;
        }
    }
    return sent;
}

QString FakeCashier::modeOf(const QString &query)
{
    return QUrlQuery(query).queryItemValue(u"sysModel"_s);
}

void FakeCashier::pushText(const QString &text)
{
    for (const Client &c : std::as_const(m_clients))
        if (c.socket)
            c.socket->sendTextMessage(text);
}

void FakeCashier::pushBinary(const QByteArray &bytes)
{
    for (const Client &c : std::as_const(m_clients))
        if (c.socket)
            c.socket->sendBinaryMessage(bytes);
}

void FakeCashier::pushSalesUpdate(const Json &content, const QString &msgType)
{
    push(pushFrame(u"PUSHSALESUPDATE"_s, content, msgType));
}

bool FakeCashier::sync(int timeoutMs)
{
    static quint64 syncRound = 0;
    const QByteArray token = "sync-" + QByteArray::number(++syncRound) + '-';
    for (const Client &c : std::as_const(m_clients)) {
        if (!c.socket || c.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        const QByteArray payload = token + QByteArray::number(c.number);
        m_awaitedPongs.insert(payload, c.number);
        c.socket->ping(payload);
    }
    QTcpSocket probe;
    quint16 probePort = 0;
    if (m_tcp.isListening()) {
        // Bound first, so that its port is known when the server accepts it.
        if (!probe.bind(m_address, 0))
            return false;
        probePort = probe.localPort();
        m_probePorts.insert(probePort);
        probe.connectToHost(m_address, m_port);
    }
    const auto done = [&] {
        for (auto it = m_awaitedPongs.cbegin(); it != m_awaitedPongs.cend(); ++it)
            if (it.key().startsWith(token))
                return false;
        return !m_probePorts.contains(probePort);
    };
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_syncProgress = [&] {
        if (done())
            loop.quit();
    };
    if (!done()) {
        limit.start(timeoutMs);
        loop.exec();
    }
    m_syncProgress = nullptr;
    const bool synced = done();
    m_probePorts.remove(probePort);
    m_awaitedPongs.removeIf([&token](QHash<QByteArray, int>::iterator it) { return it.key().startsWith(token); });
    return synced;
}

void FakeCashier::refuseHandshakes(int count)
{
    m_refuseCount = count;
}

void FakeCashier::setStalled(bool stalled)
{
    m_stalled = stalled;
    if (stalled)
        return;
    for (const QPointer<QTcpSocket> &s : std::as_const(m_stalledSockets))
        if (s)
            s->abort();
    m_stalledSockets.clear();
}

void FakeCashier::closeConnections(QWebSocketProtocol::CloseCode code)
{
    const auto clients = m_clients;
    for (const Client &c : clients)
        if (c.socket)
            c.socket->close(code);
}

void FakeCashier::abortConnections()
{
    const auto clients = m_clients;
    for (const Client &c : clients)
        if (c.socket)
            c.socket->abort();
    m_clients.clear();
    for (const QPointer<QTcpSocket> &s : std::as_const(m_stalledSockets))
        if (s)
            s->abort();
    m_stalledSockets.clear();
}

QList<FakeFrame> FakeCashier::requests(const QString &bizType) const
{
    QList<FakeFrame> out;
    for (const FakeFrame &f : m_frames)
        if (!f.bizType.isEmpty() && !f.isHeartbeat() && (bizType.isEmpty() || f.bizType == bizType))
            out.append(f);
    return out;
}

std::optional<FakeFrame> FakeCashier::lastRequest(const QString &bizType) const
{
    const QList<FakeFrame> list = requests(bizType);
    if (list.isEmpty())
        return std::nullopt;
    return list.last();
}

int FakeCashier::heartbeatCount() const
{
    int n = 0;
    for (const FakeFrame &f : m_frames)
        n += f.isHeartbeat() ? 1 : 0;
    return n;
}

void FakeCashier::clearRecords()
{
    m_frames.clear();
}

} // namespace kdstest
