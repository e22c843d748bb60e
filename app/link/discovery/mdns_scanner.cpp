#include "link/discovery/mdns_scanner.h"

#include "core/log/log.h"
#include "link/discovery/dns_packet.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/network_collector.h"
#include "merrow/utils/clock.h"

#include <QSet>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace kds::mdns {

using kds::Log;

namespace {

// The records of one question as they arrive, each distinct record once. It ends when its time is up (or
// at once when it was answered from earlier replies); records that came before the end are still given.
class MdnsLookup
{
public:
    MdnsLookup(QString name, QList<quint16> types)
        : m_name(std::move(name))
        , m_types(std::move(types))
    { }

    bool matches(const DnsRecord &r) const
    {
        return m_types.contains(r.type) && r.name.compare(m_name, Qt::CaseInsensitive) == 0;
    }
    void offer(const DnsRecord &r)
    {
        if (m_ended || !matches(r))
            return;
        for (const DnsRecord &seen : std::as_const(m_seen))
            if (seen.sameData(r))
                return;
        // A flood of answers to one question is cut: every record taken costs the scan another lookup.
        if (m_seen.size() >= MdnsScanner::kMaxRecordsPerLookup) {
            if (!std::exchange(m_full, true))
                Log::warning(u"[MDNS] 同一查询的记录过多，其余已忽略"_s,
                             Json{{"name", m_name}, {"limit", MdnsScanner::kMaxRecordsPerLookup}});
            return;
        }
        m_seen.append(r);
        m_queue.append(r);
        wake();
    }
    void end()
    {
        m_ended = true;
        m_timer.reset();
        wake();
    }
    // Ends without waking the one waiting: it is never resumed.
    void abandon()
    {
        m_ended = true;
        m_timer.reset();
        m_wake.reset();
    }
    bool hasQueued() const { return !m_queue.isEmpty(); }
    void startTimer(merrow::Clock &clock, qint64 ms)
    {
        m_timer = clock.createTimer();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &merrow::ClockTimer::timeout, m_timer.get(), [this] { end(); });
        m_timer->start(ms);
    }

    // The next record, or nothing once the lookup has ended and everything was given.
    static merrow::Task<std::optional<DnsRecord>> next(std::shared_ptr<MdnsLookup> self)
    {
        for (;;) {
            if (!self->m_queue.isEmpty())
                co_return self->m_queue.takeFirst();
            if (self->m_ended)
                co_return std::nullopt;
            merrow::OneShot<bool> wake;
            self->m_wake = wake;
            co_await wake;
        }
    }

private:
    void wake()
    {
        if (auto w = std::exchange(m_wake, std::nullopt))
            w->complete(true);
    }

    QString m_name;
    QList<quint16> m_types;
    QList<DnsRecord> m_queue;
    QList<DnsRecord> m_seen;
    bool m_ended = false;
    bool m_full = false;
    std::optional<merrow::OneShot<bool>> m_wake;
    std::unique_ptr<merrow::ClockTimer> m_timer;
};

} // namespace

// One scan's multicast DNS client: sends the questions, reads every answer into a cache and hands each
// record to the lookups waiting for it.
class MdnsClient
{
public:
    MdnsClient(std::unique_ptr<MdnsTransport> transport, merrow::Clock &clock)
        : m_transport(std::move(transport))
        , m_clock(clock)
    {
        QObject::connect(m_transport.get(), &MdnsTransport::datagramReceived, m_transport.get(),
                         [this](const QByteArray &datagram) { receive(datagram); });
    }

    bool start(const QList<merrow::NetInterface> &interfaces) { return m_transport->open(interfaces); }
    void stop() { closeWith(&MdnsLookup::end); }

    // Stops the transport and every lookup without resuming the scan that waits on them.
    void abandon()
    {
        m_deadline.reset();
        closeWith(&MdnsLookup::abandon);
    }

    // After ms every lookup ends and later ones are answered from what came so far, without a question.
    void startDeadline(qint64 ms)
    {
        m_deadline = m_clock.createTimer();
        m_deadline->setSingleShot(true);
        QObject::connect(m_deadline.get(), &merrow::ClockTimer::timeout, m_deadline.get(), [this, ms] {
            Log::warning(u"[MDNS] 扫描时间已到，不再等待新的应答"_s, Json{{"limit(ms)", ms}});
            m_expired = true;
            for (const std::weak_ptr<MdnsLookup> &weak : std::exchange(m_lookups, {}))
                if (const auto lookup = weak.lock())
                    lookup->end();
        });
        m_deadline->start(ms);
    }

    std::shared_ptr<MdnsLookup> lookup(const QString &name, QList<quint16> types)
    {
        auto lookup = std::make_shared<MdnsLookup>(name, types);
        for (const DnsRecord &r : std::as_const(m_cache))
            lookup->offer(r);
        if (lookup->hasQueued() || m_expired) {
            lookup->end();
            return lookup;
        }
        m_lookups.append(lookup);
        lookup->startTimer(m_clock, MdnsScanner::kLookupMs);
        DnsMessage query;
        query.questions.append(DnsQuestion{name, types.constFirst(), false});
        m_transport->send(encodeDnsMessage(query));
        return lookup;
    }

private:
    // Ends every lookup still running the given way, then closes the transport.
    void closeWith(void (MdnsLookup::*finish)())
    {
        for (const std::weak_ptr<MdnsLookup> &weak : std::as_const(m_lookups))
            if (const auto lookup = weak.lock())
                (lookup.get()->*finish)();
        m_lookups.clear();
        m_transport->close();
    }

    void receive(const QByteArray &datagram)
    {
        const DnsDecodeResult decoded = decodeDnsMessage(datagram);
        if (!decoded.message) {
            Log::warning(u"[MDNS] 解析数据报异常（已忽略）"_s, Json{{"error", decoded.error}});
            return;
        }
        // Questions (our own, looped back, and other hosts') carry nothing to read.
        if (!decoded.message->isResponse())
            return;
        m_lookups.removeIf([](const std::weak_ptr<MdnsLookup> &w) { return w.expired(); });
        // A record given to a lookup resumes the scan at once, which may start the next lookup (m_lookups grows
        // under this loop): the records go to the lookups there were when the datagram came.
        const QList<std::weak_ptr<MdnsLookup>> lookups = m_lookups;
        for (const QList<DnsRecord> *section : {&decoded.message->answers, &decoded.message->additionals}) {
            for (const DnsRecord &r : *section) {
                remember(r);
                for (const std::weak_ptr<MdnsLookup> &weak : lookups)
                    if (const auto lookup = weak.lock())
                        lookup->offer(r);
            }
        }
    }
    void remember(const DnsRecord &r)
    {
        for (const DnsRecord &known : std::as_const(m_cache))
            if (known.sameData(r))
                return;
        // Bounded like one datagram: a flood of records cannot grow the cache without end.
        if (m_cache.size() < dnslimits::maxEntries * 4)
            m_cache.append(r);
    }

    std::unique_ptr<MdnsTransport> m_transport;
    merrow::Clock &m_clock;
    QList<DnsRecord> m_cache;
    QList<std::weak_ptr<MdnsLookup>> m_lookups;
    std::unique_ptr<merrow::ClockTimer> m_deadline;
    bool m_expired = false;
};

namespace {

QStringList textsOf(const QList<MdnsService> &services)
{
    QStringList texts;
    for (const MdnsService &s : services)
        texts.append(s.text());
    return texts;
}

Json jsonList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &t : texts)
        list.push_back(t);
    return list;
}

// The entries of the wire form, or nothing when the text is not in it.
std::optional<QStringList> splitLengthPrefixed(const QByteArray &bytes)
{
    QStringList entries;
    int at = 0;
    while (at < bytes.size()) {
        const int n = quint8(bytes.at(at));
        if (n == 0) {
            ++at;
            continue;
        }
        if (at + 1 + n > bytes.size())
            return entries.isEmpty() ? std::nullopt : std::optional<QStringList>(entries);
        entries.append(QString::fromUtf8(bytes.mid(at + 1, n)));
        at += 1 + n;
    }
    return entries;
}

merrow::Task<Json> resolveTxt(MdnsClient &client, QString name)
{
    Json map = Json::object();
    try {
        const auto lookup = client.lookup(name, {dnstype::txt});
        while (const std::optional<DnsRecord> r = co_await MdnsLookup::next(lookup)) {
            Log::debug(u"[MDNS] 解析 TXT 记录之前: "_s,
                       Json{{"name", name}, {"txt", txtStringsOf(r->txt).join(u'\n')}});
            const Json parsed = parseTxtData(r->txt);
            if (parsed.empty())
                continue;
            Log::debug(u"[MDNS] 解析 TXT 记录"_s, Json{{"name", name}, {"txt", parsed}});
            for (const auto &[key, value] : parsed.items())
                map[key] = value;
        }
    } catch (const std::exception &) {
        // What was gathered stands.
    }
    co_return map;
}

} // namespace

namespace {

// Builds a TXT map in one pass: the keys so far are indexed, and the first free "txtN" never goes down
// (keys are only added), so a record of many entries reads in linear time.
class TxtMapBuilder
{
public:
    void put(const QString &entry)
    {
        const QString e = entry.trimmed();
        if (e.isEmpty())
            return;
        const qsizetype eq = e.indexOf(u'=');
        if (eq <= 0) {
            while (m_index.contains("txt" + std::to_string(m_nextBare)))
                ++m_nextBare;
            set("txt" + std::to_string(m_nextBare), e);
            return;
        }
        const QString key = e.left(eq).trimmed();
        if (!key.isEmpty())
            set(key.toStdString(), e.mid(eq + 1).trimmed());
    }
    Json take() { return Json(std::move(m_entries)); }

private:
    // A repeated key takes the later value in the first one's place.
    void set(std::string key, const QString &value)
    {
        if (const auto it = m_index.find(key); it != m_index.end()) {
            (m_entries.begin() + qsizetype(it->second))->second = value;
            return;
        }
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(std::move(key), value);
    }

    Json::object_t m_entries;
    std::unordered_map<std::string, size_t> m_index;
    int m_nextBare = 0;
};

} // namespace

Json parseTxtData(const QByteArray &data)
{
    TxtMapBuilder map;
    if (data.isEmpty())
        return map.take();
    const std::optional<QStringList> wire = splitLengthPrefixed(data);
    if (wire && !wire->isEmpty()) {
        for (const QString &entry : *wire)
            map.put(entry);
        return map.take();
    }
    for (const QString &line : QString::fromUtf8(data).split(u'\n'))
        map.put(line);
    return map.take();
}

Json parseTxtText(const QString &text)
{
    return parseTxtData(text.toUtf8());
}

QString displayNameOf(const Json &txt, const QString &name)
{
    for (const char *key : {"deviceDisplayName", "description"}) {
        const Json *v = merrow::jsonFind(txt, key);
        if (v && v->is_string() && !v->get_ref<const std::string &>().empty())
            return merrow::qs(v->get<std::string>());
    }
    return name;
}

QList<merrow::NetInterface> MdnsScanner::filteredInterfaces(const QList<merrow::NetInterface> &all)
{
    QList<merrow::NetInterface> kept;
    for (const merrow::NetInterface &iface : all) {
        if (merrow::NetworkCollector::isVirtualInterface(iface.name))
            continue;
        const bool usable = std::any_of(iface.addresses.begin(), iface.addresses.end(), [](const auto &a) {
            return a.protocol == QAbstractSocket::IPv4Protocol && !a.isLoopback && !a.isLinkLocal;
        });
        if (usable)
            kept.append(iface);
    }
    return kept.isEmpty() ? all : kept;
}

MdnsScanner::MdnsScanner(merrow::Clock &clock, TransportFactory transports, InterfaceSource interfaces)
    : m_clock(clock)
    , m_transports(std::move(transports))
    , m_interfaces(std::move(interfaces))
{ }

// A scan still running when the scanner goes (only at the end of the process) never ends: its caller went
// with the scanner, and its transport may rely on what the scanner was given.
MdnsScanner::~MdnsScanner()
{
    for (MdnsClient *client : std::exchange(m_running, {}))
        client->abandon();
}

merrow::Task<QList<MdnsService>> MdnsScanner::scan()
{
    Log::info(u"[MDNS] 开始扫描"_s, Json{{"serviceType", serviceType}, {"timeout(ms)", kLookupMs}});
    QList<MdnsService> found;
    QSet<QString> seen;
    MdnsClient client(m_transports(), m_clock);
    m_running.append(&client);
    try {
        client.startDeadline(kScanMs);
        if (!client.start(filteredInterfaces(m_interfaces ? m_interfaces() : QList<merrow::NetInterface>())))
            throw std::runtime_error("无法打开多播套接字");
        const auto ptr = client.lookup(serviceType, {dnstype::ptr});
        while (const std::optional<DnsRecord> instance = co_await MdnsLookup::next(ptr)) {
            const QString name = instance->target;
            Log::debug(u"[MDNS] 发现服务实例"_s, Json{{"name", name}});
            const Json txt = co_await resolveTxt(client, name);
            const auto srvs = client.lookup(name, {dnstype::srv});
            while (const std::optional<DnsRecord> srv = co_await MdnsLookup::next(srvs)) {
                // The link's own port is used; the advertised one is only logged.
                Log::debug(u"[MDNS] 解析 SRV 记录"_s, Json{{"target", srv->target}, {"port", srv->port}});
                const auto addresses = client.lookup(srv->target, {dnstype::a, dnstype::aaaa});
                while (const std::optional<DnsRecord> a = co_await MdnsLookup::next(addresses)) {
                    const QString address = a->address.toString();
                    if (!address.contains(u'.') || address.contains(u':')) {
                        Log::debug(u"[MDNS] 忽略非 IPv4 地址"_s, Json{{"address", address}});
                        continue;
                    }
                    if (seen.contains(address)) {
                        Log::debug(u"[MDNS] 忽略重复地址"_s, Json{{"address", address}});
                        continue;
                    }
                    seen.insert(address);
                    found.append(MdnsService{address, name, displayNameOf(txt, name), txt});
                    Log::debug(u"[MDNS] 发现服务器"_s,
                               Json{{"ip", address}, {"name", name}, {"txt", txt}, {"total", found.size()}});
                }
            }
        }
        Log::info(u"[MDNS] 扫描完成"_s, Json{{"count", found.size()}, {"services", jsonList(textsOf(found))}});
    } catch (const std::exception &e) {
        Log::warning(u"[MDNS] 扫描异常"_s,
                     Json{{"error", QString::fromUtf8(e.what())}, {"已收集", jsonList(textsOf(found))}});
    }
    try {
        client.stop();
        Log::debug(u"[MDNS] 客户端已停止"_s);
    } catch (const std::exception &e) {
        Log::warning(u"[MDNS] 客户端停止时异常"_s, Json{{"error", QString::fromUtf8(e.what())}});
    }
    m_running.removeOne(&client);
    co_return found;
}

} // namespace kds::mdns
