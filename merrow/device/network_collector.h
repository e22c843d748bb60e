#pragma once

#include "device_environment.h"
#include "device_records.h"

#include "merrow/core/task.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace merrow {

struct NetworkLatencyResult
{
    std::optional<double> gatewayMs;
    std::optional<double> publicDnsMs;
    std::optional<QString> gatewayTarget; // the gateway address that was pinged
};

// The machine's main IPv4 address, its default gateway, ping latencies and interfaces. Nothing here
// throws: each operation ends in none, an empty result or the list so far.
class NetworkCollector
{
public:
    explicit NetworkCollector(DeviceEnvironment &env);

    merrow::Task<std::optional<QString>> getMainIp();
    merrow::Task<std::optional<QString>> getDefaultGateway();
    merrow::Task<NetworkLatencyResult> pingLatencies();
    merrow::Task<QList<NetworkInterfaceInfo>> collect();
    // One echo; the round trip in ms, none without an answer within 5 s.
    merrow::Task<std::optional<double>> pingOnce(QString target);

    // Pure rules, exposed for tests.
    static bool isVirtualInterface(const QString &name);
    static bool sameSubnet24(const QString &a, const QString &b);
    // The main address of a listing (already without loopback interfaces and link-local addresses).
    static std::optional<QString> pickMainIp(const QList<NetInterface> &listing, const std::optional<QString> &gateway);
    // "[NetworkInterface('eth0', [InternetAddress('192.168.1.5', IPv4)])]"
    static QString listingText(const QList<NetInterface> &listing);

    static inline const QStringList publicDnsTargets = {QStringLiteral("8.8.8.8"), QStringLiteral("114.114.114.114")};

private:
    struct ProbeOutcome
    {
        std::optional<double> latency;
        std::optional<QString> target;
    };
    QList<NetInterface> listing() const;
    merrow::Task<ProbeOutcome> probe(QStringList targets);

    DeviceEnvironment &m_env;
    QString m_loggedListing; // the listing line last logged
};

} // namespace merrow
