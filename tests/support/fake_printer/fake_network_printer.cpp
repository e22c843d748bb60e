/*
 * Plays a receipt printer on a TCP port. Each accepted socket gets an index that selects its entry
 * in the parallel lists of connections, scan positions and sockets. Incoming bytes are stored and
 * scanned for status queries as they arrive, but decoded into a ticket only once the connection
 * has ended.
 */
#include "fake_network_printer.h"

#include <QTcpSocket>

namespace kdstest {

FakeNetworkPrinter::FakeNetworkPrinter(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeNetworkPrinter::onNewConnection);
}

FakeNetworkPrinter::~FakeNetworkPrinter()
{
    // abort() emits disconnected at once, so onEnded() can run here, while the lists it uses still
    // exist.
    for (const QPointer<QTcpSocket> &s : std::as_const(m_sockets))
        if (s)
            s->abort();
}

bool FakeNetworkPrinter::listen(const QHostAddress &host, quint16 port)
{
    if (m_server.isListening())
        return true;
    // Without a port the last one is used again, so clients find the printer where it was before
    // refuse(). On the first call m_port is 0 and the system picks a free port.
    if (!m_server.listen(host, port ? port : m_port))
        return false;
    m_host = host;
    m_port = m_server.serverPort();
    return true;
}

void FakeNetworkPrinter::refuse()
{
    m_server.close();
}

std::optional<quint8> FakeNetworkPrinter::statusAnswer(int n) const
{
    switch (m_health) {
    case Health::healthy:
        // 0x12 is the answer with no fault bits; the other states add theirs to it, as in 0x1A =
        // 0x12 + 0x08.
        return 0x12;
    case Health::paperOut:
        // printer status: offline (bit 3); offline cause: paper end (bit 5); roll sensor: end (bits 5, 6)
        return n == 1 ? 0x1A : n == 2 ? 0x32 : n == 4 ? 0x72 : 0x12;
    case Health::coverOpen:
        return n == 1 ? 0x1A : n == 2 ? 0x16 : 0x12;
    case Health::silent:
        return std::nullopt;
    }
    return std::nullopt;
}

void FakeNetworkPrinter::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Entries are never removed from the lists, so the index captured by the handlers below
        // stays valid after the socket has gone.
        const int index = int(m_connections.size());
        m_connections.append(Connection{});
        m_scanned.append(0);
        m_sockets.append(socket);
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] { onReadyRead(socket, index); });
        connect(socket, &QTcpSocket::disconnected, this, [this, index] { onEnded(index); });
        // After refuseAfter(2) the count goes 2, 1, 0 and the server closes on taking the second
        // connection. The initial -1 sets no limit.
        if (m_acceptLeft > 0 && --m_acceptLeft == 0)
            m_server.close();
        if (m_dropping)
            socket->abort();
    }
}

void FakeNetworkPrinter::onReadyRead(QTcpSocket *socket, int index)
{
    if (m_stalled)
        return;
    Connection &c = m_connections[index];
    c.bytes.append(socket->readAll());
    // Answers each DLE EOT n once, even when a query arrives split over two reads.
    qsizetype &scanned = m_scanned[index];
    // With only 10 04 received the position stays on the 10; once the 01 arrives, the three bytes
    // are complete and are answered.
    while (scanned + 3 <= c.bytes.size()) {
        if (quint8(c.bytes[scanned]) == 0x10 && quint8(c.bytes[scanned + 1]) == 0x04) {
            if (const std::optional<quint8> answer = statusAnswer(quint8(c.bytes[scanned + 2])))
                socket->write(QByteArray(1, char(*answer)));
            scanned += 3;
        } else {
            ++scanned;
        }
    }
}

void FakeNetworkPrinter::onEnded(int index)
{
    Connection &c = m_connections[index];
    // Keeps a connection from being decoded, and its ticket reported, a second time.
    if (c.ended)
        return;
    if (QTcpSocket *s = m_sockets.value(index); s && s->isOpen() && !m_stalled)
        c.bytes.append(s->readAll());
    c.ended = true;
    const EscPosDocument doc = readEscPos(c.bytes);
    if (doc.printsSomething()) {
        m_tickets.append(doc);
        Q_EMIT ticketReceived(doc);
    }
}

QString describeTicket(const EscPosDocument &ticket)
{
    QStringList parts;
    for (const EscPosLine &l : ticket.lines) {
        if (l.isImage())
            parts << QStringLiteral("[图片 %1×%2]").arg(l.image.width()).arg(l.image.height());
        else if (!l.text.trimmed().isEmpty())
            parts << l.text.trimmed();
    }
    // Passing both strings to one arg() call fills the places in a single pass, so a "%2" inside a
    // title is left alone. A ticket with lines A and B reads 「A」 A | B.
    return QStringLiteral("「%1」 %2").arg(ticket.title(), parts.join(QStringLiteral(" | ")));
}

} // namespace kdstest
