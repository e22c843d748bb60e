#pragma once

#include "link/discovery/dns_packet.h"
#include "link/discovery/mdns_transport.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace kdstest {

// Announces a cashier PC's link the way a cashier does: answers questions for "_zint-ws._tcp.local" with
// the instance's PTR record plus its SRV, TXT and A records, and questions for the instance or its host
// with the record asked for. Answers go to the multicast group, and straight back to a querier that asked
// from another port than 5353. Used by the demo's fake cashier and by the live discovery test.
class MdnsResponder : public QObject
{
    Q_OBJECT
public:
    struct Announcement
    {
        QString instance = QStringLiteral("Fake cashier._zint-ws._tcp.local");
        QString host = QStringLiteral("fake-cashier.local");
        QList<QHostAddress> addresses;
        quint16 port = 10002;
        QStringList txt = {QStringLiteral("deviceDisplayName=Fake cashier"), QStringLiteral("description=demo")};
    };

    // The transport is the responder's own (a UdpMdnsTransport on 5353 unless a test gives another).
    MdnsResponder(Announcement announcement, std::unique_ptr<kds::mdns::MdnsTransport> transport = {},
                  QObject *parent = nullptr);
    ~MdnsResponder() override;

    // False when it cannot listen.
    bool start();
    int answered() const { return m_answered; }
    // The answer to a question message; nothing when it asks for none of the records announced.
    std::optional<kds::mdns::DnsMessage> answerTo(const kds::mdns::DnsMessage &query) const;

private:
    void receive(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort);
    QList<kds::mdns::DnsRecord> records() const;

    Announcement m_announcement;
    std::unique_ptr<kds::mdns::MdnsTransport> m_transport;
    int m_answered = 0;
};

} // namespace kdstest
