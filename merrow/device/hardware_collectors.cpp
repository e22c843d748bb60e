/*
 * Collects facts about the processor, memory, disks, graphics adapters, screens, operating system
 * and MAC address, asking the machine through a DeviceEnvironment. On Windows the collectors await
 * PowerShell and other console programs and hand the output to the winparse functions; on other
 * platforms they read files under /proc, /sys and /etc or ask the environment directly. When a
 * source fails, the next one is tried where there is one, and in the end a default, an empty
 * record or an unset field is returned. The processor, memory, disk and graphics collectors also
 * catch standard exceptions and log them.
 */
#include "hardware_collectors.h"

#include "device_environment.h"
#include "linux_sources.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/platform/command_runner.h"
#include "merrow/platform/system_services.h"
#include "merrow/utils/clock.h"
#include "windows_output_parsers.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>
#include <algorithm>

namespace merrow {

namespace {

namespace cmd {
// Prints one line per processor with fields parted by "|". The output goes to
// parseCimProcessorLines, so the fields, their order and the separator have to change together
// with that parser; the same holds for the other queries with separators below.
const QString processors =
    QStringLiteral("Get-CimInstance Win32_Processor | ForEach-Object { \"$($_.Name)|$($_.NumberOfCores)|"
                   "$($_.NumberOfLogicalProcessors)|$($_.LoadPercentage)|$($_.MaxClockSpeed)\" }");
// Takes a one-second sample, so it costs at least that long. collectWindows runs it when the
// processor query brought no load figure.
const QString processorCounter = QStringLiteral("(Get-Counter '\\Processor(_Total)\\% Processor Time' -SampleInterval "
                                                "1 -MaxSamples 1).CounterSamples[0].CookedValue");
// Windows reports both figures in kilobytes, while MemoryInfo holds bytes.
const QString memory = QStringLiteral("Get-CimInstance Win32_OperatingSystem | ForEach-Object { "
                                      "\"$($_.TotalVisibleMemorySize),$($_.FreePhysicalMemory)\" }");
const QString disks = QStringLiteral("Get-CimInstance Win32_LogicalDisk | ForEach-Object { "
                                     "\"$($_.DeviceID),$($_.Size),$($_.FreeSpace),$($_.FileSystem)\" }");
const QString gpus = QStringLiteral(
    "Get-CimInstance Win32_VideoController | ForEach-Object { \"$($_.Name)|||$($_.CurrentHorizontalResolution)x"
    "$($_.CurrentVerticalResolution)|||$($_.DriverVersion)|||$($_.AdapterRAM)\" }");
const QString displays = QStringLiteral(
    "Get-Display | ForEach-Object { \"$($_.DeviceName)|||$($_.ScreenWidth)|||$($_.ScreenHeight)|||$($_.Primary)|||"
    "$($_.Scaling)\" }");
const QString vendor = QStringLiteral("(Get-CimInstance Win32_ComputerSystemProduct).Vendor");
const QString osCaption = QStringLiteral("(Get-CimInstance Win32_OperatingSystem).Caption");
const QString lastBoot = QStringLiteral("(Get-CimInstance Win32_OperatingSystem).LastBootUpTime");
} // namespace cmd

merrow::Task<CommandResult> powershell(DeviceEnvironment &env, QString command, qint64 limitMs,
                                       bool nonInteractive = true)
{
    // Without -NoProfile the user's profile script would run first and could delay the query or
    // add its own text to the output.
    QStringList args{QStringLiteral("-NoProfile")};
    if (nonInteractive)
        args << QStringLiteral("-NonInteractive");
    // PowerShell takes everything after -Command as the command text, so this pair has to stay
    // last.
    args << QStringLiteral("-Command") << command;
    return env.runner().run({QStringLiteral("powershell"), args, limitMs});
}

merrow::Task<CommandResult> program(DeviceEnvironment &env, QString name, QStringList args, qint64 limitMs)
{
    return env.runner().run({std::move(name), std::move(args), limitMs});
}

// A query that did not give an answer at all: not started, or still running at its limit.
bool threw(const CommandResult &r)
{
    // A program that ran and ended with an error code does not count here, so cimThenWmic does not
    // try wmic after it.
    return !r.started || r.timedOut;
}

// The CIM query, and wmic only when the query gave no answer at all (not started or still running at its
// limit); nullopt unless the one that answered ended well with some output.
struct QueryAnswer
{
    QString output;
    // Tells the caller which parser to use, as the two programs print different layouts.
    bool fromWmic = false;
};
// The command and the arguments are taken by value because the coroutine still needs them after it
// has been suspended. The environment is held by reference and has to outlive the task.
merrow::Task<std::optional<QueryAnswer>> cimThenWmic(DeviceEnvironment &env, QString cimCommand, QStringList wmicArgs)
{
    CommandResult result = co_await powershell(env, cimCommand, collector_limits::cimQueryMs);
    bool fromWmic = false;
    if (threw(result)) {
        result = co_await program(env, QStringLiteral("wmic"), wmicArgs, collector_limits::safetyMs);
        fromWmic = true;
    }
    // This test covers whichever program answered last. If the CIM query ends with exit code 1,
    // wmic is not run and the result is nullopt.
    if (!result.succeeded() || result.output.trimmed().isEmpty())
        co_return std::nullopt;
    co_return QueryAnswer{result.output, fromWmic};
}

QString failureText(const CommandResult &r)
{
    return r.error.isEmpty() ? QStringLiteral("exit code %1").arg(r.exitCode) : r.error;
}

// Callers treat an empty text as a source that has nothing to tell.
QString text(DeviceEnvironment &env, const QString &path)
{
    return QString::fromUtf8(env.readFile(path));
}

QString osReleasePrettyName(DeviceEnvironment &env)
{
    QString release = text(env, QStringLiteral("/etc/os-release"));
    // The os-release convention: the file in /etc has priority and the one in /usr/lib is the
    // fallback.
    if (release.isEmpty())
        release = text(env, QStringLiteral("/usr/lib/os-release"));
    return osReleaseValue(release, QStringLiteral("PRETTY_NAME"));
}

void warn(const QString &message)
{
    ToolkitBridge::logger()->warning(message);
}

} // namespace

// ---- Processor -----------------------------------------------------------------------------------------

CpuCollector::CpuCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

// Gives a text such as "AMD64-based PC" in percent-encoded form, the same form SystemInfo holds.
// SystemCollector::architecture reuses it, so a change here shows in both the processor and the
// system record.
std::optional<QString> CpuCollector::collectArchitecture() const
{
    QString arch;
    if (m_env.platform() == DevicePlatform::windows) {
        arch = m_env.environmentValue(QStringLiteral("PROCESSOR_ARCHITECTURE"));
        if (arch.isEmpty())
            arch = QStringLiteral("AMD64");
    } else {
        arch = QSysInfo::currentCpuArchitecture();
    }
    return winparse::percentEncode(arch + QStringLiteral("-based PC"));
}

merrow::Task<CpuInfo> CpuCollector::collect()
{
    // Read outside the try block so that the fallback record below can still carry it.
    const std::optional<QString> architecture = collectArchitecture();
    try {
        if (m_env.platform() == DevicePlatform::windows)
            co_return co_await collectWindows(architecture);
        co_return collectLinux(architecture);
    } catch (const std::exception &e) {
        warn(QStringLiteral("[CpuCollector] 采集失败: ") + QString::fromUtf8(e.what()));
    }
    // Reached after a caught exception: the record then holds the architecture and the processor
    // count but no model, load or clock.
    CpuInfo fallback;
    fallback.architecture = architecture;
    fallback.logicalCores = m_env.processorCount();
    fallback.platform = QStringLiteral("windows");
    co_return fallback;
}

// Asks CIM first and wmic second, then fills gaps from the environment. The second query runs
// whenever the first yielded no processor, so unreadable output or an error code leads to wmic
// too, unlike in cimThenWmic.
merrow::Task<CpuInfo> CpuCollector::collectWindows(std::optional<QString> architecture)
{
    winparse::ProcessorReadout readout;
    const CommandResult cim = co_await powershell(m_env, cmd::processors, collector_limits::cimQueryMs);
    if (cim.succeeded())
        readout = winparse::parseCimProcessorLines(cim.output);
    if (readout.processors == 0) {
        const QStringList args{
            QStringLiteral("cpu"), QStringLiteral("get"),
            QStringLiteral("Name,NumberOfCores,NumberOfLogicalProcessors,LoadPercentage,MaxClockSpeed"),
            QStringLiteral("/format:csv")};
        const CommandResult wmic =
            co_await program(m_env, QStringLiteral("wmic.exe"), args, collector_limits::cimQueryMs);
        if (wmic.succeeded())
            readout = winparse::parseWmicProcessorCsv(wmic.output);
    }
    CpuInfo info;
    info.architecture = architecture;
    // With no processor from either query the record keeps the architecture and the count known to
    // the environment; physicalCores stays 0.
    if (readout.processors == 0) {
        info.logicalCores = m_env.processorCount();
        info.platform = QStringLiteral("windows");
        co_return info;
    }
    std::optional<double> load;
    if (readout.loadCount > 0)
        load = readout.loadSum / readout.processors;
    // The slower counter query is made when the processor query had no load to offer. If it fails
    // as well, loadPercent stays unset.
    if (!load) {
        const CommandResult counter =
            co_await powershell(m_env, cmd::processorCounter, collector_limits::processorCounterMs);
        if (counter.succeeded())
            load = winparse::parseCounterValue(counter.output);
    }
    info.modelName = readout.name;
    info.physicalCores = readout.cores;
    info.logicalCores = readout.logicalProcessors < 1 ? m_env.processorCount() : readout.logicalProcessors;
    info.loadPercent = load;
    info.maxClockMHz = readout.maxClockMHz;
    info.platform = QStringLiteral("Windows");
    co_return info;
}

// Needs no awaiting, since the sources are small kernel files. Figures missing from /proc/cpuinfo
// are filled from the environment or from sysfs.
CpuInfo CpuCollector::collectLinux(std::optional<QString> architecture) const
{
    const linuxparse::CpuInfoReadout r = linuxparse::parseCpuInfo(text(m_env, QStringLiteral("/proc/cpuinfo")));
    CpuInfo info;
    info.architecture = architecture;
    info.modelName = r.modelName;
    info.logicalCores = r.logicalProcessors > 0 ? r.logicalProcessors : m_env.processorCount();
    info.physicalCores = r.physicalCores;
    info.loadAverage = linuxparse::parseLoadAverage(text(m_env, QStringLiteral("/proc/loadavg")));
    // The load average counts waiting and running tasks, so it is set against the number of
    // logical cores: 2.0 on 8 cores gives 25 percent, and 12.0 would give 150 and is held to 100.
    // logicalCores has to be filled before this step.
    if (info.loadAverage && info.logicalCores > 0)
        info.loadPercent = std::clamp(*info.loadAverage / info.logicalCores * 100.0, 0.0, 100.0);
    // The highest clock of the first core, which stands for the whole processor. Many virtual
    // machines have no cpufreq directory; the clock from /proc/cpuinfo is used then.
    info.maxClockMHz = linuxparse::parseMaxFreqKHz(
        text(m_env, QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")));
    if (!info.maxClockMHz)
        info.maxClockMHz = r.mhz;
    info.platform = QStringLiteral("linux");
    return info;
}

// ---- Memory --------------------------------------------------------------------------------------------

MemoryCollector::MemoryCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

// Derives the used bytes and the percentage from total and free, so the three sizes agree with
// each other. 16000000000 total with 4000000000 free gives 12000000000 used and 75 percent, which
// is just enough for isLow.
MemoryInfo MemoryCollector::record(qint64 totalBytes, qint64 freeBytes) const
{
    MemoryInfo m;
    m.totalBytes = totalBytes;
    m.freeBytes = freeBytes;
    m.usedBytes = totalBytes - freeBytes;
    // A total of 0 would otherwise divide by zero; it gives 0 percent.
    m.usagePercent = totalBytes > 0 ? double(m.usedBytes) / double(totalBytes) * 100.0 : 0;
    m.processBytes = m_env.residentMemoryBytes();
    return m;
}

// Each way out without usable figures returns an empty MemoryInfo, which also lacks processBytes
// because record is what fills it. A total of 0 therefore means "not known" to the reader.
merrow::Task<MemoryInfo> MemoryCollector::collect()
{
    try {
        if (m_env.platform() != DevicePlatform::windows) {
            const auto r = linuxparse::parseMemInfo(text(m_env, QStringLiteral("/proc/meminfo")));
            // The available figure is passed as free: it includes cache the kernel can give back,
            // so cached files do not count as used memory.
            co_return r ? record(r->totalBytes, r->availableBytes) : MemoryInfo{};
        }
        const QStringList wmicArgs{QStringLiteral("OS"), QStringLiteral("get"),
                                   QStringLiteral("TotalVisibleMemorySize,FreePhysicalMemory"),
                                   QStringLiteral("/format:csv")};
        const std::optional<QueryAnswer> answer = co_await cimThenWmic(m_env, cmd::memory, wmicArgs);
        if (!answer)
            co_return MemoryInfo{};
        if (answer->fromWmic) {
            const auto r = winparse::parseMemoryWmic(answer->output);
            co_return r ? record(r->totalBytes, r->freeBytes) : MemoryInfo{};
        }
        const auto r = winparse::parseMemoryCim(answer->output);
        // Output that cannot be read is logged in full and ends the attempt; wmic is not asked in
        // this case.
        if (!r) {
            warn(QStringLiteral("[MemoryCollector] CIM 输出解析失败: ") + answer->output);
            co_return MemoryInfo{};
        }
        co_return record(r->totalBytes, r->freeBytes);
    } catch (const std::exception &e) {
        warn(QStringLiteral("[MemoryCollector] 采集失败: ") + QString::fromUtf8(e.what()));
    }
    co_return MemoryInfo{};
}

// ---- Disks ---------------------------------------------------------------------------------------------

DiskCollector::DiskCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

// Gives the drive in upper case for comparison: "c:/shop/app.exe" becomes "C:". A path without a
// colon, or with one at the very start, gives an empty text, which callers have to test for.
QString DiskCollector::drivePrefix(const QString &path)
{
    const qsizetype colon = path.indexOf(u':');
    if (colon <= 0)
        return QString();
    return path.left(colon + 1).toUpper();
}

merrow::Task<QList<DiskInfo>> DiskCollector::collect()
{
    // Declared outside the try block, so disks added before an exception are still returned.
    QList<DiskInfo> disks;
    auto add = [&](const QString &path, qint64 total, qint64 free, const QString &fileSystem, bool isSystem,
                   bool isAppDisk) {
        DiskInfo d;
        d.path = path;
        d.fileSystem = fileSystem;
        d.totalBytes = total;
        d.freeBytes = free;
        d.usedBytes = total - free;
        // A drive that reports no size, such as one without a medium, gets 0 percent instead of a
        // division by zero.
        d.usagePercent = total > 0 ? double(d.usedBytes) / double(total) * 100.0 : 0;
        d.isSystem = isSystem;
        d.isAppDisk = isAppDisk;
        disks.append(d);
    };
    try {
        if (m_env.platform() != DevicePlatform::windows) {
            const QList<linuxparse::MountReadout> mounts =
                linuxparse::parseMounts(text(m_env, QStringLiteral("/proc/mounts")));
            QList<QString> points;
            for (const auto &m : mounts)
                points.append(m.mountPoint);
            // The mount point that holds the application is looked up among the complete list,
            // before mounts without a size are skipped below.
            const QString appMount = linuxparse::mountPointOf(m_env.applicationFilePath(), points);
            for (const auto &m : mounts) {
                const DiskSpace space = m_env.diskSpace(m.mountPoint);
                // Kernel file systems such as proc report a size of 0 and are no disks for the
                // reader.
                if (!space.ok || space.totalBytes <= 0)
                    continue;
                add(m.mountPoint, space.totalBytes, space.freeBytes, m.fileSystem, m.mountPoint == u"/",
                    !appMount.isEmpty() && m.mountPoint == appMount);
            }
            co_return disks;
        }
        const QString appPrefix = drivePrefix(m_env.applicationFilePath());
        // Upper case on both sides makes "c:" and "C:" match; the record keeps the path as it was
        // reported.
        const QString systemDrive = m_env.environmentValue(QStringLiteral("SystemDrive")).toUpper();
        const QStringList wmicArgs{QStringLiteral("logicaldisk"), QStringLiteral("get"),
                                   QStringLiteral("DeviceID,Size,FreeSpace,FileSystem"), QStringLiteral("/format:csv")};
        const std::optional<QueryAnswer> answer = co_await cimThenWmic(m_env, cmd::disks, wmicArgs);
        if (!answer)
            co_return disks;
        const QList<winparse::DiskReadout> found =
            answer->fromWmic ? winparse::parseDisksWmic(answer->output) : winparse::parseDisksCim(answer->output);
        for (const auto &d : found) {
            const QString upper = d.path.toUpper();
            // The empty checks matter because every text starts with an empty one: without them an
            // unknown drive would mark all disks as the system or application disk.
            add(d.path, d.totalBytes, d.freeBytes, d.fileSystem,
                !systemDrive.isEmpty() && upper.startsWith(systemDrive),
                !appPrefix.isEmpty() && upper.startsWith(appPrefix));
        }
    } catch (const std::exception &e) {
        warn(QStringLiteral("[DiskCollector] 采集失败: ") + QString::fromUtf8(e.what()));
    }
    co_return disks;
}

// ---- Graphics adapters ---------------------------------------------------------------------------------

GpuCollector::GpuCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

merrow::Task<QList<GpuInfo>> GpuCollector::collect()
{
    try {
        if (m_env.platform() != DevicePlatform::windows) {
            QList<GpuInfo> gpus;
            // Card numbers may have gaps, so an empty uevent skips one card and does not end the
            // search. Cards 0 to 7 are looked at.
            for (int card = 0; card < 8; ++card) {
                const QString base = QStringLiteral("/sys/class/drm/card%1/device/").arg(card);
                const QString uevent = text(m_env, base + QStringLiteral("uevent"));
                if (uevent.isEmpty())
                    continue;
                QString driver, pciId;
                for (const QString &line : uevent.split(u'\n')) {
                    // Both keys are seven characters long, hence the 7 in both branches.
                    // DRIVER=i915 with PCI_ID=8086:9A49 gives the name "i915 (8086:9A49)".
                    if (line.startsWith(QStringLiteral("DRIVER=")))
                        driver = line.mid(7).trimmed();
                    else if (line.startsWith(QStringLiteral("PCI_ID=")))
                        pciId = line.mid(7).trimmed();
                }
                GpuInfo g;
                g.name = pciId.isEmpty() ? driver : driver + QStringLiteral(" (") + pciId + u')';
                // With neither a driver nor a PCI id there is nothing to show, so the card is left
                // out.
                if (g.name.isEmpty())
                    continue;
                bool ok = false;
                // The amdgpu driver offers this file, in bytes. For a card without it the empty
                // text fails to convert and vramBytes stays unset.
                const qint64 vram = text(m_env, base + QStringLiteral("mem_info_vram_total")).trimmed().toLongLong(&ok);
                if (ok && vram >= 1)
                    g.vramBytes = vram;
                gpus.append(g);
            }
            co_return gpus;
        }
        const CommandResult result = co_await powershell(m_env, cmd::gpus, collector_limits::cimQueryMs);
        // There is no second program to ask here: a query that fails or runs out of time gives an
        // empty list.
        if (!result.succeeded())
            co_return QList<GpuInfo>{};
        co_return winparse::parseGpuLines(result.output);
    } catch (const std::exception &e) {
        warn(QStringLiteral("[GpuCollector] 采集失败: ") + QString::fromUtf8(e.what()));
    }
    co_return QList<GpuInfo>{};
}

// ---- Screens -------------------------------------------------------------------------------------------

ScreenCollector::ScreenCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

// Prefers the answer of the Windows query and falls back to the screens Qt knows when the query
// fails, ends with an error code or lists no screen. Other platforms go straight to Qt.
merrow::Task<QList<ScreenInfo>> ScreenCollector::collect()
{
    if (m_env.platform() == DevicePlatform::windows) {
        const CommandResult result = co_await powershell(m_env, cmd::displays, collector_limits::cimQueryMs);
        // A query that did not start or ran out of time is logged; one that ended with an error
        // code falls through to Qt without a log line.
        if (threw(result))
            warn(QStringLiteral("[ScreenCollector] 系统 API 采集失败，回退 Qt QScreen: ") + failureText(result));
        else if (result.exitCode == 0) {
            const QList<ScreenInfo> screens = winparse::parseDisplayLines(result.output);
            if (!screens.isEmpty())
                co_return screens;
        }
    }
    co_return m_env.windowScreens();
}

// ---- System --------------------------------------------------------------------------------------------

SystemCollector::SystemCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

// Hours are not padded, minutes and seconds are, and the sign appears for negative offsets alone:
// 28800 gives "8:00:00.000000" and -12600 gives "-3:30:00.000000". Working on the magnitude keeps
// minus signs out of the minutes and seconds.
QString SystemCollector::offsetText(int offsetSeconds)
{
    const int magnitude = std::abs(offsetSeconds);
    return QStringLiteral("%1%2:%3:%4.000000")
        .arg(offsetSeconds < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 3600)
        .arg((magnitude / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

merrow::Task<QString> SystemCollector::hostName()
{
    QString name;
    if (m_env.platform() == DevicePlatform::windows) {
        const CommandResult r =
            co_await program(m_env, QStringLiteral("hostname"), QStringList(), collector_limits::safetyMs);
        if (r.succeeded())
            name = r.output.trimmed();
    }
    // Covers other platforms as well as a hostname program that failed or printed nothing.
    if (name.isEmpty())
        name = m_env.platformHostName();
    co_return winparse::percentEncode(name);
}

merrow::Task<QString> SystemCollector::architecture()
{
    // The text arrives percent-encoded, so it is returned as it is; encoding it again would turn
    // each "%" into "%25".
    const std::optional<QString> arch = CpuCollector(m_env).collectArchitecture();
    if (arch && !arch->isEmpty())
        co_return *arch;
    co_return winparse::percentEncode(QStringLiteral("windows-") + m_env.osVersionText());
}

// Gives nullopt when both Windows queries fail, but "Unknown Vendor" when wmic ran and named none.
// On other platforms the vendor comes from the firmware data in sysfs, with the same text for an
// empty answer.
merrow::Task<std::optional<QString>> SystemCollector::vendor()
{
    if (m_env.platform() != DevicePlatform::windows) {
        const QString v = text(m_env, QStringLiteral("/sys/class/dmi/id/sys_vendor")).trimmed();
        co_return winparse::percentEncode(v.isEmpty() ? QStringLiteral("Unknown Vendor") : v);
    }
    const CommandResult cim = co_await powershell(m_env, cmd::vendor, collector_limits::safetyMs);
    // An error code or empty output is enough to move on to wmic here, which is wider than the
    // rule in cimThenWmic.
    if (cim.succeeded() && !cim.output.trimmed().isEmpty())
        co_return winparse::percentEncode(cim.output.trimmed());
    const QStringList args{QStringLiteral("csproduct"), QStringLiteral("get"), QStringLiteral("vendor")};
    const CommandResult wmic = co_await program(m_env, QStringLiteral("wmic"), args, collector_limits::safetyMs);
    if (!wmic.succeeded())
        co_return std::nullopt;
    // wmic prints the column name as its first line, so that line has to be passed over to reach
    // the value.
    const QString v = winparse::firstLineWithout(wmic.output, QStringLiteral("vendor"));
    co_return winparse::percentEncode(v.isEmpty() ? QStringLiteral("Unknown Vendor") : v);
}

// Ends with some text in every case short of an exception: PRETTY_NAME or Qt's own product name on
// Linux, and the caption or "Microsoft Windows" on Windows.
merrow::Task<QString> SystemCollector::osFullName()
{
    if (m_env.platform() != DevicePlatform::windows) {
        const QString name = osReleasePrettyName(m_env);
        co_return winparse::percentEncode(name.isEmpty() ? QSysInfo::prettyProductName() : name);
    }
    const CommandResult cim = co_await powershell(m_env, cmd::osCaption, collector_limits::safetyMs);
    if (cim.succeeded() && !cim.output.trimmed().isEmpty())
        co_return winparse::percentEncode(cim.output.trimmed());
    const QStringList args{QStringLiteral("os"), QStringLiteral("get"), QStringLiteral("Caption")};
    const CommandResult wmic = co_await program(m_env, QStringLiteral("wmic"), args, collector_limits::safetyMs);
    const QString caption =
        wmic.succeeded() ? winparse::firstLineWithout(wmic.output, QStringLiteral("Caption")) : QString();
    co_return winparse::percentEncode(caption.isEmpty() ? QStringLiteral("Microsoft Windows") : caption);
}

// Fills the plain fields from the environment, then awaits the queries. The fields uptime and
// uptimeSeconds are left unset here, so a caller that wants them has to fill them in.
merrow::Task<SystemInfo> SystemCollector::collect()
{
    const bool windows = m_env.platform() == DevicePlatform::windows;
    SystemInfo info;
    info.os = windows ? QStringLiteral("windows") : QStringLiteral("linux");
    info.osVersion = m_env.osVersionText();
    info.runtimeVersion = m_env.runtimeVersion();
    info.locale = m_env.localeName();
    info.pid = m_env.processId();
    info.numberOfProcessors = m_env.processorCount();
    // One reading of the clock serves both zone fields, so the abbreviation and the offset agree
    // even around a change to summer time.
    const QDateTime now = m_env.clock().now();
    info.timezone = now.timeZoneAbbreviation();
    info.timezoneOffset = offsetText(now.offsetFromUtc());

    // The four queries run side by side.
    auto hostTask = hostName();
    auto archTask = architecture();
    auto vendorTask = vendor();
    auto osTask = osFullName();
    // The four tasks have already been started above, so the waits add up to about the slowest
    // query and not the sum. Awaiting each call where it is made would run them one after the
    // other.
    info.hostname = co_await hostTask;
    info.osArchitecture = co_await archTask;
    info.deviceVendor = co_await vendorTask;
    info.osFullName = co_await osTask;

    if (windows) {
        const CommandResult who =
            co_await program(m_env, QStringLiteral("whoami"), QStringList(), collector_limits::safetyMs);
        // whoami prints the name with its domain or computer in front, as in "shop\till", and it
        // is kept that way.
        info.currentUser = who.succeeded() ? who.output.trimmed() : QStringLiteral("unknown");
        // The last argument leaves out -NonInteractive for this query. The time is stored as
        // PowerShell prints it, merely trimmed, so its form differs from the fixed pattern used on
        // Linux below.
        const CommandResult boot = co_await powershell(m_env, cmd::lastBoot, collector_limits::safetyMs, false);
        if (boot.succeeded())
            info.lastBootTime = boot.output.trimmed();
    } else {
        const QString user = m_env.currentUserName();
        info.currentUser = user.isEmpty() ? QStringLiteral("unknown") : user;
        if (const auto boot = linuxparse::parseBootTime(text(m_env, QStringLiteral("/proc/stat"))))
            info.lastBootTime = boot->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    co_return info;
}

// ---- MAC address ---------------------------------------------------------------------------------------

MacCollector::MacCollector(DeviceEnvironment &env)
    : m_env(env)
{ }

// The kept value is copied out: QCoro 0.8 moves from any non-const value named in co_return.
merrow::Task<QString> MacCollector::get()
{
    // The first answer is kept for as long as the collector lives. An empty one counts as an
    // answer too, so a lookup that found nothing is not repeated.
    if (m_mac) {
        const QString kept = *m_mac;
        co_return kept;
    }
    QString mac;
    if (m_env.platform() == DevicePlatform::windows) {
        const CommandResult r =
            co_await program(m_env, QStringLiteral("getmac"), QStringList(), collector_limits::safetyMs);
        if (r.succeeded())
            mac = winparse::parseGetmac(r.output);
    } else {
        for (const NetInterface &iface : m_env.networkInterfaces()) {
            // parseGetmac brings the address into the plain form compared here, twelve digits
            // without separators.
            const QString hw = winparse::parseGetmac(iface.hardwareAddress);
            // Loopback, interfaces without a hardware address and all-zero addresses are passed
            // over; the first one left wins, so the result depends on the order in which the
            // environment lists them.
            if (!iface.isLoopback && !hw.isEmpty() && hw != u"000000000000") {
                mac = hw;
                break;
            }
        }
    }
    // Two calls can both pass the check at the top while getmac is still running. The later one
    // takes the stored value, so both callers get the same address and it is logged once.
    if (m_mac) { // another call finished first
        const QString kept = *m_mac;
        co_return kept;
    }
    m_mac = mac;
    ToolkitBridge::logger()->info(QStringLiteral("[MAC] 采集完成: ") + mac);
    co_return mac;
}

} // namespace merrow
