#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Pure readers of the Linux files the collectors answer from (/proc, /sys, /etc).
namespace merrow::linuxparse {

struct CpuInfoReadout
{
    std::optional<QString> modelName;
    int logicalProcessors = 0;
    int physicalCores = 0; // distinct (physical id, core id) pairs
    std::optional<qint64> mhz;
};
CpuInfoReadout parseCpuInfo(const QString &procCpuInfo);
// The one-minute load average of /proc/loadavg.
std::optional<double> parseLoadAverage(const QString &procLoadAvg);
// Highest clock in MHz from cpufreq's cpuinfo_max_freq (kHz).
std::optional<qint64> parseMaxFreqKHz(const QString &text);

struct MemInfoReadout
{
    qint64 totalBytes = 0;
    qint64 availableBytes = 0;
};
std::optional<MemInfoReadout> parseMemInfo(const QString &procMemInfo);
// VmRSS of /proc/self/status, in bytes.
std::optional<qint64> parseResidentBytes(const QString &procStatus);

struct MountReadout
{
    QString device;
    QString mountPoint;
    QString fileSystem;
};
// Mounted file systems that hold data (pseudo file systems and snap images left out), in mount order,
// each mount point once.
QList<MountReadout> parseMounts(const QString &procMounts);

// The default route's gateway from /proc/net/route (addresses in little-endian hexadecimal).
std::optional<QString> parseDefaultGateway(const QString &procNetRoute);
// btime of /proc/stat: the boot time.
std::optional<QDateTime> parseBootTime(const QString &procStat);

// The mount point among mountPoints that holds path (the longest prefix), "" when none.
QString mountPointOf(const QString &path, const QList<QString> &mountPoints);

} // namespace merrow::linuxparse
