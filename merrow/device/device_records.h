#pragma once

#include "merrow/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace merrow {

struct CpuInfo
{
    std::optional<QString> modelName;
    std::optional<QString> architecture;
    int physicalCores = 0;
    int logicalCores = 0;
    std::optional<double> loadPercent; // 0-100
    std::optional<double> loadAverage;
    std::optional<qint64> maxClockMHz;
    QString platform;

    // "2.4 GHz" when the clock is known and above 0.
    std::optional<QString> maxClockText() const;
    Json toJson() const;
    bool operator==(const CpuInfo &) const = default;
};

// Sizes and use of a memory or a disk, and the levels the health screens warn at.
struct UsageFigures
{
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
    qint64 usedBytes = 0;
    double usagePercent = 0; // 0-100

    QString totalGB() const; // bytes / 1073741824 with one decimal
    QString freeGB() const;
    QString usedGB() const;
    bool isCritical() const { return usagePercent >= 95; }
    bool isWarning() const { return usagePercent >= 85; }
    bool isLow() const { return usagePercent >= 75; }
    bool operator==(const UsageFigures &) const = default;

protected:
    void writeSizes(Json &j) const; // totalBytes ... usedGB
    void writeLevels(Json &j) const; // isCritical, isWarning, isLow
};

struct MemoryInfo : UsageFigures
{
    std::optional<qint64> processBytes; // resident memory of this process

    QString totalMB() const;
    QString usedMB() const;
    QString processMB() const; // "N/A" when unknown
    Json toJson() const;
    bool operator==(const MemoryInfo &) const = default;
};

struct DiskInfo : UsageFigures
{
    QString path; // a drive such as "C:" (a mount point elsewhere)
    QString fileSystem;
    bool isSystem = false;
    bool isAppDisk = false;

    Json toJson() const;
    bool operator==(const DiskInfo &) const = default;
};

struct GpuInfo
{
    QString name;
    std::optional<QString> resolution; // "1920x1080"
    std::optional<QString> driverVersion;
    std::optional<qint64> vramBytes;

    QString vramGB() const; // "-" when unknown
    Json toJson() const;
    bool operator==(const GpuInfo &) const = default;
};

struct ScreenInfo
{
    bool isPrimary = false;
    int widthPx = 0; // physical pixels
    int heightPx = 0;
    double dpr = 1;

    QString dprText() const; // "1.50"
    QString physicalResolution() const; // "1920 x 1080"
    Json toJson() const;
    bool operator==(const ScreenInfo &) const = default;
};

// osFullName, osArchitecture, deviceVendor and hostname are held percent-encoded.
struct SystemInfo
{
    QString os;
    QString osVersion;
    QString osFullName;
    QString osArchitecture;
    std::optional<QString> deviceVendor;
    QString hostname;
    QString currentUser;
    std::optional<QString> lastBootTime;
    std::optional<QString> uptime;
    std::optional<qint64> uptimeSeconds;
    QString timezone;
    QString timezoneOffset;
    QString runtimeVersion;
    qint64 pid = 0;
    int numberOfProcessors = 0;
    QString locale;

    Json toJson() const;
    bool operator==(const SystemInfo &) const = default;
};

struct NetworkInterfaceInfo
{
    QString name;
    int index = 0;
    QStringList addresses; // "192.168.1.5 (IPv4)"
    std::optional<QString> mac;

    Json toJson() const;
    bool operator==(const NetworkInterfaceInfo &) const = default;
};

// One snapshot of the machine.
struct DeviceInfo
{
    QString deviceId;
    std::optional<QString> macAddress;
    QString deviceName;
    std::optional<QString> ipAddress;
    QString os;
    QString osVersion;
    std::optional<QString> romVersion;
    std::optional<qint64> apiLevel;
    QString manufacturer;
    QString modelName;
    QString deviceVendor;
    QString deviceType;
    QList<DiskInfo> disks;
    MemoryInfo memory;
    CpuInfo cpu;
    SystemInfo system;
    QList<NetworkInterfaceInfo> networkInterfaces;
    std::optional<double> networkLatencyMs;
    std::optional<double> gatewayLatencyMs;
    std::optional<double> publicDnsLatencyMs;
    std::optional<QString> gatewayTarget;
    QList<GpuInfo> gpus;
    QList<ScreenInfo> screens;

    // The four latency keys appear only when set.
    Json toJson() const;
    // Replaces the latency fields that are given; the others keep their value.
    DeviceInfo copyWithLatency(std::optional<double> gatewayLatencyMs, std::optional<QString> gatewayTarget,
                               std::optional<double> networkLatencyMs, std::optional<double> publicDnsLatencyMs) const;
    bool operator==(const DeviceInfo &) const = default;
};

// bytes / 1073741824 with one decimal.
QString bytesToGB(qint64 bytes);

} // namespace merrow
