/*
 * Turns the records of a device snapshot into JSON and short display texts. DeviceInfo nests the
 * JSON of its disks, memory, processor, system, network interfaces, graphics adapters and screens,
 * while the size and level fields shared by memory and disks are written by UsageFigures straight
 * into the object of the derived record. An optional field without a value comes out as null,
 * apart from the latency fields, whose keys are left out. Nothing here asks the machine: the
 * functions read the fields of their record and change none of them.
 */
#include "device_records.h"

namespace merrow {

namespace {
// Null keeps the key in the object, so a reader finds it whether or not the value is known.
template <typename T> Json opt(const std::optional<T> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

template <typename T> Json listJson(const QList<T> &items)
{
    // Starting from an array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const T &item : items)
        list.push_back(item.toJson());
    return list;
}

QString mb(qint64 bytes)
{
    // Rounded to whole units of 1024 x 1024 bytes: 268435456 bytes give "256" and 400000 bytes
    // give "0".
    return QString::number(double(bytes) / 1048576.0, 'f', 0);
}
} // namespace

QString bytesToGB(qint64 bytes)
{
    // 500000000000 bytes give "465.7", because the divisor is 1024 cubed. The decimal sign is a
    // dot whatever the locale.
    return QString::number(double(bytes) / 1073741824.0, 'f', 1);
}

std::optional<QString> CpuInfo::maxClockText() const
{
    // A clock of 0 or less counts as unknown. 2995 MHz gives "3.0 GHz".
    if (!maxClockMHz || *maxClockMHz <= 0)
        return std::nullopt;
    return QString::number(double(*maxClockMHz) / 1000.0, 'f', 1) + QStringLiteral(" GHz");
}

Json CpuInfo::toJson() const
{
    Json j = Json::object();
    j["modelName"] = opt(modelName);
    j["architecture"] = opt(architecture);
    j["physicalCores"] = physicalCores;
    j["logicalCores"] = logicalCores;
    j["loadPercent"] = opt(loadPercent);
    j["loadAverage"] = opt(loadAverage);
    j["maxClockMHz"] = opt(maxClockMHz);
    j["platform"] = platform;
    return j;
}

QString UsageFigures::totalGB() const
{
    return bytesToGB(totalBytes);
}
QString UsageFigures::freeGB() const
{
    return bytesToGB(freeBytes);
}
QString UsageFigures::usedGB() const
{
    return bytesToGB(usedBytes);
}

// Adds to an object the caller has already made. The GB texts are rounded, so arithmetic belongs
// on the byte counts.
void UsageFigures::writeSizes(Json &j) const
{
    j["totalBytes"] = totalBytes;
    j["freeBytes"] = freeBytes;
    j["usedBytes"] = usedBytes;
    j["totalGB"] = totalGB();
    j["freeGB"] = freeGB();
    j["usedGB"] = usedGB();
}

// The levels overlap: 87 percent sets isWarning and isLow, 96 percent sets all three. A reader
// that wants a single level has to test isCritical first.
void UsageFigures::writeLevels(Json &j) const
{
    j["isCritical"] = isCritical();
    j["isWarning"] = isWarning();
    j["isLow"] = isLow();
}

QString MemoryInfo::totalMB() const
{
    return mb(totalBytes);
}
QString MemoryInfo::usedMB() const
{
    return mb(usedBytes);
}
QString MemoryInfo::processMB() const
{
    return processBytes ? mb(*processBytes) : QStringLiteral("N/A");
}

Json MemoryInfo::toJson() const
{
    Json j = Json::object();
    writeSizes(j);
    j["usagePercent"] = usagePercent;
    j["processBytes"] = opt(processBytes);
    j["processMB"] = processMB();
    writeLevels(j);
    return j;
}

Json DiskInfo::toJson() const
{
    Json j = Json::object();
    j["path"] = path;
    j["fileSystem"] = fileSystem;
    writeSizes(j);
    j["usagePercent"] = usagePercent;
    writeLevels(j);
    j["isSystem"] = isSystem;
    j["isAppDisk"] = isAppDisk;
    return j;
}

// Display text; toJson writes vramBytes alone, as null when unknown.
QString GpuInfo::vramGB() const
{
    return vramBytes ? bytesToGB(*vramBytes) : QStringLiteral("-");
}

Json GpuInfo::toJson() const
{
    Json j = Json::object();
    j["name"] = name;
    j["resolution"] = opt(resolution);
    j["driverVersion"] = opt(driverVersion);
    j["vramBytes"] = opt(vramBytes);
    return j;
}

QString ScreenInfo::dprText() const
{
    return QString::number(dpr, 'f', 2);
}

QString ScreenInfo::physicalResolution() const
{
    return QString::number(widthPx) + QStringLiteral(" x ") + QString::number(heightPx);
}

Json ScreenInfo::toJson() const
{
    Json j = Json::object();
    j["isPrimary"] = isPrimary;
    j["widthPx"] = widthPx;
    j["heightPx"] = heightPx;
    j["dpr"] = dpr;
    return j;
}

// The fields held percent-encoded go out as they are, so the reader of the JSON has to decode
// them.
Json SystemInfo::toJson() const
{
    Json j = Json::object();
    j["os"] = os;
    j["osVersion"] = osVersion;
    j["osFullName"] = osFullName;
    j["osArchitecture"] = osArchitecture;
    j["deviceVendor"] = opt(deviceVendor);
    j["hostname"] = hostname;
    j["currentUser"] = currentUser;
    j["lastBootTime"] = opt(lastBootTime);
    j["uptime"] = opt(uptime);
    j["uptimeSeconds"] = opt(uptimeSeconds);
    j["timezone"] = timezone;
    j["timezoneOffset"] = timezoneOffset;
    j["runtimeVersion"] = runtimeVersion;
    j["pid"] = pid;
    j["numberOfProcessors"] = numberOfProcessors;
    j["locale"] = locale;
    return j;
}

Json NetworkInterfaceInfo::toJson() const
{
    Json j = Json::object();
    j["name"] = name;
    j["index"] = index;
    // listJson needs items with a toJson of their own, which plain address texts lack, so the
    // array is filled here.
    Json list = Json::array();
    for (const QString &a : addresses)
        list.push_back(a);
    j["addresses"] = std::move(list);
    j["mac"] = opt(mac);
    return j;
}

Json DeviceInfo::toJson() const
{
    Json j = Json::object();
    j["deviceId"] = deviceId;
    j["manufacturer"] = manufacturer;
    j["modelName"] = modelName;
    j["macAddress"] = opt(macAddress);
    j["deviceName"] = deviceName;
    j["ipAddress"] = opt(ipAddress);
    j["os"] = os;
    j["osVersion"] = osVersion;
    j["romVersion"] = opt(romVersion);
    j["apiLevel"] = opt(apiLevel);
    j["deviceVendor"] = deviceVendor;
    j["deviceType"] = deviceType;
    j["disks"] = listJson(disks);
    j["memory"] = memory.toJson();
    j["cpu"] = cpu.toJson();
    j["system"] = system.toJson();
    j["networkInterfaces"] = listJson(networkInterfaces);
    // A reader has to test these four for presence, not for null as with the other optional
    // values.
    if (networkLatencyMs)
        j["networkLatencyMs"] = *networkLatencyMs;
    if (gatewayLatencyMs)
        j["gatewayLatencyMs"] = *gatewayLatencyMs;
    if (publicDnsLatencyMs)
        j["publicDnsLatencyMs"] = *publicDnsLatencyMs;
    if (gatewayTarget)
        j["gatewayTarget"] = *gatewayTarget;
    j["gpus"] = listJson(gpus);
    j["screens"] = listJson(screens);
    return j;
}

// An argument without a value leaves its field alone, so this cannot clear a latency. Three
// parameters share one type, in the order gateway, network, public DNS; swapped arguments would
// still compile.
DeviceInfo DeviceInfo::copyWithLatency(std::optional<double> gateway, std::optional<QString> target,
                                       std::optional<double> network, std::optional<double> publicDns) const
{
    DeviceInfo c = *this;
    if (gateway)
        c.gatewayLatencyMs = gateway;
    if (target)
        c.gatewayTarget = target;
    if (network)
        c.networkLatencyMs = network;
    if (publicDns)
        c.publicDnsLatencyMs = publicDns;
    return c;
}

} // namespace merrow
