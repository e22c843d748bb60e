/*
 * Rates latencies, sums folder sizes and holds the state that a refresh in two stages replaces.
 * The first stage publishes the device data and the sizes, then detaches the latency probe, whose
 * result is merged only while its sequence number is still the newest. Both stages copy m_state,
 * change the copy and hand it to setState(), which signals only when something differs. A stage
 * that succeeds also writes its text snapshot to two logs.
 */
#include "engine/ops/ops_status.h"

#include "core/log/app_log_queue.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/device/device_info_service.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

// ---- Latency ratings ------------------------------------------------------------------------------------

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

NetworkLatencyRating rateIn(const QList<NetworkLatencyRating> &table, double ms)
{
    // The first row whose bound lies strictly above the latency wins. In the public table 20 ms
    // fails 20 > 20 and takes the row bounded by 50.
    for (const NetworkLatencyRating &row : table) {
        if (row.upperMs > ms)
            return row;
    }
    // Only a latency that is not a number gets past every bound.
    return table.constLast();
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

const QList<NetworkLatencyRating> &NetworkLatencyRating::publicTable()
{
    // Rows must stay in ascending order of bound with the infinite one last, since rateIn() takes
    // the first match and falls back to the last row.
    static const QList<NetworkLatencyRating> table = {
        {20, u"极快"_s, MetricLevel::normal, u"响应几乎无感，体验极佳"_s},
        {50, u"优秀"_s, MetricLevel::normal, u"本地网络状态很好"_s},
        {100, u"良好"_s, MetricLevel::normal, u"网络通畅，满足实时业务"_s},
        {200, u"一般"_s, MetricLevel::warning, u"略有延迟，大批量推送时可能感知"_s},
        {350, u"较差"_s, MetricLevel::warning, u"延迟偏高，建议检查网络"_s},
        {kInfinity, u"极差"_s, MetricLevel::critical, u"延迟严重，可能影响接单与推送"_s},
    };
    return table;
}

const QList<NetworkLatencyRating> &NetworkLatencyRating::lanTable()
{
    // The local scale is much stricter: 30 ms is a warning here (below 50) but normal in the
    // public table. The same ordering rule holds.
    static const QList<NetworkLatencyRating> table = {
        {5, u"极快"_s, MetricLevel::normal, u"局域网响应极快"_s},
        {10, u"优秀"_s, MetricLevel::normal, u"局域网状态很好"_s},
        {20, u"良好"_s, MetricLevel::normal, u"局域网通畅"_s},
        {50, u"一般"_s, MetricLevel::warning, u"局域网略有延迟"_s},
        {100, u"较差"_s, MetricLevel::warning, u"局域网延迟偏高，建议检查网线/交换机"_s},
        {kInfinity, u"极差"_s, MetricLevel::critical, u"局域网延迟严重，可能影响接单"_s},
    };
    return table;
}

NetworkLatencyRating NetworkLatencyRating::classify(double ms)
{
    return rateIn(publicTable(), ms);
}

NetworkLatencyRating NetworkLatencyRating::classifyLan(double ms)
{
    return rateIn(lanTable(), ms);
}

QString NetworkLatencyRating::textForm() const
{
    // QString::number() would print an infinite bound as "inf", so it gets its own spelling.
    const QString bound = std::isinf(upperMs) ? u"Infinity"_s : QString::number(upperMs);
    return u"NetworkLatencyRating("_s + label + u", <"_s + bound + u" ms)"_s;
}

// ---- Folder sizes ---------------------------------------------------------------------------------------

QString DirSizeEntry::formatBytes(qint64 bytes)
{
    // Zero and negative sums end here, so the loop below works on positive values only.
    if (bytes < 1)
        return u"0 B"_s;
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int i = 0;
    // The limit of 4 keeps the index inside units, so sizes past the last unit keep growing in TB.
    // 1536 bytes take one step to 1.5 and print as "1.5 KB"; 153600 bytes reach 150, which is no
    // longer below 100 and loses the decimal.
    while (v >= 1024 && i < 4) {
        v /= 1024;
        ++i;
    }
    const int decimals = i > 0 && v < 100 ? 1 : 0;
    return fixed(v, decimals) + u' ' + QString::fromLatin1(units[i]);
}

DirSizeEntry DirectorySizeProbe::probeDir(const QString &label, const QString &path)
{
    DirSizeEntry entry{label, 0, 0, {}};
    // A missing folder gives a zero entry under its own label, just like an empty one; it is not
    // an error.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return entry;
    // The iterator leaves out hidden and system files unless asked, so both flags are needed for a
    // full sum. Content behind links counts here, whereas probeFilesBySuffix() does not follow
    // them.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (!file.exists())
            continue; // gone or unreadable: left out of the sum
        entry.bytes += file.size();
        ++entry.fileCount;
    }
    return entry;
}

DirSizeEntry DirectorySizeProbe::probeFilesBySuffix(const QString &path)
{
    DirSizeEntry entry{u"数据库 (database)"_s, 0, 0, {}};
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return entry;
    static const QStringList suffixes = {u".db"_s, u".db-wal"_s, u".db-shm"_s};
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString filePath = it.next();
        // Only the comparison uses the lower-cased path, so "DATA.DB" matches; the file itself is
        // opened under its real name, which matters where paths are case-sensitive.
        const QString lower = filePath.toLower();
        for (const QString &suffix : suffixes) {
            if (!lower.endsWith(suffix))
                continue;
            const QFileInfo file(filePath);
            if (file.exists()) {
                entry.bytes += file.size();
                ++entry.fileCount;
                // QFileInfo caches what it has read, so the child and the sum show the same size
                // even if the database grows meanwhile.
                entry.children.append(DirSizeEntry{file.fileName(), file.size(), 1, {}});
            }
            break;
        }
    }
    return entry;
}

OpsStorageSnapshot DirectorySizeProbe::probeAll(const QString &crashDir, const QString &dbDir, const QString &logDir)
{
    // A thrown failure costs only that folder's figures and leaves an entry with the shorter
    // fallback label. A folder that does not exist throws nothing and keeps the full label.
    auto guarded = [](const QString &label, const QString &fallback, const QString &path) {
        try {
            return probeDir(label, path);
        } catch (...) {
            return DirSizeEntry{fallback, 0, 0, {}};
        }
    };
    OpsStorageSnapshot snapshot;
    snapshot.crash = guarded(u"崩溃日志 (crash)"_s, u"崩溃日志"_s, crashDir);
    snapshot.logs = guarded(u"运行日志 (logs)"_s, u"运行日志"_s, logDir);
    // Not guarded: an exception here leaves probeAll() and ends up as the error of refresh().
    snapshot.database = probeFilesBySuffix(dbDir);
    return snapshot;
}

// ---- The holder -----------------------------------------------------------------------------------------

OpsAssistantNotifier::OpsAssistantNotifier(merrow::DeviceInfoService &device, AppLogQueue &logQueue,
                                           merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_logQueue(logQueue)
    , m_clock(clock)
{ }

void OpsAssistantNotifier::setState(OpsAssistantState state)
{
    // An equal state is dropped without a signal, so listeners are not woken for nothing.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

merrow::Task<void> OpsAssistantNotifier::refresh()
{
    // isLoading is raised below before the first co_await, so a second call made during the wait
    // sees it and leaves.
    if (m_state.isLoading)
        co_return;
    QPointer<OpsAssistantNotifier> self(this);
    // Numbers this collection. fillNetworkLatency() compares its number with the member after its
    // wait and so recognises a result that has been overtaken.
    const int seq = ++m_refreshSeq;
    OpsAssistantState loading = m_state;
    loading.isLoading = true;
    loading.error.reset();
    setState(std::move(loading));
    try {
        const merrow::DeviceInfo device = co_await m_device.collectAllFast();
        if (!self)
            co_return;
        const QString crashDir = merrow::CrashFileWriter::cachedCrashDir();
        std::optional<QString> logDir;
        if (const auto logs = merrow::ToolkitBridge::logDirProvider())
            logDir = co_await logs->logDirPath();
        QString dbDir;
        if (const auto databases = merrow::ToolkitBridge::dbPathProvider())
            dbDir = co_await databases->basePath();
        // One check covers both provider awaits above, because nothing between them touches a
        // member. It must come before m_state is read.
        if (!self)
            co_return;
        // Sizes are measured only when there is a log folder provider; otherwise the figures of
        // the previous collection stay.
        std::optional<OpsStorageSnapshot> storage = m_state.storage;
        if (logDir)
            storage = DirectorySizeProbe::probeAll(crashDir.isEmpty() ? u"未初始化"_s : crashDir, dbDir, *logDir);
        OpsAssistantState done = m_state;
        done.device = device;
        done.storage = storage;
        done.isLoading = false;
        // Set in the same state that delivers the device, so listeners never see the new device
        // without knowing that its latencies are still outstanding.
        done.networkLatencyPending = true;
        done.lastUpdated = m_clock.now();
        done.error.reset();
        setState(std::move(done));
        logSnapshot(device, storage);
    } catch (...) {
        if (!self)
            co_return;
        // Only the flag and the error change. The device, sizes and time already held stay visible
        // beside the error, and the co_return below keeps the latency probe from starting.
        OpsAssistantState failed = m_state;
        failed.isLoading = false;
        failed.error = merrow::exceptionText(std::current_exception());
        setState(std::move(failed));
        co_return;
    }
    // Detached, so refresh() ends with the first stage and does not wait for the pings. What the
    // probe throws goes to the handler given here.
    merrow::runDetached(fillNetworkLatency(seq), merrow::logErrors(u"[运维助手] 网络延迟探测"_s));
}

merrow::Task<void> OpsAssistantNotifier::fillNetworkLatency(int seq)
{
    QPointer<OpsAssistantNotifier> self(this);
    merrow::NetworkLatencyResult r;
    try {
        r = co_await m_device.network().pingLatencies();
    } catch (...) {
        // A failed probe only lowers the flag and leaves the device as it is. The sequence check
        // keeps an old failure from ending the wait of a newer collection.
        if (self && m_refreshSeq == seq) {
            OpsAssistantState s = m_state;
            s.networkLatencyPending = false;
            setState(std::move(s));
        }
        co_return;
    }
    // A newer collection started meanwhile: its own probe writes.
    if (!self || m_refreshSeq != seq || !m_state.device)
        co_return;
    // The gateway's figure is preferred as the general network latency: gateway 3 ms and DNS 40 ms
    // give 3, no gateway gives 40, and neither leaves it empty.
    const std::optional<double> network = r.gatewayMs ? r.gatewayMs : r.publicDnsMs;
    OpsAssistantState s = m_state;
    s.device = s.device->copyWithLatency(r.gatewayMs, r.gatewayTarget, network, r.publicDnsMs);
    s.networkLatencyPending = false;
    // Passed as a copy, because the log line below still needs s. It is the second snapshot of
    // this collection, now with latencies.
    setState(s);
    logSnapshot(*s.device, s.storage);
}

QString OpsAssistantNotifier::snapshotText(const merrow::DeviceInfo &d,
                                           const std::optional<OpsStorageSnapshot> &storage)
{
    // The system fields are plain strings that may be empty, while the addresses above them are
    // optionals, hence two ways to arrive at the dash.
    auto orDash = [](const QString &text) { return text.isEmpty() ? u"-"_s : text; };
    QString t;
    auto line = [&t](const QString &text) { t += text + u'\n'; };
    line(u"【运维助手 - 设备信息快照】"_s);
    line(u"设备型号: "_s + d.modelName);
    line(u"厂商: "_s + d.manufacturer);
    line(u"设备类型: "_s + d.deviceType);
    line(u"IP地址: "_s + d.ipAddress.value_or(u"-"_s));
    line(u"MAC地址: "_s + d.macAddress.value_or(u"-"_s));
    line(u"系统版本: "_s + orDash(d.system.osFullName));
    line(u"架构: "_s + orDash(d.system.osArchitecture));
    line(u"主机名: "_s + orDash(d.system.hostname));
    // Bytes are divided by 1048576 and rounded to whole numbers: 4294967296 bytes print as 4096.
    line(u"内存占用: "_s + fixed(d.memory.usagePercent, 0) + u"% ("_s + fixed(double(d.memory.usedBytes) / 1048576, 0)
         + u'/' + fixed(double(d.memory.totalBytes) / 1048576, 0) + u" MB)"_s);
    // A load of 12.4 on 4 physical and 8 logical cores reads "12% (4P/8L)"; without a load, "N/A"
    // takes the place of the percentage. The clock is added only when there is a text for it.
    QString cpu = u"CPU负载: "_s + (d.cpu.loadPercent ? fixed(*d.cpu.loadPercent, 0) + u'%' : u"N/A"_s) + u" ("_s
        + QString::number(d.cpu.physicalCores) + u"P/"_s + QString::number(d.cpu.logicalCores) + u"L)"_s;
    if (const std::optional<QString> clock = d.cpu.maxClockText())
        cpu += u" 主频="_s + *clock;
    line(cpu);
    if (!d.disks.isEmpty()) {
        QStringList disks;
        for (const merrow::DiskInfo &disk : d.disks)
            disks.append(disk.path + u' ' + fixed(disk.usagePercent, 0) + u"%(剩"_s + disk.freeGB() + u"GB)"_s);
        line(u"磁盘: "_s + disks.join(u", "_s));
    }
    // The wording covers two cases, since the snapshot of the first stage is written before the
    // gateway has been probed.
    if (!d.gatewayLatencyMs) {
        line(u"局域网延迟: 网关不可达/未探测"_s);
    } else {
        QString lan = u"局域网延迟: "_s + fixed(*d.gatewayLatencyMs, 1) + u" ms"_s;
        if (d.gatewayTarget)
            lan += u'(' + *d.gatewayTarget + u')';
        // The rating uses the unrounded value: 9.96 ms prints as "10.0 ms" but still falls below
        // the bound of 10.
        line(lan + u"（"_s + NetworkLatencyRating::classifyLan(*d.gatewayLatencyMs).label + u"）"_s);
    }
    if (!d.publicDnsLatencyMs)
        line(u"公网延迟: 无公网"_s);
    else
        line(u"公网延迟: "_s + fixed(*d.publicDnsLatencyMs, 1) + u" ms（"_s
             + NetworkLatencyRating::classify(*d.publicDnsLatencyMs).label + u"）"_s);
    if (!d.networkInterfaces.isEmpty()) {
        QStringList nics;
        for (const merrow::NetworkInterfaceInfo &nic : d.networkInterfaces)
            nics.append(nic.name + u": "_s + nic.addresses.join(u", "_s));
        line(u"网卡: "_s + nics.join(u"; "_s));
    }
    // The size lines, total included, are left out when no measurement has been made yet.
    if (storage) {
        line(u"存储(crash): "_s + storage->crash.sizeLabel());
        line(u"存储(logs): "_s + storage->logs.sizeLabel());
        line(u"存储(database): "_s + storage->database.sizeLabel());
        line(u"存储合计: "_s + storage->totalLabel());
    }
    return t;
}

void OpsAssistantNotifier::logSnapshot(const merrow::DeviceInfo &device,
                                       const std::optional<OpsStorageSnapshot> &storage)
{
    // The text is built once, so the queue and the log service record the same snapshot.
    const QString text = snapshotText(device, storage);
    const QString message = u"运维助手设备信息"_s;
    m_logQueue.info(message, text, u"OpsAssistant"_s);
    Json data = Json::object();
    data["screen"] = "OpsAssistant";
    data["snapshot"] = text;
    merrow::LogService::instance().info(message, std::move(data), merrow::LogType::operation);
}

} // namespace kds
