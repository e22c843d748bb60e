#pragma once

#include "escpos_reader.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

namespace kdstest {

// A network receipt printer on loopback (port 0 unless given): records each connection's bytes, decodes
// what was printed with its own ESC/POS reader, answers the real-time status queries (DLE EOT n) as a
// healthy, paper-out, cover-open or silent printer, and can refuse, stall or drop connections.
class FakeNetworkPrinter : public QObject
{
    Q_OBJECT
public:
    enum class Health { healthy, paperOut, coverOpen, silent };

    struct Connection
    {
        QByteArray bytes;
        bool ended = false;
    };

    explicit FakeNetworkPrinter(QObject *parent = nullptr);
    ~FakeNetworkPrinter() override;

    bool listen(const QHostAddress &host = QHostAddress::LocalHost, quint16 port = 0);
    QString host() const { return m_host.toString(); }
    quint16 port() const { return m_port; }

    void setHealth(Health health) { m_health = health; }
    Health health() const { return m_health; }
    // Stops listening: every connection is refused until listen() again (on the same port).
    void refuse();
    // Takes count more connections, then refuses.
    void refuseAfter(int count) { m_acceptLeft = count; }
    // Accepts connections but never reads from them nor answers.
    void setStalled(bool stalled) { m_stalled = stalled; }
    // Closes every connection as soon as it is accepted.
    void setDropping(bool dropping) { m_dropping = dropping; }

    const QList<Connection> &connections() const { return m_connections; }
    // What each finished connection printed (connections that only asked for status print nothing).
    const QList<EscPosDocument> &tickets() const { return m_tickets; }
    // The status byte this printer answers to DLE EOT n, nothing when silent.
    std::optional<quint8> statusAnswer(int n) const;

Q_SIGNALS:
    void ticketReceived(const kdstest::EscPosDocument &ticket);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket, int index);
    void onEnded(int index);

    QTcpServer m_server;
    QHostAddress m_host;
    quint16 m_port = 0;
    Health m_health = Health::healthy;
    int m_acceptLeft = -1;
    bool m_stalled = false;
    bool m_dropping = false;
    QList<Connection> m_connections;
    QList<qsizetype> m_scanned; // per connection: bytes already scanned for status queries
    QList<EscPosDocument> m_tickets;
    QList<QPointer<QTcpSocket>> m_sockets;
};

// One line about a printed ticket: its title and its lines joined by " | " (pictures as [图片 w×h]).
QString describeTicket(const EscPosDocument &ticket);

} // namespace kdstest
