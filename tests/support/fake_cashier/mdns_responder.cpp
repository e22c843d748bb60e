/*
 * Answers mDNS questions about one announced service. A datagram from the transport is decoded in
 * receive(), matched in answerTo() against the list that records() builds from the announcement,
 * and the encoded reply leaves through the same transport. A datagram that does not decode, is
 * itself a response or matches no record gets no reply.
 */
#include "mdns_responder.h"

#include "link/discovery/mdns_scanner.h"

using namespace kds::mdns;

namespace kdstest {

MdnsResponder::MdnsResponder(Announcement announcement, std::unique_ptr<MdnsTransport> transport, QObject *parent)
    : QObject(parent)
    , m_announcement(std::move(announcement))
    , m_transport(transport ? std::move(transport) : std::make_unique<UdpMdnsTransport>())
{
    connect(m_transport.get(), &MdnsTransport::datagramReceived, this, &MdnsResponder::receive);
}

MdnsResponder::~MdnsResponder()
{
    m_transport->close();
}

bool MdnsResponder::start()
{
    return m_transport->open({});
}

QList<DnsRecord> MdnsResponder::records() const
{
    const Announcement &a = m_announcement;
    QList<DnsRecord> list;
    // The PTR record leaves cacheFlush unset, since several hosts may own one under the same
    // service name. The records after it belong to this instance or host alone and set it.
    DnsRecord ptr;
    ptr.name = MdnsScanner::serviceType;
    ptr.type = dnstype::ptr;
    ptr.target = a.instance;
    list.append(ptr);
    DnsRecord srv;
    srv.name = a.instance;
    srv.type = dnstype::srv;
    srv.cacheFlush = true;
    srv.port = a.port;
    srv.target = a.host;
    list.append(srv);
    DnsRecord txt;
    txt.name = a.instance;
    txt.type = dnstype::txt;
    txt.cacheFlush = true;
    txt.txt = txtDataOf(a.txt);
    list.append(txt);
    for (const QHostAddress &address : a.addresses) {
        DnsRecord r;
        r.name = a.host;
        r.type = address.protocol() == QAbstractSocket::IPv6Protocol ? dnstype::aaaa : dnstype::a;
        r.cacheFlush = true;
        r.address = address;
        list.append(r);
    }
    return list;
}

std::optional<DnsMessage> MdnsResponder::answerTo(const DnsMessage &query) const
{
    if (query.isResponse())
        return std::nullopt;
    const QList<DnsRecord> all = records();
    DnsMessage answer;
    answer.flags = 0x8400; // a response, authoritative
    for (const DnsQuestion &q : query.questions) {
        for (const DnsRecord &r : all) {
            // A type 255 question matches records of every type, and a question for an A record
            // also brings the host's AAAA records.
            const bool typeMatches =
                q.type == r.type || q.type == 255 || (q.type == dnstype::a && r.type == dnstype::aaaa);
            if (typeMatches && r.name.compare(q.name, Qt::CaseInsensitive) == 0)
                answer.answers.append(r);
        }
    }
    // With one IPv4 address announced, a PTR question for the service type puts the PTR record in
    // answers and the SRV, TXT and A records in additionals.
    if (answer.answers.isEmpty())
        return std::nullopt;
    // A browse answer carries what a browser asks next.
    for (const DnsRecord &r : all)
        if (!std::any_of(answer.answers.begin(), answer.answers.end(),
                         [&r](const DnsRecord &x) { return x.sameData(r); }))
            answer.additionals.append(r);
    return answer;
}

void MdnsResponder::receive(const QByteArray &datagram, const QHostAddress &sender, quint16 senderPort)
{
    const DnsDecodeResult decoded = decodeDnsMessage(datagram);
    if (!decoded.message)
        return;
    std::optional<DnsMessage> answer = answerTo(*decoded.message);
    if (!answer)
        return;
    // Counts the replies composed, before they are sent, whichever path they take below.
    ++m_answered;
    if (senderPort == multicastPort) {
        m_transport->send(encodeDnsMessage(*answer));
        return;
    }
    // A querier on another port hears only direct answers, which echo its id and questions.
    answer->id = decoded.message->id;
    answer->questions = decoded.message->questions;
    // Only the UDP transport is known to offer sendTo(); another transport gets the same reply, id
    // and questions included, through send().
    if (auto *udp = qobject_cast<UdpMdnsTransport *>(m_transport.get()))
        udp->sendTo(encodeDnsMessage(*answer), sender, senderPort);
    else
        m_transport->send(encodeDnsMessage(*answer));
}

} // namespace kdstest
