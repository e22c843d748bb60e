/*
 * Keeps what a test inspects in a Shared struct outside the transport, so the record is still
 * there after the transport is destroyed. open() decides whether datagrams pass at all; send()
 * records each one and, when a script is set, hands its replies to feed() before returning.
 */
#include "fake_mdns_transport.h"

namespace kdstest {

QList<kds::mdns::DnsQuestion> FakeMdnsTransport::Shared::questions() const
{
    QList<kds::mdns::DnsQuestion> list;
    for (const QByteArray &datagram : sent)
        if (const auto decoded = kds::mdns::decodeDnsMessage(datagram); decoded.message)
            list.append(decoded.message->questions);
    return list;
}

FakeMdnsTransport::FakeMdnsTransport(Shared &shared, QObject *parent)
    : kds::mdns::MdnsTransport(parent)
    , m_shared(shared)
{
    m_shared.current = this;
}

FakeMdnsTransport::~FakeMdnsTransport()
{
    // A newer transport on the same Shared may have taken over current, so it is cleared only
    // while it still names this one.
    if (m_shared.current == this)
        m_shared.current = nullptr;
}

bool FakeMdnsTransport::open(const QList<merrow::NetInterface> &interfaces)
{
    m_shared.openedOn.append(interfaces);
    m_open = !m_shared.refuseOpen;
    return m_open;
}

void FakeMdnsTransport::send(const QByteArray &datagram)
{
    if (!m_open)
        return;
    m_shared.sent.append(datagram);
    if (!m_shared.answer)
        return;
    // An undecodable datagram stays recorded but gets no answer.
    const auto decoded = kds::mdns::decodeDnsMessage(datagram);
    if (!decoded.message)
        return;
    for (const QByteArray &reply : m_shared.answer(*decoded.message))
        feed(reply);
}

void FakeMdnsTransport::close()
{
    if (m_open)
        ++m_shared.closed;
    m_open = false;
}

void FakeMdnsTransport::feed(const QByteArray &datagram)
{
    if (m_open)
        Q_EMIT datagramReceived(datagram, QHostAddress(QStringLiteral("192.168.1.50")), kds::mdns::multicastPort);
}

} // namespace kdstest
