// Discovery of the cashier PC: the DNS message codec on hostile input, the TXT reading rules, the scanner's
// lookups on a manual clock over a datagram transport without a network, and one live multicast round.
#include "await.h"
#include "fake_cashier/mdns_responder.h"
#include "link/discovery/dns_packet.h"
#include "link/discovery/mdns_scanner.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "mdns_fakes/fake_mdns_transport.h"
#include "merrow/core/awaitables.h"
#include "test_json.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtEndian>

using namespace kds::mdns;
using namespace Qt::StringLiterals;

namespace {

// The PTR target and the owner name of the SRV and TXT records must be the same string, because
// the scanner goes from one lookup to the next by name. The part after the first dot is the
// service type that is browsed for.
const QString kInstance = u"Front desk._zint-ws._tcp.local"_s;

// Links an SRV record to its address records: it is the default SRV target and the default owner
// name of an address.
const QString kHost = u"front-desk.local"_s;

// The builders below default to one consistent cashier, so a test passes arguments only for the
// names it wants to differ. Together they form the chain service type, instance, host, address.
DnsRecord ptrRecord(const QString &instance = kInstance)
{
    DnsRecord r;
    r.name = MdnsScanner::serviceType;
    r.type = dnstype::ptr;
    r.target = instance;
    return r;
}

DnsRecord srvRecord(const QString &host = kHost, const QString &instance = kInstance)
{
    DnsRecord r;
    r.name = instance;
    r.type = dnstype::srv;
    r.port = 10002;
    r.target = host;
    return r;
}

DnsRecord txtRecord(const QStringList &strings, const QString &instance = kInstance)
{
    DnsRecord r;
    r.name = instance;
    r.type = dnstype::txt;
    r.txt = txtDataOf(strings);
    return r;
}

DnsRecord addressRecord(const QString &address, const QString &host = kHost)
{
    DnsRecord r;
    r.name = host;
    r.address = QHostAddress(address);
    r.type = r.address.protocol() == QAbstractSocket::IPv6Protocol ? dnstype::aaaa : dnstype::a;
    return r;
}

// Builds a datagram with the project's own encoder, so it can only express well-formed messages.
// Malformed ones are put together by hand from header(), fixed() and label().
QByteArray response(QList<DnsRecord> answers, QList<DnsRecord> additionals = {})
{
    DnsMessage m;
    // 0x8000 marks the message as a response and 0x0400 as authoritative, which is how multicast
    // DNS answers are flagged.
    m.flags = 0x8400;
    m.answers = std::move(answers);
    m.additionals = std::move(additionals);
    return encodeDnsMessage(m);
}

// Writes the 12-byte DNS header with the id left at zero. The counts are taken as given and not
// derived from what follows, so a test can announce entries that are not there.
QByteArray header(quint16 qd, quint16 an, quint16 ns = 0, quint16 ar = 0, quint16 flags = 0x8400)
{
    QByteArray h(12, '\0');
    qToBigEndian<quint16>(flags, h.data() + 2);
    qToBigEndian<quint16>(qd, h.data() + 4);
    qToBigEndian<quint16>(an, h.data() + 6);
    qToBigEndian<quint16>(ns, h.data() + 8);
    qToBigEndian<quint16>(ar, h.data() + 10);
    return h;
}

QByteArray u16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian<quint16>(v, b.data());
    return b;
}

// A record's fixed part after its name: type, class IN, ttl 120, data length.
QByteArray fixed(quint16 type, quint16 length)
{
    // The length is whatever the caller states, not the size of the data appended later; several
    // rows below depend on the two disagreeing.
    return u16(type) + u16(1) + QByteArray::fromHex("00000078") + u16(length);
}

// Puts the length byte in front of one label. The closing zero of a name is left to the caller,
// and the text must stay at 63 bytes or less, because the top two bits of that byte mark other
// label types.
QByteArray label(const QByteArray &text)
{
    return char(text.size()) + text;
}

// Everything the scanner sees, on one manual clock.
struct ScanRig
{
    kdstest::ManualClock clock;
    std::shared_ptr<kdstest::LogCapture> logs = kdstest::LogCapture::install();
    // State shared with each fake transport the scanner creates: a test sets the answers here
    // beforehand and can still read the questions and the close count after the transport itself
    // is gone.
    kdstest::FakeMdnsTransport::Shared net;
    QList<merrow::NetInterface> interfaces;
    // Declared last so that it is built after, and destroyed before, the clock, the transport
    // state and the interface list it works with. The lambdas capture this, so a rig must stay
    // where it was constructed.
    MdnsScanner scanner{clock, [this] { return std::make_unique<kdstest::FakeMdnsTransport>(net); },
                        [this] { return interfaces; }};

    // The scan runs up to its first wait inside this call, so the browse question is already in
    // net when it returns.
    merrow::OneShot<QList<MdnsService>> start() { return kdstest::shot(scanner.scan()); }

    // Runs a whole scan, moving virtual time on in 100 ms steps until it ends (at most a minute).
    QList<MdnsService> run(qint64 *tookMs = nullptr)
    {
        // The measured time is a multiple of the 100 ms step: a scan that ends at 5000 ms
        // completes on the 50th step and gives exactly 5000.
        const qint64 begin = clock.monotonicMs();
        auto done = start();
        for (int i = 0; i < 600 && !done.isCompleted(); ++i)
            clock.advance(100);
        if (tookMs)
            *tookMs = clock.monotonicMs() - begin;
        // A scan that has not ended after 600 steps also gives an empty list, so a test expecting
        // no services should check tookMs or a log line as well.
        return done.isCompleted() ? done.value() : QList<MdnsService>{};
    }

    // Gives each question as name/type with the type in decimal, in the order sent: 12 is PTR, 16
    // TXT, 33 SRV and 1 A.
    QStringList questionNames() const
    {
        QStringList names;
        for (const DnsQuestion &q : net.questions())
            names.append(q.name + u'/' + QString::number(q.type));
        return names;
    }
};

// A cashier that answers every question with exactly the records asked for.
std::function<QList<QByteArray>(const DnsMessage &)> answersOnlyWhatIsAsked(QList<DnsRecord> records)
{
    // The records are captured by value because the returned function outlives the argument.
    return [records](const DnsMessage &query) {
        QList<DnsRecord> answers;
        for (const DnsQuestion &q : query.questions)
            for (const DnsRecord &r : records)
                if (r.name.compare(q.name, Qt::CaseInsensitive) == 0
                    && (r.type == q.type || (q.type == dnstype::a && r.type == dnstype::aaaa)))
                    answers.append(r);
        // With no match nothing is sent at all, not an empty response, so the scanner's lookup has
        // to run out its window.
        return answers.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{response(answers)};
    };
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Each scan test builds its own ScanRig, so no clock, log or transport
// state carries over between them.
class DiscoveryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Encodes one record of each kind and decodes it again. The non-ASCII TXT string shows that
    // UTF-8 survives the way through the wire form.
    void codec_roundTripsEveryRecordKind()
    {
        DnsRecord v6 = addressRecord(u"fe80::1"_s);
        DnsRecord other;
        other.name = kHost;
        // A type without fields of its own in this test: its bytes travel in rdata and must come
        // back unchanged.
        other.type = 47;
        other.rdata = QByteArray("\x01\x02\x03", 3);
        const QByteArray bytes =
            response({ptrRecord()},
                     {srvRecord(), txtRecord({u"a=1"_s, u"名=厨房"_s}), addressRecord(u"192.168.1.50"_s), v6, other});
        const DnsDecodeResult decoded = decodeDnsMessage(bytes);
        // The macro returns from the test on failure, so the dereferences below run only when
        // there is a message. The size checks before each index do the same for the lists.
        QVERIFY2(decoded.message, qPrintable(decoded.error));
        QVERIFY(decoded.message->isResponse());
        QCOMPARE(decoded.message->answers.size(), 1);
        QCOMPARE(decoded.message->answers[0].target, kInstance);
        const QList<DnsRecord> &add = decoded.message->additionals;
        QCOMPARE(add.size(), 5);
        QCOMPARE(add[0].target, kHost);
        QCOMPARE(add[0].port, quint16(10002));
        QCOMPARE(txtStringsOf(add[1].txt), (QStringList{u"a=1"_s, u"名=厨房"_s}));
        QCOMPARE(add[2].address, QHostAddress(u"192.168.1.50"_s));
        QCOMPARE(add[3].address, QHostAddress(u"fe80::1"_s));
        QCOMPARE(add[4].rdata, other.rdata);
    }

    // Names compressed with pointers to earlier names are read in full.
    void codec_followsBackwardPointers()
    {
        // Question "_zint-ws._tcp.local" at offset 12; the answer's name points to it and the PTR target
        // is "x" followed by a pointer to the same name.
        const QByteArray name = label("_zint-ws") + label("_tcp") + label("local") + '\0';
        QByteArray m = header(1, 1) + name + u16(dnstype::ptr) + u16(1);
        const QByteArray target = label("x") + QByteArray::fromHex("c00c");
        // A compression pointer is two bytes with the top two bits set and the offset in the rest:
        // c00c means offset 12, the first byte after the header. The target is the label "x" in
        // two bytes plus the pointer, so the stated data length is 4.
        m += QByteArray::fromHex("c00c") + fixed(dnstype::ptr, quint16(target.size())) + target;
        const DnsDecodeResult decoded = decodeDnsMessage(m);
        QVERIFY2(decoded.message, qPrintable(decoded.error));
        QCOMPARE(decoded.message->answers[0].name, MdnsScanner::serviceType);
        QCOMPARE(decoded.message->answers[0].target, u"x._zint-ws._tcp.local"_s);
    }

    // Each row has one defect in otherwise plausible bytes, so that a row failing points to one
    // particular check in the decoder.
    void codec_refusesMalformedDatagrams_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        const QByteArray name = label("host") + label("local") + '\0';
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short header") << QByteArray(7, '\0');
        QTest::newRow("count without entries") << header(0, 1);
        // The length byte 0x3f announces 63 bytes and three follow. The literal is split because a
        // hex escape takes in every hex digit after it, and a, b and c are hex digits.
        QTest::newRow("label past the end") << header(1, 0)
                + QByteArray("\x3f"
                             "abc",
                             4);
        QTest::newRow("unterminated name") << header(1, 0) + label("host");
        QTest::newRow("question without type") << header(1, 0) + name;
        // The name starts at offset 12 and points to offset 12, so following it without a check
        // would not end.
        QTest::newRow("pointer to itself") << header(1, 0) + QByteArray::fromHex("c00c") + u16(1) + u16(1);
        // The pointer sits at offset 12 and names offset 16, ahead of itself. Pointers may only go
        // back to earlier bytes, which is what rules out cycles.
        QTest::newRow("pointer forward") << header(1, 0) + QByteArray::fromHex("c010") + u16(1) + u16(1) + name;
        // Two names pointing at each other: the second jump goes forward again.
        QTest::newRow("pointer loop") << header(2, 0) + QByteArray::fromHex("c012") + u16(1) + u16(1)
                + QByteArray::fromHex("c00c") + u16(1) + u16(1);
        // Offset 0xfff is 4095, while the whole datagram is 18 bytes.
        QTest::newRow("pointer past the end") << header(1, 0) + QByteArray::fromHex("cfff") + u16(1) + u16(1);
        QTest::newRow("half a pointer") << header(1, 0) + QByteArray::fromHex("c0");
        // The top two bits of 0x40 are 01, which is neither a plain label (00) nor a pointer (11).
        QTest::newRow("reserved label type") << header(1, 0) + QByteArray::fromHex("4001") + u16(1) + u16(1);
        // Five labels of 60 characters are each within the 63-byte label limit, but with length
        // bytes and the closing zero they make 306 bytes, so only the total is wrong.
        QByteArray longName;
        for (int i = 0; i < 5; ++i)
            longName += label(QByteArray(60, 'a'));
        QTest::newRow("name over 255 bytes") << header(1, 0) + longName + '\0' + u16(1) + u16(1);
        QTest::newRow("record data past the end") << header(0, 1) + name + fixed(dnstype::a, 40) + "\x01\x02";
        // An A record holds exactly 4 bytes and an AAAA record 16. Here the stated length matches
        // the bytes present, so the type's own size check has to catch it.
        QTest::newRow("A of five bytes") << header(0, 1) + name + fixed(dnstype::a, 5) + QByteArray(5, '\1');
        QTest::newRow("AAAA of four bytes") << header(0, 1) + name + fixed(dnstype::aaaa, 4) + QByteArray(4, '\1');
        const QByteArray srvTarget = u16(0) + u16(0) + u16(10002) + label("somewhere") + '\0';
        // The data length 8 covers priority, weight, port and two bytes of the target, while the
        // target needs 11. The missing bytes do exist further on in the datagram, so the name must
        // be bounded by its record and not just by the end of the buffer.
        QTest::newRow("SRV target past its data")
            << header(0, 2) + name + fixed(dnstype::srv, 8) + srvTarget + name + fixed(dnstype::a, 4) + "abcd";
        QTest::newRow("too many entries") << header(200, 100);
        // Both counts are zero, so there is no entry to fail on and the size alone must lead to
        // the refusal.
        QTest::newRow("larger than a DNS message") << header(0, 0) + QByteArray(9000, '\0');
    }
    void codec_refusesMalformedDatagrams()
    {
        QFETCH(QByteArray, datagram);
        // The contract for refusal is no message and a non-empty error text; the scanner logs that
        // text.
        const DnsDecodeResult decoded = decodeDnsMessage(datagram);
        QVERIFY(!decoded.message);
        QVERIFY(!decoded.error.isEmpty());
    }

    // A pointer chain that only goes backwards still stops after the hop limit.
    void codec_limitsPointerHops()
    {
        // Twenty questions, where each name after the first is "b" plus a pointer to the name
        // before it. The last one therefore takes 19 jumps, all backwards, and is only 41 bytes
        // long when expanded, so the name length limit does not step in first.
        QByteArray m = header(20, 0);
        m += label("a") + '\0' + u16(1) + u16(1);
        int previous = 12;
        for (int i = 0; i < 19; ++i) {
            const int here = int(m.size());
            // The offset is split over two bytes: the upper bits go under the 0xC0 marker and the
            // lower eight into the second byte. The second name starts at 19 and each later one 8
            // bytes further on.
            m += label("b") + char(0xC0 | (previous >> 8)) + char(previous & 0xFF) + u16(1) + u16(1);
            previous = here;
        }
        const DnsDecodeResult decoded = decodeDnsMessage(m);
        QVERIFY(!decoded.message);
        // The exact text is compared so that a refusal for some other reason does not pass as the
        // hop limit.
        QCOMPARE(decoded.error, u"too many compression pointers"_s);
    }

    // Twelve strings of 200 characters plus a length byte each make 2412 bytes, more than
    // dnslimits::maxTxtBytes. Only that record is left out; the address after it must still be
    // decoded.
    void codec_skipsOversizedTxt_keepsTheRest()
    {
        QStringList many;
        for (int i = 0; i < 12; ++i)
            many.append(QString(200, u'x'));
        const DnsDecodeResult decoded = decodeDnsMessage(response({txtRecord(many), addressRecord(u"10.0.0.1"_s)}));
        QVERIFY2(decoded.message, qPrintable(decoded.error));
        QCOMPARE(decoded.message->answers.size(), 1);
        QCOMPARE(decoded.message->answers[0].type, dnstype::a);
    }

    // Text is read as length-prefixed wire entries when the first length fits, and as lines
    // otherwise. In the overrunning row the first byte is 9 with seven bytes left, so lines are
    // read; that byte is also a tab, which trimming removes, leaving the key "k".
    void txt_readingRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Json>("expected");
        QTest::newRow("empty") << QByteArray() << "{}"_json_o;
        QTest::newRow("line form") << QByteArray("deviceDisplayName=Cashier 1")
                                   << R"({"deviceDisplayName":"Cashier 1"})"_json_o;
        QTest::newRow("lines, trimmed, later key wins")
            << QByteArray(" a = 1 \n\nb=2\na=3") << R"({"a":"3","b":"2"})"_json_o;
        // Entries without a key are numbered from txt0 by their own counter, so "k=v" between them
        // uses up no number. "=second" has an empty key and counts as one of them, kept whole.
        QTest::newRow("entries without a key") << QByteArray("first\n=second\nk=v\nthird")
                                               << R"({"txt0":"first","txt1":"=second","k":"v","txt2":"third"})"_json_o;
        QTest::newRow("value keeps later equals") << QByteArray("url=a=b") << R"({"url":"a=b"})"_json_o;
        // Only the key is empty here: the trimmed entry itself is kept under txt0, equals sign
        // included.
        QTest::newRow("empty key dropped") << QByteArray(" =x") << R"({"txt0":"=x"})"_json_o;
        // "first" takes txt0 and "txt1=x" claims txt1, so "second" moves on to txt2. The last
        // entry then names txt0 outright and replaces "first": an explicit key overwrites, a bare
        // entry looks for a free one.
        QTest::newRow("a named txt key is skipped by later bare entries")
            << QByteArray("first\ntxt1=x\nsecond\ntxt0=y") << R"({"txt0":"y","txt1":"x","txt2":"second"})"_json_o;
        QTest::newRow("wire form") << txtDataOf({u"deviceDisplayName=厨房一号"_s, u"description=x"_s})
                                   << R"({"deviceDisplayName":"厨房一号","description":"x"})"_json_o;
        // The size is passed explicitly because the data contains zero bytes, at which a plain C
        // string would end.
        QTest::newRow("wire form, zero lengths skipped")
            << QByteArray("\0\3a=1\0\3b=2", 10) << R"({"a":"1","b":"2"})"_json_o;
        // The first length runs past the end: not wire form, read as lines.
        QTest::newRow("overrunning first length") << QByteArray("\x09k=v\nx=y", 8) << R"({"k":"v","x":"y"})"_json_o;
        // The first length fits, so this stays wire form. The second, 0x50, asks for 80 bytes
        // where four remain: reading stops there and the entry already read is kept.
        QTest::newRow("wire entries, then an overrun") << QByteArray("\3a=1\x50rest", 9) << R"({"a":"1"})"_json_o;
        // Each of the two invalid bytes becomes one replacement character, so the value stays
        // valid UTF-8 for the JSON map.
        QTest::newRow("malformed UTF-8 replaced")
            << QByteArray("\4k=\xff\xfe", 5) << Json{{"k", QString(u"\uFFFD\uFFFD"_s).toStdString()}};
    }
    void txt_readingRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(Json, expected);
        QCOMPARE(parseTxtData(text), expected);
    }

    // The largest TXT record the codec takes, all entries without a key: once 8.7 s of cubic work.
    void txt_largestRecordReadsInLinearTime()
    {
        // Each "x" takes two bytes on the wire, its length and itself, so half of maxTxtBytes
        // entries fill the record exactly.
        const QByteArray data = txtDataOf(QStringList(dnslimits::maxTxtBytes / 2, u"x"_s));
        QElapsedTimer timer;
        timer.start();
        const Json map = parseTxtData(data);
        // This is real elapsed time, not the manual clock, because the parser's own work is
        // measured. A search for a free txtN that restarts from zero for each entry would show up
        // here.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(map.size(), size_t(dnslimits::maxTxtBytes / 2));
        QCOMPARE(map.back(), Json("x"));
        // Numbering starts at 0, so this key proves that at least 1024 entries were numbered
        // without a gap up to it.
        QVERIFY(map.contains("txt1023"));
    }

    void displayName_fallsBackToDescriptionThenName()
    {
        QCOMPARE(displayNameOf(R"({"deviceDisplayName":"A","description":"B"})"_json_o, u"n"_s), u"A"_s);
        QCOMPARE(displayNameOf(R"({"description":"B"})"_json_o, u"n"_s), u"B"_s);
        // An empty deviceDisplayName counts as missing, and a bare entry such as txt0 is not used
        // as a name, so the instance name remains.
        QCOMPARE(displayNameOf(R"({"deviceDisplayName":"","txt0":"x"})"_json_o, u"n"_s), u"n"_s);
    }

    void interfaceFilter_keepsRealLanInterfaces_data()
    {
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QStringList>("kept");
        // "name|address|flags": l loopback, k link-local.
        QTest::newRow("virtual names dropped")
            << QStringList{u"eth0|192.168.1.5|"_s, u"docker0|172.17.0.1|"_s, u"VMware Network Adapter|10.0.0.1|"_s,
                           u"vEthernet (WSL)|172.20.0.1|"_s, u"tun0|10.8.0.2|"_s}
            << QStringList{u"eth0"_s};
        QTest::newRow("loopback and link-local only dropped")
            << QStringList{u"lo|127.0.0.1|l"_s, u"eth1|169.254.3.4|k"_s, u"wlan0|10.1.1.9|"_s}
            << QStringList{u"wlan0"_s};
        QTest::newRow("IPv6 only dropped")
            << QStringList{u"eth0|fd00::2|"_s, u"eth1|10.1.1.9|"_s} << QStringList{u"eth1"_s};
        // When the filter would drop everything, the full list comes back in its original order,
        // so the scanner still has interfaces to try.
        QTest::newRow("nothing left: all")
            << QStringList{u"lo|127.0.0.1|l"_s, u"docker0|172.17.0.1|"_s} << QStringList{u"lo"_s, u"docker0"_s};
    }
    void interfaceFilter_keepsRealLanInterfaces()
    {
        QFETCH(QStringList, interfaces);
        QFETCH(QStringList, kept);
        QList<merrow::NetInterface> all;
        for (const QString &layout : interfaces) {
            const QStringList parts = layout.split(u'|');
            merrow::NetInterface iface;
            iface.name = parts[0];
            merrow::NetAddress a;
            a.ip = parts[1];
            a.protocol = a.ip.contains(u':') ? QAbstractSocket::IPv6Protocol : QAbstractSocket::IPv4Protocol;
            a.isLoopback = parts[2] == u"l";
            a.isLinkLocal = parts[2] == u"k";
            iface.addresses.append(a);
            all.append(iface);
        }
        QStringList result;
        for (const merrow::NetInterface &i : MdnsScanner::filteredInterfaces(all))
            result.append(i.name);
        QCOMPARE(result, kept);
    }

    // Answers that carry the instance's records along end the later lookups at once: only the browse
    // question goes out and the scan ends with its 5 s window.
    void scan_oneServerAnsweringWithItsRecords()
    {
        ScanRig rig;
        rig.net.answer = [](const DnsMessage &q) {
            // Only the browse question is answered. Had the scanner asked for TXT or SRV despite
            // the records sent along, those lookups would wait out their windows and the scan
            // would take longer than 5000 ms.
            if (q.questions.value(0).type != dnstype::ptr)
                return QList<QByteArray>{};
            return QList<QByteArray>{response(
                {ptrRecord()},
                {srvRecord(), txtRecord({u"deviceDisplayName=前台收银"_s}), addressRecord(u"192.168.1.50"_s)})};
        };
        qint64 took = 0;
        const QList<MdnsService> found = rig.run(&took);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].ip, u"192.168.1.50"_s);
        QCOMPARE(found[0].name, kInstance);
        QCOMPARE(found[0].displayName, u"前台收银"_s);
        QCOMPARE(found[0].text(), kInstance + u" (192.168.1.50)"_s);
        QCOMPARE(took, 5000);
        QCOMPARE(rig.questionNames(), QStringList{MdnsScanner::serviceType + u"/12"_s});
        QCOMPARE(rig.net.closed, 1);
        QVERIFY(rig.logs->contains(u"[MDNS] 开始扫描"_s));
        QVERIFY(rig.logs->contains(u"[MDNS] 客户端已停止"_s));
        const auto done = rig.logs->matching(u"[MDNS] 扫描完成"_s);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done[0].data->at("services"), Json::array({QString(kInstance + u" (192.168.1.50)"_s).toStdString()}));
    }

    // A cashier that answers only what it is asked: each lookup stays open its 5 s. Records are handled as
    // they arrive, so TXT is asked at once with the browse answer, SRV when TXT's window ends, and A as soon
    // as the SRV answer is in.
    void scan_asksEachRecordInTurn_fiveSecondsEach()
    {
        ScanRig rig;
        rig.net.answer = answersOnlyWhatIsAsked(
            {ptrRecord(), txtRecord({u"description=二号机"_s}), srvRecord(), addressRecord(u"10.0.0.7"_s)});
        auto done = rig.start();
        // Both questions are out before the clock has moved: the fake's answer arrives without
        // virtual time passing, and the PTR record in it starts the TXT lookup.
        QCOMPARE(rig.questionNames(), (QStringList{MdnsScanner::serviceType + u"/12"_s, kInstance + u"/16"_s}));
        rig.clock.advance(4999);
        QCOMPARE(rig.net.questions().size(), 2);
        // At 5000 ms the TXT window closes and SRV is asked; its answer names the host, so the A
        // question follows within the same step.
        rig.clock.advance(1);
        QCOMPARE(rig.questionNames().mid(2), (QStringList{kInstance + u"/33"_s, kHost + u"/1"_s}));
        rig.clock.advance(4999);
        QVERIFY(!done.isCompleted());
        // This is 10,000 ms in all, not four windows in a row, because PTR overlaps with TXT and
        // SRV with A.
        rig.clock.advance(1);
        QVERIFY(done.isCompleted());
        QCOMPARE(rig.net.questions().size(), 4);
        QCOMPARE(done.value().size(), 1);
        QCOMPARE(done.value()[0].displayName, u"二号机"_s);
        QCOMPARE(done.value()[0].txt, R"({"description":"二号机"})"_json_o);
    }

    // Services are listed by address: the second host resolves to an IP already in the list, which
    // is logged and not added. The AAAA record is logged with its address and gives no entry of
    // its own.
    void scan_twoSrvTargetsToOneAddress_listedOnce_ipv6Ignored()
    {
        ScanRig rig;
        rig.net.answer = [](const DnsMessage &q) {
            if (q.questions.value(0).type != dnstype::ptr)
                return QList<QByteArray>{};
            return QList<QByteArray>{response(
                {ptrRecord()},
                {srvRecord(u"a.local"_s), srvRecord(u"b.local"_s), addressRecord(u"fe80::1"_s, u"a.local"_s),
                 addressRecord(u"192.168.1.50"_s, u"a.local"_s), addressRecord(u"192.168.1.50"_s, u"b.local"_s)})};
        };
        const QList<MdnsService> found = rig.run();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].ip, u"192.168.1.50"_s);
        // No TXT record was sent, so the display name falls back to the instance name.
        QCOMPARE(found[0].displayName, kInstance);
        QCOMPARE(rig.logs->matching(u"[MDNS] 忽略重复地址"_s).size(), 1);
        const auto v6 = rig.logs->matching(u"[MDNS] 忽略非 IPv4 地址"_s);
        QCOMPARE(v6.size(), 1);
        QCOMPARE(v6[0].data->at("address"), "fe80::1");
    }

    // Three datagrams arrive but two services are expected, in the order in which their PTR
    // records came, even though the first has no TXT record and the second came complete.
    void scan_severalServers_inOrderOfDiscovery()
    {
        ScanRig rig;
        rig.net.answer = [](const DnsMessage &q) {
            if (q.questions.value(0).type != dnstype::ptr)
                return QList<QByteArray>{};
            const QString second = u"Bar._zint-ws._tcp.local"_s;
            return QList<QByteArray>{
                response({ptrRecord()}, {srvRecord(), addressRecord(u"192.168.1.50"_s)}),
                response({ptrRecord(second)},
                         {srvRecord(u"bar.local"_s, second), txtRecord({u"deviceDisplayName=吧台"_s}, second),
                          addressRecord(u"192.168.1.51"_s, u"bar.local"_s)}),
                // The first server again, on another interface.
                response({ptrRecord()}, {srvRecord(), addressRecord(u"192.168.1.50"_s)})};
        };
        const QList<MdnsService> found = rig.run();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].ip, u"192.168.1.50"_s);
        QCOMPARE(found[1].ip, u"192.168.1.51"_s);
        QCOMPARE(found[1].displayName, u"吧台"_s);
    }

    // Hostile datagrams among the answers are dropped and logged; the scan goes on and finds the server.
    void scan_dropsMalformedDatagrams_andGoesOn()
    {
        ScanRig rig;
        rig.net.answer = [](const DnsMessage &q) {
            if (q.questions.value(0).type != dnstype::ptr)
                return QList<QByteArray>{};
            QByteArray truncated = response({ptrRecord()}, {srvRecord()});
            // Cuts into the SRV record at the end while the header still counts it, so the
            // datagram ends in the middle of a record.
            truncated.chop(5);
            const QByteArray looping = header(1, 0) + QByteArray::fromHex("c00c") + u16(12) + u16(1);
            return QList<QByteArray>{truncated, looping, QByteArray(3, '\xff'),
                                     response({ptrRecord()}, {srvRecord(), addressRecord(u"192.168.1.50"_s)})};
        };
        const QList<MdnsService> found = rig.run();
        QCOMPARE(found.size(), 1);
        const auto warnings = rig.logs->matching(u"[MDNS] 解析数据报异常（已忽略）"_s);
        QCOMPARE(warnings.size(), 3);
        // Warnings follow the order of arrival, so index 1 is the question whose name points to
        // itself, and its error must say so.
        QVERIFY(warnings[1].data->at("error").get<std::string>().find("pointer") != std::string::npos);
    }

    // One datagram naming a hundred instances, none of which answers: once each cost two 5 s lookups (42
    // minutes for a full datagram). Now one lookup takes at most its cap, and the scan ends at its time.
    void scan_floodOfInstances_isCappedAndEndsInTime()
    {
        ScanRig rig;
        QList<DnsRecord> instances;
        for (int i = 0; i < 100; ++i)
            instances.append(ptrRecord(u"i%1._zint-ws._tcp.local"_s.arg(i)));
        rig.net.answer = [instances](const DnsMessage &q) {
            // Any later TXT or SRV question meets silence, so each lookup for an instance costs
            // its full window of virtual time.
            return q.questions.value(0).type == dnstype::ptr ? QList<QByteArray>{response(instances)}
                                                             : QList<QByteArray>{};
        };
        qint64 took = 0;
        QVERIFY(rig.run(&took).isEmpty());
        // An unfinished scan would also give an empty list, but with 60,000 ms on the clock; this
        // comparison shows that the scan ended by its own time limit.
        QCOMPARE(took, MdnsScanner::kScanMs);
        // The browse question, then TXT and SRV for as many instances as fit in the time, all of them capped.
        const qsizetype asked = rig.net.questions().size();
        // One browse question plus at most a TXT and an SRV question for each instance accepted
        // under the cap.
        QVERIFY2(asked <= 1 + 2 * MdnsScanner::kMaxRecordsPerLookup, qPrintable(QString::number(asked)));
        // The cap is reported once per lookup, not for each surplus record, so a flood of records
        // does not flood the log.
        QCOMPARE(rig.logs->matching(u"[MDNS] 同一查询的记录过多"_s).size(), 1);
        QCOMPARE(rig.logs->matching(u"[MDNS] 扫描时间已到"_s).size(), 1);
        QCOMPARE(rig.net.closed, 1);
    }

    void scan_nothingAnswers_emptyAfterFiveSeconds()
    {
        ScanRig rig;
        auto done = rig.start();
        rig.clock.advance(5000);
        QVERIFY(done.isCompleted());
        QVERIFY(done.value().isEmpty());
        QCOMPARE(rig.net.closed, 1);
        QVERIFY(rig.logs->contains(u"[MDNS] 扫描完成"_s));
    }

    // A scan still running when its scanner goes (the display closing) is stopped where it stands: the
    // transport is closed, no timer is left, and nobody is resumed.
    void scan_scannerGone_stopsWithoutEnding()
    {
        ScanRig rig;
        const int timersBefore = rig.clock.activeTimerCount();
        // A scanner apart from the rig's own, so that it can be destroyed while the clock, logs
        // and transport state live on to be examined.
        auto gone = std::make_unique<MdnsScanner>(
            rig.clock, [&rig] { return std::make_unique<kdstest::FakeMdnsTransport>(rig.net); },
            [&rig] { return rig.interfaces; });
        auto done = kdstest::shot(gone->scan());
        QCOMPARE(rig.clock.activeTimerCount(), timersBefore + 2); // the browse lookup's window, the scan's time
        gone.reset();
        QCOMPARE(rig.net.closed, 1);
        QCOMPARE(rig.clock.activeTimerCount(), timersBefore);
        // Well past any window of the scan: a timer left behind would fire here, after its scanner
        // is gone.
        rig.clock.advance(60'000);
        QVERIFY(!done.isCompleted());
        QVERIFY(!rig.logs->contains(u"[MDNS] 扫描完成"_s));
    }

    // A transport that cannot open ends the scan as a normal empty result for the caller; the
    // failure shows only in the log, and the closing line is still written.
    void scan_transportCannotOpen_logsAndGivesEmptyList()
    {
        ScanRig rig;
        rig.net.refuseOpen = true;
        const QList<MdnsService> found = rig.run();
        QVERIFY(found.isEmpty());
        QVERIFY(rig.logs->contains(u"[MDNS] 扫描异常"_s));
        QVERIFY(rig.logs->contains(u"[MDNS] 客户端已停止"_s));
    }

    void scan_opensOnTheFilteredInterfaces()
    {
        ScanRig rig;
        merrow::NetInterface eth;
        eth.name = u"eth0"_s;
        eth.index = 2;
        eth.addresses.append(merrow::NetAddress{u"192.168.1.5"_s});
        merrow::NetInterface docker;
        docker.name = u"docker0"_s;
        docker.addresses.append(merrow::NetAddress{u"172.17.0.1"_s});
        // The virtual adapter comes first, so a scanner that merely took the first interface, or
        // passed the list on unfiltered, would fail the checks below.
        rig.interfaces = {docker, eth};
        rig.run();
        QCOMPARE(rig.net.openedOn.size(), 1);
        QCOMPARE(rig.net.openedOn[0].size(), 1);
        QCOMPARE(rig.net.openedOn[0][0].name, u"eth0"_s);
    }

    // The real transport and the demo's responder on this machine's multicast group.
    void live_responderIsFoundOverMulticast()
    {
        // Sends itself a datagram first to learn whether the system loops multicast back. Without
        // that the responder could not be heard either, and the test is skipped instead of
        // failing.
        UdpMdnsTransport probe;
        if (!probe.open({}))
            QSKIP("no multicast DNS socket can be opened here");
        bool looped = false;
        connect(&probe, &MdnsTransport::datagramReceived, this,
                [&looped](const QByteArray &d) { looped = looped || d == QByteArray("kds-multicast-probe"); });
        probe.send(QByteArray("kds-multicast-probe"));
        if (!QTest::qWaitFor([&looped] { return looped; }, 500))
            QSKIP("this system does not deliver multicast to its own sockets; live discovery not tested");
        probe.close();

        kdstest::MdnsResponder::Announcement announcement;
        // The process id keeps runs going on at the same time from answering for each other.
        announcement.instance = u"Live test %1._zint-ws._tcp.local"_s.arg(QCoreApplication::applicationPid());
        announcement.host = u"live-test-%1.local"_s.arg(QCoreApplication::applicationPid());
        announcement.addresses = {QHostAddress(u"127.0.0.1"_s)};
        kdstest::MdnsResponder responder(announcement);
        QVERIFY(responder.start());

        // The sockets work in real time while the lookup windows run on this clock, so no window
        // can close until the test moves it, however slow the network is.
        kdstest::ManualClock clock;
        MdnsScanner scanner(
            clock, [] { return std::make_unique<UdpMdnsTransport>(); }, [] { return QList<merrow::NetInterface>{}; });
        auto done = kdstest::shot(scanner.scan());
        QTRY_VERIFY_WITH_TIMEOUT(responder.answered() > 0, 2000);
        QTest::qWait(100); // the answer's way back
        // Only now may the window end: advancing before the answer has come back would finish the
        // browse lookup with nothing found.
        clock.advance(MdnsScanner::kLookupMs);
        QTRY_VERIFY_WITH_TIMEOUT(done.isCompleted(), 2000);
        // Real cashiers or other test runs on the same network may be in the list too, so the test
        // looks for its own instance and does not compare the size.
        const auto ours = std::find_if(done.value().begin(), done.value().end(),
                                       [&](const MdnsService &s) { return s.name == announcement.instance; });
        QVERIFY(ours != done.value().end());
        QCOMPARE(ours->ip, u"127.0.0.1"_s);
        // The test sets no display name in the announcement, so this text comes from the
        // responder's side and shows that its TXT record was read.
        QCOMPARE(ours->displayName, u"Fake cashier"_s);
    }
};

KDS_TEST_CLASS(DiscoveryTest)

#include "discovery_test.moc"
