/*
 * Runs the device information service against a scripted machine, an in-memory settings store and
 * a clock that moves only when told. Each test sets what commands, files or package data the
 * machine offers, lets a collection run to its end in virtual time, and then looks at the
 * snapshot, the cached identity and the log. The identity is stored under one settings key, so
 * services given the same store share it, while a test that needs a machine seen for the first
 * time takes a second store. The last test uses the real machine and checks only what must hold on
 * any.
 */
#include "await.h"
#include "log_capture.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/utils/clock.h"
#include "platform_fakes/fake_device_environment.h"
#include "test_json.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace merrow;
using kdstest::FakeDeviceEnvironment;
using kdstest::ManualClock;

namespace {
// A kitchen PC whose every query answers.
void scriptWindowsMachine(FakeDeviceEnvironment &env)
{
    // Answers are chosen by the program and a piece of its command line, so each piece must occur
    // in one query only.
    auto &c = env.commands;
    c.answer(u"powershell"_s, u"Win32_ComputerSystemProduct |"_s, u"LENOVO|(10SUS0J100)|(ThinkCentre M720q)\r\n"_s);
    // The blank and bar after the class name matter: the bare name is also the beginning of
    // Win32_ComputerSystemProduct and would match that query too.
    c.answer(u"powershell"_s, u"Win32_ComputerSystem |"_s, u"LENOVO|(10SUS0J100)\r\n"_s);
    c.answer(u"powershell"_s, u"Win32_Processor"_s, u"Intel(R) Core(TM) i5-8500T|6|6|12|2112\r\n"_s);
    // Total and free memory in kilobytes: 8 GB with 4 GB free, which gives 50 percent in use.
    c.answer(u"powershell"_s, u"TotalVisibleMemorySize"_s, u"8388608,4194304\r\n"_s);
    // Size and free space in bytes. 75 of 100 billion are used, which is 75 percent, or 93.1 GB in
    // total when counted in units of 1024.
    c.answer(u"powershell"_s, u"Win32_LogicalDisk"_s, u"C:,100000000000,25000000000,NTFS\r\n"_s);
    c.answer(u"powershell"_s, u"Win32_VideoController"_s, u"Intel UHD 630|||1920x1080|||27.20|||1073741824\r\n"_s);
    c.answer(u"powershell"_s, u"Get-Display"_s, u"\\\\.\\DISPLAY1|||1920|||1080|||True|||100\r\n"_s);
    c.answer(u"powershell"_s, u".Caption"_s, u"Microsoft Windows 10 Pro\r\n"_s);
    c.answer(u"powershell"_s, u").Vendor"_s, u"LENOVO\r\n"_s);
    c.answer(u"powershell"_s, u"LastBootUpTime"_s, u"2026/12/14 8:00:00\r\n"_s);
    c.answer(u"hostname"_s, QString(), u"KITCHEN-PC\r\n"_s);
    c.answer(u"whoami"_s, QString(), u"kitchen-pc\\cook\r\n"_s);
    c.answer(u"getmac"_s, QString(), u"3C-7C-3F-12-34-56   \\Device\\Tcpip_{X}\r\n"_s);
    // The gateway found in this line is the one pinged by the first ping answer below.
    c.answer(u"ipconfig"_s, QString(), u"   Default Gateway . . . . . . . . . : 192.168.1.1\r\n"_s);
    // The three replies take 2, 30 and 12 ms. The snapshot is expected to give 2 for the gateway
    // and the network and 12 for public DNS.
    c.answer(u"ping"_s, u"192.168.1.1"_s, u"Reply from 192.168.1.1: bytes=32 time=2ms TTL=64"_s);
    c.answer(u"ping"_s, u"8.8.8.8"_s, u"Reply from 8.8.8.8: bytes=32 time=30ms TTL=117"_s);
    c.answer(u"ping"_s, u"114.114.114.114"_s, u"Reply from 114.114.114.114: bytes=32 time=12ms TTL=88"_s);
    // Two interfaces are present and both are listed, but the snapshot's own address must be the
    // one in the gateway's network.
    env.interfaces = FakeDeviceEnvironment::vpnAndLan();
}
} // namespace

// Every test gets its own clock, machine, store and log capture from init(), so a cached identity
// never passes from one test to the next.
class DeviceInfoServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    // Built on the clock, so it is declared after it and is destroyed before it.
    std::unique_ptr<FakeDeviceEnvironment> env;
    // Holds the cached identity. Tests also write to it directly to plant a stale or broken cache.
    std::unique_ptr<MemoryPreferencesStore> prefs;
    std::shared_ptr<kdstest::LogCapture> logs;

    // Reads the stored identity as the service left it. With nothing stored the result is a JSON
    // null, and text that is not JSON throws.
    Json cache() const
    {
        return Json::parse(prefs->getString(u"merrow_device_identity"_s).value_or(u"null"_s).toStdString());
    }

private Q_SLOTS:
    // The clock must exist before the environment, which is constructed with it.
    void init()
    {
        logs = kdstest::LogCapture::install();
        clock = std::make_unique<ManualClock>();
        env = std::make_unique<FakeDeviceEnvironment>(*clock);
        prefs = std::make_unique<MemoryPreferencesStore>();
        scriptWindowsMachine(*env);
    }

    void firstCollection_buildsTheSnapshotAndCachesTheIdentity()
    {
        DeviceInfoService service(*env, *prefs);
        const DeviceInfo info = kdstest::finishTask(*clock, service.collectAll());
        // The raw machine identifier does not appear in the snapshot, only its hash, cut to 16 hex
        // digits.
        QCOMPARE(info.deviceId, DeviceInfoService::hashId(env->identity.id));
        QVERIFY(QRegularExpression(u"^[0-9a-f]{16}$"_s).match(info.deviceId).hasMatch());
        QCOMPARE(info.os, u"windows"_s);
        QCOMPARE(info.osVersion, u"2009 (19045)"_s);
        QCOMPARE(info.manufacturer, u"LENOVO"_s);
        QCOMPARE(info.deviceVendor, u"LENOVO"_s);
        // The second field of the product query, without the parentheses around it.
        QCOMPARE(info.modelName, u"10SUS0J100"_s);
        QCOMPARE(info.deviceType, u"desktop"_s);
        // getmac prints the address with dashes, while the snapshot and the cache hold the bare
        // twelve digits.
        QCOMPARE(info.macAddress, std::optional<QString>(u"3C7C3F123456"_s));
        QCOMPARE(info.deviceName, u"KITCHEN-PC"_s);
        QCOMPARE(info.ipAddress, std::optional<QString>(u"192.168.1.23"_s));
        QCOMPARE(info.gatewayLatencyMs, std::optional<double>(2));
        QCOMPARE(info.networkLatencyMs, std::optional<double>(2));
        QCOMPARE(info.publicDnsLatencyMs, std::optional<double>(12));
        QCOMPARE(info.memory.usagePercent, 50.0);
        QCOMPARE(info.disks.size(), 1);
        QCOMPARE(info.gpus.size(), 1);
        QCOMPARE(info.screens.size(), 1);
        QCOMPARE(info.networkInterfaces.size(), 2);

        const Json c = cache();
        QStringList keys;
        // The keys are joined in stored order, which is not alphabetical, so this also requires a
        // Json type that keeps the order of insertion.
        for (auto it = c.begin(); it != c.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(
            keys.join(u','),
            u"appVersion,deviceId,os,osVersion,romVersion,apiLevel,manufacturer,modelName,deviceType,macAddress"_s);
        // Version and build number together. This is the value a later collection compares to
        // decide whether the cache still holds.
        QCOMPARE(c["appVersion"], Json("1.4.2+87"));
        QCOMPARE(c["macAddress"], Json("3C7C3F123456"));
        // The log line shows only the first eight characters of the id.
        QVERIFY(logs->contains(u"[DeviceInfo] 身份信息已缓存: deviceId="_s + info.deviceId.left(8) + u"..."_s));
    }

    void laterCollections_useTheCacheUntilTheApplicationChanges()
    {
        DeviceInfoService service(*env, *prefs);
        const DeviceInfo first = kdstest::finishTask(*clock, service.collectAll());
        // Counted instead of fixed, so the test needs no knowledge of how many queries the first
        // collection makes.
        const int identityQueries = env->commands.callCount(u"powershell"_s, u"Win32_ComputerSystemProduct |"_s);
        // A new collection would now give another hash, so an unchanged id below proves that the
        // cache was used.
        env->identity.id = u"another-machine"_s;
        const DeviceInfo second = kdstest::finishTask(*clock, service.collectAll());
        QCOMPARE(second.deviceId, first.deviceId);
        QCOMPARE(second.macAddress, first.macAddress);
        QCOMPARE(env->commands.callCount(u"powershell"_s, u"Win32_ComputerSystemProduct |"_s), identityQueries);

        // An application update collects the identity again and rewrites the cache.
        env->package.buildNumber = u"88"_s;
        const DeviceInfo updated = kdstest::finishTask(*clock, service.collectAll());
        // The identifier changed above shows up only now, because build 88 no longer matches the
        // cached 1.4.2+87.
        QCOMPARE(updated.deviceId, DeviceInfoService::hashId(u"another-machine"_s));
        QCOMPARE(cache()["appVersion"], Json("1.4.2+88"));
    }

    void cacheWithUnknownVendorAndTheHostAsModel_isCollectedAgain()
    {
        // Written with the current version, so the version check lets it pass and only the maker
        // and model can make the service refuse it.
        Json stale = Json::object();
        stale["appVersion"] = "1.4.2+87";
        // Twenty characters, longer than an id of this service, for the cut checked below.
        stale["deviceId"] = "00000000000000001111";
        stale["os"] = "windows";
        stale["osVersion"] = "x";
        stale["romVersion"] = nullptr;
        stale["apiLevel"] = nullptr;
        stale["manufacturer"] = "Unknown";
        // The same name the scripted hostname command gives.
        stale["modelName"] = "KITCHEN-PC";
        stale["deviceType"] = "desktop";
        stale["macAddress"] = nullptr;
        prefs->setString(u"merrow_device_identity"_s, jsonDump(stale));
        DeviceInfoService service(*env, *prefs);
        QCOMPARE(kdstest::finishTask(*clock, service.collectAllFast()).manufacturer, u"LENOVO"_s);

        // A good cache is used as stored, its id cut to 16.
        stale["manufacturer"] = "ACME";
        // The collection above replaced the cache, so it is planted again. The model is still the
        // host name: that alone does not make the service refuse it.
        prefs->setString(u"merrow_device_identity"_s, jsonDump(stale));
        const DeviceInfo cached = kdstest::finishTask(*clock, service.collectAllFast());
        QCOMPARE(cached.deviceId, u"0000000000000000"_s);
        // getmac would answer with an address, yet the null in the cache stands: a cached identity
        // is not filled up by new queries.
        QCOMPARE(cached.macAddress, std::nullopt);

        // Text that cannot be parsed counts as no cache. The failure is logged and the identity is
        // collected afresh.
        prefs->setString(u"merrow_device_identity"_s, u"{broken"_s);
        QCOMPARE(kdstest::finishTask(*clock, service.collectAllFast()).manufacturer, u"LENOVO"_s);
        QVERIFY(logs->contains(u"[DeviceInfo] 缓存读取失败: "_s));
    }

    void machineWithoutIdentifier_getsAnOwnRandomIdentityThatStays()
    {
        env->identity.id.clear();
        DeviceInfoService service(*env, *prefs);
        const DeviceInfo info = kdstest::finishTask(*clock, service.collectAllFast());
        // Never the hash of the empty text, which every such machine would share.
        QVERIFY(info.deviceId != u"e3b0c44298fc1c14"_s);
        // Pins the constant used above. If the hash changed, the comparison before would pass
        // without testing anything.
        QCOMPARE(DeviceInfoService::hashId(QString()), u"e3b0c44298fc1c14"_s);
        // The scripted maker query would answer, but the fallback identity does not use it.
        QCOMPARE(info.manufacturer, u"Unknown"_s);
        QCOMPARE(info.osVersion, env->osVersion);
        QVERIFY(logs->contains(u"采集失败，使用兜底方案: machine identifier is empty"_s));
        // The random id has to be stored, since a new one at each collection would make the same
        // machine look like another.
        QCOMPARE(kdstest::finishTask(*clock, service.collectAllFast()).deviceId, info.deviceId);

        // Another machine falling back at the very same moment gets another id.
        MemoryPreferencesStore otherPrefs;
        // It has a store of its own and so cannot read the first service's id, while the
        // environment is the same one.
        DeviceInfoService other(*env, otherPrefs);
        QVERIFY(kdstest::finishTask(*clock, other.collectAllFast()).deviceId != info.deviceId);
    }

    void biosPlaceholders_giveUnknownAndAWarning()
    {
        // Replaces the good answer from init(). Every source that is asked must give a placeholder
        // or nothing, or the maker would still be found.
        env->commands.answer(u"powershell"_s, u"Win32_ComputerSystemProduct |"_s,
                             u"To be filled by O.E.M.|(To be filled by O.E.M.)|(x)"_s);
        env->commands.answer(u"powershell"_s, u"Win32_ComputerSystem |"_s,
                             u"System manufacturer|(System Product Name)"_s);
        env->commands.answer(u"wmic"_s, u"csproduct"_s,
                             u"Vendor  Name  Version\r\nSystem manufacturer  System Product Name\r\n"_s);
        // The last source hangs, so the collection also has to get past its time limit.
        env->commands.neverAnswer(u"wmic"_s, u"computersystem"_s);
        DeviceInfoService service(*env, *prefs);
        const DeviceInfo info = kdstest::finishTask(*clock, service.collectAllFast());
        QCOMPARE(info.manufacturer, u"Unknown"_s);
        QCOMPARE(info.modelName, u"Unknown"_s);
        // The warning quotes the product query's raw values and not those of the sources asked
        // after it.
        QVERIFY(logs->contains(
            u"[DeviceInfo] WMI 未取到厂商/型号（组装机 BIOS 常返回占位符如 \"To be filled by O.E.M.\"），"
            "将显示为 Unknown。原始: vendor=To be filled by O.E.M. model=To be filled by O.E.M."_s));
    }

    // A Linux machine without a DMI table (a container, a virtual machine) names no maker: no warning of
    // the Windows query there.
    void linuxWithoutMakerNames_givesUnknownWithoutAWarning()
    {
        // This environment has no files yet, so the DMI table is missing. Only the clock and the
        // store come from init().
        FakeDeviceEnvironment linuxEnv(*clock, DevicePlatform::posix);
        DeviceInfoService service(linuxEnv, *prefs);
        const DeviceInfo info = kdstest::finishTask(*clock, service.collectAllFast());
        QCOMPARE(info.manufacturer, u"Unknown"_s);
        // The text must not mention WMI, and the loop below also rules out any other warning of
        // the service.
        QVERIFY(!logs->contains(u"WMI"_s));
        for (const merrow::LogRecord &r : logs->records())
            QVERIFY2(r.level < merrow::LogLevel::warning || !r.message.startsWith(u"[DeviceInfo]"_s),
                     qPrintable(r.message));

        // The files end with a line break, which must not become part of the maker's name.
        linuxEnv.files.insert(u"/sys/class/dmi/id/sys_vendor"_s, "LENOVO\n");
        linuxEnv.files.insert(u"/sys/class/dmi/id/product_name"_s, "ThinkCentre M70q\n");
        MemoryPreferencesStore otherPrefs; // no identity cached from the first look
        DeviceInfoService named(linuxEnv, otherPrefs);
        QCOMPARE(kdstest::finishTask(*clock, named.collectAllFast()).manufacturer, u"LENOVO"_s);
    }

    void fastSnapshot_leavesTheLatenciesOut()
    {
        // The program is missing rather than slow. The address is then absent from the snapshot
        // and null in the cache.
        env->commands.failToStart(u"getmac"_s);
        DeviceInfoService service(*env, *prefs);
        const DeviceInfo info = kdstest::finishTask(*clock, service.collectAllFast());
        // The pings are not run at all, so the fast way does not wait for a network that is down.
        QCOMPARE(env->commands.callCount(u"ping"_s), 0);
        const Json j = info.toJson();
        // The keys have to be missing from the JSON, not present with null.
        for (const char *key : {"networkLatencyMs", "gatewayLatencyMs", "publicDnsLatencyMs", "gatewayTarget"})
            QVERIFY(!j.contains(key));
        QCOMPARE(info.macAddress, std::nullopt);
        QVERIFY(cache()["macAddress"].is_null());
    }

    void machineThatNeverAnswers_stillGivesASnapshot()
    {
        FakeDeviceEnvironment silent(*clock);
        // Both spellings of wmic are needed, because the collectors do not all start it under the
        // same name.
        for (const char *program :
             {"powershell", "wmic", "wmic.exe", "hostname", "whoami", "getmac", "ipconfig", "ping"})
            silent.commands.neverAnswer(QString::fromLatin1(program));
        DeviceInfoService service(silent, *prefs);
        const qint64 started = clock->monotonicMs();
        const DeviceInfo info = kdstest::finishTask(*clock, service.collectAll());
        // Every query waits out its limit: about 68 s of virtual time in all.
        QVERIFY(clock->monotonicMs() - started <= 90000);
        QCOMPARE(info.deviceId.size(), 16);
        QCOMPARE(info.manufacturer, u"Unknown"_s);
        // Taken from the environment's own processor count when no query answers.
        QCOMPARE(info.cpu.logicalCores, 8);
        // An unknown amount of memory is zero here, while an unknown latency is an empty optional.
        QCOMPARE(info.memory.totalBytes, 0);
        QVERIFY(info.disks.isEmpty());
        QCOMPARE(info.screens, silent.views);
        QCOMPARE(info.networkLatencyMs, std::nullopt);
    }

    void versionLabel()
    {
        DeviceInfoService service(*env, *prefs);
        QCOMPARE(service.appVersionLabel(), u"1.4.2(build 87)"_s);
        // Without package data the label still shows a version, but appVersion() reports none, so
        // a caller can tell the difference.
        env->package = PackageInfo{};
        QCOMPARE(service.appVersionLabel(), u"1.0.0(build 0)"_s);
        QCOMPARE(service.appVersion(), std::nullopt);
    }

    void summaryLog_writesTheDeviceLines()
    {
        // 2880x1620 at a ratio of 1.5 is 1920x1080 logical. The scripted display query says
        // 1920x1080 at 100 percent, so the expected line shows that the views are used.
        env->views = {ScreenInfo{true, 2880, 1620, 1.5}};
        // On drive C:, so the line about the program's directory has to repeat that drive's
        // figures.
        env->appPath = u"C:/Program Files/brolt/vazzik_brolt.exe"_s;
        DeviceInfoService service(*env, *prefs);
        DeviceInfoLogger logger(service);
        // The wrapper turns log(), which gives no value, into a task with a result. It captures by
        // reference, which holds because finishTask ends the task before the temporary lambda is
        // destroyed.
        kdstest::finishTask(*clock, [&]() -> merrow::Task<int> {
            co_await logger.log();
            co_return 0;
        }());
        const QString id = DeviceInfoService::hashId(env->identity.id);
        // The units follow from the script: 8388608 KB are 8.0 GB, 25000000000 bytes are 23.3 GB
        // and 2112 MHz are 2.1 GHz. The system line joins the caption with the bracketed build of
        // the version.
        const QStringList expected = {
            u"[DEVICE] 设备信息: 应用版本=1.4.2(build 87) deviceId="_s + id
                + u" MAC=3C7C3F123456 IP=192.168.1.23 厂商=LENOVO 型号=10SUS0J100 类型=桌面(PC) 系统=Microsoft Windows 10 Pro (19045) ROM版本=- API=- 主机名=KITCHEN-PC"_s,
            u"[DEVICE] 屏幕: 物理=2880x1620px 逻辑=1920x1080 DPR=1.50"_s,
            u"[DEVICE] 内存: 总量=8.0GB 剩余=4.0GB 已用=4.0GB 使用率=50.0% 进程占用=150MB"_s,
            u"[DEVICE] 磁盘[C:]: 总量=93.1GB 剩余=23.3GB 已用=69.8GB 使用率=75.0%"_s,
            u"[DEVICE] CPU: 型号=Intel(R) Core(TM) i5-8500T 核心数=6 主频=2.1 GHz 负载=12.0%"_s,
            u"[DEVICE] 运行目录: C:\\Program Files\\brolt（该盘剩余=23.3GB / 总量=93.1GB，使用率=75.0%）"_s,
        };
        QStringList lines;
        for (const QString &m : logs->messages())
            if (m.startsWith(u"[DEVICE]"_s))
                lines.append(m);
        // The first five lines must match exactly. The sixth is compared at its two ends only,
        // which leaves out how the directory is written.
        QCOMPARE(lines.mid(0, 5), expected.mid(0, 5));
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[5].startsWith(u"[DEVICE] 运行目录: "_s));
        QVERIFY2(lines[5].endsWith(u"（该盘剩余=23.3GB / 总量=93.1GB，使用率=75.0%）"_s), qPrintable(lines[5]));
        QCOMPARE(DeviceInfoLogger::typeText(u"tablet"_s), u"平板"_s);
        // Without a full system name the text falls back to plain Windows and keeps the build in
        // brackets.
        QCOMPARE(DeviceInfoLogger::osText(QString(), u"2009 (19045)"_s), u"Windows (19045)"_s);
    }

    void thisMachine_givesARealSnapshot()
    {
        // Real commands on real time, so the checks are limited to ranges that hold for any
        // machine.
        SystemDeviceEnvironment real(SystemClock::instance());
        // An empty store in memory makes the service collect the identity and leaves the user's
        // settings alone.
        MemoryPreferencesStore realPrefs;
        DeviceInfoService service(real, realPrefs);
        const DeviceInfo info = kdstest::awaitTask(service.collectAllFast());
        QCOMPARE(info.deviceId.size(), 16);
        QVERIFY(info.cpu.logicalCores >= 1);
        QVERIFY(info.memory.totalBytes > 0);
        QVERIFY(info.memory.usagePercent > 0 && info.memory.usagePercent <= 100);
        QVERIFY(!info.disks.isEmpty());
        QVERIFY(info.system.pid > 0);
        QVERIFY(!info.system.hostname.isEmpty());
#ifdef Q_OS_LINUX
        QCOMPARE(info.os, u"linux"_s);
        QVERIFY(std::any_of(info.disks.begin(), info.disks.end(), [](const DiskInfo &d) { return d.isSystem; }));
#endif
    }
};

KDS_TEST_CLASS(DeviceInfoServiceTest)
#include "device_info_service_test.moc"
