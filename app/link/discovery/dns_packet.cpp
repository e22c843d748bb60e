/*
 * Turns mDNS datagrams into DnsMessage values and back, and packs and unpacks the length-prefixed
 * strings of TXT data. Decoding checks the size and entry counts first, then walks the datagram
 * front to back: one offset passes from each question or record to the next, while names may also
 * jump back to earlier bytes. A malformed part throws inside the reader and comes out of
 * decodeDnsMessage as an error text with no message. Encoding appends to one growing byte array
 * and writes names in full, without compression pointers.
 */
#include "link/discovery/dns_packet.h"

#include <QtEndian>
#include <stdexcept>

namespace kds::mdns {

namespace {

// A refused datagram; the text goes into the log line.
struct DnsFormatError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Bounds-checked, big-endian access to a datagram by absolute offset. It keeps a pointer into the
// caller's bytes and no copy, so the QByteArray must outlive the reader and stay unmodified.
// Offsets count from the start of the message because compression pointers do too.
class DnsReader
{
public:
    explicit DnsReader(const QByteArray &data)
        : m_data(reinterpret_cast<const uchar *>(data.constData()))
        , m_size(int(data.size()))
    { }

    int size() const { return m_size; }

    quint8 u8(int at) const
    {
        need(at, 1);
        return m_data[at];
    }
    quint16 u16(int at) const
    {
        need(at, 2);
        return qFromBigEndian<quint16>(m_data + at);
    }
    quint32 u32(int at) const
    {
        need(at, 4);
        return qFromBigEndian<quint32>(m_data + at);
    }
    QByteArray bytes(int at, int count) const
    {
        need(at, count);
        return QByteArray(reinterpret_cast<const char *>(m_data + at), count);
    }

    // Reads the name at `at`; returns it and sets `end` to the first byte after it in place (a pointer
    // ends the name's own bytes). Each pointer must point before the run of labels that holds it, so every
    // jump goes backwards and the walk ends even without the hop limit.
    QString name(int at, int &end) const
    {
        QStringList labels;
        int pos = at;
        // Start of the current run of labels. It drops strictly with each jump, which is what
        // rules out loops.
        int runStart = at;
        // Starts at 1 for the closing zero byte; each label then adds its length byte and its
        // text, so "tv.local" counts 1 + 3 + 6 = 10.
        int wireLength = 1;
        int hops = 0;
        bool jumped = false;
        for (;;) {
            const quint8 len = u8(pos);
            if ((len & 0xC0) == 0xC0) {
                // The low six bits of the first byte and the whole second byte form the offset: C0
                // 0C gives 12, the first byte after the header.
                const int target = ((len & 0x3F) << 8) | u8(pos + 1);
                // Only the first pointer sets `end`: the caller's data goes on after its two
                // bytes, however far the name then jumps.
                if (!jumped) {
                    end = pos + 2;
                    jumped = true;
                }
                if (++hops > dnslimits::maxPointerHops)
                    throw DnsFormatError("too many compression pointers");
                // A run that began at 40 with its pointer at 45 may only jump below 40; a target
                // of 42 would read the same labels again.
                if (target >= runStart)
                    throw DnsFormatError("compression pointer does not point back");
                pos = runStart = target;
                continue;
            }
            if (len & 0xC0)
                throw DnsFormatError("unknown label type");
            if (len == 0) {
                if (!jumped)
                    end = pos + 1;
                break;
            }
            wireLength += len + 1;
            if (wireLength > dnslimits::maxNameBytes)
                throw DnsFormatError("name longer than 255 bytes");
            labels.append(QString::fromUtf8(bytes(pos + 1, len)));
            pos += 1 + len;
        }
        return labels.join(u'.');
    }

private:
    void need(int at, int count) const
    {
        // Compares with m_size - count, as at + count could overflow for a large offset. A count
        // of 0 at the very end passes, so an empty last record can be read.
        if (at < 0 || count < 0 || at > m_size - count)
            throw DnsFormatError("truncated message");
    }

    const uchar *m_data;
    int m_size;
};

// Reads one record at `at`; false when it is skipped (over a cap). `at` moves past it either way.
bool readRecord(const DnsReader &in, int &at, DnsRecord &record)
{
    // `at` goes in by value and comes back through `end`, so it now stands on the record's type
    // field.
    record.name = in.name(at, at);
    record.type = in.u16(at);
    const quint16 cls = in.u16(at + 2);
    // mDNS uses the top bit of the class as the cache-flush flag; the rest of the class is not
    // kept.
    record.cacheFlush = cls & 0x8000;
    record.ttl = in.u32(at + 4);
    const int length = in.u16(at + 8);
    // Ten fixed bytes follow the name: type 2, class 2, TTL 4 and data length 2.
    const int start = at + 10;
    const int end = start + length;
    if (end > in.size())
        throw DnsFormatError("record data runs past the end");
    // Moved on before the data is read, so a record skipped below still leaves the caller at the
    // next one.
    at = end;
    switch (record.type) {
    case dnstype::a:
        if (length != 4)
            throw DnsFormatError("A record of a wrong length");
        record.address = QHostAddress(in.u32(start));
        break;
    case dnstype::aaaa: {
        if (length != 16)
            throw DnsFormatError("AAAA record of a wrong length");
        const QByteArray raw = in.bytes(start, 16);
        record.address = QHostAddress(reinterpret_cast<const quint8 *>(raw.constData()));
        break;
    }
    case dnstype::ptr: {
        int nameEnd = 0;
        record.target = in.name(start, nameEnd);
        // The name is read against the whole message, since its pointers may lead outside the
        // record; its own bytes must still end within it.
        if (nameEnd > end)
            throw DnsFormatError("PTR name runs past its record");
        break;
    }
    case dnstype::srv: {
        // Six bytes of priority, weight and port, plus at least the one zero byte of an empty
        // target.
        if (length < 7)
            throw DnsFormatError("SRV record too short");
        record.priority = in.u16(start);
        record.weight = in.u16(start + 2);
        record.port = in.u16(start + 4);
        int nameEnd = 0;
        record.target = in.name(start + 6, nameEnd);
        if (nameEnd > end)
            throw DnsFormatError("SRV target runs past its record");
        break;
    }
    case dnstype::txt:
        // An oversized TXT drops just this record; the rest of the message is still decoded.
        if (length > dnslimits::maxTxtBytes)
            return false;
        record.txt = in.bytes(start, length);
        break;
    default:
        record.rdata = in.bytes(start, length);
        break;
    }
    return true;
}

void writeU16(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void writeU32(QByteArray &out, quint32 v)
{
    writeU16(out, quint16(v >> 16));
    writeU16(out, quint16(v & 0xFFFF));
}

void writeName(QByteArray &out, const QString &name)
{
    // Empty parts are skipped because a zero length byte would end the name early; "a.local." and
    // "a.local" therefore encode alike, and an empty name becomes a single zero byte.
    for (const QString &label : name.split(u'.', Qt::SkipEmptyParts)) {
        // A length of at most 63 leaves the top two bits clear, which would otherwise mark a
        // pointer.
        const QByteArray bytes = label.toUtf8().left(63);
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    out.append(char(0));
}

void writeRecord(QByteArray &out, const DnsRecord &r)
{
    writeName(out, r.name);
    writeU16(out, r.type);
    writeU16(out, quint16(1 | (r.cacheFlush ? 0x8000 : 0)));
    writeU32(out, r.ttl);
    // Collected apart because its length has to be written before it.
    QByteArray data;
    switch (r.type) {
    case dnstype::a:
        writeU32(data, r.address.toIPv4Address());
        break;
    case dnstype::aaaa: {
        const Q_IPV6ADDR v6 = r.address.toIPv6Address();
        data.append(reinterpret_cast<const char *>(v6.c), 16);
        break;
    }
    case dnstype::ptr:
        writeName(data, r.target);
        break;
    case dnstype::srv:
        writeU16(data, r.priority);
        writeU16(data, r.weight);
        writeU16(data, r.port);
        writeName(data, r.target);
        break;
    case dnstype::txt:
        data = r.txt;
        break;
    default:
        data = r.rdata;
        break;
    }
    writeU16(out, quint16(data.size()));
    out.append(data);
}

} // namespace

// Names and targets match without regard to case, as DNS names do. TTL, cache-flush flag, priority
// and weight are not compared, so records differing only in those count as the same.
bool DnsRecord::sameData(const DnsRecord &o) const
{
    return type == o.type && name.compare(o.name, Qt::CaseInsensitive) == 0
        && target.compare(o.target, Qt::CaseInsensitive) == 0 && port == o.port && address == o.address && txt == o.txt
        && rdata == o.rdata;
}

DnsDecodeResult decodeDnsMessage(const QByteArray &datagram)
{
    if (datagram.size() > dnslimits::maxPacketBytes)
        return {std::nullopt, QStringLiteral("datagram larger than %1 bytes").arg(dnslimits::maxPacketBytes)};
    try {
        const DnsReader in(datagram);
        DnsMessage m;
        m.id = in.u16(0);
        m.flags = in.u16(2);
        const int counts[4] = {in.u16(4), in.u16(6), in.u16(8), in.u16(10)};
        // Checked before any entry is read, so a header announcing huge counts costs no work.
        if (counts[0] + counts[1] + counts[2] + counts[3] > dnslimits::maxEntries)
            throw DnsFormatError("too many entries");
        int at = 12;
        for (int i = 0; i < counts[0]; ++i) {
            DnsQuestion q;
            q.name = in.name(at, at);
            q.type = in.u16(at);
            q.unicastResponse = in.u16(at + 2) & 0x8000;
            at += 4;
            m.questions.append(q);
        }
        QList<DnsRecord> *sections[3] = {&m.answers, &m.authorities, &m.additionals};
        // counts[0] holds the questions, hence s + 1 for the record sections, which must be read
        // in wire order.
        for (int s = 0; s < 3; ++s) {
            for (int i = 0; i < counts[s + 1]; ++i) {
                DnsRecord record;
                if (readRecord(in, at, record))
                    sections[s]->append(record);
            }
        }
        return {std::move(m), QString()};
    } catch (const DnsFormatError &e) {
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

QByteArray encodeDnsMessage(const DnsMessage &m)
{
    QByteArray out;
    writeU16(out, m.id);
    writeU16(out, m.flags);
    writeU16(out, quint16(m.questions.size()));
    writeU16(out, quint16(m.answers.size()));
    writeU16(out, quint16(m.authorities.size()));
    writeU16(out, quint16(m.additionals.size()));
    for (const DnsQuestion &q : m.questions) {
        writeName(out, q.name);
        writeU16(out, q.type);
        writeU16(out, quint16(1 | (q.unicastResponse ? 0x8000 : 0)));
    }
    for (const QList<DnsRecord> *section : {&m.answers, &m.authorities, &m.additionals})
        for (const DnsRecord &r : *section)
            writeRecord(out, r);
    return out;
}

// Each string becomes a length byte and its UTF-8 bytes, cut at 255 to fit that byte: "a=1" gives
// 03 61 3D 31. An empty list gives empty data.
QByteArray txtDataOf(const QStringList &strings)
{
    QByteArray out;
    for (const QString &s : strings) {
        const QByteArray bytes = s.toUtf8().left(255);
        out.append(char(bytes.size()));
        out.append(bytes);
    }
    return out;
}

QStringList txtStringsOf(const QByteArray &data)
{
    QStringList strings;
    int at = 0;
    while (at < data.size()) {
        // The cast keeps lengths above 127 from turning negative where char is signed.
        const int len = quint8(data.at(at));
        // A string running past the end stops the reading; those before it are still returned.
        if (at + 1 + len > data.size())
            break;
        strings.append(QString::fromUtf8(data.mid(at + 1, len)));
        at += 1 + len;
    }
    return strings;
}

} // namespace kds::mdns
