/*
 * Feeds literal command outputs and /proc texts to the parsers and compares the records they
 * return, then checks the texts and JSON that the device records derive from their fields. The
 * parsers take plain text, so no device, fake environment or clock is needed, and the tests share
 * no state and can run in any order. Much of the input is damaged on purpose: a bad line is
 * usually dropped while its neighbours are kept, whereas a table that lacks a needed column gives
 * no result at all.
 */
#include "merrow/device/device_records.h"
#include "merrow/device/linux_sources.h"
#include "merrow/device/windows_output_parsers.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace merrow;

// Output texts as Windows prints them (CRLF, and wmic's CR CR LF), written from what the queries ask.
class OutputParsersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cimProcessorLines()
    {
        // The fields are name, cores, logical processors, load and maximum clock in MHz, separated
        // by a bar.
        const auto one =
            winparse::parseCimProcessorLines(u"Intel(R) Core(TM) i5-8500T CPU @ 2.10GHz|6|6|12|2112\r\n"_s);
        QCOMPARE(one.processors, 1);
        QCOMPARE(one.name, std::optional<QString>(u"Intel(R) Core(TM) i5-8500T CPU @ 2.10GHz"_s));
        QCOMPARE(one.cores, 6);
        QCOMPARE(one.loadSum, 12.0);
        QCOMPARE(one.maxClockMHz, std::optional<qint64>(2112));

        // Two processors of 4 cores each; a short line and an unreadable one are skipped.
        const auto two = winparse::parseCimProcessorLines(
            u"Xeon E5|4|8|10|2400\r\n\r\nnoise\r\nXeon E5|x|8|10|2400\r\nXeon E5|4|8||2600\r\n"_s);
        // The first and last lines count. "noise" has too few fields, and "x" is no core count.
        QCOMPARE(two.processors, 2);
        // Cores and logical processors are summed over the processors: 4 + 4 here, 8 + 8 below.
        QCOMPARE(two.cores, 8);
        QCOMPARE(two.logicalProcessors, 16);
        // The last line has an empty load, yet its processor still counts. Counting loads apart
        // from processors keeps a missing load from being averaged in as 0.
        QCOMPARE(two.loadCount, 1);
        // The first processor's clock is reported, not the higher 2600 of the second.
        QCOMPARE(two.maxClockMHz, std::optional<qint64>(2400));
    }

    void wmicProcessorTable()
    {
        // The output opens with a blank line and ends its lines with CR CR LF. The quoted name
        // holds a comma, which must not shift the columns after it.
        const QString csv =
            u"\r\r\nNode,LoadPercentage,MaxClockSpeed,Name,NumberOfCores,NumberOfLogicalProcessors\r\r\n"
            "KITCHEN-PC,7,2112,\"Intel, Inc. Core i5\",6,6\r\r\n"_s;
        const auto r = winparse::parseWmicProcessorCsv(csv);
        QCOMPARE(r.processors, 1);
        QCOMPARE(r.name, std::optional<QString>(u"Intel, Inc. Core i5"_s));
        QCOMPARE(r.loadSum, 7.0);
        QCOMPARE(r.maxClockMHz, std::optional<qint64>(2112));
        // Without the logical processor column the table is refused as a whole, although its row
        // is well formed.
        QCOMPARE(winparse::parseWmicProcessorCsv(u"Node,Name,NumberOfCores\r\nPC,x,4"_s).processors, 0);
        // A header with no rows gives no processors.
        QCOMPARE(winparse::parseWmicProcessorCsv(u"Node,Name,NumberOfCores,NumberOfLogicalProcessors"_s).processors, 0);
        // Quotes protect the comma and are then removed. The empty field is kept, as dropping it
        // would move "d" into the wrong column.
        QCOMPARE(winparse::wmicSplitCsv(u"a,\"b,c\",,d"_s), QStringList({u"a"_s, u"b,c"_s, QString(), u"d"_s}));
    }

    void processorCounter_isClamped_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<double>("load");
        QTest::newRow("plain") << u"  37.5\r\n"_s << 37.5;
        // Values outside 0 to 100 are pulled to the nearer end rather than rejected: 150 gives 100
        // and -3 gives 0.
        QTest::newRow("above") << u"150"_s << 100.0;
        QTest::newRow("below") << u"-3"_s << 0.0;
    }
    void processorCounter_isClamped()
    {
        QFETCH(QString, output);
        QFETCH(double, load);
        QCOMPARE(winparse::parseCounterValue(output), std::optional<double>(load));
        // Unreadable output gives no value rather than 0, which would look like an idle processor.
        QVERIFY(!winparse::parseCounterValue(u"n/a"_s));
    }

    void memoryQueries()
    {
        // The order is total, then free, both in KiB. The total is 17071374336 bytes, beyond 32
        // bits, so the expected values are widened to qint64 before multiplying.
        const auto cim = winparse::parseMemoryCim(u"16671264,8263112\r\n"_s);
        QVERIFY(cim);
        QCOMPARE(cim->totalBytes, qint64(16671264) * 1024);
        QCOMPARE(cim->freeBytes, qint64(8263112) * 1024);
        // A total of 0 makes the answer unusable, even with a readable free value.
        QVERIFY(!winparse::parseMemoryCim(u"0,5"_s));
        QVERIFY(!winparse::parseMemoryCim(u"16671264"_s));
        // Free comes before total here, the reverse of the CIM text. Values taken by the CIM order
        // would be swapped.
        const auto wmic = winparse::parseMemoryWmic(
            u"\r\r\nNode,FreePhysicalMemory,TotalVisibleMemorySize\r\r\nKITCHEN-PC,8263112,16671264\r\r\n"_s);
        QVERIFY(wmic);
        QCOMPARE(wmic->totalBytes, qint64(16671264) * 1024);
        QVERIFY(!winparse::parseMemoryWmic(u"Node,Free\r\nPC,1"_s));
    }

    void diskQueries()
    {
        // The order is drive, size, free space and file system. D: has size 0 and the last line
        // has no drive, so both are dropped; E: lacks just the file system and stays.
        const auto cim = winparse::parseDisksCim(
            u"C:,255369736192,102345678912,NTFS\r\nD:,0,0,\r\nE:,500000000000,250000000000\r\n,5,5,FAT\r\n"_s);
        QCOMPARE(cim.size(), 2);
        QCOMPARE(cim[0].path, u"C:"_s);
        QCOMPARE(cim[0].totalBytes, qint64(255369736192));
        QCOMPARE(cim[0].fileSystem, u"NTFS"_s);
        QCOMPARE(cim[1].fileSystem, u"Unknown"_s);
        // In this table free space comes before size, unlike in the CIM lines.
        const auto wmic = winparse::parseDisksWmic(u"\r\r\nNode,DeviceID,FileSystem,FreeSpace,Size\r\r\n"
                                                   "PC,C:,NTFS,102345678912,255369736192\r\r\nPC,D:,,,\r\r\n"_s);
        // D: has empty numbers and is left out.
        QCOMPARE(wmic.size(), 1);
        QCOMPARE(wmic[0].freeBytes, qint64(102345678912));
        // The free space column is missing, so even the row with a drive and a size gives no disk.
        QCOMPARE(winparse::parseDisksWmic(u"Node,DeviceID,Size\r\nPC,C:,5"_s).size(), 0);
    }

    void graphicsAdapters()
    {
        const auto gpus =
            winparse::parseGpuLines(u"NVIDIA GeForce GTX 1650|||1920x1080|||31.0.15.1694|||4293918720\r\n"
                                    "Microsoft Basic Display Adapter|||x|||N/A|||0\r\nN/A|||||||||\r\n"_s);
        // The third line is dropped because its name is N/A; an N/A in another field doesn't cost
        // the adapter its place.
        QCOMPARE(gpus.size(), 2);
        QCOMPARE(gpus[0].resolution, std::optional<QString>(u"1920x1080"_s));
        // Larger than a signed 32-bit integer can hold, hence the qint64.
        QCOMPARE(gpus[0].vramBytes, std::optional<qint64>(4293918720));
        // 4293918720 / 1073741824 is about 3.999, which rounds to 4.0.
        QCOMPARE(gpus[0].vramGB(), u"4.0"_s);
        QCOMPARE(gpus[1].driverVersion, std::nullopt);
        // A reported size of 0 means unknown, and is shown as "-" rather than "0.0".
        QCOMPARE(gpus[1].vramBytes, std::nullopt);
        QCOMPARE(gpus[1].vramGB(), u"-"_s);
    }

    void displays()
    {
        const auto screens = winparse::parseDisplayLines(
            u"\\\\.\\DISPLAY1|||1920|||1080|||False|||125\r\n\\\\.\\DISPLAY2|||1280|||1024|||True|||0\r\n"
            "bad|||0|||1080|||False|||100\r\nX|||800|||600|||False|||500\r\nY|||800|||600|||False|||abc\r\n"_s);
        // Five lines go in; the one with width 0 is dropped.
        QCOMPARE(screens.size(), 4);
        // Scaling is a percentage: 125 / 100 = 1.25.
        QCOMPARE(screens[0].dpr, 1.25);
        QCOMPARE(screens[0].isPrimary, false);
        QCOMPARE(screens[1].isPrimary, true);
        // A scaling of 0 counts as 100, so the ratio never becomes 0 here.
        QCOMPARE(screens[1].dpr, 1.0);
        // 500 percent would be 5.0; the ratio is capped at 4.0.
        QCOMPARE(screens[2].dpr, 4.0);
        QCOMPARE(screens[3].dpr, 1.0); // unreadable scaling counts as 100
        // Without a primary line the first one is primary.
        const auto single = winparse::parseDisplayLines(u"A|||1024|||768|||False|||100"_s);
        QCOMPARE(single.at(0).isPrimary, true);
    }

    void vendorAndModelQueries()
    {
        const auto product = winparse::parseProductCim(u"LENOVO|(10SUS0J100)|(ThinkCentre M720q)\r\n"_s);
        QCOMPARE(product.vendor, std::optional<QString>(u"LENOVO"_s));
        // The brackets are removed and the first bracketed value is the model; the second one
        // isn't added to it.
        QCOMPARE(product.model, std::optional<QString>(u"10SUS0J100"_s));
        const auto system = winparse::parseSystemCim(u"Dell Inc.|(OptiPlex|7070)"_s);
        // Bars after the first belong to the model, so it isn't cut off at "OptiPlex".
        QCOMPARE(system.model, std::optional<QString>(u"OptiPlex|7070"_s));
        // Text without a separator gives no vendor, instead of passing the whole text off as one.
        QVERIFY(!winparse::parseSystemCim(u"only"_s).vendor);
        // This output is aligned with blanks and has no separators. The second argument is a
        // pattern that matches the heading line.
        const auto wmic = winparse::parseWmicVendorModel(
            u"Vendor                 Name              Version\r\r\nLENOVO                 10SUS0J100        ThinkCentre M720q\r\r\n"_s,
            u"Vendor\\s+Name\\s+Version"_s);
        QCOMPARE(wmic.vendor, std::optional<QString>(u"LENOVO"_s));
        // The first column is the vendor. The rest becomes the model, with the wide gap between
        // name and version reduced to one blank.
        QCOMPARE(wmic.model, std::optional<QString>(u"10SUS0J100 ThinkCentre M720q"_s));
    }

    void biosPlaceholders_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("placeholder");
        QTest::newRow("oem") << u"To be filled by O.E.M."_s << true;
        QTest::newRow("product name") << u"System Product Name"_s << true;
        // In lower case, unlike the row above: letter case doesn't matter.
        QTest::newRow("manufacturer") << u"system manufacturer"_s << true;
        QTest::newRow("default") << u"Default string"_s << true;
        QTest::newRow("na") << u"N/A"_s << true;
        QTest::newRow("none") << u"None"_s << true;
        QTest::newRow("real vendor") << u"LENOVO"_s << false;
        // "None" has to be the whole value; a search for it anywhere in the text would reject a
        // real vendor.
        QTest::newRow("contains none") << u"Nonesuch Ltd"_s << false;
    }
    void biosPlaceholders()
    {
        QFETCH(QString, value);
        QFETCH(bool, placeholder);
        QCOMPARE(winparse::isBiosPlaceholder(value), placeholder);
    }

    void getmacOutput()
    {
        // The heading lines are passed over and the first adapter's address is returned, without
        // separators and in upper case.
        QCOMPARE(
            winparse::parseGetmac(u"\r\nPhysical Address    Transport Name\r\n=================== =====\r\n"
                                  "3c-7c-3f-12-34-56   \\Device\\Tcpip_{6A2B}\r\n00-15-5D-01-02-03   媒体已断开\r\n"_s),
            u"3C7C3F123456"_s);
        QCOMPARE(winparse::parseGetmac(u"AA:BB:CC:DD:EE:0F"_s), u"AABBCCDDEE0F"_s);
        // No address gives an empty text; N/A isn't handed on as if it were one.
        QCOMPARE(winparse::parseGetmac(u"N/A   Disconnected"_s), QString());
    }

    void ipconfigGateway_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("gateway");
        QTest::newRow("english, 0.0.0.0 first") << u"Windows IP Configuration\r\n\r\nEthernet adapter Ethernet:\r\n\r\n"
                                                   "   IPv4 Address. . . . . . . . . . . : 192.168.1.23\r\n"
                                                   "   Default Gateway . . . . . . . . . : 0.0.0.0\r\n\r\n"
                                                   "Wireless LAN adapter Wi-Fi:\r\n"
                                                   "   Default Gateway . . . . . . . . . : fe80::1%12\r\n"
                                                   "                                       192.168.1.1\r\n"
                                                   "   Default Gateway . . . . . . . . . : 192.168.1.1\r\n"_s
                                                << u"192.168.1.1"_s;
        QTest::newRow("chinese") << u"以太网适配器 以太网:\r\n   IPv4 地址 . . . . . . . . . . . . : 192.168.8.20\r\n"
                                    "   默认网关. . . . . . . . . . . . . : 192.168.8.1\r\n"_s
                                 << u"192.168.8.1"_s;
        QTest::newRow("chinese, blank before the dots") << u"   默认网关 . . . . . : 192.168.1.1"_s << u"192.168.1.1"_s;
        QTest::newRow("lower case") << u"default gateway: 10.0.0.1"_s << u"10.0.0.1"_s;
        // The label is there but no address follows it, which counts as no gateway.
        QTest::newRow("none") << u"   Default Gateway . . . . . . . . . :\r\n"_s << QString();
    }
    void ipconfigGateway()
    {
        QFETCH(QString, output);
        QFETCH(QString, gateway);
        // A missing gateway is turned into an empty text, so one column can hold both kinds of
        // expectation.
        QCOMPARE(winparse::parseIpconfigGateway(output).value_or(QString()), gateway);
    }

    void pingTimes_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<double>("ms"); // -1: none
        QTest::newRow("english") << u"Reply from 192.168.1.1: bytes=32 time=3ms TTL=64"_s << 3.0;
        // The reply gives just an upper bound, and that bound is used as the time.
        QTest::newRow("below one") << u"Reply from 192.168.1.1: bytes=32 time<1ms TTL=64"_s << 1.0;
        QTest::newRow("chinese") << u"来自 192.168.1.1 的回复: 字节=32 时间=12ms TTL=64"_s << 12.0;
        QTest::newRow("chinese below one") << u"来自 192.168.1.1 的回复: 字节=32 时间<1ms TTL=64"_s << 1.0;
        // Linux prints decimals and a blank before the unit, so neither whole numbers nor "ms"
        // right after the digits can be assumed.
        QTest::newRow("linux") << u"64 bytes from 8.8.8.8: icmp_seq=1 ttl=117 time=12.4 ms"_s << 12.4;
        QTest::newRow("timed out") << u"Request timed out."_s << -1.0;
        QTest::newRow("chinese timed out") << u"请求超时。"_s << -1.0;
    }
    void pingTimes()
    {
        QFETCH(QString, output);
        QFETCH(double, ms);
        // -1 stands for no time in the rows above and can't collide with a measured one.
        QCOMPARE(winparse::parsePingMs(output).value_or(-1.0), ms);
    }

    void percentEncoding()
    {
        QCOMPARE(winparse::percentEncode(u"AMD64-based PC"_s), u"AMD64-based%20PC"_s);
        // Characters outside ASCII are encoded by their UTF-8 bytes, three for each of these two;
        // the hyphen stays.
        QCOMPARE(winparse::percentEncode(u"厨房-PC"_s), u"%E5%8E%A8%E6%88%BF-PC"_s);
        // Brackets and the exclamation mark stay as they are. QUrl::toPercentEncoding would encode
        // them unless told to leave them out.
        QCOMPARE(winparse::percentEncode(u"Microsoft Windows 10 (x64)!"_s), u"Microsoft%20Windows%2010%20(x64)!"_s);
    }

    void linuxSources()
    {
        const auto cpu = linuxparse::parseCpuInfo(
            u"processor\t: 0\nmodel name\t: AMD Ryzen 5 5600G\ncpu MHz\t\t: 3900.000\nphysical id\t: 0\ncore id\t\t: "
            u"0\n\n"
            "processor\t: 1\nmodel name\t: AMD Ryzen 5 5600G\nphysical id\t: 0\ncore id\t\t: 0\n\n"
            "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n\nprocessor\t: 3\nphysical id\t: 0\ncore id\t\t: 1\n"_s);
        QCOMPARE(cpu.logicalProcessors, 4);
        // Cores are distinct pairs of physical id and core id: (0,0) and (0,1) both occur twice,
        // so four logical processors make two cores.
        QCOMPARE(cpu.physicalCores, 2);
        // The last two blocks have no model name, which doesn't erase the one found earlier.
        QCOMPARE(cpu.modelName, std::optional<QString>(u"AMD Ryzen 5 5600G"_s));
        QCOMPARE(cpu.mhz, std::optional<qint64>(3900));
        // The first of the three averages, which covers the last minute.
        QCOMPARE(linuxparse::parseLoadAverage(u"0.52 0.58 0.59 1/389 12345\n"_s), std::optional<double>(0.52));
        // The input is in kHz and the result in MHz: 4464000 / 1000 = 4464.
        QCOMPARE(linuxparse::parseMaxFreqKHz(u"4464000\n"_s), std::optional<qint64>(4464));

        const auto mem = linuxparse::parseMemInfo(u"MemTotal:       16314420 kB\nMemFree:         1234567 kB\n"
                                                  "MemAvailable:    9876543 kB\n"_s);
        QCOMPARE(mem->totalBytes, qint64(16314420) * 1024);
        // Taken from MemAvailable, not from the much smaller MemFree.
        QCOMPARE(mem->availableBytes, qint64(9876543) * 1024);
        QCOMPARE(linuxparse::parseResidentBytes(u"Name:\tkds\nVmRSS:\t  153600 kB\n"_s),
                 std::optional<qint64>(157286400));

        const auto mounts = linuxparse::parseMounts(
            u"proc /proc proc rw 0 0\n/dev/nvme0n1p2 / ext4 rw 0 0\ntmpfs /run tmpfs rw 0 0\n"
            "/dev/sdb1 /media/USB\\040Stick vfat rw 0 0\n/dev/nvme0n1p2 / ext4 rw 0 0\noverlay /var/lib/x overlay rw 0 0\n"_s);
        QCOMPARE(mounts.size(), 3);
        // The mount table writes a blank as the octal escape \040. It must be decoded, or the
        // mount point would not match real paths.
        QCOMPARE(mounts[1].mountPoint, u"/media/USB Stick"_s);
        // Both mount points contain the path; the longer, more specific one wins over "/".
        QCOMPARE(linuxparse::mountPointOf(u"/media/USB Stick/app/kds"_s, {u"/"_s, u"/media/USB Stick"_s}),
                 u"/media/USB Stick"_s);
        // /mediax merely starts with the same letters as /media. A mount point must match up to
        // the end of a path component.
        QCOMPARE(linuxparse::mountPointOf(u"/mediax/app"_s, {u"/"_s, u"/media"_s}), u"/"_s);

        // The first route leads to a network, not to everywhere, so it is passed over. The second
        // has destination 00000000, and its gateway 0101A8C0 with the bytes reversed is C0 A8 01
        // 01, or 192.168.1.1.
        QCOMPARE(
            linuxparse::parseDefaultGateway(
                u"Iface\tDestination\tGateway \tFlags\nenp3s0\t0000A8C0\t00000000\t0001\nenp3s0\t00000000\t0101A8C0\t0003\n"_s),
            std::optional<QString>(u"192.168.1.1"_s));
        // A network route alone gives no gateway, rather than 0.0.0.0.
        QVERIFY(!linuxparse::parseDefaultGateway(u"Iface\tDestination\tGateway\neth0\t0000A8C0\t00000000\n"_s));
        QCOMPARE(linuxparse::parseBootTime(u"cpu 1 2 3\nbtime 1765600000\n"_s),
                 std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(1765600000)));
    }

    void records_mapFormsAndDerivedTexts()
    {
        CpuInfo cpu;
        cpu.maxClockMHz = 2400;
        QCOMPARE(cpu.maxClockText(), std::optional<QString>(u"2.4 GHz"_s));
        // A clock of 0 means unknown, so there is no text instead of "0.0 GHz".
        cpu.maxClockMHz = 0;
        QCOMPARE(cpu.maxClockText(), std::nullopt);

        MemoryInfo m;
        // The levels overlap: 85 percent is low and a warning, while 95 is critical as well and
        // keeps the other two.
        m.usagePercent = 85;
        QVERIFY(m.isWarning() && m.isLow() && !m.isCritical());
        m.usagePercent = 95;
        QVERIFY(m.isWarning() && m.isLow() && m.isCritical());
        m.usagePercent = 74.9;
        QVERIFY(!m.isLow());
        // The process size hasn't been set yet, so the text is N/A and not 0.
        QCOMPARE(m.processMB(), u"N/A"_s);
        // The units are binary: 16 * 1073741824 bytes show as 16.0 GB and 16384 MB.
        m.totalBytes = qint64(16) * 1073741824;
        m.processBytes = qint64(150) * 1048576;
        QCOMPARE(m.totalGB(), u"16.0"_s);
        QCOMPARE(m.totalMB(), u"16384"_s);
        QCOMPARE(m.processMB(), u"150"_s);
        QStringList keys;
        const Json mj = m.toJson();
        for (auto it = mj.begin(); it != mj.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // The order of the keys is part of the check. It isn't alphabetical, so the Json type has
        // to keep the order of insertion.
        QCOMPARE(keys.join(u','),
                 u"totalBytes,freeBytes,usedBytes,totalGB,freeGB,usedGB,usagePercent,processBytes,"
                 "processMB,isCritical,isWarning,isLow"_s);

        const ScreenInfo s{true, 1920, 1080, 1.5};
        QCOMPARE(s.dprText(), u"1.50"_s);
        // The resolution is already in physical pixels and must not be multiplied by the ratio of
        // 1.5.
        QCOMPARE(s.physicalResolution(), u"1920 x 1080"_s);

        DeviceInfo info;
        info.deviceId = u"0123456789abcdef"_s;
        const Json plain = info.toJson();
        // Latencies that were not measured are left out of the JSON altogether, not written as
        // null.
        QVERIFY(!plain.contains("networkLatencyMs") && !plain.contains("gatewayTarget"));
        const DeviceInfo withLatency = info.copyWithLatency(3.0, u"192.168.1.1"_s, 3.0, 12.0);
        const Json j = withLatency.toJson();
        keys.clear();
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // Once measured, the latency keys come between the network interfaces and the graphics
        // adapters.
        QCOMPARE(keys.mid(keys.indexOf(u"networkInterfaces"_s)),
                 QStringList({u"networkInterfaces"_s, u"networkLatencyMs"_s, u"gatewayLatencyMs"_s,
                              u"publicDnsLatencyMs"_s, u"gatewayTarget"_s, u"gpus"_s, u"screens"_s}));
        QCOMPARE(keys.first(), u"deviceId"_s);
        // An empty argument keeps the earlier value, so the gateway's 3.0 survives a copy that
        // brings in just a new 5.0.
        QCOMPARE(withLatency.copyWithLatency(std::nullopt, std::nullopt, std::nullopt, 5.0).gatewayLatencyMs,
                 std::optional<double>(3.0));
    }
};

KDS_TEST_CLASS(OutputParsersTest)
#include "output_parsers_test.moc"
