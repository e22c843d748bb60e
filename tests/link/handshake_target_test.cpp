// The request line of the link's opening handshake, read off a plain TCP listener.
#include "link_rig.h"
#include "test_registry.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

class HandshakeTargetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A WebSocket request target starts with "/": the cashier's address has no path, so the handshake
    // asks for "/" followed by the query, while the address text stays as built.
    void requestTarget_startsWithASlash_andKeepsTheQuery()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&server, &QTcpServer::newConnection, &server, [&server, &received]() {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &received]() { received += socket->readAll(); });
        });
        kdstest::ManualClock clock;
        WebSocketManager transport(clock);
        const WsQuery query{{u"sysModel"_s, u"KDS"_s}, {u"sysModelKey"_s, u"KDS"_s}};
        const QString url = WsApiService::buildUrl(u"127.0.0.1"_s, server.serverPort(), query);
        QCOMPARE(url, u"ws://127.0.0.1:%1?sysModel=KDS&sysModelKey=KDS"_s.arg(server.serverPort()));
        kdstest::shot(transport.connect(url));
        QTRY_VERIFY(received.contains("\r\n\r\n"));
        const QByteArray requestLine = received.left(received.indexOf("\r\n"));
        QCOMPARE(requestLine, QByteArray("GET /?sysModel=KDS&sysModelKey=KDS HTTP/1.1"));
        QCOMPARE(transport.url(), std::optional<QString>(url));
        transport.disconnect();
    }
};

KDS_TEST_CLASS(HandshakeTargetTest)
#include "handshake_target_test.moc"
