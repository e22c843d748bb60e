/*
 * Checks how the collector chooses the machine's main IPv4 address, finds the default gateway and
 * measures ping times. The choosing functions are static and get literal interface lists; the
 * remaining tests run a collector against a fake environment that supplies interfaces, files and
 * command answers and records the commands run. A test sets up the environment first, then creates
 * the collector and finishes its task on a manual clock, so no real time or network is involved.
 * The clock, environment and log capture are shared members that init() replaces before a test
 * runs.
 */
#include "await.h"
#include "log_capture.h"
#include "merrow/device/network_collector.h"
#include "platform_fakes/fake_device_environment.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace merrow;
using kdstest::FakeDeviceEnvironment;
using kdstest::ManualClock;

namespace {
// Interfaces made here differ in name and addresses alone, so a test result can depend on nothing
// else. An empty address list is allowed.
NetInterface iface(const QString &name, std::initializer_list<const char *> ipv4)
{
    NetInterface n{name, 3, false, QString(), {}};
    for (const char *ip : ipv4)
        n.addresses.append({QString::fromLatin1(ip), QAbstractSocket::IPv4Protocol, false, false});
    return n;
}
const QString ipconfigWithGateway = u"   Default Gateway . . . . . . . . . : 192.168.1.1\r\n"_s;
} // namespace

class NetworkCollectorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    // Built on the clock and declared after it, so it is destroyed before the clock when the test
    // object goes.
    std::unique_ptr<FakeDeviceEnvironment> env;
    std::shared_ptr<kdstest::LogCapture> logs;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so command answers, recorded
    // calls and log lines don't carry over. The line counts below rely on that.
    void init()
    {
        logs = kdstest::LogCapture::install();
        clock = std::make_unique<ManualClock>();
        env = std::make_unique<FakeDeviceEnvironment>(*clock);
    }

    void virtualInterfaces_areKnownByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isVirtual");
        QTest::newRow("tap") << u"TAP-Windows Adapter V9"_s << true;
        QTest::newRow("hyper-v") << u"vEthernet (Default Switch)"_s << true;
        QTest::newRow("vmware") << u"VMware Network Adapter VMnet8"_s << true;
        QTest::newRow("docker") << u"docker0"_s << true;
        QTest::newRow("wsl") << u"vEthernet (WSL)"_s << true;
        QTest::newRow("ethernet") << u"以太网"_s << false;
        QTest::newRow("wifi") << u"Wi-Fi"_s << false;
        QTest::newRow("linux lan") << u"enp3s0"_s << false;
    }
    void virtualInterfaces_areKnownByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, isVirtual);
        QCOMPARE(NetworkCollector::isVirtualInterface(name), isVirtual);
    }

    void mainIp_prefersTheGatewaysSubnetOnARealAdapter()
    {
        // The TAP adapter comes first and shares the gateway's /24, so it loses for being virtual
        // and for no other reason. Wi-Fi is real but on another subnet; the last adapter meets
        // both conditions.
        const QList<NetInterface> vpnFirst = {iface(u"TAP-Windows Adapter V9"_s, {"192.168.1.77"}),
                                              iface(u"Wi-Fi"_s, {"10.1.1.5"}), iface(u"以太网"_s, {"192.168.1.23"})};
        QCOMPARE(NetworkCollector::pickMainIp(vpnFirst, u"192.168.1.1"_s), std::optional<QString>(u"192.168.1.23"_s));
        // No adapter on the gateway's /24: the first real adapter.
        QCOMPARE(NetworkCollector::pickMainIp(vpnFirst, u"172.16.0.1"_s), std::optional<QString>(u"10.1.1.5"_s));
        // An unknown gateway is handled like one that no adapter matches.
        QCOMPARE(NetworkCollector::pickMainIp(vpnFirst, std::nullopt), std::optional<QString>(u"10.1.1.5"_s));
        // Only virtual adapters: still their first address.
        QCOMPARE(NetworkCollector::pickMainIp({iface(u"vEthernet (WSL)"_s, {"172.20.0.1"})}, std::nullopt),
                 std::optional<QString>(u"172.20.0.1"_s));
        // A known gateway doesn't stand in for a missing interface: an empty list gives no
        // address.
        QCOMPARE(NetworkCollector::pickMainIp({}, u"192.168.1.1"_s), std::nullopt);
        QVERIFY(NetworkCollector::sameSubnet24(u"192.168.1.23"_s, u"192.168.1.1"_s));
        QVERIFY(!NetworkCollector::sameSubnet24(u"192.168.10.2"_s, u"192.168.1.1"_s));
        QVERIFY(!NetworkCollector::sameSubnet24(u"fe80::1"_s, u"192.168.1.1"_s));
    }

    void mainIp_throughIpconfig_andTheListingLine()
    {
        env->interfaces = FakeDeviceEnvironment::vpnAndLan();
        env->commands.answer(u"ipconfig"_s, QString(), ipconfigWithGateway);
        NetworkCollector network(*env);
        QCOMPARE(kdstest::finishTask(*clock, network.getMainIp()), std::optional<QString>(u"192.168.1.23"_s));
        QVERIFY(logs->contains(u"NetworkCollector: interfaces=[NetworkInterface('TAP-Windows Adapter V9', "
                               "[InternetAddress('10.8.0.6', IPv4)]), NetworkInterface('以太网', "
                               "[InternetAddress('192.168.1.23', IPv4)])]"_s));

        const QList<NetworkInterfaceInfo> listed = kdstest::finishTask(*clock, network.collect());
        QCOMPARE(listed.size(), 2); // loopback left out
        QCOMPARE(listed[1].addresses, QStringList({u"192.168.1.23 (IPv4)"_s})); // link-local left out
        // The index is the interface's own number, not its position in the list, which is 1 here.
        QCOMPARE(listed[1].index, 12);
    }

    // The address is looked up by every page that shows it: the listing is logged when it changes only.
    void listingLine_isLoggedWhenTheInterfacesChange()
    {
        env->interfaces = FakeDeviceEnvironment::vpnAndLan();
        env->commands.answer(u"ipconfig"_s, QString(), ipconfigWithGateway);
        NetworkCollector network(*env);
        const auto lookUp = [&] { return kdstest::finishTask(*clock, network.getMainIp()); };
        // Counts by prefix, so a listing with different interfaces still counts.
        const auto lines = [&] { return logs->starting(u"NetworkCollector: interfaces="_s).size(); };
        lookUp();
        lookUp();
        QCOMPARE(lines(), 1);
        // An interface without addresses changes the listing but not the chosen address, so a new
        // line must come from comparing the listing, not the result.
        env->interfaces.append(iface(u"ifb0"_s, {}));
        QCOMPARE(lookUp(), std::optional<QString>(u"192.168.1.23"_s));
        QCOMPARE(lines(), 2);
        QVERIFY(logs->contains(u"NetworkInterface('ifb0', [])"_s));
        // The changed listing is now the one compared with, so a further lookup adds no line.
        lookUp();
        QCOMPARE(lines(), 2);
    }

    void latencies_pingTheGatewayAndTheFasterDnsServer()
    {
        env->commands.answer(u"ipconfig"_s, QString(), ipconfigWithGateway);
        env->commands.answer(u"ping"_s, u"192.168.1.1"_s, u"Reply from 192.168.1.1: bytes=32 time<1ms TTL=64"_s);
        env->commands.answer(u"ping"_s, u"8.8.8.8"_s, u"Reply from 8.8.8.8: bytes=32 time=30ms TTL=117"_s);
        env->commands.answer(u"ping"_s, u"114.114.114.114"_s,
                             u"来自 114.114.114.114 的回复: 字节=32 时间=12ms TTL=88"_s);
        NetworkCollector network(*env);
        const NetworkLatencyResult r = kdstest::finishTask(*clock, network.pingLatencies());
        // A reply of "time<1ms" counts as 1, not 0.
        QCOMPARE(r.gatewayMs, std::optional<double>(1));
        QCOMPARE(r.gatewayTarget, std::optional<QString>(u"192.168.1.1"_s));
        // The lower of 30 and 12 ms, the latter read from a Chinese reply.
        QCOMPARE(r.publicDnsMs, std::optional<double>(12));
        // One echo, 3 s wait, the target as its own argument.
        const QList<CommandRequest> pings = [&] {
            QList<CommandRequest> l;
            for (const auto &c : env->commands.calls())
                if (c.program == u"ping")
                    l.append(c);
            return l;
        }();
        QCOMPARE(pings.size(), 3);
        QCOMPARE(pings[0].arguments, QStringList({u"-n"_s, u"1"_s, u"-w"_s, u"3000"_s, u"192.168.1.1"_s}));
        // Longer than ping's own 3000 ms wait, so a silent host normally ends the command before
        // this limit does.
        QCOMPARE(pings[0].timeoutMs, 5000);
    }

    void latencies_withoutGatewayOrAnswers()
    {
        env->commands.answer(u"ipconfig"_s, QString(), u"Default Gateway . . . : 0.0.0.0"_s);
        env->commands.neverAnswer(u"ping"_s, u"8.8.8.8"_s);
        env->commands.answer(u"ping"_s, u"114.114.114.114"_s,
                             u"Reply from 114.114.114.114: bytes=32 time=40ms TTL=88"_s);
        NetworkCollector network(*env);
        auto task = network.pingLatencies();
        // The other server has answered already, but the result waits for both pings. The silent
        // one ends at its limit, 4999 + 1 = 5000 ms.
        clock->advance(4999);
        QVERIFY(!task.isReady());
        clock->advance(1);
        const NetworkLatencyResult r = kdstest::awaitTask(std::move(task));
        QCOMPARE(r.gatewayMs, std::nullopt);
        QCOMPARE(r.gatewayTarget, std::nullopt);
        // One answer is enough; the server that timed out doesn't spoil the result.
        QCOMPARE(r.publicDnsMs, std::optional<double>(40));
        QCOMPARE(env->commands.callCount(u"ping"_s), 2);
    }

    void linuxWay_readsTheRouteTableAndPingsOnce()
    {
        // A separate environment, as the platform is given on construction; it shares the test's
        // clock.
        FakeDeviceEnvironment linuxEnv(*clock, DevicePlatform::posix);
        // Destination 00000000 marks the default route. The gateway is hex with its bytes
        // reversed: 0108A8C0 reads backwards as C0 A8 08 01, which is 192.168.8.1.
        linuxEnv.files.insert(u"/proc/net/route"_s, "Iface\tDestination\tGateway\nenp3s0\t00000000\t0108A8C0\n");
        linuxEnv.commands.answer(u"ping"_s, QString(), u"64 bytes from 192.168.8.1: icmp_seq=1 ttl=64 time=0.412 ms"_s);
        NetworkCollector network(linuxEnv);
        QCOMPARE(kdstest::finishTask(*clock, network.getDefaultGateway()), std::optional<QString>(u"192.168.8.1"_s));
        QCOMPARE(kdstest::finishTask(*clock, network.pingOnce(u"192.168.8.1"_s)), std::optional<double>(0.412));
        // Linux ping takes -W in seconds, so 3 here is the same wait as -w 3000 on Windows.
        QCOMPARE(linuxEnv.commands.calls().last().arguments,
                 QStringList({u"-c"_s, u"1"_s, u"-W"_s, u"3"_s, u"192.168.8.1"_s}));
    }
};

KDS_TEST_CLASS(NetworkCollectorTest)
#include "network_collector_test.moc"
