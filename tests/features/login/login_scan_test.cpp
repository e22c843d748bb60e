// The login screen's LAN search: what one, several or no cashier PCs found do to the address field.
#include "await.h"
#include "link/discovery/dns_packet.h"
#include "login_rig.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kds::mdns;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Answers the browse question with one instance per address, each with its records.
std::function<QList<QByteArray>(const DnsMessage &)> cashiersAt(const QStringList &addresses)
{
    // Addresses are captured by value because the scan calls this lambda later, when the caller's
    // temporary list is gone. Each address yields its own packet, numbered from one: the second
    // becomes instance "Cashier 2", host "cashier-2.local" and display name 收银2.
    return [addresses](const DnsMessage &q) {
        QList<QByteArray> replies;
        // value(0) gives a default question when the message has none, so an empty query is
        // answered with nothing instead of reading past the list.
        if (q.questions.value(0).type != dnstype::ptr)
            return replies;
        for (int i = 0; i < addresses.size(); ++i) {
            const QString instance = u"Cashier %1._zint-ws._tcp.local"_s.arg(i + 1);
            const QString host = u"cashier-%1.local"_s.arg(i + 1);
            DnsMessage m;
            // In a DNS header these bits mark a response and an authoritative answer.
            m.flags = 0x8400;
            DnsRecord ptr;
            ptr.name = MdnsScanner::serviceType;
            ptr.type = dnstype::ptr;
            // The records form a chain by name: PTR leads to the instance, SRV and TXT carry that
            // instance name, SRV leads to the host, and A gives the host's address. A name changed
            // in one place breaks the chain.
            ptr.target = instance;
            DnsRecord srv;
            srv.name = instance;
            srv.type = dnstype::srv;
            srv.port = 10002;
            srv.target = host;
            DnsRecord txt;
            txt.name = instance;
            txt.type = dnstype::txt;
            txt.txt = txtDataOf({u"deviceDisplayName=收银%1"_s.arg(i + 1)});
            DnsRecord a;
            a.name = host;
            a.type = dnstype::a;
            a.address = QHostAddress(addresses[i]);
            m.answers = {ptr};
            // The other records travel with the PTR answer, since a follow-up question of another
            // type gets no reply here.
            m.additionals = {srv, txt, a};
            replies.append(encodeDnsMessage(m));
        }
        return replies;
    };
}

} // namespace

// Each test prepares the rig before open(), starts a scan without waiting for it, and ends it by
// advancing the manual clock by kLookupMs, so no test waits out the real lookup time.
class LoginScanTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void oneServer_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("switchAnswer"); // -1 not asked
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("log");
        QTest::newRow("empty field is filled")
            << QString() << -1 << u"192.168.1.50"_s << u"[LOGIN] mDNS 探测到服务器"_s;
        // The leading space is deliberate: the address still counts as the same one, and the field
        // keeps the text exactly as typed.
        QTest::newRow("same address: available")
            << u" 192.168.1.50"_s << -1 << u" 192.168.1.50"_s << u"[LOGIN] mDNS 探测到服务器"_s;
        QTest::newRow("other address, switch")
            << u"192.168.1.9"_s << 1 << u"192.168.1.50"_s << u"[LOGIN] 已切换服务器"_s;
        QTest::newRow("other address, keep")
            << u"192.168.1.9"_s << 0 << u"192.168.1.9"_s << u"[LOGIN] 用户取消切换服务器"_s;
    }
    void oneServer()
    {
        QFETCH(QString, field);
        QFETCH(int, switchAnswer);
        QFETCH(QString, after);
        QFETCH(QString, log);
        LoginRig rig;
        rig.mainIp.reset();
        rig.lan.answer = cashiersAt({u"192.168.1.50"_s});
        KdsLoginController &c = rig.open();
        c.setAddress(field);
        // The answer is queued before the clock moves, because the question is asked while the
        // scan finishes. Rows with -1 queue nothing, and the check on calls below proves that
        // nothing was asked.
        if (switchAnswer >= 0)
            rig.dialogs.switchAnswers.push_back(switchAnswer == 1);
        auto done = shot(c.startMdnsScan(false));
        QVERIFY(c.scanning());
        QVERIFY(c.subnetHintText().isEmpty());
        rig.clock.advance(MdnsScanner::kLookupMs);
        QVERIFY(done.isCompleted());
        QVERIFY(!c.scanning());
        QCOMPARE(c.address(), after);
        QCOMPARE(rig.dialogs.calls, switchAnswer >= 0 ? QStringList{u"switch 192.168.1.50"_s} : QStringList{});
        QVERIFY(rig.logs->contains(log));
        // Only the refusal (0) leaves no discovered server. With -1 the field was empty or already
        // held the address, and with 1 the user switched to it.
        const bool found = switchAnswer != 0;
        QCOMPARE(c.discoveredServer(), found ? std::optional<QString>(u"192.168.1.50"_s) : std::nullopt);
        // The hint shows when the field holds the server found.
        QCOMPARE(c.serverAvailableText().isEmpty(), !found);
        if (found)
            QCOMPARE(c.serverAvailableText(), u"已探测到该服务器可用（192.168.1.50）"_s);
        // Trimmed like this, only the "same address" row matches. Indexing entry 0 relies on the
        // contains() check above having passed.
        if (field.trimmed() == u"192.168.1.50"_s)
            QCOMPARE(rig.logs->matching(log)[0].data->at("available"), true);
    }

    void severalServers_offerThePick()
    {
        LoginRig rig;
        rig.mainIp.reset();
        rig.lan.answer = cashiersAt({u"192.168.1.50"_s, u"192.168.1.51"_s});
        KdsLoginController &c = rig.open();
        rig.dialogs.pickAnswers.push_back(1);
        auto done = shot(c.startMdnsScan(true));
        rig.clock.advance(MdnsScanner::kLookupMs);
        QVERIFY(done.isCompleted());
        QCOMPARE(rig.dialogs.picks.size(), 1);
        QCOMPARE(rig.dialogs.picks[0][1].displayName, u"收银2"_s);
        QCOMPARE(c.address(), u"192.168.1.51"_s);
        QCOMPARE(c.subnetPrefix(), std::optional<QString>(u"192.168.1"_s));

        // Cancelled: nothing changes.
        c.setAddress(u"x"_s);
        // The first answer has been used up and no second one is queued, which stands for the
        // cancel.
        auto again = shot(c.startMdnsScan(false));
        rig.clock.advance(MdnsScanner::kLookupMs);
        QVERIFY(again.isCompleted());
        QCOMPARE(c.address(), u"x"_s);
    }

    void nothingFound_changesNothing()
    {
        LoginRig rig;
        rig.mainIp.reset();
        KdsLoginController &c = rig.open();
        c.setAddress(u"10.1.1.1"_s);
        // No LAN answer is set in this rig, so the scan ends by the clock alone. The argument true
        // comes back as "auto" in the log entry checked below.
        auto done = shot(c.startMdnsScan(true));
        rig.clock.advance(MdnsScanner::kLookupMs);
        QVERIFY(done.isCompleted());
        QCOMPARE(c.address(), u"10.1.1.1"_s);
        QVERIFY(rig.dialogs.calls.isEmpty());
        QCOMPARE(rig.logs->matching(u"[LOGIN] 未探测到局域网服务器"_s)[0].data->at("auto"), true);
    }

    // While the update gate is up, a finished scan shows neither the pick nor the switch question.
    void updateGateOpen_dropsTheResult()
    {
        LoginRig rig;
        rig.mainIp.reset();
        rig.peer.replyJson(u"/ucenter/TavuVerMgr/versions"_s, 200,
                           "{\"data\":{\"versionNum\":\"9.0.0\",\"outDownUrl\":\"https://dl.example.com/a.exe\"}}");
        rig.lan.answer = cashiersAt({u"192.168.1.50"_s, u"192.168.1.51"_s});
        KdsLoginController &c = rig.open();
        // The version reply arrives over the event loop, so the test waits for the gate before it
        // scans. Otherwise the scan could finish first and show the pick.
        QTRY_VERIFY(c.updateGate()->dialogOpen());
        auto done = shot(c.startMdnsScan(true));
        rig.clock.advance(MdnsScanner::kLookupMs);
        QVERIFY(done.isCompleted());
        QVERIFY(rig.dialogs.calls.isEmpty());
        QVERIFY(rig.logs->contains(u"[LOGIN] 存在版本更新弹框，丢弃局域网探测结果，不展示选择列表"_s));
        // Nor can anyone log in.
        c.setStaffCode(u"1001"_s);
        // With the loopback address filled in, a missing address cannot be what stops the login;
        // the connection count then shows that no link was even tried.
        c.setAddress(u"127.0.0.1"_s);
        QVERIFY(rig.finish(c.handleLogin()));
        QVERIFY(!rig.logs->contains(u"[LOGIN] 开始登录"_s));
        QCOMPARE(rig.cashier.connectionCount(), 0);
    }

    // A scan that ends after the screen has gone touches nothing; one scan at a time.
    void screenGone_orScanRunning()
    {
        LoginRig rig;
        rig.mainIp.reset();
        rig.lan.answer = cashiersAt({u"192.168.1.50"_s});
        rig.open();
        // The scan is started through rig.controller because the controller is destroyed below
        // while this scan is still pending.
        auto first = shot(rig.controller->startMdnsScan(false));
        auto second = shot(rig.controller->startMdnsScan(false));
        // The second call completes at once, without the clock moving, and the single packet sent
        // shows that it started no search of its own.
        QVERIFY(second.isCompleted());
        QCOMPARE(rig.lan.sent.size(), 1);
        rig.controller.reset();
        rig.clock.advance(MdnsScanner::kLookupMs);
        // The pending scan must still run to its end after its controller is gone, or whoever
        // awaits it would hang.
        QVERIFY(first.isCompleted());
        QVERIFY(!rig.logs->contains(u"[LOGIN] mDNS 探测到服务器"_s));
    }
};

KDS_TEST_CLASS(LoginScanTest)
#include "login_scan_test.moc"
