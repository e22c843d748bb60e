/*
 * Assembles one snapshot of the machine from a device identity plus fresh readings of hardware,
 * address, latency and screens, and writes a summary of it to the log. The identity is read from a
 * JSON text in the preferences as long as the application version stored with it matches the
 * running one. Otherwise it is derived from the machine identifier, or from time and randomness
 * when that fails, and stored again. Both routes meet in build, which merges the parts into a
 * DeviceInfo. The logger asks for its snapshot through the same cached route, so logging can
 * itself fill the cache.
 */
#include "device_info_service.h"

#include "linux_sources.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/platform/command_runner.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/system_services.h"
#include "merrow/utils/clock.h"
#include "windows_output_parsers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <stdexcept>

namespace merrow {

namespace {

// Derives from std::runtime_error so that the std::exception handler in collectIdentity catches it
// and switches to the fallback.
struct IdentityFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A missing key and a JSON null both give none, which matches cacheIdentity writing null for
// absent values. A value that is not text goes through jsonTextForm instead of being rejected.
std::optional<QString> optText(const Json &map, const char *key)
{
    const Json *v = jsonFind(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    return jsonTextForm(*v);
}

// Both identity routes use this, so the OS name stays the same whether or not the machine
// identifier could be read.
QString platformOs(DeviceEnvironment &env)
{
    return env.platform() == DevicePlatform::windows ? QStringLiteral("windows") : QStringLiteral("linux");
}

// The four vendor and model queries, in order; the wmic ones only while a value is missing.
struct VendorModelQuery
{
    CommandRequest request;
    // Skips the query only when vendor and model are both known; with just one of them found it
    // still runs.
    bool onlyWhenMissing;
    // Turns the command output into an optional vendor and an optional model; either may be
    // absent.
    std::function<winparse::VendorModel(const QString &)> parse;
};

QList<VendorModelQuery> vendorModelQueries()
{
    // The limit applies to each request by itself. The queries run one after another, so slow
    // commands add up.
    const qint64 limit = collector_limits::vendorModelMs;
    // -NonInteractive makes PowerShell fail instead of waiting for an answer nobody can give.
    auto ps = [limit](const QString &command) {
        return CommandRequest{
            QStringLiteral("powershell"),
            {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"), command},
            limit};
    };
    // The header is a regular expression, not literal text, because the gaps between columns vary.
    // It is captured by value since the returned parser outlives this call.
    auto wmicTable = [](QString header) {
        return [header](const QString &output) { return winparse::parseWmicVendorModel(output, header); };
    };
    // Order is priority: vendorAndModel keeps the first usable value. The scripts print fields
    // split by bars, with those after the first in brackets, so vendor Acme, name X1 and version 2
    // come out as "Acme|(X1)|(2)". Each script must stay in step with the parser beside it.
    return {
        {ps(QStringLiteral("Get-CimInstance Win32_ComputerSystemProduct | ForEach-Object { "
                           "\"$($_.Vendor)|($($_.Name))|($($_.Version))\" }")),
         false, winparse::parseProductCim},
        {ps(QStringLiteral(
             "Get-CimInstance Win32_ComputerSystem | ForEach-Object { \"$($_.Manufacturer)|($($_.Model))\" }")),
         false, winparse::parseSystemCim},
        {CommandRequest{QStringLiteral("wmic"),
                        {QStringLiteral("csproduct"), QStringLiteral("get"), QStringLiteral("Vendor,Name,Version")},
                        limit},
         true, wmicTable(QStringLiteral("Vendor\\s+Name\\s+Version"))},
        {CommandRequest{QStringLiteral("wmic"),
                        {QStringLiteral("computersystem"), QStringLiteral("get"), QStringLiteral("Manufacturer,Model")},
                        limit},
         true, wmicTable(QStringLiteral("Manufacturer\\s+Model"))},
    };
}

} // namespace

// The environment and the preferences are held by reference and must outlive the service. The
// collectors are given the same environment, so a substitute environment reaches them too.
DeviceInfoService::DeviceInfoService(DeviceEnvironment &env, PreferencesStore &preferences)
    : m_env(env)
    , m_preferences(preferences)
    , m_cpu(env)
    , m_memory(env)
    , m_disks(env)
    , m_gpus(env)
    , m_screens(env)
    , m_system(env)
    , m_mac(env)
    , m_network(env)
{ }

// Sixteen hexadecimal digits are the first 8 of the 32 digest bytes. Changing the length or the
// encoding would give known machines a new device id, and readCachedIdentity cuts stored ids to
// the same length.
QString DeviceInfoService::hashId(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// Doubles as the key that decides whether a cached identity is still valid. A missing build number
// counts as 0, so version 1.2.3 alone gives "1.2.3+0", and a new build number is enough to change
// the text.
std::optional<QString> DeviceInfoService::appVersion() const
{
    const PackageInfo p = m_env.packageInfo();
    if (!p.version)
        return std::nullopt;
    return *p.version + u'+' + p.buildNumber.value_or(QStringLiteral("0"));
}

// For display only. Unlike appVersion it replaces an unknown version with fixed text, so it must
// not be used to judge the cache.
QString DeviceInfoService::appVersionLabel() const
{
    const PackageInfo p = m_env.packageInfo();
    if (!p.version)
        return QStringLiteral("1.0.0(build 0)");
    return *p.version + QStringLiteral("(build ") + p.buildNumber.value_or(QStringLiteral("0")) + u')';
}

merrow::Task<DeviceInfo> DeviceInfoService::collectAll()
{
    std::optional<DeviceIdentity> cached = readCachedIdentity();
    // No usable cache means a full collection, which also writes the cache for the next call.
    if (!cached)
        co_return co_await collectForced(false);
    co_return co_await collectWithIdentity(*cached, false);
}

merrow::Task<DeviceInfo> DeviceInfoService::collectAllFast()
{
    // Follows the same cache rule as collectAll; the flag passed on leaves out only the pings.
    std::optional<DeviceIdentity> cached = readCachedIdentity();
    if (!cached)
        co_return co_await collectForced(true);
    co_return co_await collectWithIdentity(*cached, true);
}

// The identity is taken by value so that the coroutine frame owns a copy across its suspensions.
// Its MAC address is the cached one, while host name, IP address and hardware are read anew.
merrow::Task<DeviceInfo> DeviceInfoService::collectWithIdentity(DeviceIdentity identity, bool skipLatency)
{
    const Hardware hardware = co_await collectHardware();
    const std::optional<QString> ip = co_await m_network.getMainIp();
    // Stays empty when pings are skipped, and build then leaves the latency fields untouched.
    std::optional<NetworkLatencyResult> latency;
    if (!skipLatency)
        latency = co_await m_network.pingLatencies();
    const QList<ScreenInfo> screens = co_await m_screens.collect();
    co_return build(identity, hardware, ip, latency, screens);
}

merrow::Task<DeviceInfo> DeviceInfoService::collectForced(bool skipLatency)
{
    // The four parts run side by side.
    auto identityTask = collectIdentity();
    auto hardwareTask = collectHardware();
    auto macTask = m_mac.get();
    auto ipTask = m_network.getMainIp();
    // All four tasks exist before the first await, so the order of these awaits does not decide
    // when the work begins. A failed identity lookup does not surface here, because
    // collectIdentity turns it into a fallback.
    DeviceIdentity identity = co_await identityTask;
    const Hardware hardware = co_await hardwareTask;
    const QString mac = co_await macTask;
    const std::optional<QString> ip = co_await ipTask;
    std::optional<NetworkLatencyResult> latency;
    // The pings start only after the four parts above have finished, not beside them.
    if (!skipLatency)
        latency = co_await m_network.pingLatencies();
    // collectIdentity leaves the MAC address unset, so it has to be filled in before the identity
    // is cached. Otherwise later snapshots built from the cache would have none.
    identity.macAddress = mac.isEmpty() ? std::nullopt : std::optional<QString>(mac);
    // A fallback identity is stored too. Its id contains a random part, so the stored copy is what
    // keeps it the same across later calls.
    cacheIdentity(identity);
    const QList<ScreenInfo> screens = co_await m_screens.collect();
    co_return build(identity, hardware, ip, latency, screens);
}

// Merges finished parts without asking the machine for anything, so cached and forced collections
// produce the same layout.
DeviceInfo DeviceInfoService::build(const DeviceIdentity &identity, const Hardware &hardware,
                                    const std::optional<QString> &ip,
                                    const std::optional<NetworkLatencyResult> &latency,
                                    const QList<ScreenInfo> &screens)
{
    DeviceInfo info;
    info.deviceId = identity.deviceId;
    // An empty address, which may also come from the cache, is turned into none so that readers
    // have one absent form to handle.
    info.macAddress = identity.macAddress && !identity.macAddress->isEmpty() ? identity.macAddress : std::nullopt;
    info.deviceName = hardware.hostname;
    info.ipAddress = ip;
    info.os = identity.os;
    info.osVersion = identity.osVersion;
    info.romVersion = identity.romVersion;
    info.apiLevel = identity.apiLevel;
    info.manufacturer = identity.manufacturer;
    info.modelName = identity.modelName;
    // The vendor repeats the manufacturer; there is no separate source for it.
    info.deviceVendor = identity.manufacturer;
    info.deviceType = identity.deviceType;
    info.disks = hardware.disks;
    info.memory = hardware.memory;
    info.cpu = hardware.cpu;
    info.system = hardware.system;
    info.networkInterfaces = hardware.networkInterfaces;
    if (latency) {
        info.gatewayLatencyMs = latency->gatewayMs;
        info.publicDnsLatencyMs = latency->publicDnsMs;
        info.gatewayTarget = latency->gatewayTarget;
        // The single latency figure prefers the gateway and uses the public DNS value only when
        // the gateway gave none: no gateway value and 12 ms for DNS gives 12.
        info.networkLatencyMs = latency->gatewayMs ? latency->gatewayMs : latency->publicDnsMs;
    }
    info.gpus = hardware.gpus;
    info.screens = screens;
    return info;
}

// Creates the six collector tasks first and awaits them afterwards, so awaiting one does not hold
// back the creation of the next. An exception from a collector is not caught here and reaches the
// caller.
merrow::Task<DeviceInfoService::Hardware> DeviceInfoService::collectHardware()
{
    auto systemTask = m_system.collect();
    auto disksTask = m_disks.collect();
    auto memoryTask = m_memory.collect();
    auto cpuTask = m_cpu.collect();
    auto interfacesTask = m_network.collect();
    auto gpusTask = m_gpus.collect();
    Hardware h;
    h.system = co_await systemTask;
    h.disks = co_await disksTask;
    h.memory = co_await memoryTask;
    h.cpu = co_await cpuTask;
    h.networkInterfaces = co_await interfacesTask;
    h.gpus = co_await gpusTask;
    // The host name is part of the system reading, so this copy must come after that task has been
    // awaited.
    h.hostname = h.system.hostname;
    co_return h;
}

// Logs a std::exception from the regular route and goes on with the fallback, so callers still
// receive an identity with a device id.
merrow::Task<DeviceIdentity> DeviceInfoService::collectIdentity()
{
    try {
        co_return co_await systemIdentity();
    } catch (const std::exception &e) {
        ToolkitBridge::logger()->warning(QStringLiteral("[DeviceInfo] MachineIdentity 采集失败，使用兜底方案: ")
                                         + QString::fromUtf8(e.what()));
    }
    co_return fallbackIdentity();
}

merrow::Task<DeviceIdentity> DeviceInfoService::systemIdentity()
{
    MachineIdentity &machine = m_env.machineIdentity();
    // Trimmed before hashing, since a stray newline or space would otherwise produce a different
    // device id for the same machine.
    const QString machineId = machine.machineId().trimmed();
    // No machine identifier is a failure: the hash of the empty text would be shared by every such machine.
    if (machineId.isEmpty())
        throw IdentityFailure("machine identifier is empty");
    DeviceIdentity identity;
    identity.deviceId = hashId(machineId);
    // Gives text such as "23H2 (22631)". osText later picks out the digits in the brackets, so
    // this form must be kept.
    identity.osVersion = machine.releaseId() + QStringLiteral(" (") + machine.buildNumber() + u')';
    const auto [vendor, model] = co_await vendorAndModel();
    // vendorAndModel reports "not found" as empty text; the visible word is put in here. The ROM
    // version, API level and MAC address stay unset.
    identity.manufacturer = vendor.isEmpty() ? QStringLiteral("Unknown") : vendor;
    identity.modelName = model.isEmpty() ? QStringLiteral("Unknown") : model;
    identity.os = platformOs(m_env);
    identity.deviceType = QStringLiteral("desktop");
    co_return identity;
}

// Finds vendor and model independently, so the two may come from different sources. Empty text in
// the result means that no source gave a usable value.
merrow::Task<std::pair<QString, QString>> DeviceInfoService::vendorAndModel()
{
    // The raw pair keeps the first value seen even if it is a placeholder, and serves only the
    // warning below. The other pair holds values that may be returned.
    std::optional<QString> vendor, model, rawVendor, rawModel;
    // Earlier finds are never overwritten. If the first source offers a placeholder vendor and
    // model X1, the model is settled, rawVendor keeps the placeholder, and vendor stays open for
    // the next source.
    auto offer = [&](const winparse::VendorModel &found) {
        if (found.vendor && !rawVendor)
            rawVendor = found.vendor;
        if (found.model && !rawModel)
            rawModel = found.model;
        if (!vendor && found.vendor && !winparse::isBiosPlaceholder(*found.vendor))
            vendor = found.vendor;
        if (!model && found.model && !winparse::isBiosPlaceholder(*found.model))
            model = found.model;
    };
    if (m_env.platform() == DevicePlatform::windows) {
        for (const VendorModelQuery &query : vendorModelQueries()) {
            // Checked again before each query, because the previous one may have filled the gap.
            // The two PowerShell queries are not marked this way and run regardless.
            if (query.onlyWhenMissing && vendor && model)
                continue;
            const CommandResult r = co_await m_env.runner().run(query.request);
            // A failed command contributes nothing and is not an error; the next query still gets
            // its turn.
            if (r.succeeded())
                offer(query.parse(r.output));
        }
    } else {
        // An unreadable file arrives as empty bytes and becomes none, so it does not count as a
        // found value. Trimming removes the line end that such files carry.
        auto dmi = [this](const char *name) -> std::optional<QString> {
            const QString v =
                QString::fromUtf8(m_env.readFile(QStringLiteral("/sys/class/dmi/id/") + QLatin1String(name))).trimmed();
            return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
        };
        offer({dmi("sys_vendor"), dmi("product_name")});
    }
    // Without a DMI table (a virtual machine or a container) Linux names no maker: nothing is wrong there.
    if (!vendor && !model && m_env.platform() != DevicePlatform::windows)
        ToolkitBridge::logger()->debug(QStringLiteral("[DeviceInfo] DMI 未提供厂商/型号，将显示为 Unknown"),
                                       std::nullopt);
    else if (!vendor && !model)
        ToolkitBridge::logger()->warning(
            QStringLiteral("[DeviceInfo] WMI 未取到厂商/型号（组装机 BIOS 常返回占位符如 \"To be filled by O.E.M.\"），"
                           "将显示为 Unknown。原始: vendor=")
            + rawVendor.value_or(QStringLiteral("null")) + QStringLiteral(" model=")
            + rawModel.value_or(QStringLiteral("null")));
    // An absent value leaves as empty text, which systemIdentity replaces with "Unknown".
    co_return std::pair<QString, QString>{vendor.value_or(QString()), model.value_or(QString())};
}

// Needs neither the machine identifier nor a command, so it works when those sources fail. Each
// call yields a new id; only caching makes it last.
DeviceIdentity DeviceInfoService::fallbackIdentity() const
{
    // Used twice in the seed: 1700000000123456 microseconds appears as 1700000000123 milliseconds
    // and again in full in base 36, followed by 64 random bits.
    const qint64 micros = m_env.clock().nowMicros();
    // Time and a random part: two machines that fall back at the same moment still differ.
    const QString seed = QStringLiteral("fallback-") + QString::number(micros / 1000) + u'-'
        + QString::number(micros, 36) + u'-' + QString::number(QRandomGenerator::system()->generate64(), 36);
    DeviceIdentity identity;
    identity.deviceId = hashId(seed);
    identity.os = platformOs(m_env);
    // Release and build number come from the machine identity that has just failed, so the
    // environment's own version text stands in for them.
    identity.osVersion = m_env.osVersionText();
    identity.manufacturer = QStringLiteral("Unknown");
    identity.modelName = QStringLiteral("Unknown");
    identity.deviceType = QStringLiteral("desktop");
    return identity;
}

// The keys written here must match those in readCachedIdentity. Absent optional values are stored
// as null, which reads back as none.
void DeviceInfoService::cacheIdentity(const DeviceIdentity &identity)
{
    Json cache = Json::object();
    const std::optional<QString> version = appVersion();
    // An unknown version is stored as null, and such an entry is never accepted on reading, so the
    // identity is collected again next time.
    cache["appVersion"] = version ? Json(*version) : Json(nullptr);
    cache["deviceId"] = identity.deviceId;
    cache["os"] = identity.os;
    cache["osVersion"] = identity.osVersion;
    cache["romVersion"] = identity.romVersion ? Json(*identity.romVersion) : Json(nullptr);
    cache["apiLevel"] = identity.apiLevel ? Json(*identity.apiLevel) : Json(nullptr);
    cache["manufacturer"] = identity.manufacturer;
    cache["modelName"] = identity.modelName;
    cache["deviceType"] = identity.deviceType;
    cache["macAddress"] =
        identity.macAddress && !identity.macAddress->isEmpty() ? Json(*identity.macAddress) : Json(nullptr);
    const auto logger = ToolkitBridge::logger();
    // A failed write is logged and otherwise ignored: the current snapshot is still complete, and
    // only the reuse of the identity is lost.
    if (!m_preferences.setString(QString::fromLatin1(identityKey), jsonDump(cache))) {
        logger->warning(QStringLiteral("[DeviceInfo] 缓存写入失败: ") + m_preferences.lastError());
        return;
    }
    // Only the first 8 of the 16 id digits go into this message.
    logger->info(QStringLiteral("[DeviceInfo] 身份信息已缓存: deviceId=") + identity.deviceId.left(8)
                 + QStringLiteral("..."));
}

// Returns none for an absent, malformed or outdated entry, and the callers answer each case with a
// forced collection. The entry is not deleted; that collection writes over it.
std::optional<DeviceIdentity> DeviceInfoService::readCachedIdentity()
{
    const std::optional<QString> stored = m_preferences.getString(QString::fromLatin1(identityKey));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const std::optional<Json> parsed = jsonParse(*stored);
    // Valid JSON of another kind, such as an array or a number, is refused as well, because the
    // lookups below expect an object.
    if (!parsed || !parsed->is_object()) {
        ToolkitBridge::logger()->warning(QStringLiteral("[DeviceInfo] 缓存读取失败: not a JSON object"));
        return std::nullopt;
    }
    const Json &map = *parsed;
    const std::optional<QString> storedVersion = optText(map, "appVersion");
    const std::optional<QString> current = appVersion();
    // Both versions must be known and equal. An entry stored under "1.2.3+45" is dropped when
    // "1.2.3+46" runs, and an unknown version on either side also counts as a mismatch.
    if (!storedVersion || !current || *storedVersion != *current)
        return std::nullopt;
    DeviceIdentity identity;
    identity.deviceId = optText(map, "deviceId").value_or(QString()).left(16);
    identity.os = optText(map, "os").value_or(QString());
    identity.osVersion = optText(map, "osVersion").value_or(QString());
    identity.romVersion = optText(map, "romVersion");
    const Json *api = jsonFind(map, "apiLevel");
    // Only an integer is accepted; null, text or a fraction leaves the API level unset instead of
    // making the conversion throw.
    if (api && api->is_number_integer())
        identity.apiLevel = api->get<qint64>();
    identity.manufacturer = optText(map, "manufacturer").value_or(QString());
    identity.modelName = optText(map, "modelName").value_or(QString());
    identity.deviceType = optText(map, "deviceType").value_or(QString());
    identity.macAddress = optText(map, "macAddress");
    // An identity that fell back to the host name as its model is collected again.
    if (identity.manufacturer == u"Unknown" && !identity.modelName.isEmpty()
        && identity.modelName == m_env.platformHostName())
        return std::nullopt;
    return identity;
}

// ---- Summary log ---------------------------------------------------------------------------------------

DeviceInfoLogger::DeviceInfoLogger(DeviceInfoService &service)
    : m_service(service)
{ }

// An unlisted type is returned unchanged, so a new kind of device still shows up in the log under
// its raw name.
QString DeviceInfoLogger::typeText(const QString &deviceType)
{
    if (deviceType == u"phone")
        return QStringLiteral("手机");
    if (deviceType == u"tablet")
        return QStringLiteral("平板");
    if (deviceType == u"desktop")
        return QStringLiteral("桌面(PC)");
    if (deviceType == u"tv")
        return QStringLiteral("电视");
    if (deviceType == u"auto")
        return QStringLiteral("车载");
    return deviceType;
}

// Combines two sources: "Windows%2011" with version "23H2 (22631)" gives "Windows 11 (22631)".
QString DeviceInfoLogger::osText(const QString &osFullName, const QString &osVersion)
{
    QString name = QUrl::fromPercentEncoding(osFullName.toUtf8());
    if (name.isEmpty())
        name = QStringLiteral("Windows");
    // Matches digits alone inside brackets, so "(beta)" adds nothing. Being static, the expression
    // is built once and reused by later calls.
    static const QRegularExpression build(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch m = build.match(osVersion);
    if (m.hasMatch())
        name += QStringLiteral(" (") + m.captured(1) + u')';
    return name;
}

merrow::Task<void> DeviceInfoLogger::log()
{
    const auto logger = ToolkitBridge::logger();
    // Declared outside the try block because the rest of the summary reads it after the collection
    // has succeeded.
    DeviceInfo info;
    try {
        info = co_await m_service.collectAll();
    } catch (const std::exception &e) {
        // Without a snapshot there is nothing to summarise, so the failure is logged and the task
        // ends normally instead of passing the exception on.
        logger->info(QStringLiteral("[DEVICE] 设备信息采集失败: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Absent and empty values look the same in the log, so a field never appears blank.
    auto orDash = [](const std::optional<QString> &v) { return v && !v->isEmpty() ? *v : QStringLiteral("-"); };
    logger->info(QStringLiteral("[DEVICE] 设备信息: 应用版本=") + m_service.appVersionLabel()
                 + QStringLiteral(" deviceId=") + info.deviceId + QStringLiteral(" MAC=") + orDash(info.macAddress)
                 + QStringLiteral(" IP=") + orDash(info.ipAddress) + QStringLiteral(" 厂商=") + info.manufacturer
                 + QStringLiteral(" 型号=") + info.modelName + QStringLiteral(" 类型=") + typeText(info.deviceType)
                 + QStringLiteral(" 系统=") + osText(info.system.osFullName, info.osVersion)
                 + QStringLiteral(" ROM版本=") + orDash(info.romVersion) + QStringLiteral(" API=")
                 + (info.apiLevel ? QString::number(*info.apiLevel) : QStringLiteral("-")) + QStringLiteral(" 主机名=")
                 + orDash(info.deviceName));

    // Asks the environment directly instead of using info.screens. The list is empty without a
    // GUI, and the screen line is then left out.
    const QList<ScreenInfo> views = m_service.environment().windowScreens();
    if (!views.isEmpty()) {
        const ScreenInfo &s = views.first();
        // A ratio of zero or less is treated as 1, which avoids dividing by zero below. For
        // example, 2560 physical pixels at 1.25 are logged as 2048 logical ones.
        const double dpr = s.dpr > 0 ? s.dpr : 1;
        logger->info(QStringLiteral("[DEVICE] 屏幕: 物理=%1x%2px 逻辑=%3x%4 DPR=%5")
                         .arg(s.widthPx)
                         .arg(s.heightPx)
                         .arg(qRound(s.widthPx / dpr))
                         .arg(qRound(s.heightPx / dpr))
                         .arg(QString::number(dpr, 'f', 2)));
    }

    const MemoryInfo &m = info.memory;
    logger->info(QStringLiteral("[DEVICE] 内存: 总量=") + m.totalGB() + QStringLiteral("GB 剩余=") + m.freeGB()
                 + QStringLiteral("GB 已用=") + m.usedGB() + QStringLiteral("GB 使用率=")
                 + QString::number(m.usagePercent, 'f', 1) + QStringLiteral("% 进程占用=") + m.processMB()
                 + QStringLiteral("MB"));
    for (const DiskInfo &d : info.disks)
        logger->info(QStringLiteral("[DEVICE] 磁盘[") + d.path + QStringLiteral("]: 总量=") + d.totalGB()
                     + QStringLiteral("GB 剩余=") + d.freeGB() + QStringLiteral("GB 已用=") + d.usedGB()
                     + QStringLiteral("GB 使用率=") + QString::number(d.usagePercent, 'f', 1) + u'%');

    const CpuInfo &c = info.cpu;
    // Without a clock figure the whole clock field is omitted, whereas an unknown load is shown as
    // a dash.
    const std::optional<QString> clock = c.maxClockText();
    logger->info(QStringLiteral("[DEVICE] CPU: 型号=") + orDash(c.modelName) + QStringLiteral(" 核心数=")
                 + QString::number(c.logicalCores) + u' '
                 + (clock ? QStringLiteral("主频=") + *clock + u' ' : QString()) + QStringLiteral("负载=")
                 + (c.loadPercent ? QString::number(*c.loadPercent, 'f', 1) + u'%' : QStringLiteral("-")));

    const QString appPath = m_service.environment().applicationFilePath();
    if (!appPath.isEmpty()) {
        // Cut at the last separator of the text itself, so that a drive path reads the same everywhere.
        const qsizetype cut = std::max(appPath.lastIndexOf(u'/'), appPath.lastIndexOf(u'\\'));
        // "C:\Tools\app.exe" is cut at index 8 and gives "C:\Tools". A cut of 0, as in "/app", or
        // of -1 for no separator keeps the whole text, since cutting there would leave nothing or
        // has no place to cut.
        const QString folder = cut > 0 ? appPath.left(cut) : appPath;
        const QString drive = DiskCollector::drivePrefix(folder);
        QList<QString> mounts;
        for (const DiskInfo &d : info.disks)
            mounts.append(d.path);
        // Only a folder without a drive prefix needs the mount list. Several mount points can
        // contain the same folder, so the choice is left to mountPointOf instead of a plain prefix
        // test.
        const QString mount = drive.isEmpty() ? linuxparse::mountPointOf(folder, mounts) : QString();
        QString note;
        for (const DiskInfo &d : info.disks) {
            const QString upper = d.path.toUpper();
            // With a drive, the disk path is compared in upper case, so "c:" and "C:" count as the
            // same disk. Without one, the path must equal the chosen mount point exactly, and an
            // empty mount matches no disk.
            const bool holds = drive.isEmpty() ? (!mount.isEmpty() && d.path == mount) : upper.startsWith(drive);
            if (holds) {
                note = QStringLiteral("（该盘剩余=") + d.freeGB() + QStringLiteral("GB / 总量=") + d.totalGB()
                    + QStringLiteral("GB，使用率=") + QString::number(d.usagePercent, 'f', 1) + QStringLiteral("%）");
                // The first matching disk supplies the note. If none matches, the note stays empty
                // and the folder is logged by itself.
                break;
            }
        }
        logger->info(QStringLiteral("[DEVICE] 运行目录: ") + QDir::toNativeSeparators(folder) + note);
    }
}

} // namespace merrow
