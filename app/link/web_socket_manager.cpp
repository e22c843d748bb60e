#include "link/web_socket_manager.h"

#include "core/log/log.h"
#include "merrow/core/thread_handover.h"
#include "merrow/platform/free_memory.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
const QString maxRetriesText = u"连接失败，已达到最大重试次数"_s;
} // namespace

WebSocketManager::WebSocketManager(merrow::Clock &clock, QObject *parent, SocketThread where)
    : QObject(parent)
    , m_clock(clock)
    , m_socketThread(where == SocketThread::own ? std::make_unique<LinkSocketThread>() : nullptr)
    , m_releaseFreeMemory(&merrow::releaseFreeMemory)
{
    m_reader.setMaxThreadCount(1);
    // Kept while idle: a new reading thread for each large frame would take an arena of its own, whose free memory
    // stays resident.
    m_reader.setExpiryTimeout(-1);
    m_heartbeatTimer = m_clock.createTimer(&m_context);
    m_heartbeatTimer->setSingleShot(false);
    QObject::connect(m_heartbeatTimer.get(), &merrow::ClockTimer::timeout, &m_context, [this]() { sendPing(); });

    m_reconnectTimer = m_clock.createTimer(&m_context);
    m_reconnectTimer->setSingleShot(true);
    QObject::connect(m_reconnectTimer.get(), &merrow::ClockTimer::timeout, &m_context, [this]() {
        if (m_state == WsConnectionState::reconnecting)
            merrow::runDetached(establish(), merrow::logErrors(u"[WS] 重连失败"_s));
    });
}

WebSocketManager::~WebSocketManager()
{
    // A frame being read ends first; what it would deliver is dropped with the link.
    m_reader.clear();
    m_reader.waitForDone();
    *m_alive = false;
    // Listeners hear nothing of the transport's own end.
    blockSignals(true);
    abandonHandshake();
    failAllPending(WsFailure::connectionClosed);
    m_heartbeatTimer.reset();
    m_reconnectTimer.reset();
}

merrow::Task<void> WebSocketManager::connect(QString url)
{
    m_reconnectTimer->stop();
    m_reconnectAttempts = 0;
    // An open or opening socket is closed first; a closing one no longer speaks for the link.
    if (m_state == WsConnectionState::connected || m_state == WsConnectionState::connecting || m_opening)
        resetChannel();
    m_closing = nullptr;
    m_url = url;
    m_state = WsConnectionState::connecting;
    co_await establish();
}

// A handshake that a new connect or a disconnect replaces is ended, so that whoever awaits it goes on; it
// resumes from the event loop, not from inside the call that replaced it (but at once on destruction).
void WebSocketManager::abandonHandshake()
{
    if (!m_opening)
        return;
    LinkSocket *s = m_opening;
    m_opening = nullptr;
    dropSocket(s, false);
    merrow::OneShot<std::optional<WsError>> outcome = m_openingOutcome;
    const WsError why{WsErrorCode::connectionFailed, u"WebSocket handshake abandoned"_s};
    if (*m_alive)
        QMetaObject::invokeMethod(
            &m_context, [outcome, why]() mutable { outcome.complete(why); }, Qt::QueuedConnection);
    else
        outcome.complete(why);
}

void WebSocketManager::resetChannel()
{
    stopHeartbeat();
    m_reconnectTimer->stop();
    abandonHandshake();
    if (m_channel) {
        LinkSocket *s = m_channel;
        m_channel = nullptr;
        dropSocket(s, true);
    }
}

// Forgets a socket: none of its later events reach the link.
void WebSocketManager::dropSocket(LinkSocket *socket, bool closeGracefully)
{
    QObject::disconnect(socket, nullptr, &m_context, nullptr);
    socket->release(closeGracefully);
}

merrow::Task<bool> WebSocketManager::establish()
{
    if (!m_url)
        co_return false;
    auto *socket =
        new LinkSocket(m_socketThread.get(), LinkSocketLimits{m_maxIncomingBytes, m_closingHandshakeMs}, &m_context);
    abandonHandshake();
    m_opening = socket;
    // nothing: the handshake succeeded; an error: why it failed.
    merrow::OneShot<std::optional<WsError>> outcome;
    m_openingOutcome = outcome;
    QObject::connect(socket, &LinkSocket::connected, &m_context,
                     [outcome]() mutable { outcome.complete(std::nullopt); });
    QObject::connect(socket, &LinkSocket::failed, &m_context, [outcome](WsErrorCode code, const QString &text) mutable {
        outcome.complete(WsError{code, text});
    });
    QObject::connect(socket, &LinkSocket::disconnected, &m_context, [outcome]() mutable {
        outcome.complete(WsError{WsErrorCode::connectionFailed, u"WebSocket closed during the handshake"_s});
    });
    merrow::ClockTimer *limit = m_clock.createTimer(&m_context).release();
    limit->setSingleShot(true);
    QObject::connect(limit, &merrow::ClockTimer::timeout, &m_context, [outcome]() mutable {
        outcome.complete(WsError{WsErrorCode::handshakeTimeout, u"Exception: WebSocket 握手超时"_s});
    });
    limit->start(kHandshakeTimeoutMs);
    // The handshake's request target must start with "/" (RFC 6455): an address without a path (as the
    // cashier's address is built) opens "/" with its query; the address text itself stays as built.
    QUrl target(*m_url);
    if (target.path().isEmpty())
        target.setPath(u"/"_s);
    socket->open(target);

    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<WsError> failure = co_await outcome;
    if (!*alive)
        co_return false;
    limit->stop();
    limit->deleteLater();
    if (m_opening != socket) // replaced by connect() or disconnect() while the handshake ran
        co_return false;
    m_opening = nullptr;
    QObject::disconnect(socket, nullptr, &m_context, nullptr);
    if (failure) {
        dropSocket(socket, false);
        errorPath(*failure);
        co_return false;
    }
    adopt(socket);
    m_state = WsConnectionState::connected;
    m_reconnectAttempts = 0;
    startHeartbeat();
    Q_EMIT connected();
    co_return true;
}

void WebSocketManager::adopt(LinkSocket *socket)
{
    m_channel = socket;
    QObject::connect(socket, &LinkSocket::textReceived, &m_context, [this, socket](const QString &text) {
        if (socket == m_channel)
            receiveText(text);
    });
    QObject::connect(socket, &LinkSocket::binaryReceived, &m_context, [this, socket](qsizetype bytes) {
        if (socket == m_channel)
            refuseFrame(u"frame is not text"_s, bytes);
    });
    QObject::connect(socket, &LinkSocket::failed, &m_context, [this, socket](WsErrorCode code, const QString &text) {
        if (socket != m_channel)
            return;
        m_channel = nullptr;
        dropSocket(socket, false);
        errorPath(WsError{code, text});
    });
    QObject::connect(socket, &LinkSocket::closed, &m_context, [this, socket](const LinkClose &close) {
        if (socket == m_channel)
            logClose(close);
    });
    QObject::connect(socket, &LinkSocket::disconnected, &m_context, [this, socket](bool tooMuchData) {
        if (socket == m_channel) {
            if (tooMuchData)
                Log::warning(u"[WS] 收到的消息超出大小上限，连接已关闭"_s, Json{{"limitBytes", m_maxIncomingBytes}});
            m_channel = nullptr;
            dropSocket(socket, false);
            endPath();
        }
    });
}

// One line for every end of an open connection, whoever ended it: a loop of drops reads from the log.
void WebSocketManager::logClose(const LinkClose &close)
{
    Log::info(u"[WS] 连接已关闭"_s,
              Json{{"code", close.code}, {"reason", close.reason}, {"by", close.byCashier ? "cashier" : "display"}});
}

void WebSocketManager::errorPath(const WsError &error)
{
    m_state = WsConnectionState::disconnected;
    stopHeartbeat();
    notifyError(error.code, error.text);
    retryStep();
}

void WebSocketManager::endPath()
{
    m_state = WsConnectionState::disconnected;
    stopHeartbeat();
    Q_EMIT disconnected();
    retryStep();
}

void WebSocketManager::retryStep()
{
    if (m_reconnectAttempts < kMaxReconnectAttempts) {
        m_state = WsConnectionState::reconnecting;
        ++m_reconnectAttempts;
        Q_EMIT reconnecting();
        // A listener may have replaced the connection meanwhile.
        if (m_state == WsConnectionState::reconnecting)
            m_reconnectTimer->start(kReconnectDelayMs);
    } else {
        m_state = WsConnectionState::disconnected;
        notifyError(WsErrorCode::retriesExhausted, maxRetriesText);
    }
}

void WebSocketManager::notifyError(WsErrorCode code, const QString &text)
{
    Q_EMIT errorOccurred(WsError{code, text});
}

void WebSocketManager::disconnect()
{
    m_reconnectAttempts = kMaxReconnectAttempts;
    stopHeartbeat();
    m_reconnectTimer->stop();
    abandonHandshake();
    if (m_channel) {
        LinkSocket *s = m_channel;
        m_channel = nullptr;
        QObject::disconnect(s, nullptr, &m_context, nullptr);
        m_closing = s;
        QObject::connect(s, &LinkSocket::closed, &m_context, [this, s](const LinkClose &close) {
            if (s == m_closing)
                logClose(close);
        });
        // The end of the closed socket is still reported like any end (a second disconnected notice
        // and, with no attempts left, the end-of-retries error), unless a new connect came first.
        // Queued: closing may end the socket at once, and its end must follow this disconnect's own notice.
        QObject::connect(
            s, &LinkSocket::disconnected, &m_context,
            [this, s]() {
                s->release(false);
                if (s != m_closing)
                    return;
                m_closing = nullptr;
                endPath();
            },
            Qt::QueuedConnection);
        s->close();
    }
    m_state = WsConnectionState::disconnected;
    m_url.reset();
    failAllPending(WsFailure::connectionClosed);
    Q_EMIT disconnected();
}

void WebSocketManager::failAllPending(WsFailure failure)
{
    const auto pending = std::exchange(m_pending, {});
    for (const Pending &p : pending) {
        merrow::OneShot<WsRequestResult> result = p.result;
        result.complete(WsRequestResult::failed(failure));
    }
}

merrow::Task<WsRequestResult> WebSocketManager::sendRequest(WsRequest request, qint64 timeoutMs)
{
    if (m_state != WsConnectionState::connected || !m_channel)
        co_return WsRequestResult::failed(WsFailure::notConnected);
    const QString id = request.id;
    const quint64 token = ++m_nextToken;
    merrow::OneShot<WsRequestResult> result;
    // One request per id: an older one still waiting under it ends as timed out.
    if (auto old = m_pending.take(id); old.token != 0)
        old.result.complete(WsRequestResult::failed(WsFailure::timeout));
    m_pending.insert(id, Pending{token, result});

    merrow::ClockTimer *limit = m_clock.createTimer(&m_context).release();
    limit->setSingleShot(true);
    QObject::connect(limit, &merrow::ClockTimer::timeout, &m_context, [this, id, token]() {
        auto it = m_pending.find(id);
        if (it == m_pending.end() || it->token != token)
            return;
        merrow::OneShot<WsRequestResult> r = it->result;
        m_pending.erase(it);
        r.complete(WsRequestResult::failed(WsFailure::timeout));
    });
    limit->start(timeoutMs);
    m_channel->sendText(merrow::jsonDump(request.message.data));

    const std::shared_ptr<bool> alive = m_alive;
    WsRequestResult outcome = co_await result;
    if (*alive) {
        limit->stop();
        limit->deleteLater();
    }
    co_return outcome;
}

void WebSocketManager::sendPing()
{
    if (m_channel && m_state == WsConnectionState::connected)
        m_channel->sendText(heartbeatFrame);
}

void WebSocketManager::startHeartbeat()
{
    m_heartbeatTimer->stop();
    m_heartbeatTimer->start(kHeartbeatMs);
}

void WebSocketManager::stopHeartbeat()
{
    m_heartbeatTimer->stop();
}

void WebSocketManager::registerHandler(const QString &key, Handler handler)
{
    m_handlers[key].append(std::move(handler));
}

void WebSocketManager::receiveText(const QString &text)
{
    auto frame = std::make_shared<Inbound>();
    frame->size = text.size();
    FrameStep step = m_preprocessor ? m_preprocessor() : FrameStep();
    // A frame behind one still being read waits for it: both are read on the reading thread, in turn.
    const bool aside = !m_inbox.empty() || text.size() > m_readAsideChars;
    m_inbox.push_back(frame);
    if (aside) {
        frame->large = text.size() > m_readAsideChars;
        readAside(frame, [frame, text, limits = m_limits, step = std::move(step)]() mutable {
            if (std::optional<WsMessage> message = parseFrame(*frame, std::move(text), limits, step))
                stepFrame(*frame, std::move(*message), step);
        });
        return;
    }
    std::optional<WsMessage> message = parseFrame(*frame, text, m_limits);
    // What the step does may cost far more than the frame's size (a compressed payload is inflated and weighed
    // up to the text bound): such a frame is stepped aside however small it is. A step that cannot tell is.
    const auto isLong = [&step](const WsMessage &m) {
        try {
            return step.isLong && step.isLong(m);
        } catch (const std::exception &) {
            return true;
        }
    };
    if (message && step && isLong(*message)) {
        readAside(frame, [frame, message = std::move(*message), step = std::move(step)]() mutable {
            stepFrame(*frame, std::move(message), step);
        });
        return;
    }
    if (message)
        stepFrame(*frame, std::move(*message), step);
    frame->read = true;
    deliverReadFrames();
}

void WebSocketManager::readAside(const std::shared_ptr<Inbound> &frame, std::function<void()> reading)
{
    merrow::startHanded(m_reader, [this, frame, reading = std::move(reading)]() {
        reading();
        // Handed back to the link's thread; dropped there when the link went meanwhile.
        QMetaObject::invokeMethod(&m_context, merrow::handed([this, frame]() {
            frame->read = true;
            deliverReadFrames();
        }),
                                  Qt::QueuedConnection);
    });
}

std::optional<WsMessage> WebSocketManager::parseFrame(Inbound &frame, QString text, const FrameLimits &limits,
                                                      const FrameStep &step)
{
    try {
        QByteArray utf8 = text.toUtf8();
        // Each form is let go once the next is made: a large frame is not held twice over.
        text = QString();
        const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
        // Refused before it is read: a value nested without limit would exhaust the stack later.
        if (!merrow::jsonDepthWithin(bytes))
            throw WsDecodeError(u"frame nests deeper than %1 levels"_s.arg(merrow::kJsonMaxDepth));
        // Weighed before it is read: a frame past a bound would cost the display far more than its size.
        if (std::optional<QString> why = frameOverLimits(bytes, limits)) {
            frame.refusal = *why;
            frame.pastLimit = true;
            frame.id = topLevelText(bytes, "uniqueSwapId");
            return std::nullopt;
        }
        if (step.readText)
            if (std::optional<WsMessage> read = step.readText(bytes))
                return read;
        std::optional<Json> parsed = merrow::jsonParse(bytes);
        utf8 = QByteArray();
        if (!parsed || !parsed->is_object())
            throw WsDecodeError(u"frame is not a JSON object"_s);
        return WsMessage::fromJson(std::move(*parsed));
    } catch (const std::exception &e) {
        frame.refusal = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

void WebSocketManager::stepFrame(Inbound &frame, WsMessage message, const FrameStep &step)
{
    try {
        if (step)
            step.run(message);
        frame.message = std::move(message);
    } catch (const WsFrameOverLimits &e) {
        frame.refusal = e.text();
        frame.pastLimit = true;
        frame.id = message.uniqueSwapId;
    } catch (const std::exception &e) {
        frame.refusal = QString::fromUtf8(e.what());
    }
}

void WebSocketManager::deliverReadFrames()
{
    // A handler that lets frames in (a nested event loop) leaves them to the loop already delivering.
    if (m_delivering)
        return;
    m_delivering = true;
    const std::shared_ptr<bool> alive = m_alive;
    bool large = false;
    while (!m_inbox.empty() && m_inbox.front()->read) {
        const std::shared_ptr<Inbound> frame = m_inbox.front();
        m_inbox.pop_front();
        deliver(*frame);
        if (!*alive)
            return;
        large = large || frame->large;
    }
    m_delivering = false;
    // What taking it let go (a replaced store, the reading thread's pieces) is given back once the events it queued
    // have run, on the reading thread: it takes tens of milliseconds for a fragmented heap of a few hundred MB.
    if (large && m_releaseFreeMemory)
        QMetaObject::invokeMethod(
            &m_context, [this]() { merrow::startHanded(m_reader, m_releaseFreeMemory); }, Qt::QueuedConnection);
}

void WebSocketManager::deliver(Inbound &frame)
{
    if (!frame.message) {
        refuseFrame(frame.refusal, frame.size, frame.pastLimit);
        if (frame.id)
            refuseReply(*frame.id, frame.refusal);
        return;
    }
    try {
        WsMessage &message = *frame.message;
        const bool isReply = message.uniqueSwapId
            && (message.isResponse || m_pending.contains(*message.uniqueSwapId) || message.swapTypeIsReply());
        if (isReply)
            matchReply(std::move(message));
        else
            dispatch(std::move(message));
    } catch (const std::exception &e) {
        refuseFrame(QString::fromUtf8(e.what()), frame.size);
    }
}

void WebSocketManager::refuseFrame(const QString &why, qsizetype size, bool pastLimit)
{
    // The frame is dropped; the link stays up.
    if (pastLimit)
        Log::warning(u"[WS] 收到超出上限的消息，已丢弃"_s, Json{{"error", why}, {"size", size}});
    else
        Log::warning(u"[WS] 收到无法读取的消息，已丢弃"_s, Json{{"error", why}, {"size", size}});
    notifyError(WsErrorCode::badFrame, u"消息解析错误: "_s + why);
}

void WebSocketManager::refuseReply(const QString &id, const QString &why)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    merrow::OneShot<WsRequestResult> result = it->result;
    m_pending.erase(it);
    result.complete(WsRequestResult::refused(why));
}

void WebSocketManager::matchReply(WsMessage message)
{
    auto it = m_pending.find(*message.uniqueSwapId);
    if (it == m_pending.end())
        return; // late or never asked for: dropped without notice
    merrow::OneShot<WsRequestResult> result = it->result;
    m_pending.erase(it);
    result.complete(WsRequestResult::fromReply(std::move(message)));
}

void WebSocketManager::dispatch(WsMessage message)
{
    QStringList keys{message.fullAction(), message.typeName()};
    if (message.isBroadcast)
        keys.append(u"BROADCAST"_s);
    keys.append(u"*"_s);
    // Taken before any runs: a handler that registers another must not change who gets the frame last.
    QList<QList<Handler>> lists;
    qsizetype remaining = 0;
    for (const QString &key : std::as_const(keys)) {
        lists.append(m_handlers.value(key));
        remaining += lists.last().size();
    }
    for (const QList<Handler> &handlers : std::as_const(lists)) {
        for (const Handler &h : handlers) {
            if (--remaining == 0)
                h(std::move(message));
            else
                h(message);
        }
    }
}

} // namespace kds
