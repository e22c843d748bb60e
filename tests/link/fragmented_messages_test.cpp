// The whole link against a scripted cashier that writes raw WebSocket frames: a message may come in many frames,
// cut anywhere (inside a character too), with the protocol's pings between them; only the whole message must be
// UTF-8. What breaks the protocol closes the link with the protocol's code, and the link comes back.
#include "await.h"
#include "link/web_socket_manager.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

enum Opcode : quint8 { opContinuation = 0x0, opText = 0x1, opClose = 0x8, opPing = 0x9, opPong = 0xA };

// One frame of the display's, as the scripted cashier read it.
struct DisplayFrame
{
    quint8 opcode = 0;
    QByteArray payload;
    // A close frame's code (0 when it carries none).
    int closeCode() const
    {
        return opcode == opClose && payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 0;
    }
};

// A cashier that answers the opening handshake and then writes whatever frames a test gives it, byte for byte;
// it reads the display's frames (masked, as a client sends them) so that a test can see its pongs and close codes.
class ScriptedCashier : public QObject
{
public:
    ScriptedCashier()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                m_peer = s;
                m_upgraded = false;
                m_closeSent = false;
                m_in.clear();
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s]() {
                    if (s == m_peer)
                        read();
                });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString url() const { return u"ws://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    bool upgraded() const { return m_upgraded; }

    void send(quint8 opcode, const QByteArray &payload, bool fin = true)
    {
        m_closeSent = m_closeSent || opcode == opClose;
        QByteArray frame;
        frame.append(char((fin ? 0x80 : 0x00) | opcode));
        if (payload.size() < 126) {
            frame.append(char(payload.size()));
        } else if (payload.size() <= 0xFFFF) {
            frame.append(char(126));
            frame.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
        } else {
            frame.append(char(127));
            for (int shift = 56; shift >= 0; shift -= 8)
                frame.append(char((quint64(payload.size()) >> shift) & 0xFF));
        }
        frame.append(payload);
        m_peer->write(frame);
    }
    // The text in frames of at most `size` bytes: the first a text frame, the rest continuations, the last final.
    void sendInFrames(const QByteArray &utf8, qsizetype size)
    {
        for (qsizetype at = 0; at < utf8.size(); at += size)
            send(at == 0 ? opText : opContinuation, utf8.mid(at, size), at + size >= utf8.size());
    }
    // The text cut at the given offsets.
    void sendCutAt(const QByteArray &utf8, const QList<qsizetype> &cuts)
    {
        qsizetype from = 0;
        for (qsizetype i = 0; i <= cuts.size(); ++i) {
            const qsizetype to = i < cuts.size() ? cuts[i] : utf8.size();
            send(from == 0 ? opText : opContinuation, utf8.mid(from, to - from), to == utf8.size());
            from = to;
        }
    }

    QList<DisplayFrame> frames; // what the display sent after the handshake
    int connections = 0;
    bool ignoreCloses = false; // a cashier that neither answers a close nor ends the connection after it

private:
    void read()
    {
        m_in.append(m_peer->readAll());
        if (!m_upgraded) {
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = m_in.left(end);
            m_in.remove(0, end + 4);
            QByteArray key;
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("sec-websocket-key:"))
                    key = line.mid(int(sizeof("sec-websocket-key:")) - 1).trimmed();
            const QByteArray accept = QCryptographicHash::hash(QByteArray(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"),
                                                               QCryptographicHash::Sha1)
                                          .toBase64();
            m_peer->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Accept: "
                          + accept + "\r\n\r\n");
            m_upgraded = true;
        }
        // The display's frames: masked, each whole in what has arrived.
        for (;;) {
            if (m_in.size() < 2)
                return;
            const auto b1 = quint8(m_in[1]);
            qsizetype at = 2;
            quint64 length = b1 & 0x7F;
            if (length == 126) {
                if (m_in.size() < 4)
                    return;
                length = qFromBigEndian<quint16>(m_in.constData() + 2);
                at = 4;
            } else if (length == 127) {
                if (m_in.size() < 10)
                    return;
                length = qFromBigEndian<quint64>(m_in.constData() + 2);
                at = 10;
            }
            const qsizetype maskAt = at;
            at += (b1 & 0x80) ? 4 : 0;
            if (quint64(m_in.size() - at) < length)
                return;
            DisplayFrame f;
            f.opcode = quint8(m_in[0]) & 0x0F;
            f.payload = m_in.mid(at, qsizetype(length));
            if (b1 & 0x80)
                for (qsizetype i = 0; i < f.payload.size(); ++i)
                    f.payload[i] = char(f.payload[i] ^ m_in[maskAt + (i % 4)]);
            m_in.remove(0, at + qsizetype(length));
            frames.append(f);
            if (f.opcode == opClose && !ignoreCloses) {
                // As a server does: the display's close answered (unless it answers this side's), then the
                // connection ended from here.
                if (!m_closeSent)
                    send(opClose, f.payload.left(2));
                m_peer->disconnectFromHost();
                return;
            }
        }
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QByteArray m_in;
    bool m_upgraded = false;
    bool m_closeSent = false;
};

// A frame of the cashier's that the link reads as a push: {"EVENT":"PUSH","data":<value>}.
QByteArray pushOf(const Json &value)
{
    return merrow::jsonDump(Json{{"EVENT", "PUSH"}, {"bizType", "PUSH"}, {"swapType", 2}, {"data", value}}).toUtf8();
}

// The link connected to the scripted cashier; what it hands over, in order.
struct RawRig
{
    ManualClock clock;
    ScriptedCashier cashier;
    WebSocketManager transport{clock};
    QList<Json> received;

    RawRig()
    {
        transport.registerHandler(u"*"_s,
                                  [this](const WsMessage &m) { received.append(m.data.value("data", Json())); });
    }
    bool connect()
    {
        if (!cashier.listen())
            return false;
        auto done = shot(transport.connect(cashier.url()));
        return QTest::qWaitFor([&]() { return done.isCompleted(); }, 5000) && cashier.upgraded()
            && transport.state() == WsConnectionState::connected;
    }
    // The close frame the display sent, once it has (0 when none came within the time).
    int displayCloseCode()
    {
        int code = 0;
        (void)QTest::qWaitFor(
            [&]() {
                for (const DisplayFrame &f : std::as_const(cashier.frames))
                    if (f.opcode == opClose)
                        code = f.closeCode();
                return code != 0;
            },
            5000);
        return code;
    }
};

// A text of 2 MB in Chinese and plain characters, as a push of many dish lines reads.
Json largePush()
{
    Json lines = Json::array();
    for (int i = 0; lines.size() < 2'000; ++i)
        lines.push_back(QString(u"第%1道 宫保鸡丁（微辣）😀 回锅肉 "_s.arg(i).repeated(22)));
    return lines;
}

} // namespace

class FragmentedMessagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One message in two frames, cut after every byte of a short Chinese text: read whole each time.
    void shortText_cutAtEveryByte_data()
    {
        QTest::addColumn<qsizetype>("cut");
        const QByteArray utf8 = pushOf(Json(u"宫保鸡丁"_s));
        for (qsizetype cut = 1; cut < utf8.size(); ++cut)
            QTest::addRow("cut after byte %lld", qlonglong(cut)) << cut;
    }
    void shortText_cutAtEveryByte()
    {
        QFETCH(qsizetype, cut);
        RawRig rig;
        QVERIFY(rig.connect());
        rig.cashier.sendCutAt(pushOf(Json(u"宫保鸡丁"_s)), {cut});
        QTRY_COMPARE(rig.received, QList<Json>{Json(u"宫保鸡丁"_s)});
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
    }

    // Cut inside characters of two, three and four bytes, each in three frames (the character's bytes apart), and a
    // large push in the frame sizes common servers use.
    void cutInsideCharacters_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QByteArray>("character");
        QTest::addColumn<qsizetype>("frameSize");
        QTest::newRow("2-byte character") << Json(u"café crème"_s) << QByteArray("é") << qsizetype(0);
        QTest::newRow("3-byte character") << Json(u"回锅肉"_s) << QByteArray("锅") << qsizetype(0);
        QTest::newRow("4-byte character") << Json(u"辣😀辣"_s) << QByteArray("😀") << qsizetype(0);
        QTest::newRow("2 MB push, 1,016-byte frames") << largePush() << QByteArray() << qsizetype(1016);
        QTest::newRow("2 MB push, 4,096-byte frames") << largePush() << QByteArray() << qsizetype(4096);
    }
    void cutInsideCharacters()
    {
        QFETCH(Json, value);
        QFETCH(QByteArray, character);
        QFETCH(qsizetype, frameSize);
        RawRig rig;
        QVERIFY(rig.connect());
        const QByteArray utf8 = pushOf(value);
        if (frameSize > 0) {
            QVERIFY(utf8.size() > 2'000'000);
            rig.cashier.sendInFrames(utf8, frameSize);
        } else {
            const qsizetype at = utf8.indexOf(character);
            QVERIFY(at > 0);
            QList<qsizetype> cuts;
            for (qsizetype i = 1; i < character.size(); ++i)
                cuts.append(at + i);
            rig.cashier.sendCutAt(utf8, cuts);
        }
        QTRY_COMPARE_WITH_TIMEOUT(rig.received.size(), 1, 10'000);
        QVERIFY(rig.received.first() == value);
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
    }

    // A ping of the protocol between two fragments is answered with its payload, and the message reads whole.
    void pingBetweenFragments_answered()
    {
        RawRig rig;
        QVERIFY(rig.connect());
        const QByteArray utf8 = pushOf(Json(u"酸梅汤"_s));
        const qsizetype cut = utf8.indexOf("梅") + 1;
        rig.cashier.send(opText, utf8.left(cut), false);
        rig.cashier.send(opPing, "are you there");
        rig.cashier.send(opContinuation, utf8.mid(cut), true);
        QTRY_COMPARE(rig.received, QList<Json>{Json(u"酸梅汤"_s)});
        QTRY_VERIFY(std::any_of(rig.cashier.frames.cbegin(), rig.cashier.frames.cend(), [](const DisplayFrame &f) {
            return f.opcode == opPong && f.payload == "are you there";
        }));
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
    }

    // What breaks the protocol: the link closes with the protocol's code, logs the code, and tries again.
    void brokenMessages_closeWithTheProtocolsCode_data()
    {
        QTest::addColumn<int>("script");
        QTest::addColumn<int>("code");
        QTest::newRow("invalid UTF-8 over two frames") << 0 << 1007;
        QTest::newRow("continuation without a start") << 1 << 1002;
        QTest::newRow("new text frame inside a fragmented one") << 2 << 1002;
        QTest::newRow("fragmented message past the size limit, before its end") << 3 << 1009;
    }
    void brokenMessages_closeWithTheProtocolsCode()
    {
        QFETCH(int, script);
        QFETCH(int, code);
        auto logs = LogCapture::attach();
        RawRig rig;
        rig.transport.setMaxIncomingMessageBytes(1024);
        QVERIFY(rig.connect());
        switch (script) {
        case 0: // 宫 is E5 AE AB: its first two bytes end the first frame, and a plain letter follows them
            rig.cashier.send(opText, QByteArray("{\"EVENT\":\"PUSH\",\"data\":\"\xE5\xAE"), false);
            rig.cashier.send(opContinuation, QByteArray("A\"}"), true);
            break;
        case 1:
            rig.cashier.send(opContinuation, pushOf(Json("x")), true);
            break;
        case 2:
            rig.cashier.send(opText, "{\"EVENT\":", false);
            rig.cashier.send(opText, pushOf(Json("x")), true);
            break;
        case 3: // three fragments of 600 bytes would make 1,800; the last never comes
            rig.cashier.send(opText, QByteArray(600, ' '), false);
            rig.cashier.send(opContinuation, QByteArray(600, ' '), false);
            break;
        }
        QCOMPARE(rig.displayCloseCode(), code);
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::reconnecting);
        QVERIFY(rig.received.isEmpty());
        const QList<merrow::LogRecord> closes = logs->starting(u"[WS] 连接已关闭"_s);
        QCOMPARE(closes.size(), 1);
        QCOMPARE(closes.first().data->value("code", 0), code);
        QCOMPARE(closes.first().data->value("by", std::string()), std::string("display"));
        QCOMPARE(logs->starting(u"[WS] 收到的消息超出大小上限"_s).size(), code == 1009 ? 1 : 0);
        // It comes back on its own.
        rig.clock.advance(WebSocketManager::kReconnectDelayMs);
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::connected);
        QCOMPARE(rig.cashier.connections, 2);
    }

    // A cashier named rather than numbered: the name is looked up, and each of its addresses tried in turn (here
    // the cashier listens on the IPv4 one only).
    void cashierByName_connects()
    {
        RawRig rig;
        QVERIFY(rig.cashier.listen());
        QString url = rig.cashier.url();
        url.replace(u"127.0.0.1"_s, u"localhost"_s);
        auto done = shot(rig.transport.connect(url));
        QVERIFY(QTest::qWaitFor([&]() { return done.isCompleted(); }, 5000));
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
        rig.cashier.send(opText, pushOf(Json(u"凉面"_s)));
        QTRY_COMPARE(rig.received, QList<Json>{Json(u"凉面"_s)});
    }

    // A cashier that neither answers the display's close nor ends the connection after it holds the display's
    // disconnect no longer than the closing handshake's limit.
    void silentCashier_theDisconnectEndsAtTheClosingLimit()
    {
        RawRig rig;
        rig.cashier.ignoreCloses = true;
        rig.transport.setClosingHandshakeMs(200);
        QVERIFY(rig.connect());
        QSignalSpy disconnected(&rig.transport, &WebSocketManager::disconnected);
        rig.transport.disconnect();
        QCOMPARE(rig.displayCloseCode(), 1000);
        // The disconnect's own notice, then the end of the closed socket.
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 2, 3000);
    }

    // A close of the cashier's is logged with its code and reason, and read as a disconnection.
    void cashiersClose_loggedWithItsCodeAndReason()
    {
        auto logs = LogCapture::attach();
        RawRig rig;
        QVERIFY(rig.connect());
        QSignalSpy disconnected(&rig.transport, &WebSocketManager::disconnected);
        QByteArray payload;
        payload.append(char(0x03)).append(char(0xE9)); // 1001, going away
        payload.append("收银机关闭");
        rig.cashier.send(opClose, payload);
        QTRY_COMPARE(disconnected.size(), 1);
        const QList<merrow::LogRecord> closes = logs->starting(u"[WS] 连接已关闭"_s);
        QCOMPARE(closes.size(), 1);
        QCOMPARE(closes.first().data->value("code", 0), 1001);
        QCOMPARE(closes.first().data->value("reason", std::string()), std::string("收银机关闭"));
        QCOMPARE(closes.first().data->value("by", std::string()), std::string("cashier"));
        // The display answered the close with one of its own.
        QCOMPARE(rig.displayCloseCode(), 1001);
    }
};

KDS_TEST_CLASS(FragmentedMessagesTest)
#include "fragmented_messages_test.moc"
