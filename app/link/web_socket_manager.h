#pragma once

#include "link/frame_limits.h"
#include "link/link_socket.h"
#include "link/ws_message.h"
#include "merrow/core/awaitables.h"

#include "merrow/core/task.h"
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kds {

// The one WebSocket connection of the process to the cashier PC: bounded handshake, heartbeat,
// a short retry after a failure, request/reply matching by uniqueSwapId with a time limit per request,
// one preprocessing hook for every incoming frame, and dispatch of every other frame to handlers by key.
// It knows nothing of the cashier's business. Every duration runs on the injected clock. What happens to
// the connection is published as signals, so any number of listeners can follow it.
// A frame is weighed against the frame limits before it is parsed: one past a bound is refused and logged,
// and the link stays up; when it is the reply of a waiting request, that request fails at once with the refusal.
// A large frame, and one whose preprocessing may take long (a compressed payload inflates far beyond the frame's
// size), is read (parsed and preprocessed) on a reading thread of its own so that it does not hold the UI thread;
// the frames after it wait for it, and every frame is matched or dispatched on the link's thread in the order it
// came. The socket itself runs on a thread of its own (`LinkSocket`): a message of many megabytes is read there,
// and reaches the link's thread as text. Once a large frame has been taken, the memory the allocator holds free is
// given back to the system (on the reading thread): a load that replaces the store it fed would otherwise leave the old
// store's pages resident.
class KDS_APP_EXPORT WebSocketManager : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kHeartbeatMs = 45'000;
    static constexpr qint64 kReconnectDelayMs = 3'000;
    static constexpr qint64 kHandshakeTimeoutMs = 8'000;
    static constexpr int kMaxReconnectAttempts = 5;
    // Largest incoming message the socket takes; a larger one makes it close (close code 1009). Above the frame
    // limits' text bound, so that a frame past that bound is refused with the link kept.
    static constexpr qint64 kMaxIncomingMessageBytes = 2 * FrameLimits().textBytes;
    // Frames longer than this (in characters) are read on the reading thread; a shorter one is parsed where it
    // arrives (at most a millisecond or so).
    static constexpr qsizetype kReadAsideChars = 64 * 1024;
    static inline const QString heartbeatFrame = QStringLiteral(R"({"EVENT":"HEART_BEAT","bizType":"HEART_BEAT"})");

    // A handler owns the message it is given: the last handler of a frame takes the frame over, any
    // before it gets a copy, so a push's lists reach the engine without being copied.
    using Handler = std::function<void(WsMessage)>;
    // What is done to a frame once parsed, before it is matched or dispatched; throwing refuses the frame. It
    // may run on the reading thread, so it uses only what it captured.
    struct FrameStep
    {
        std::function<void(WsMessage &)> run;
        // Whether running it on this parsed frame may take long whatever the frame's size: the frame is then
        // stepped on the reading thread however small it is. Unset: never.
        std::function<bool(const WsMessage &)> isLong;
        // Reads a large frame from its text, within the frame limits, without building its whole tree (a reply whose
        // data its command reads piece by piece); nothing when the frame does not read that way, and it is parsed
        // as any other. Unset: never.
        std::function<std::optional<WsMessage>(std::string_view utf8)> readText;

        FrameStep() = default;
        template <typename Run>
        requires std::is_invocable_v<Run &, WsMessage &> FrameStep(Run run)
            : run(std::move(run))
        { }
        explicit operator bool() const { return bool(run); }
    };
    // Makes the step for one frame, on the link's thread, when the frame arrives.
    using Preprocessor = std::function<FrameStep()>;

    // Where the link's socket runs: on a thread of its own (the program's choice), or on the link's thread, where a
    // test's event loop steps both ends of a loopback connection at once.
    enum class SocketThread { own, link };

    explicit WebSocketManager(merrow::Clock &clock, QObject *parent = nullptr, SocketThread where = SocketThread::own);
    ~WebSocketManager() override;
    WebSocketManager(const WebSocketManager &) = delete;
    WebSocketManager &operator=(const WebSocketManager &) = delete;

    // Opens the connection to url (a ws:// address with its query); completes when the first attempt
    // has succeeded or failed. Failures go to errorOccurred and the retry, never to the caller.
    [[nodiscard]] merrow::Task<void> connect(QString url);
    // Closes the connection for good until the next connect; waiting requests fail with "Connection closed".
    void disconnect();
    // Sends the request's envelope and yields the matching reply, or a failure: "Not connected to server",
    // "Request timeout", "Connection closed", or a refused reply.
    [[nodiscard]] merrow::Task<WsRequestResult> sendRequest(WsRequest request, qint64 timeoutMs);
    // Sends one heartbeat frame when connected.
    void sendPing();
    // Appends a handler under key ("system.PUSHSALESUPDATE", "system", "BROADCAST", "*", ...).
    void registerHandler(const QString &key, Handler handler);
    // The one hook that sees every decoded incoming frame first and may rewrite its data in place (the
    // cashier link's inflation and typed reading); installed once by its owner.
    void setPreprocessor(Preprocessor preprocessor) { m_preprocessor = std::move(preprocessor); }

    WsConnectionState state() const { return m_state; }
    std::optional<QString> url() const { return m_url; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    int pendingRequestCount() const { return int(m_pending.size()); }
    bool handshakeInProgress() const { return m_opening != nullptr; }
    merrow::Clock &clock() const { return m_clock; }
    // Where the socket runs: null when on the link's thread.
    LinkSocketThread *socketThread() const { return m_socketThread.get(); }

    // Tests lower them to exercise the limits without megabytes of data.
    void setMaxIncomingMessageBytes(qint64 bytes) { m_maxIncomingBytes = bytes; }
    // Real time, on the socket's thread: how long a closing handshake may take before the connection is dropped.
    void setClosingHandshakeMs(qint64 ms) { m_closingHandshakeMs = ms; }
    void setFrameLimits(const FrameLimits &limits) { m_limits = limits; }
    const FrameLimits &frameLimits() const { return m_limits; }
    void setReadAsideChars(qsizetype chars) { m_readAsideChars = chars; }
    // What gives the allocator's free memory back once a large frame has been taken; tests count its calls.
    void setFreeMemoryRelease(std::function<void()> release) { m_releaseFreeMemory = std::move(release); }

Q_SIGNALS:
    void connected();
    void disconnected();
    void reconnecting();
    // A failed handshake, a broken socket, an unreadable frame, or the end of the retries.
    void errorOccurred(const kds::WsError &error);

private:
    struct Pending
    {
        quint64 token = 0;
        merrow::OneShot<WsRequestResult> result;
    };
    // One frame received: read (on this thread or the reading thread), then delivered in its turn.
    struct Inbound
    {
        qsizetype size = 0; // characters received
        std::optional<WsMessage> message; // the frame read
        QString refusal; // else why it was refused
        bool pastLimit = false; // refused for a frame limit
        std::optional<QString> id; // the correlation id of a frame refused for a limit, when it could be found
        bool large = false; // read aside for its size
        bool read = false;
    };

    [[nodiscard]] merrow::Task<bool> establish();
    void adopt(LinkSocket *socket);
    void resetChannel();
    void dropSocket(LinkSocket *socket, bool closeGracefully);
    void abandonHandshake();
    void logClose(const LinkClose &close);
    void errorPath(const WsError &error);
    void endPath();
    void retryStep();
    void startHeartbeat();
    void stopHeartbeat();
    void receiveText(const QString &text);
    static std::optional<WsMessage> parseFrame(Inbound &frame, QString text, const FrameLimits &limits,
                                               const FrameStep &step = {});
    static void stepFrame(Inbound &frame, WsMessage message, const FrameStep &step);
    // Runs the reading on the reading thread; the frame is delivered in its turn once it is read.
    void readAside(const std::shared_ptr<Inbound> &frame, std::function<void()> reading);
    void deliverReadFrames();
    void deliver(Inbound &frame);
    void matchReply(WsMessage message);
    void dispatch(WsMessage message);
    void failAllPending(WsFailure failure);
    void notifyError(WsErrorCode code, const QString &text);
    void refuseFrame(const QString &why, qsizetype size, bool pastLimit = false);
    // The waiting request of a reply refused for a limit ends at once with the refusal.
    void refuseReply(const QString &id, const QString &why);

    merrow::Clock &m_clock;
    Preprocessor m_preprocessor;
    // Where the sockets run (none: on this thread); it ends after them (their handles are m_context's children).
    std::unique_ptr<LinkSocketThread> m_socketThread;
    QObject m_context; // parent of sockets and timers; receiver context of every connection
    LinkSocket *m_channel = nullptr;
    LinkSocket *m_opening = nullptr; // the socket whose handshake runs
    merrow::OneShot<std::optional<WsError>> m_openingOutcome; // its end: nothing on success, else why it failed
    LinkSocket *m_closing = nullptr; // closed by disconnect(); its end is still reported
    std::optional<QString> m_url;
    WsConnectionState m_state = WsConnectionState::disconnected;
    std::unique_ptr<merrow::ClockTimer> m_heartbeatTimer;
    std::unique_ptr<merrow::ClockTimer> m_reconnectTimer;
    int m_reconnectAttempts = 0;
    QHash<QString, Pending> m_pending;
    quint64 m_nextToken = 0;
    QHash<QString, QList<Handler>> m_handlers;
    qint64 m_maxIncomingBytes = kMaxIncomingMessageBytes;
    qint64 m_closingHandshakeMs = LinkSocketLimits().closingHandshakeMs;
    FrameLimits m_limits;
    qsizetype m_readAsideChars = kReadAsideChars;
    std::deque<std::shared_ptr<Inbound>> m_inbox; // received, not yet delivered, in arrival order
    bool m_delivering = false;
    std::function<void()> m_releaseFreeMemory;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // One thread: frames are read in the order they came. Last, so that it is gone (its frame read) before
    // the receiver of its results.
    QThreadPool m_reader;
};

} // namespace kds
