#pragma once

#include "core/app_export.h"
#include "link/discovery/mdns_transport.h"
#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <functional>
#include <memory>

namespace merrow {
class Clock;
}

namespace kds::mdns {

// One cashier PC found on the local network.
struct MdnsService
{
    QString ip; // IPv4, dotted
    QString name; // the service instance name
    QString displayName; // TXT "deviceDisplayName", else "description", else name
    Json txt = Json::object();

    // "name (ip)"
    QString text() const { return name + QStringLiteral(" (") + ip + QLatin1Char(')'); }
    bool operator==(const MdnsService &) const = default;
};

class MdnsClient;

// Finds the cashier PCs that announce "_zint-ws._tcp.local" by multicast DNS: PTR, then for each instance
// its TXT and SRV records and the IPv4 addresses of each SRV target; each lookup ends 5 s after it starts,
// or at once when earlier answers already carried its records. Only IPv4 addresses are listed, each once,
// in the order found. Every scan makes its own client on a fresh transport and stops it before it ends.
class KDS_APP_EXPORT MdnsScanner
{
public:
    static inline const QString serviceType = QStringLiteral("_zint-ws._tcp.local");
    static constexpr qint64 kLookupMs = 5000;
    // A whole scan: one server asked record by record takes two lookups' time; after this, what came is kept
    // and no further question waits (a host that answers with many instances cannot hold the search).
    static constexpr qint64 kScanMs = 30'000;
    // Distinct records one lookup takes: enough for every cashier of a shop, each one costing lookups.
    static constexpr qsizetype kMaxRecordsPerLookup = 32;

    using TransportFactory = std::function<std::unique_ptr<MdnsTransport>()>;
    using InterfaceSource = std::function<QList<merrow::NetInterface>()>;

    MdnsScanner(merrow::Clock &clock, TransportFactory transports, InterfaceSource interfaces);
    ~MdnsScanner();
    MdnsScanner(const MdnsScanner &) = delete;
    MdnsScanner &operator=(const MdnsScanner &) = delete;

    // Never fails: on trouble it gives what it found so far.
    [[nodiscard]] merrow::Task<QList<MdnsService>> scan();

    // The interfaces to browse on: those with a name that is not virtual and an IPv4 address that is neither
    // loopback nor link-local; all of them when none is left.
    static QList<merrow::NetInterface> filteredInterfaces(const QList<merrow::NetInterface> &all);

private:
    merrow::Clock &m_clock;
    TransportFactory m_transports;
    InterfaceSource m_interfaces;
    // The clients of the scans now running.
    QList<MdnsClient *> m_running;
};

// TXT entries of one record's text: the length-prefixed wire form when it yields an entry, else one entry
// per line. Entries without a key are stored as "txt0", "txt1", ...; a repeated key takes the later value.
KDS_APP_EXPORT Json parseTxtText(const QString &text);
// The same for a record's data as received.
KDS_APP_EXPORT Json parseTxtData(const QByteArray &data);
// The display name of a server: TXT "deviceDisplayName", else "description", else the instance name.
KDS_APP_EXPORT QString displayNameOf(const Json &txt, const QString &name);

} // namespace kds::mdns
