#pragma once

#include "link/discovery/dns_packet.h"
#include "link/discovery/mdns_transport.h"

#include <QList>
#include <functional>

namespace kdstest {

// A datagram transport without a network: records what is sent, lets a test feed datagrams, and can
// answer each query at once from a script.
class FakeMdnsTransport : public kds::mdns::MdnsTransport
{
    Q_OBJECT
public:
    // What every transport made by a factory shares with the test.
    struct Shared
    {
        QList<QByteArray> sent;
        QList<QList<merrow::NetInterface>> openedOn;
        int closed = 0;
        bool refuseOpen = false;
        // Datagrams answered to each query sent, in order; nothing answers by default.
        std::function<QList<QByteArray>(const kds::mdns::DnsMessage &)> answer;
        FakeMdnsTransport *current = nullptr;

        // The questions of every decodable datagram sent.
        QList<kds::mdns::DnsQuestion> questions() const;
    };

    explicit FakeMdnsTransport(Shared &shared, QObject *parent = nullptr);
    ~FakeMdnsTransport() override;

    bool open(const QList<merrow::NetInterface> &interfaces) override;
    void send(const QByteArray &datagram) override;
    void close() override;

    // As if the datagram had arrived from the network.
    void feed(const QByteArray &datagram);

private:
    Shared &m_shared;
    bool m_open = false;
};

} // namespace kdstest
