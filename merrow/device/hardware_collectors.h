#pragma once

#include "device_records.h"

#include "merrow/core/task.h"
#include <QString>
#include <optional>

namespace merrow {

class DeviceEnvironment;

// Each collector fills one record of the snapshot. On Windows it runs PowerShell CIM queries first,
// wmic or a platform value as fallback, each within a time limit; elsewhere it reads the Linux sources.
// No collector throws: each ends in a default.
namespace collector_limits {
constexpr qint64 cimQueryMs = 8000;
constexpr qint64 processorCounterMs = 6000;
constexpr qint64 vendorModelMs = 5000;
// Queries that would otherwise be waited for as long as they run (wmic fallbacks, whoami, hostname,
// getmac, ipconfig): a command that never answers must not hold the snapshot forever.
constexpr qint64 safetyMs = 10000;
constexpr qint64 pingMs = 5000;
} // namespace collector_limits

class CpuCollector
{
public:
    explicit CpuCollector(DeviceEnvironment &env);
    merrow::Task<CpuInfo> collect();
    // "AMD64-based%20PC" (the processor architecture with "-based PC", percent-encoded).
    std::optional<QString> collectArchitecture() const;

private:
    merrow::Task<CpuInfo> collectWindows(std::optional<QString> architecture);
    CpuInfo collectLinux(std::optional<QString> architecture) const;
    DeviceEnvironment &m_env;
};

class MemoryCollector
{
public:
    explicit MemoryCollector(DeviceEnvironment &env);
    merrow::Task<MemoryInfo> collect();

private:
    MemoryInfo record(qint64 totalBytes, qint64 freeBytes) const;
    DeviceEnvironment &m_env;
};

class DiskCollector
{
public:
    explicit DiskCollector(DeviceEnvironment &env);
    merrow::Task<QList<DiskInfo>> collect();

    // The drive of a program path: up to and including its first ":" (not the first character), upper
    // case; "" when there is none.
    static QString drivePrefix(const QString &path);

private:
    DeviceEnvironment &m_env;
};

class GpuCollector
{
public:
    explicit GpuCollector(DeviceEnvironment &env);
    merrow::Task<QList<GpuInfo>> collect();

private:
    DeviceEnvironment &m_env;
};

class ScreenCollector
{
public:
    explicit ScreenCollector(DeviceEnvironment &env);
    merrow::Task<QList<ScreenInfo>> collect();

private:
    DeviceEnvironment &m_env;
};

class SystemCollector
{
public:
    explicit SystemCollector(DeviceEnvironment &env);
    merrow::Task<SystemInfo> collect();

    // The local offset as hours ":" minutes ":" seconds "." microseconds (8:00:00.000000 for UTC+8).
    static QString offsetText(int offsetSeconds);

private:
    merrow::Task<QString> hostName();
    merrow::Task<QString> architecture();
    merrow::Task<std::optional<QString>> vendor();
    merrow::Task<QString> osFullName();
    DeviceEnvironment &m_env;
};

// The MAC address, asked once per collector (one per process in production) and then kept.
class MacCollector
{
public:
    explicit MacCollector(DeviceEnvironment &env);
    merrow::Task<QString> get();

private:
    DeviceEnvironment &m_env;
    std::optional<QString> m_mac;
};

} // namespace merrow
