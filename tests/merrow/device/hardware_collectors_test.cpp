/*
 * Checks each hardware collector on its own: what it makes of a command's output, when it turns to
 * a second source, and what it returns if nothing answers. A fake environment supplies the answers
 * and a manual clock the time, so a limit of several seconds passes at once and can be tested to
 * the millisecond. Most tests let finishTask drive the clock, while those about limits start the
 * task and advance it by hand. The last test runs the same processor, memory and disk collectors
 * over Linux system files, where no command may be started.
 */
#include "await.h"
#include "log_capture.h"
#include "merrow/device/hardware_collectors.h"
#include "platform_fakes/fake_device_environment.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace merrow;
using kdstest::FakeDeviceEnvironment;
using kdstest::ManualClock;

// The Windows way of each collector, over a scripted command runner on virtual time.
class HardwareCollectorsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FakeDeviceEnvironment> env;
    std::shared_ptr<kdstest::LogCapture> logs;

private Q_SLOTS:
    // Starts every test without any scripted answer, so each test names the commands it relies on.
    void init()
    {
        logs = kdstest::LogCapture::install();
        clock = std::make_unique<ManualClock>();
        env = std::make_unique<FakeDeviceEnvironment>(*clock);
    }

    void cpu_fromTheCimQuery()
    {
        env->commands.answer(u"powershell"_s, u"Win32_Processor"_s, u"Intel(R) Core(TM) i5-8500T|6|6|12|2112\r\n"_s);
        // The collector is a temporary, which is enough here: finishTask ends the task within the
        // same statement, before the collector is destroyed.
        const CpuInfo cpu = kdstest::finishTask(*clock, CpuCollector(*env).collect());
        QCOMPARE(cpu.modelName, std::optional<QString>(u"Intel(R) Core(TM) i5-8500T"_s));
        QCOMPARE(cpu.physicalCores, 6);
        // The load is the fourth field of the answer, before the clock rate.
        QCOMPARE(cpu.loadPercent, std::optional<double>(12));
        QCOMPARE(cpu.platform, u"Windows"_s);
        // Blanks are percent-encoded in this field, while the model name above keeps its own.
        QCOMPARE(cpu.architecture, std::optional<QString>(u"AMD64-based%20PC"_s));
        // The second source is not asked when the first one answers.
        QCOMPARE(env->commands.callCount(u"wmic.exe"_s), 0);
    }

    void cpu_whosePowerShellHangs_fallsBackToWmicAt8s()
    {
        env->commands.neverAnswer(u"powershell"_s, u"Win32_Processor"_s);
        // One row for each processor, so the rows are combined: cores 4+4=8, logical processors
        // 8+8=16, load (20+40)/2=30. The doubled carriage returns and the empty line in front have
        // to be skipped.
        env->commands.answer(
            u"wmic.exe"_s, u"cpu get"_s,
            u"\r\r\nNode,LoadPercentage,MaxClockSpeed,Name,NumberOfCores,NumberOfLogicalProcessors\r\r\n"
            "PC,20,3000,Ryzen,4,8\r\r\nPC,40,3000,Ryzen,4,8\r\r\n"_s);
        // The collector outlives its task: the task runs on after this line and reads the collector.
        CpuCollector collector(*env);
        auto task = collector.collect();
        // One millisecond before the limit the task still waits. The next one ends the PowerShell
        // query, and wmic's answer completes the task within the same step.
        clock->advance(7999);
        QVERIFY(!task.isReady());
        clock->advance(1);
        QVERIFY(task.isReady());
        const CpuInfo cpu = kdstest::awaitTask(std::move(task));
        QCOMPARE(cpu.physicalCores, 8);
        QCOMPARE(cpu.logicalCores, 16);
        QCOMPARE(cpu.loadPercent, std::optional<double>(30));
    }

    void cpu_withoutAnyAnswer_givesTheProcessorCountWithin16s()
    {
        env->commands.neverAnswer(u"powershell"_s);
        env->commands.neverAnswer(u"wmic.exe"_s);
        // The collector outlives its task: the task runs on after this line and reads the collector.
        CpuCollector collector(*env);
        auto task = collector.collect();
        // Two limits of 8 s one after the other, since wmic is started only once PowerShell has
        // run out of time.
        clock->advance(16000);
        QVERIFY(task.isReady());
        const CpuInfo cpu = kdstest::awaitTask(std::move(task));
        // The environment's processor count is all that is left. Zero physical cores means
        // unknown, and the platform name is in lower case, unlike the one from the query.
        QCOMPARE(cpu.logicalCores, 8);
        QCOMPARE(cpu.physicalCores, 0);
        QCOMPARE(cpu.platform, u"windows"_s);
        QCOMPARE(cpu.modelName, std::nullopt);
    }

    void cpu_withoutLoad_readsTheProcessorCounter()
    {
        // The load field is empty, which must be read as missing and not as a load of zero.
        env->commands.answer(u"powershell"_s, u"Win32_Processor"_s, u"Celeron|2|2||2000"_s);
        env->commands.answer(u"powershell"_s, u"Get-Counter"_s, u"163.2\r\n"_s);
        const CpuInfo cpu = kdstest::finishTask(*clock, CpuCollector(*env).collect());
        // The counter gives 163.2, and the load is held at 100.
        QCOMPARE(cpu.loadPercent, std::optional<double>(100));
        // The counter was the last command started, and it has a limit of its own of 6 s.
        QCOMPARE(env->commands.calls().last().timeoutMs, 6000);
    }

    void memory_fromCimOrWmic()
    {
        // Total and free in kilobytes: 16 GB less 4 GB free leaves 12 GB in use, which is 75
        // percent.
        env->commands.answer(u"powershell"_s, u"Win32_OperatingSystem"_s, u"16777216,4194304\r\n"_s);
        const MemoryInfo m = kdstest::finishTask(*clock, MemoryCollector(*env).collect());
        QCOMPARE(m.totalBytes, qint64(16) * 1073741824);
        QCOMPARE(m.usedBytes, qint64(12) * 1073741824);
        QCOMPARE(m.usagePercent, 75.0);
        QCOMPARE(m.processBytes, env->resident);

        // A PowerShell that never answers: wmic after 8 s.
        env = std::make_unique<FakeDeviceEnvironment>(*clock);
        // The new environment has none of the answers scripted above, so nothing but the wmic
        // answer can supply the figures.
        env->commands.neverAnswer(u"powershell"_s);
        // Here the free amount comes before the total, the other way round from the PowerShell
        // answer. 1048576 of 2097152 KB are free, which is 50 percent.
        env->commands.answer(u"wmic"_s, u"TotalVisibleMemorySize"_s,
                             u"Node,FreePhysicalMemory,TotalVisibleMemorySize\r\nPC,1048576,2097152\r\n"_s);
        const MemoryInfo viaWmic = kdstest::finishTask(*clock, MemoryCollector(*env).collect());
        QCOMPARE(viaWmic.usagePercent, 50.0);
    }

    void memory_thatAnswersBadly_givesTheEmptyRecord()
    {
        // The command succeeds but its text has no numbers in it. The whole record stays empty,
        // even the process's own memory, which the environment could have given.
        env->commands.answer(u"powershell"_s, u"Win32_OperatingSystem"_s, u"garbage"_s);
        const MemoryInfo m = kdstest::finishTask(*clock, MemoryCollector(*env).collect());
        QCOMPARE(m.totalBytes, 0);
        QCOMPARE(m.processBytes, std::nullopt);
        QVERIFY(logs->contains(u"[MemoryCollector] CIM 输出解析失败: garbage"_s));

        // A failing (not hanging) PowerShell does not lead to wmic.
        env = std::make_unique<FakeDeviceEnvironment>(*clock);
        // The last argument is the exit code: the command ends at once with a failure instead of
        // running into its limit.
        env->commands.answer(u"powershell"_s, u"Win32_OperatingSystem"_s, QString(), 1);
        QCOMPARE(kdstest::finishTask(*clock, MemoryCollector(*env).collect()).totalBytes, 0);
        QCOMPARE(env->commands.callCount(u"wmic"_s), 0);

        // Neither ever answers: still a record, after the two limits.
        env = std::make_unique<FakeDeviceEnvironment>(*clock);
        env->commands.neverAnswer(u"powershell"_s);
        env->commands.neverAnswer(u"wmic"_s);
        MemoryCollector collector(*env);
        auto task = collector.collect();
        // 8 s for PowerShell and then 10 s for wmic.
        clock->advance(8000 + 10000);
        QVERIFY(task.isReady());
    }

    void disks_markTheSystemAndProgramDrives()
    {
        // E: has a size of zero, as a drive without a disk in it would, and is left out. This also
        // avoids a division by zero in the percentage.
        env->commands.answer(u"powershell"_s, u"Win32_LogicalDisk"_s,
                             u"C:,100000000000,25000000000,NTFS\r\nD:,200000000000,190000000000,NTFS\r\nE:,0,0,\r\n"_s);
        const QList<DiskInfo> disks = kdstest::finishTask(*clock, DiskCollector(*env).collect());
        QCOMPARE(disks.size(), 2);
        QCOMPARE(disks[0].isSystem, true);
        QCOMPARE(disks[0].isAppDisk, false);
        QCOMPARE(disks[0].usagePercent, 75.0);
        QCOMPARE(disks[1].isSystem, false);
        // No program path is set in this test, so the mark on D: comes from the path the
        // environment has by default.
        QCOMPARE(disks[1].isAppDisk, true);
        QCOMPARE(disks[1].usedBytes, qint64(10000000000));

        // The letter is returned in upper case, so paths written either way match the drive's
        // name. A path without a drive letter gives an empty text, also when it begins with a
        // colon.
        QCOMPARE(DiskCollector::drivePrefix(u"d:\\brolt\\vazzik_brolt.exe"_s), u"D:"_s);
        QCOMPARE(DiskCollector::drivePrefix(u"/opt/brolt/vazzik_brolt"_s), QString());
        QCOMPARE(DiskCollector::drivePrefix(u":odd"_s), QString());
    }

    void gpus_andScreensFallBackToTheViews()
    {
        env->commands.answer(u"powershell"_s, u"Win32_VideoController"_s,
                             u"Intel UHD 630|||1920x1080|||27.20|||1073741824"_s);
        QCOMPARE(kdstest::finishTask(*clock, GpuCollector(*env).collect()).size(), 1);
        // Replaces the answer above with a failure. For graphics cards there is no second source,
        // so the list is simply empty.
        env->commands.answer(u"powershell"_s, u"Win32_VideoController"_s, QString(), 1);
        QCOMPARE(kdstest::finishTask(*clock, GpuCollector(*env).collect()).size(), 0);

        // Only the display query hangs. The views are given a size of their own, so the result
        // shows where it came from.
        env->commands.neverAnswer(u"powershell"_s, u"Get-Display"_s);
        env->views = {ScreenInfo{true, 2560, 1440, 1.25}};
        ScreenCollector collector(*env);
        auto task = collector.collect();
        // The query's limit is 8 s, after which the views are returned as they are and the reason
        // is logged.
        clock->advance(8000);
        QCOMPARE(kdstest::awaitTask(std::move(task)), env->views);
        QVERIFY(logs->contains(u"[ScreenCollector] 系统 API 采集失败，回退 Qt QScreen: "_s));

        env->commands.answer(u"powershell"_s, u"Get-Display"_s, u"\\\\.\\DISPLAY1|||1920|||1080|||True|||150"_s);
        const QList<ScreenInfo> fromQuery = kdstest::finishTask(*clock, ScreenCollector(*env).collect());
        QCOMPARE(fromQuery.size(), 1);
        // The scale of 150 percent becomes a ratio of 1.5.
        QCOMPARE(fromQuery[0].dpr, 1.5);
    }

    void system_collectsTheQueriesSideBySide()
    {
        // Differs from the command's answer, so the check on the host name shows that the command
        // comes first.
        env->hostName = u"fallback-name"_s;
        env->commands.answer(u"hostname"_s, QString(), u"厨房-PC\r\n"_s);
        env->commands.answer(u"whoami"_s, QString(), u"kitchen-pc\\cook\r\n"_s);
        env->commands.answer(u"powershell"_s, u"LastBootUpTime"_s, u"2026/12/14 8:01:02\r\n"_s);
        // An answer with nothing but a line break counts as no vendor, which leads to the wmic
        // query below. Its first line is the column title and not a value.
        env->commands.answer(u"powershell"_s, u"ComputerSystemProduct).Vendor"_s, u"\r\n"_s);
        env->commands.answer(u"wmic"_s, u"csproduct get vendor"_s, u"Vendor\r\r\nHewlett-Packard\r\r\n"_s);
        env->commands.answer(u"powershell"_s, u".Caption"_s, u"Microsoft Windows 10 专业版\r\n"_s);
        const SystemInfo s = kdstest::finishTask(*clock, SystemCollector(*env).collect());
        QCOMPARE(s.os, u"windows"_s);
        // Characters outside ASCII are percent-encoded as UTF-8, three bytes for each of the two
        // here. The user name below is kept as it is, backslash included.
        QCOMPARE(s.hostname, u"%E5%8E%A8%E6%88%BF-PC"_s);
        QCOMPARE(s.currentUser, u"kitchen-pc\\cook"_s);
        QCOMPARE(s.lastBootTime, std::optional<QString>(u"2026/12/14 8:01:02"_s));
        QCOMPARE(s.deviceVendor, std::optional<QString>(u"Hewlett-Packard"_s));
        QCOMPARE(s.osFullName, u"Microsoft%20Windows%2010%20%E4%B8%93%E4%B8%9A%E7%89%88"_s);
        QCOMPARE(s.osArchitecture, u"AMD64-based%20PC"_s);
        // Hours without a leading zero, then minutes, seconds and six decimals.
        QCOMPARE(s.timezoneOffset, u"8:00:00.000000"_s);
        QCOMPARE(s.numberOfProcessors, 8);
        QCOMPARE(s.uptime, std::nullopt);
        // The sign is written once, in front: minus 19800 s is -5:30, with the minutes themselves
        // not negative.
        QCOMPARE(SystemCollector::offsetText(-(5 * 3600 + 30 * 60)), u"-5:30:00.000000"_s);
    }

    void system_whoseCommandsNeverAnswer_stillEnds()
    {
        env->commands.neverAnswer(u"hostname"_s);
        env->commands.neverAnswer(u"whoami"_s);
        env->commands.neverAnswer(u"powershell"_s);
        env->commands.neverAnswer(u"wmic"_s);
        // The waits for the hanging commands add up in virtual time, and the task is given 60000
        // ms of it to finish.
        const SystemInfo s = kdstest::finishTask(*clock, SystemCollector(*env).collect(), {.limitMs = 60000});
        // Each field has its own way out: the environment's name for the host, a fixed word for
        // the user, nothing for the vendor and a general name for the system.
        QCOMPARE(s.hostname, u"KITCHEN-PC"_s);
        QCOMPARE(s.currentUser, u"unknown"_s);
        QCOMPARE(s.deviceVendor, std::nullopt);
        QCOMPARE(s.osFullName, u"Microsoft%20Windows"_s);
    }

    void mac_isAskedOncePerProcess()
    {
        // An adapter without an address gives an empty text, and this empty result is remembered
        // like any other.
        env->commands.answer(u"getmac"_s, QString(), u"N/A   Disconnected\r\n"_s);
        MacCollector mac(*env);
        QCOMPARE(kdstest::finishTask(*clock, mac.get()), QString());
        // The command would now succeed, but the same collector does not ask again, as the single
        // call counted below shows.
        env->commands.answer(u"getmac"_s, QString(), u"3C-7C-3F-12-34-56   \\Device\\Tcpip"_s);
        QCOMPARE(kdstest::finishTask(*clock, mac.get()), QString());
        QCOMPARE(env->commands.callCount(u"getmac"_s), 1);
        QVERIFY(logs->contains(u"[MAC] 采集完成: "_s));

        // The result is kept in the collector object, so a new one asks again and gets the
        // address.
        MacCollector fresh(*env);
        QCOMPARE(kdstest::finishTask(*clock, fresh.get()), u"3C7C3F123456"_s);
        QCOMPARE(kdstest::finishTask(*clock, fresh.get()), u"3C7C3F123456"_s);
    }

    void linuxWay_readsTheSystemFiles()
    {
        FakeDeviceEnvironment linuxEnv(*clock, DevicePlatform::posix);
        // Two processor entries make two logical cores. The first load figure, 1.00, spread over
        // two cores is 50 percent.
        linuxEnv.files.insert(u"/proc/cpuinfo"_s, "processor\t: 0\nmodel name\t: Celeron J4125\nprocessor\t: 1\n");
        linuxEnv.files.insert(u"/proc/loadavg"_s, "1.00 0.50 0.25 1/100 99\n");
        // 1048576 of 4194304 KB are available, so 75 percent is in use.
        linuxEnv.files.insert(u"/proc/meminfo"_s, "MemTotal: 4194304 kB\nMemAvailable: 1048576 kB\n");
        // The proc entry has no device behind it and must not be listed, which leaves two disks.
        linuxEnv.files.insert(u"/proc/mounts"_s,
                              "/dev/sda2 / ext4 rw 0 0\nproc /proc proc rw 0 0\n/dev/sdb1 /srv ext4 rw 0 0\n");
        // The total comes before the free space: 60000 of 100000 are used, which is 60 percent.
        linuxEnv.space.insert(u"/"_s, DiskSpace{true, 100000, 40000});
        linuxEnv.space.insert(u"/srv"_s, DiskSpace{true, 100000, 90000});
        // This path lies below both / and /srv. The longer mount point has to win, so the root
        // disk is not marked as the program's.
        linuxEnv.appPath = u"/srv/brolt/vazzik_brolt"_s;
        const CpuInfo cpu = kdstest::finishTask(*clock, CpuCollector(linuxEnv).collect());
        QCOMPARE(cpu.logicalCores, 2);
        QCOMPARE(cpu.loadPercent, std::optional<double>(50));
        QCOMPARE(cpu.platform, u"linux"_s);
        QCOMPARE(kdstest::finishTask(*clock, MemoryCollector(linuxEnv).collect()).usagePercent, 75.0);
        const QList<DiskInfo> disks = kdstest::finishTask(*clock, DiskCollector(linuxEnv).collect());
        QCOMPARE(disks.size(), 2);
        QVERIFY(disks[0].isSystem && !disks[0].isAppDisk);
        QVERIFY(!disks[1].isSystem && disks[1].isAppDisk);
        QCOMPARE(disks[0].usagePercent, 60.0);
        // On this platform everything has to come from files and the environment, without starting
        // a program.
        QVERIFY(linuxEnv.commands.calls().isEmpty());
    }
};

KDS_TEST_CLASS(HardwareCollectorsTest)
#include "hardware_collectors_test.moc"
