#pragma once

#include "device_records.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Pure readers of the text that Windows commands print (PowerShell CIM queries, wmic, getmac, ipconfig,
// ping). Kept free of any process or platform call so they can be checked against captured outputs.
namespace merrow::winparse {

// What the processor queries report, summed over the processors found.
struct ProcessorReadout
{
    int processors = 0;
    std::optional<QString> name; // of the first processor
    int cores = 0;
    int logicalProcessors = 0;
    double loadSum = 0;
    int loadCount = 0;
    std::optional<qint64> maxClockMHz; // the first one read
};

// "Name|Cores|Logical|Load|Clock" lines.
ProcessorReadout parseCimProcessorLines(const QString &output);
// wmic cpu get ... /format:csv
ProcessorReadout parseWmicProcessorCsv(const QString &output);
// A comma outside double quotes ends a field; quotes toggle and are dropped.
QStringList wmicSplitCsv(const QString &line);
// Column name -> index of a header line split at commas (names trimmed, double quotes removed).
QHash<QString, int> csvHeader(const QString &line);
// The processor-time counter: a real clamped to 0-100.
std::optional<double> parseCounterValue(const QString &output);

struct MemoryReadout
{
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
};
// "TotalKiB,FreeKiB"; nullopt without a positive total.
std::optional<MemoryReadout> parseMemoryCim(const QString &output);
std::optional<MemoryReadout> parseMemoryWmic(const QString &output);

struct DiskReadout
{
    QString path;
    qint64 totalBytes = 0;
    qint64 freeBytes = 0;
    QString fileSystem;
};
// "DeviceID,Size,FreeSpace,FileSystem" lines; drives without media (size 0) are skipped.
QList<DiskReadout> parseDisksCim(const QString &output);
QList<DiskReadout> parseDisksWmic(const QString &output);

// "Name|||WxH|||Driver|||RAM" lines.
QList<GpuInfo> parseGpuLines(const QString &output);
// "Device|||Width|||Height|||Primary|||Scaling" lines.
QList<ScreenInfo> parseDisplayLines(const QString &output);

// Raw vendor and model as a query printed them (trimmed, none when missing or empty); placeholders
// are not filtered here.
struct VendorModel
{
    std::optional<QString> vendor;
    std::optional<QString> model;
};
// Win32_ComputerSystemProduct: "Vendor|(Name)|(Version)".
VendorModel parseProductCim(const QString &output);
// Win32_ComputerSystem: "Manufacturer|(Model)".
VendorModel parseSystemCim(const QString &output);
// A wmic table without its header (headerPattern, case-insensitive), columns split at 2+ blanks.
VendorModel parseWmicVendorModel(const QString &output, const QString &headerPattern);
// BIOS placeholders such as "To be filled by O.E.M." or "System Product Name".
bool isBiosPlaceholder(const QString &value);

// The first MAC address (six hex pairs joined by "-" or ":") as 12 upper-case hex digits, "" when none.
QString parseGetmac(const QString &output);
// The first default gateway that is not 0.0.0.0 (English or Chinese ipconfig).
std::optional<QString> parseIpconfigGateway(const QString &output);
// The round-trip time of one ping reply in ms ("time=12ms", "time<1ms" gives 1, "时间=12ms").
std::optional<double> parsePingMs(const QString &output);

// Strips one pair of enclosing parentheses.
QString withoutParentheses(const QString &text);
// URI component encoding of the UTF-8 bytes.
QString percentEncode(const QString &text);
// Whole-text helpers shared by the queries: the trimmed first line of output (after removing a header).
QString firstLineWithout(const QString &output, const QString &headerPattern);

} // namespace merrow::winparse
