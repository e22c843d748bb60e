/*
 * Carries multicast DNS datagrams over one IPv4 UDP socket, which open() creates and close()
 * destroys. open() keeps the indexes of the interfaces whose group join succeeded, and send()
 * repeats each datagram on those. Incoming datagrams leave through datagramReceived; without a
 * socket, sending does nothing.
 */
#include "link/discovery/mdns_transport.h"

#include "link/discovery/dns_packet.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace kds::mdns {

UdpMdnsTransport::UdpMdnsTransport(quint16 port, QObject *parent)
    : MdnsTransport(parent)
    , m_port(port)
{ }

UdpMdnsTransport::~UdpMdnsTransport()
{
    close();
}

bool UdpMdnsTransport::open(const QList<merrow::NetInterface> &interfaces)
{
    close();
    auto *socket = new QUdpSocket(this);
    const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    // Port 0 lets the system pick a free port, so open() fails only when both binds do.
    if (!socket->bind(QHostAddress::AnyIPv4, m_port, mode) && !socket->bind(QHostAddress::AnyIPv4, 0, mode)) {
        delete socket;
        return false;
    }
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 255);
    m_interfaceIndexes.clear();
    for (const merrow::NetInterface &iface : interfaces) {
        const QNetworkInterface qt = QNetworkInterface::interfaceFromIndex(iface.index);
        if (qt.isValid() && socket->joinMulticastGroup(multicastGroup, qt))
            m_interfaceIndexes.append(iface.index);
    }
    // Reached when the list was empty or no join worked; the empty index list then makes send()
    // leave the interface to the system too.
    if (m_interfaceIndexes.isEmpty())
        socket->joinMulticastGroup(multicastGroup);
    connect(socket, &QUdpSocket::readyRead, this, &UdpMdnsTransport::readPending);
    m_socket = socket;
    return true;
}

void UdpMdnsTransport::send(const QByteArray &datagram)
{
    if (!m_socket)
        return;
    if (m_interfaceIndexes.isEmpty()) {
        m_socket->writeDatagram(datagram, multicastGroup, multicastPort);
        return;
    }
    for (const int index : std::as_const(m_interfaceIndexes)) {
        // The outgoing interface is a setting of the socket, so it is set again before each write.
        m_socket->setMulticastInterface(QNetworkInterface::interfaceFromIndex(index));
        m_socket->writeDatagram(datagram, multicastGroup, multicastPort);
    }
}

void UdpMdnsTransport::sendTo(const QByteArray &datagram, const QHostAddress &address, quint16 port)
{
    if (m_socket)
        m_socket->writeDatagram(datagram, address, port);
}

void UdpMdnsTransport::close()
{
    if (m_socket) {
        m_socket->close();
        delete m_socket;
    }
    m_interfaceIndexes.clear();
}

quint16 UdpMdnsTransport::localPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

void UdpMdnsTransport::readPending()
{
    // A receiver may close the transport during the signal, so m_socket is tested again for each
    // datagram. Reading up to 9001 bytes keeps an oversized datagram past the 9000 limit instead
    // of cutting it to a permitted size.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // Larger datagrams than a DNS message may be are read whole and refused by the decoder.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(dnslimits::maxPacketBytes + 1);
        if (datagram.isValid())
            Q_EMIT datagramReceived(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

} // namespace kds::mdns
