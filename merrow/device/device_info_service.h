#pragma once

#include "device_environment.h"
#include "device_records.h"
#include "hardware_collectors.h"
#include "network_collector.h"

#include "merrow/core/task.h"
#include <QString>
#include <optional>

namespace merrow {

class PreferencesStore;

// What identifies this device, kept across restarts in the preferences.
struct DeviceIdentity
{
    QString deviceId; // 16 lower-case hexadecimal digits
    QString os;
    QString osVersion;
    std::optional<QString> romVersion;
    std::optional<qint64> apiLevel;
    QString manufacturer;
    QString modelName;
    QString deviceType;
    std::optional<QString> macAddress;

    bool operator==(const DeviceIdentity &) const = default;
};

// Anything that gives a device snapshot (the configuration holder depends on this, tests fake it).
class DeviceInfoSource
{
public:
    virtual ~DeviceInfoSource() = default;
    virtual merrow::Task<DeviceInfo> collectAll() = 0;
};

// Gathers one snapshot of the machine: a stable identity (cached under "merrow_device_identity" and
// collected again after every application update), the hardware and system state, the main IPv4
// address, the latencies and the screens.
class DeviceInfoService final : public DeviceInfoSource
{
public:
    static inline const char *const identityKey = "merrow_device_identity";

    DeviceInfoService(DeviceEnvironment &env, PreferencesStore &preferences);

    // The snapshot with latencies.
    merrow::Task<DeviceInfo> collectAll() override;
    // The snapshot without the four latency fields.
    merrow::Task<DeviceInfo> collectAllFast();
    // "1.2.3(build 45)", "1.0.0(build 0)" when the version is unknown.
    QString appVersionLabel() const;
    // "1.2.3+45", none when the version is unknown.
    std::optional<QString> appVersion() const;

    NetworkCollector &network() { return m_network; }
    DeviceEnvironment &environment() { return m_env; }

    // First 16 characters of the lower-case hexadecimal SHA-256 of the UTF-8 text.
    static QString hashId(const QString &text);

private:
    struct Hardware
    {
        QString hostname;
        QList<DiskInfo> disks;
        MemoryInfo memory;
        CpuInfo cpu;
        SystemInfo system;
        QList<NetworkInterfaceInfo> networkInterfaces;
        QList<GpuInfo> gpus;
    };

    merrow::Task<DeviceInfo> collectForced(bool skipLatency);
    merrow::Task<DeviceInfo> collectWithIdentity(DeviceIdentity identity, bool skipLatency);
    merrow::Task<Hardware> collectHardware();
    merrow::Task<DeviceIdentity> collectIdentity();
    merrow::Task<DeviceIdentity> systemIdentity();
    merrow::Task<std::pair<QString, QString>> vendorAndModel();
    DeviceIdentity fallbackIdentity() const;
    void cacheIdentity(const DeviceIdentity &identity);
    std::optional<DeviceIdentity> readCachedIdentity();
    static DeviceInfo build(const DeviceIdentity &identity, const Hardware &hardware, const std::optional<QString> &ip,
                            const std::optional<NetworkLatencyResult> &latency, const QList<ScreenInfo> &screens);

    DeviceEnvironment &m_env;
    PreferencesStore &m_preferences;
    CpuCollector m_cpu;
    MemoryCollector m_memory;
    DiskCollector m_disks;
    GpuCollector m_gpus;
    ScreenCollector m_screens;
    SystemCollector m_system;
    MacCollector m_mac;
    NetworkCollector m_network;
};

// Writes a summary of the device snapshot to the log, once at toolkit start-up. Never fails.
class DeviceInfoLogger
{
public:
    explicit DeviceInfoLogger(DeviceInfoService &service);
    merrow::Task<void> log();

    // "桌面(PC)" for "desktop", ...
    static QString typeText(const QString &deviceType);
    // The percent-decoded OS name ("Windows" when empty), with " (build)" when osVersion holds one.
    static QString osText(const QString &osFullName, const QString &osVersion);

private:
    DeviceInfoService &m_service;
};

} // namespace merrow
