#pragma once

#include "core/app_export.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kds::mdns {

// Record types the discovery reads or writes.
namespace dnstype {
inline constexpr quint16 a = 1;
inline constexpr quint16 ptr = 12;
inline constexpr quint16 txt = 16;
inline constexpr quint16 aaaa = 28;
inline constexpr quint16 srv = 33;
} // namespace dnstype

// Limits of the decoder. Datagrams come from anyone on the network: nothing in one may make the decoder
// read outside it, loop, or keep more than these bounds.
namespace dnslimits {
inline constexpr int maxPacketBytes = 9000; // the largest multicast DNS message
inline constexpr int maxEntries = 256; // questions and records of one message
inline constexpr int maxNameBytes = 255; // wire length of one name
inline constexpr int maxPointerHops = 16; // compression pointers followed for one name
inline constexpr int maxTxtBytes = 2048; // a longer TXT record is skipped
} // namespace dnslimits

struct DnsQuestion
{
    QString name;
    quint16 type = dnstype::ptr;
    bool unicastResponse = false; // the QU bit
};

struct DnsRecord
{
    QString name;
    quint16 type = 0;
    bool cacheFlush = false;
    quint32 ttl = 120;
    QString target; // PTR: the pointed-to name; SRV: the target host
    quint16 priority = 0; // SRV
    quint16 weight = 0; // SRV
    quint16 port = 0; // SRV
    QHostAddress address; // A, AAAA
    QByteArray txt; // TXT: the record data as sent (length-prefixed strings)
    QByteArray rdata; // any other type, as sent

    bool sameData(const DnsRecord &other) const;
};

struct DnsMessage
{
    quint16 id = 0;
    quint16 flags = 0;
    QList<DnsQuestion> questions;
    QList<DnsRecord> answers;
    QList<DnsRecord> authorities;
    QList<DnsRecord> additionals;

    bool isResponse() const { return flags & 0x8000; }
};

// A decoded message, or why the datagram was refused.
struct DnsDecodeResult
{
    std::optional<DnsMessage> message;
    QString error;
};

// Reads one datagram. Every length is checked against the datagram, compression pointers must point to an
// earlier part of it and are followed at most dnslimits::maxPointerHops times, names are at most 255
// bytes; anything else refuses the whole datagram. A TXT record above dnslimits::maxTxtBytes is skipped.
KDS_APP_EXPORT DnsDecodeResult decodeDnsMessage(const QByteArray &datagram);
// Writes a message (names uncompressed).
KDS_APP_EXPORT QByteArray encodeDnsMessage(const DnsMessage &message);

// TXT record data from its strings, each cut at 255 bytes.
KDS_APP_EXPORT QByteArray txtDataOf(const QStringList &strings);
// The strings of TXT record data; a length running past the end ends the list.
KDS_APP_EXPORT QStringList txtStringsOf(const QByteArray &data);

} // namespace kds::mdns
