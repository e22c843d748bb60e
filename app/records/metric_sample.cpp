/*
 * Turns a device snapshot into a row of health figures, moves such rows to and from their JSON
 * map, and keeps the table that holds them short. A snapshot goes through sampleFromDeviceInfo,
 * toMap gives the columns to store, and fromMap rebuilds the record from a row. A figure with no
 * value is stored as null or left out and reads back as empty, not as 0. Trimming and the recent
 * list both judge age by sample_time, not by id.
 */
#include "records/metric_sample.h"

#include "records/map_read.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The quotient as the table keeps it: formatted with so many decimals and read back.
double roundedTo(double value, int decimals)
{
    // With one decimal, 15.94 becomes the text "15.9" and then the double 15.9. Both calls use the
    // C locale, so the decimal point survives on any system language.
    return QString::number(value, 'f', decimals).toDouble();
}

Json realOrNull(const std::optional<double> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

} // namespace

Json MetricSample::toMap() const
{
    Json m = Json::object();
    if (id)
        m["id"] = *id;
    m["sample_time"] = sampleTime;
    m["period"] = period;
    m["cpu_percent"] = realOrNull(cpuPercent);
    m["mem_used_mb"] = realOrNull(memUsedMb);
    m["mem_total_mb"] = realOrNull(memTotalMb);
    m["mem_percent"] = realOrNull(memPercent);
    m["disk_total_gb"] = realOrNull(diskTotalGb);
    m["disk_free_gb"] = realOrNull(diskFreeGb);
    m["disk_percent"] = realOrNull(diskPercent);
    m["net_latency_ms"] = realOrNull(netLatencyMs);
    // Columns of a later schema: left out when empty, so a row also fits the table's first form.
    if (netGatewayLatencyMs)
        m["net_gateway_latency_ms"] = *netGatewayLatencyMs;
    if (netPublicDnsLatencyMs)
        m["net_public_dns_latency_ms"] = *netPublicDnsLatencyMs;
    m["raw_json"] = rawJson ? Json(*rawJson) : Json(nullptr);
    return m;
}

// Absent or null columns keep the defaults of a new record: sample_time 0, period "offpeak", the
// figures empty. A wrong type throws at the first bad column, so no half-read sample gets out.
MetricSample MetricSample::fromMap(const Json &map)
{
    MetricSample s;
    s.id = strict::integerOpt(map, "id");
    s.sampleTime = strict::integerOpt(map, "sample_time").value_or(0);
    if (const Json *p = merrow::jsonFind(map, "period"); p && !p->is_null()) {
        if (!p->is_string())
            throw TypeError(u"period"_s, u"String"_s, *p);
        s.period = p->get<QString>();
    }
    s.cpuPercent = strict::realOpt(map, "cpu_percent");
    s.memUsedMb = strict::realOpt(map, "mem_used_mb");
    s.memTotalMb = strict::realOpt(map, "mem_total_mb");
    s.memPercent = strict::realOpt(map, "mem_percent");
    s.diskTotalGb = strict::realOpt(map, "disk_total_gb");
    s.diskFreeGb = strict::realOpt(map, "disk_free_gb");
    s.diskPercent = strict::realOpt(map, "disk_percent");
    s.netLatencyMs = strict::realOpt(map, "net_latency_ms");
    s.netGatewayLatencyMs = strict::realOpt(map, "net_gateway_latency_ms");
    s.netPublicDnsLatencyMs = strict::realOpt(map, "net_public_dns_latency_ms");
    if (const Json *r = merrow::jsonFind(map, "raw_json"); r && !r->is_null()) {
        if (!r->is_string())
            throw TypeError(u"raw_json"_s, u"String"_s, *r);
        s.rawJson = r->get<QString>();
    }
    return s;
}

MetricSample sampleFromDeviceInfo(const merrow::DeviceInfo &info, const QString &period, qint64 sampleTime)
{
    // Binary units: 8589934592 bytes of memory give 8192 with mib, and the same disk size gives
    // 8.0 with gib.
    constexpr double mib = 1048576.0;
    constexpr double gib = 1073741824.0;
    MetricSample s;
    s.sampleTime = sampleTime;
    s.period = period;
    s.cpuPercent = info.cpu.loadPercent;
    s.memUsedMb = roundedTo(double(info.memory.usedBytes) / mib, 0);
    s.memTotalMb = roundedTo(double(info.memory.totalBytes) / mib, 0);
    s.memPercent = info.memory.usagePercent;
    // Without a disk the three disk figures stay empty; constFirst also needs a list that is not
    // empty.
    if (!info.disks.isEmpty()) {
        const merrow::DiskInfo &disk = info.disks.constFirst();
        s.diskTotalGb = roundedTo(double(disk.totalBytes) / gib, 1);
        s.diskFreeGb = roundedTo(double(disk.freeBytes) / gib, 1);
        s.diskPercent = disk.usagePercent;
    }
    s.netLatencyMs = info.networkLatencyMs;
    s.netGatewayLatencyMs = info.gatewayLatencyMs;
    s.netPublicDnsLatencyMs = info.publicDnsLatencyMs;
    Json raw = Json::object();
    raw["modelName"] = info.modelName;
    raw["osFullName"] = info.system.osFullName;
    raw["hostname"] = info.system.hostname;
    s.rawJson = merrow::jsonDump(raw);
    return s;
}

MetricSampleDao::MetricSampleDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
    : BaseDao(std::move(adapter), table)
{ }

// Works by time instead of by row: with 2003 rows and a maxSamples of 2000 it fetches the 3
// oldest, takes the time of the third and deletes up to and including that time.
merrow::Task<void> MetricSampleDao::trim(qint64 maxSamples)
{
    const qint64 rows = co_await count();
    if (rows <= maxSamples)
        co_return;
    merrow::QueryOptions oldest;
    oldest.orderBy = "sample_time ASC";
    oldest.limit = rows - maxSamples;
    const merrow::SqlRows excess = co_await adapter()->query(table, std::move(oldest));
    // The count and the query are separate awaits, so rows may be gone by now; back() on an empty
    // result would be undefined.
    if (excess.empty())
        co_return;
    // Ascending order makes the last row the newest of the excess. If fromMap throws on it,
    // nothing has been deleted yet.
    const qint64 cutoff = fromMap(excess.back()).sampleTime;
    merrow::SqlArgs args;
    args.push_back(cutoff);
    co_await remove("sample_time <= ?", std::move(args));
}

merrow::Task<QList<MetricSample>> MetricSampleDao::queryRecent()
{
    merrow::QueryOptions newest;
    newest.orderBy = "sample_time DESC";
    newest.limit = recentLimit;
    co_return co_await query(std::move(newest));
}

} // namespace kds
