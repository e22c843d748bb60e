#pragma once

#include "merrow/utils/clock.h"
#include "merrow/utils/json.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>
#include <QWebSocketProtocol>
#include <functional>
#include <optional>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace kdstest {

// One frame the cashier received.
struct FakeFrame
{
    int connection = 0; // number of the connection it came on, from 1
    QString query; // the query of that connection's address, without "?"
    QString text; // as received
    Json json; // parsed; null when not JSON
    QString bizType; // "" when absent
    bool compressed = false; // "data" arrived as compressed text
    Json content; // "data"."content", inflated when compressed
    qint64 receivedAtMs = 0; // monotonic time of the cashier's clock

    bool isHeartbeat() const { return bizType == QStringLiteral("HEART_BEAT"); }
    QString uniqueSwapId() const;
};

// How the cashier answers one request.
struct FakeReply
{
    enum class Kind { success, refusal, none }; // none: never answers
    // Where the message text goes; the link reads it from several places.
    enum class MessageAt { msg, message, errorMessage, error, data, dataContent, dataMsg, dataErrMsg, nowhere };
    enum class Compression { none, latin1, base64 };
    enum class Correlation { echo, wrong, numeric, missing };

    Kind kind = Kind::success;
    Json content = Json::object(); // the reply's "data"."content"
    std::optional<Json> data; // replaces the whole "data" when set
    QString message; // the refusal's text
    MessageAt messageAt = MessageAt::msg;
    Compression compression = Compression::none;
    Correlation correlation = Correlation::echo;
    qint64 delayMs = 0; // on the cashier's clock; 0 answers at once
    std::optional<int> swapType = 1; // nothing leaves the key out
    std::function<void(Json &frame)> edit; // last changes before the frame goes out

    static FakeReply ok(Json content = Json::object());
    static FakeReply refuse(const QString &message, MessageAt at = MessageAt::msg);
    static FakeReply silent();
};

// A cashier PC for tests and demos: a WebSocket server on loopback that records every frame with the
// query it connected with, counts heartbeats, answers each business type from a script, pushes frames at
// will, and can refuse, stall or drop connections. Delays run on the given clock.
class FakeCashier : public QObject
{
    Q_OBJECT
public:
    explicit FakeCashier(merrow::Clock &clock = merrow::SystemClock::instance(), QObject *parent = nullptr);
    ~FakeCashier() override;

    // Port 0 picks a free port.
    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return m_port; }
    QString host() const { return m_address.toString(); }

    // --- script ---
    void setReply(const QString &bizType, FakeReply reply);
    void setResponder(const QString &bizType, std::function<FakeReply(const FakeFrame &)> responder);
    // The answer to business types without a script (a success with an empty content unless set).
    void setDefaultReply(FakeReply reply);
    // The same, made for each request (it takes precedence over the default reply).
    void setDefaultResponder(std::function<FakeReply(const FakeFrame &)> responder);
    void clearScript();

    // --- pushes, to every open connection ---
    void push(const Json &frame);
    // Only to the open connections whose display connected in one of these modes (its "sysModel"), as a
    // cashier sends each push to the displays that act on it. How many connections it went to.
    int pushTo(const QStringList &modes, const Json &frame);
    // The mode a connection's query names ("KDS", "TV", ...), empty when it names none.
    static QString modeOf(const QString &query);
    void pushText(const QString &text);
    void pushBinary(const QByteArray &bytes);
    void pushSalesUpdate(const Json &content, const QString &msgType = QStringLiteral("MobileKds"));
    // A push frame (swapType 2, an id that no request uses) with the content under "data"."content".
    Json pushFrame(const QString &bizType, const Json &content, const QString &msgType = QStringLiteral("MobileKds"));

    // --- connections ---
    // Answers the next count handshakes (every one when -1, none when 0) with HTTP 403.
    void refuseHandshakes(int count = -1);
    // Accepts the TCP connection but never answers the handshake.
    void setStalled(bool stalled);
    // The port refuses connections until resumeListening.
    void stopListening();
    bool resumeListening();
    void closeConnections(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    void abortConnections();
    // The largest frame a message goes out in, on every connection from now on: a longer message is split into frames
    // of this many bytes, cut anywhere (inside a character too), as many WebSocket servers send. 0: each message in
    // one frame.
    void setFrameSize(quint64 bytes);
    quint64 frameSize() const { return m_frameSize; }

    // Waits in real time (at most timeoutMs) until both ends have handled everything sent before the call:
    // every open connection answers a ping (frames ahead of it were handled by the display, and those the
    // display sent earlier were recorded here), and a probe connection is accepted (connections begun
    // earlier are counted). What a check that nothing happened waits for when real sockets are involved,
    // instead of sleeping. False when the time ran out.
    bool sync(int timeoutMs = 5000);

    // --- records ---
    const QList<FakeFrame> &frames() const { return m_frames; }
    // Frames with a business type other than the heartbeat; of one type when given.
    QList<FakeFrame> requests(const QString &bizType = QString()) const;
    std::optional<FakeFrame> lastRequest(const QString &bizType = QString()) const;
    int heartbeatCount() const;
    int connectionCount() const { return m_connectionCount; }
    int openConnectionCount() const { return int(m_clients.size()); }
    int tcpConnectionCount() const { return m_tcpCount; }
    QString lastQuery() const { return m_lastQuery; }
    // How each connection that ended went, in the order they ended: closed (with the closing handshake, or by this
    // side), or dropped by the display without a word.
    enum class Ending { closed, dropped };
    QList<Ending> endings() const { return m_endings; }
    void clearRecords();

Q_SIGNALS:
    void frameReceived(const kdstest::FakeFrame &frame);
    void clientConnected();

private:
    struct Client
    {
        QPointer<QWebSocket> socket;
        int number = 0;
        QString query;
    };

    void onTcpConnection();
    void onWebSocketConnection();
    void onText(int client, const QString &text);
    void answer(const FakeFrame &request);
    void send(int client, const Json &frame);
    Json replyFrame(const FakeFrame &request, const FakeReply &reply) const;
    QString nowText() const;

    merrow::Clock &m_clock;
    QTcpServer m_tcp;
    QWebSocketServer *m_ws = nullptr;
    QHostAddress m_address;
    quint16 m_port = 0;
    QList<Client> m_clients;
    QList<QPointer<QTcpSocket>> m_stalledSockets;
    QHash<QString, std::function<FakeReply(const FakeFrame &)>> m_script;
    FakeReply m_defaultReply;
    std::function<FakeReply(const FakeFrame &)> m_defaultResponder;
    QList<FakeFrame> m_frames;
    int m_connectionCount = 0;
    int m_tcpCount = 0;
    int m_refuseCount = 0;
    bool m_stalled = false;
    QSet<quint16> m_probePorts; // local ports of sync()'s probe connections not yet accepted
    QHash<QByteArray, int> m_awaitedPongs; // ping payload -> connection number
    std::function<void()> m_syncProgress;
    QString m_lastQuery;
    QSet<int> m_handshakeClosed; // connections whose closing handshake began
    QList<Ending> m_endings;
    quint64 m_pushSeq = 0;
    quint64 m_frameSize = 0;
};

} // namespace kdstest
