#pragma once

#include "core/app_export.h"
#include "merrow/device/device_environment.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QUdpSocket;

namespace kds::mdns {

inline const QHostAddress multicastGroup = QHostAddress(QStringLiteral("224.0.0.251"));
inline constexpr quint16 multicastPort = 5353;

// Where discovery sends its queries and from where it hears the answers. Tests give a fake that records
// what is sent and feeds canned datagrams; production uses multicast UDP.
class KDS_APP_EXPORT MdnsTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts listening on the given interfaces (every interface when empty); false when nothing can listen.
    virtual bool open(const QList<merrow::NetInterface> &interfaces) = 0;
    // Sends one datagram to the multicast group.
    virtual void send(const QByteArray &datagram) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void datagramReceived(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);
};

// Multicast DNS over UDP/IPv4. It listens on port 5353 beside other responders of the machine when the
// system allows that, else on a port of its own (answers to a query from another port come back to it
// directly), joins the group on each interface and sends each query on each of them.
class KDS_APP_EXPORT UdpMdnsTransport : public MdnsTransport
{
    Q_OBJECT
public:
    // port: the port to listen on (5353; a responder in a test gives another).
    explicit UdpMdnsTransport(quint16 port = multicastPort, QObject *parent = nullptr);
    ~UdpMdnsTransport() override;

    bool open(const QList<merrow::NetInterface> &interfaces) override;
    void send(const QByteArray &datagram) override;
    void close() override;
    // Sends one datagram to a single address (a responder answering a query sent from another port).
    void sendTo(const QByteArray &datagram, const QHostAddress &address, quint16 port);

    quint16 localPort() const;

private:
    void readPending();

    quint16 m_port;
    QPointer<QUdpSocket> m_socket;
    QList<int> m_interfaceIndexes;
};

} // namespace kds::mdns
