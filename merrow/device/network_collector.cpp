/*
 * Finds the machine's main IPv4 address, default gateway, ping latencies and interface list. The
 * filtered interface listing feeds both the main address and the collected records, while the
 * gateway lookup steers the choice of address and supplies the first ping target. Commands and
 * system data are reached through the environment, held by reference, so it must outlive the
 * collector and its running tasks. The only state changed between calls is the last logged
 * listing.
 */
#include "network_collector.h"

#include "hardware_collectors.h"
#include "linux_sources.h"
#include "merrow/log/log_service.h"
#include "merrow/platform/command_runner.h"
#include "windows_output_parsers.h"

namespace merrow {

namespace {
QString familyName(QAbstractSocket::NetworkLayerProtocol protocol)
{
    switch (protocol) {
    case QAbstractSocket::IPv4Protocol:
        return QStringLiteral("IPv4");
    case QAbstractSocket::IPv6Protocol:
        return QStringLiteral("IPv6");
    default:
        return QStringLiteral("ANY");
    }
}

// Link-local addresses are not tested here, because listing() has already removed them.
bool isUsableIpv4(const NetAddress &a)
{
    return a.protocol == QAbstractSocket::IPv4Protocol && !a.isLoopback;
}
} // namespace

NetworkCollector::NetworkCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

// Matches words anywhere in the lower-cased name, so "docker0" and "vEthernet (WSL)" both count as
// virtual. New words must be in lower case or they will not match.
bool NetworkCollector::isVirtualInterface(const QString &name)
{
    static const QStringList words = {
        QStringLiteral("virtual"),   QStringLiteral("vmware"),    QStringLiteral("vbox"),     QStringLiteral("hyper-v"),
        QStringLiteral("vethernet"), QStringLiteral("bluetooth"), QStringLiteral("loopback"), QStringLiteral("pseudo"),
        QStringLiteral("teredo"),    QStringLiteral("isatap"),    QStringLiteral("6to4"),     QStringLiteral("tunnel"),
        QStringLiteral("veth"),      QStringLiteral("docker"),    QStringLiteral("bridge"),   QStringLiteral("tun"),
        QStringLiteral("tap"),       QStringLiteral("ppp"),       QStringLiteral("wsl")};
    const QString lower = name.toLower();
    return std::any_of(words.begin(), words.end(), [&](const QString &w) { return lower.contains(w); });
}

bool NetworkCollector::sameSubnet24(const QString &a, const QString &b)
{
    const QStringList x = a.split(u'.');
    const QStringList y = b.split(u'.');
    return x.size() == 4 && y.size() == 4 && x[0] == y[0] && x[1] == y[1] && x[2] == y[2];
}

std::optional<QString> NetworkCollector::pickMainIp(const QList<NetInterface> &interfaces,
                                                    const std::optional<QString> &gateway)
{
    if (gateway)
        for (const NetInterface &iface : interfaces)
            if (!isVirtualInterface(iface.name))
                for (const NetAddress &a : iface.addresses)
                    if (isUsableIpv4(a) && sameSubnet24(a.ip, *gateway))
                        return a.ip;
    for (const NetInterface &iface : interfaces)
        if (!isVirtualInterface(iface.name))
            for (const NetAddress &a : iface.addresses)
                if (isUsableIpv4(a))
                    return a.ip;
    // Virtual adapters are accepted last, so a machine that has nothing else still reports an
    // address.
    for (const NetInterface &iface : interfaces)
        for (const NetAddress &a : iface.addresses)
            if (isUsableIpv4(a))
                return a.ip;
    return std::nullopt;
}

QString NetworkCollector::listingText(const QList<NetInterface> &interfaces)
{
    QStringList items;
    for (const NetInterface &iface : interfaces) {
        QStringList addresses;
        for (const NetAddress &a : iface.addresses)
            addresses.append(QStringLiteral("InternetAddress('%1', %2)").arg(a.ip, familyName(a.protocol)));
        items.append(
            QStringLiteral("NetworkInterface('%1', [%2])").arg(iface.name, addresses.join(QStringLiteral(", "))));
    }
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

QList<NetInterface> NetworkCollector::listing() const
{
    QList<NetInterface> result;
    // Taken by value because the addresses are filtered below. An interface that loses all its
    // addresses stays in the list with none.
    for (NetInterface iface : m_env.networkInterfaces()) {
        if (iface.isLoopback)
            continue;
        iface.addresses.removeIf([](const NetAddress &a) { return a.isLinkLocal; });
        result.append(iface);
    }
    return result;
}

merrow::Task<std::optional<QString>> NetworkCollector::getMainIp()
{
    try {
        const QList<NetInterface> interfaces = listing();
        // Looked up on every page that shows the address: the listing is logged when it changes only.
        const QString line = QStringLiteral("NetworkCollector: interfaces=") + listingText(interfaces);
        if (line != m_loggedListing) {
            LogService::instance().info(line);
            m_loggedListing = line;
        }
        const std::optional<QString> gateway = co_await getDefaultGateway();
        // Without a gateway the choice still works, starting from the second pass of pickMainIp.
        co_return pickMainIp(interfaces, gateway);
    } catch (const std::exception &) { }
    co_return std::nullopt;
}

merrow::Task<std::optional<QString>> NetworkCollector::getDefaultGateway()
{
    if (m_env.platform() != DevicePlatform::windows)
        co_return linuxparse::parseDefaultGateway(QString::fromUtf8(m_env.readFile(QStringLiteral("/proc/net/route"))));
    // Requests are built before the co_await: g++ 12 mishandles braced temporaries inside one.
    const CommandRequest request{QStringLiteral("ipconfig"), QStringList(), collector_limits::safetyMs};
    const CommandResult r = co_await m_env.runner().run(request);
    // Output of a command that timed out may be cut short, so it is not parsed.
    if (!r.started || r.timedOut)
        co_return std::nullopt;
    co_return winparse::parseIpconfigGateway(r.output);
}

// The target is taken by value so that the coroutine owns it while suspended; a reference could
// dangle by then.
merrow::Task<std::optional<double>> NetworkCollector::pingOnce(QString target)
{
    const bool windows = m_env.platform() == DevicePlatform::windows;
    // Both forms send one packet and wait three seconds: Windows takes -w in milliseconds, Linux
    // -W in seconds. That is shorter than pingMs, so ping normally ends by itself before the
    // runner's limit.
    const QStringList args = windows
        ? QStringList{QStringLiteral("-n"), QStringLiteral("1"), QStringLiteral("-w"), QStringLiteral("3000"), target}
        : QStringList{QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("3"), target};
    const CommandRequest request{QStringLiteral("ping"), args, collector_limits::pingMs};
    const CommandResult r = co_await m_env.runner().run(request);
    if (!r.started || r.timedOut)
        co_return std::nullopt;
    co_return winparse::parsePingMs(r.output);
}

// Pings the targets one after another and keeps the fastest, so the waits for silent targets add
// up. On a tie the earlier one stays: 12, 9 and 9 ms give the second target. An empty list gives
// an outcome without latency.
merrow::Task<NetworkCollector::ProbeOutcome> NetworkCollector::probe(QStringList targets)
{
    ProbeOutcome best;
    for (const QString &target : targets) {
        const std::optional<double> ms = co_await pingOnce(target);
        if (ms && (!best.latency || *ms < *best.latency)) {
            best.latency = ms;
            best.target = target;
        }
    }
    co_return best;
}

merrow::Task<NetworkLatencyResult> NetworkCollector::pingLatencies()
{
    const std::optional<QString> gateway = co_await getDefaultGateway();
    auto gatewayProbe = probe(gateway ? QStringList{*gateway} : QStringList{});
    auto publicProbe = probe(publicDnsTargets);
    const ProbeOutcome g = co_await gatewayProbe;
    const ProbeOutcome p = co_await publicProbe;
    // g.target is set together with its latency, so the gateway address is filled in only when the
    // gateway answered.
    co_return NetworkLatencyResult{g.latency, p.latency, g.target};
}

merrow::Task<QList<NetworkInterfaceInfo>> NetworkCollector::collect()
{
    QList<NetworkInterfaceInfo> result;
    // Virtual interfaces are listed here too; only the choice of the main address ranks them
    // lower.
    for (const NetInterface &iface : listing()) {
        NetworkInterfaceInfo info;
        info.name = iface.name;
        info.index = iface.index;
        for (const NetAddress &a : iface.addresses)
            info.addresses.append(a.ip + QStringLiteral(" (") + familyName(a.protocol) + u')');
        result.append(info);
    }
    co_return result;
}

} // namespace merrow
