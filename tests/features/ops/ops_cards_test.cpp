// The operations screen's rules: the device texts, the health cards and their levels, the sampler card's edits
// and the history card's figures over the last 100 samples.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/metric_sampler.h"
#include "features/ops/history_trend_controller.h"
#include "features/ops/ops_assistant_controller.h"
#include "features/ops/sampler_config_controller.h"
#include "manual_clock.h"
#include "merrow/core/exception_text.h"
#include "merrow/database/multi_database_manager.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

merrow::NetworkInterfaceInfo nic(const QString &name, QStringList addresses)
{
    merrow::NetworkInterfaceInfo n;
    n.name = name;
    n.addresses = std::move(addresses);
    return n;
}

// The two cards over a real sampler following a configuration holder, with the samples table in a sandbox.
struct CardsRig
{
    // Members are built in the order they are declared, and nearly every later one takes this
    // clock, so it has to stay at the top. Its 11:00 start also decides which sampling period the
    // sampler card shows.
    kdstest::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(11, 0))};
    kdstest::ShellDatabases databases;
    kdstest::ShellConfig shell{clock};
    // The sampler and the card are built from *config, so the holder has to exist before either of
    // them is declared.
    std::unique_ptr<KdsConfigNotifier> config = shell.start();
    kdstest::InstantDeviceInfo device;
    MetricSamplerController sampler{*config, device, clock};
    Router router{clock, [] { return true; }};
    DialogService dialogs{clock};
    // The locale is fixed to Chinese, so the expected texts below do not depend on the machine
    // that runs the tests.
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    QStringList errors;
    // An exception reported through the tools ends up as a text in errors, which is declared first
    // so that it exists by the time anything can report.
    ScreenTools tools{router, dialogs, texts,
                      [this](std::exception_ptr e) { errors.append(merrow::exceptionText(e)); }};
    SamplerConfigController card{sampler, *config, clock, tools};
    QList<QString> saved; // the sampler texts stored, in order

    CardsRig()
    {
        // Each changed signal appends one entry, whatever part of the configuration it was about.
        // Tests therefore compare the growth of the list: a refused edit adds nothing, two
        // accepted edits add two. The holder is also the context object, so the connection ends
        // with it.
        QObject::connect(config.get(), &KdsConfigNotifier::changed, config.get(),
                         [this] { saved.append(config->state().metricSampler.toJsonText()); });
    }
    // Handling one event may post another, so the queue is run several times. No pass waits for a
    // later time: work that finishes outside the event loop needs awaitTask instead.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // Gives the sampler its samples table and shares the same access object with the test, which
    // inserts rows through it. A rig that never calls this has a sampler without a table, the
    // state the error test starts from.
    std::shared_ptr<MetricSampleDao> openTable()
    {
        auto dao = std::make_shared<MetricSampleDao>(databases.adapter(merrow::DatabaseCategory::log));
        sampler.setDao(dao);
        return dao;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows of
// the slot it is named after. A test that needs the cards builds its own CardsRig, so no
// configuration or sample carries over to the next.
class OpsCardsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decode_readsPercentEscapes_andKeepsWhatDoesNotDecode_data()
    {
        // The columns come before the rows, and the values streamed into a row must follow the
        // column order and types. QFETCH then finds each one by its name.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // %20 gives the space, and each Chinese character comes from three escaped UTF-8 bytes:
        // %E4%B8%93 is 专.
        QTest::newRow("escaped") << u"Windows%2010%20%E4%B8%93%E4%B8%9A%E7%89%88"_s << u"Windows 10 专业版"_s;
        // A plus sign is not read as a space, unlike in form encoding.
        QTest::newRow("plus kept") << u"a+b%20c"_s << u"a+b c"_s;
        QTest::newRow("plain") << u"KITCHEN-PC"_s << u"KITCHEN-PC"_s;
        // The percent sign has no two hex digits behind it, so the text comes back whole.
        QTest::newRow("broken escape") << u"100%"_s << u"100%"_s;
        // The bytes FF and FE never occur in UTF-8. The escaped text is shown as it came rather
        // than as replacement characters.
        QTest::newRow("not UTF-8") << u"%FF%FE"_s << u"%FF%FE"_s;
    }
    void decode_readsPercentEscapes_andKeepsWhatDoesNotDecode()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(opsText::decode(text), shown);
    }

    void lanAddresses_skipVirtualAdaptersAndIpv6_mainFirstOnce()
    {
        merrow::DeviceInfo d;
        d.ipAddress = u"192.168.1.23"_s;
        // The main address appears again under Ethernet, so the expected text proves that it is
        // listed once and first. The vEthernet adapter is dropped by its name, fe80::1 by its
        // family, and the "(IPv4)" suffix is cut from what remains.
        d.networkInterfaces = {nic(u"vEthernet (WSL)"_s, {u"172.20.0.1 (IPv4)"_s}),
                               nic(u"Ethernet"_s, {u"192.168.1.23 (IPv4)"_s, u"fe80::1 (IPv6)"_s}),
                               nic(u"Wi-Fi"_s, {u"10.0.0.7 (IPv4)"_s})};
        QCOMPARE(opsText::lanIpText(d), u"192.168.1.23, 10.0.0.7"_s);
        // With no address at all the text is a dash, not an empty string.
        QCOMPARE(opsText::lanIpText(merrow::DeviceInfo{}), u"-"_s);
    }

    void cpuSummary_coresAndClock_data()
    {
        QTest::addColumn<int>("physical");
        QTest::addColumn<int>("logical");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("text");
        // Zero physical cores count as unknown, so the logical count stands alone; with both known
        // the text becomes 4P/8L.
        QTest::newRow("logical only") << 0 << 8 << u"i5"_s << u"i5 · 8核"_s;
        QTest::newRow("both") << 4 << 8 << u"i5"_s << u"i5 · 4P/8L"_s;
        QTest::newRow("no model") << 4 << 8 << QString() << u"未知型号 · 4P/8L"_s;
    }
    void cpuSummary_coresAndClock()
    {
        QFETCH(int, physical);
        QFETCH(int, logical);
        QFETCH(QString, model);
        QFETCH(QString, text);
        merrow::CpuInfo cpu;
        cpu.physicalCores = physical;
        cpu.logicalCores = logical;
        // For the row without a model the field is left untouched, so the row covers a model that
        // was never set rather than one set to an empty text.
        if (!model.isEmpty())
            cpu.modelName = model;
        QCOMPARE(opsText::cpuSummary(cpu), text);
    }

    void deviceTexts_vendorScreensBootAndStore()
    {
        merrow::DeviceInfo android;
        android.manufacturer = u"SUNMI"_s;
        android.os = u"android"_s;
        // With the ROM version empty, the brackets fall back to the system version, 13.
        android.romVersion = QString();
        android.osVersion = u"13"_s;
        QCOMPARE(opsText::vendorLabel(android), u"SUNMI (13)"_s);
        merrow::DeviceInfo windows;
        windows.manufacturer = u"LENOVO"_s;
        windows.os = u"windows"_s;
        QCOMPARE(opsText::vendorLabel(windows), u"LENOVO"_s);

        merrow::ScreenInfo main{true, 1920, 1080, 1.0};
        merrow::ScreenInfo second{false, 1280, 800, 1.5};
        // A single screen needs no name. From two screens on, the main one is marked 主屏 and the
        // others are numbered from 1, with the scale always at two decimals.
        QCOMPARE(opsText::screensText({main}), u"1920 x 1080@1.00x"_s);
        QCOMPARE(opsText::screensText({main, second}), u"主屏 1920 x 1080@1.00x · 副屏1 1280 x 800@1.50x"_s);

        // The seconds are cut off, not rounded, and a text that is no date and time is passed
        // through unchanged.
        QCOMPARE(opsText::formatLastBoot(u"2026-12-15T07:05:09"_s), u"2026-12-15 07:05"_s);
        QCOMPARE(opsText::formatLastBoot(u"上周二"_s), u"上周二"_s);

        QCOMPARE(OpsAssistantController::storeText(
                     StoreInfo::fromMap(Json{{"storeNameAlias", "南京路"}, {"userName", "li"}})),
                 u"南京路(li)"_s);
        // A name that is not a text gives way to the alias; a user name that is not a text shows as none.
        QCOMPARE(OpsAssistantController::storeText(
                     StoreInfo::fromMap(Json{{"storeName", 5}, {"storeNameAlias", "南京路"}, {"userName", 7}})),
                 u"南京路()"_s);
        // Without a store the placeholder takes the name's place, and the brackets for the user
        // stay, empty.
        QCOMPARE(OpsAssistantController::storeText(std::nullopt), u"未登录门店()"_s);
    }

    void resourceCards_levels()
    {
        merrow::DeviceInfo d;
        // 84.6 is shown as 85% and still counts as normal, so a level must be chosen from the
        // reading and not from the text on the card.
        d.cpu.loadPercent = 84.6;
        d.memory.usagePercent = 95.0;
        // The bytes are divided by 1024 three times: 7782 MiB / 1024 = 7.5996, shown as 7.6, and
        // 8192 MiB gives 8.0.
        d.memory.usedBytes = qint64(7782) * 1048576;
        d.memory.totalBytes = qint64(8192) * 1048576;
        // Memory is card 0 and CPU card 1. The cards are computed from the device info at the time
        // of the call, so the test calls again after each change to d.
        QList<MetricCardData> cards = resourceCards(d);
        QCOMPARE(cards.at(0).value, u"95%"_s);
        QCOMPARE(cards.at(0).level, MetricLevel::critical);
        QCOMPARE(cards.at(0).badgeText(), u"告警"_s);
        QCOMPARE(cards.at(0).subtitle, std::optional<QString>(u"7.6 / 8.0 GB"_s));
        QCOMPARE(cards.at(1).value, u"85%"_s);
        QCOMPARE(cards.at(1).level, MetricLevel::normal); // the unrounded load decides
        d.cpu.loadPercent = 99;
        QCOMPARE(resourceCards(d).at(1).level, MetricLevel::warning); // never critical
        // The value rounds while the ring cuts off: 73.6 gives 74% on the card and 73% in the
        // ring.
        d.memory.usagePercent = 73.6;
        QCOMPARE(resourceCards(d).at(0).value, u"74%"_s);
        QCOMPARE(resourceCards(d).at(0).ringText(), u"73%"_s);
        d.cpu.loadPercent.reset();
        QCOMPARE(resourceCards(d).at(1).value, u"N/A"_s);
    }

    void networkCards_byProbeOutcome_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<std::optional<double>>("gw");
        QTest::addColumn<std::optional<double>>("dns");
        QTest::addColumn<QStringList>("values"); // local, public, connectivity
        QTest::addColumn<QStringList>("badges");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QStringList>("rings");
        using O = std::optional<double>;
        // While the probe is pending, missing latencies mean "not known yet", so the levels stay
        // normal. The "nothing answered" row has the same empty latencies without the flag and
        // raises the alarm.
        QTest::newRow("probing") << true << O() << O() << QStringList{u"采集中..."_s, u"采集中..."_s, u"采集中"_s}
                                 << QStringList{u"探测中"_s, u"探测中"_s, u"正常"_s}
                                 << QStringList{u"normal"_s, u"normal"_s, u"normal"_s}
                                 << QStringList{u"0%"_s, u"0%"_s, u"0%"_s};
        // The value rounds to one decimal and the ring cuts to whole percent. The public ring fits
        // a full scale of 500 ms: 199.99 / 500 = 39.998%, shown as 39%, and 30 ms in the next row
        // gives 6%.
        QTest::newRow("fast lan") << false << O(4.9) << O(199.99)
                                  << QStringList{u"4.9 ms"_s, u"200.0 ms"_s, u"已连通"_s}
                                  << QStringList{u"极快"_s, u"一般"_s, u"正常"_s}
                                  << QStringList{u"normal"_s, u"warning"_s, u"normal"_s}
                                  << QStringList{u"2%"_s, u"39%"_s, u"100%"_s};
        // One answering probe is enough for connectivity: here the public one answers, in the last
        // row only the gateway does.
        QTest::newRow("gateway silent") << false << O() << O(30)
                                        << QStringList{u"网关不可达"_s, u"30.0 ms"_s, u"已连通"_s}
                                        << QStringList{u"网关不可达"_s, u"优秀"_s, u"正常"_s}
                                        << QStringList{u"critical"_s, u"normal"_s, u"normal"_s}
                                        << QStringList{u"0%"_s, u"6%"_s, u"100%"_s};
        // A silent gateway is critical but a silent public address only a warning; both silent
        // make connectivity critical as well.
        QTest::newRow("nothing answered")
            << false << O() << O() << QStringList{u"网关不可达"_s, u"无公网"_s, u"异常"_s}
            << QStringList{u"网关不可达"_s, u"无公网"_s, u"告警"_s}
            << QStringList{u"critical"_s, u"warning"_s, u"critical"_s} << QStringList{u"0%"_s, u"0%"_s, u"0%"_s};
        // A latency at or beyond the ring's full scale shows 100% and no more.
        QTest::newRow("very slow lan") << false << O(250) << O() << QStringList{u"250.0 ms"_s, u"无公网"_s, u"已连通"_s}
                                       << QStringList{u"极差"_s, u"无公网"_s, u"正常"_s}
                                       << QStringList{u"critical"_s, u"warning"_s, u"normal"_s}
                                       << QStringList{u"100%"_s, u"0%"_s, u"100%"_s};
    }
    void networkCards_byProbeOutcome()
    {
        QFETCH(bool, pending);
        QFETCH(std::optional<double>, gw);
        QFETCH(std::optional<double>, dns);
        QFETCH(QStringList, values);
        QFETCH(QStringList, badges);
        QFETCH(QStringList, levels);
        QFETCH(QStringList, rings);
        merrow::DeviceInfo d;
        d.gatewayLatencyMs = gw;
        d.publicDnsLatencyMs = dns;
        d.gatewayTarget = u"192.168.1.1"_s;
        const QList<MetricCardData> cards = networkCards(d, pending);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(cards.at(i).value, values.at(i));
            QCOMPARE(cards.at(i).badgeText(), badges.at(i));
            // Levels are compared by name, so the rows can keep them in plain string lists.
            QCOMPARE(levelName(cards.at(i).level), levels.at(i));
            QCOMPARE(cards.at(i).ringText(), rings.at(i));
        }
    }

    void samplerCard_showsTheSettings_andSavesAcceptedEdits()
    {
        CardsRig rig;
        QCOMPARE(rig.card.subtitle(), u"关闭后不采集历史数据"_s);
        // The switch goes through the configuration, and the card's texts are read only after the
        // event loop has run.
        rig.card.setEnabled(true);
        rig.settle();
        QVERIFY(rig.card.enabled());
        QCOMPARE(rig.card.subtitle(), u"当前：高峰时段 · 每 10 分钟"_s);
        // The manual clock is not moved, so the whole ten minute interval is still ahead.
        QCOMPARE(rig.card.nextText(), u"下次采集：10 分 0 秒"_s);
        QVERIFY(rig.card.fromServer());
        QVERIFY(!rig.card.removable());

        // Switching the card on has already been recorded, so later saves are counted from here.
        const int before = int(rig.saved.size());
        // An empty text, zero, a negative number and a text that is no number are all refused
        // without a save.
        for (const QString &refused : {u""_s, u"0"_s, u"-3"_s, u"abc"_s})
            rig.card.setPeakInterval(refused);
        rig.settle();
        QCOMPARE(rig.saved.size(), before);
        // Two edits follow each other with no event loop run between them. Both must be stored, in
        // order, so the count grows by two and the later value, 15, stands.
        rig.card.setPeakInterval(u"1"_s);
        rig.card.setPeakInterval(u"15"_s);
        rig.settle();
        QCOMPARE(rig.saved.size(), before + 2);
        QCOMPARE(rig.sampler.state().peakIntervalMin, 15);

        rig.card.addPeak();
        rig.settle();
        QCOMPARE(rig.card.peaks().last().toMap().value(u"start"_s), u"18:00"_s);
        QCOMPARE(rig.card.peaks().last().toMap().value(u"end"_s), u"21:00"_s);
        // Removing is offered once there are two periods; with the single one at the start it was
        // not.
        QVERIFY(rig.card.removable());
        rig.card.removePeak(0);
        rig.settle();
        QCOMPARE(rig.card.peaks().size(), 1);
        rig.card.removePeak(0); // the last period stays
        rig.settle();
        QCOMPARE(rig.card.peaks().size(), 1);
    }

    void samplerCard_showsTheIntervalItRunsAt_notBelowAMinute()
    {
        CardsRig rig;
        Json entries = Json::object();
        // The zero comes in through the stored configuration, past the check in setPeakInterval,
        // and the card must still show the one minute floor. The value under the key is itself a
        // JSON text, not a nested object.
        entries[MetricSamplerConfig::jsonKey] = R"({"enabled":true,"peakIntervalMin":0})";
        const MetricSamplerConfig sampler = MetricSamplerConfig::fromMap(entries);
        QVERIFY(kdstest::awaitTask(rig.config->edit([sampler](KdsConfig &c) { c.metricSampler = sampler; })).ok());
        QCOMPARE(rig.card.subtitle(), u"当前：高峰时段 · 每 1 分钟"_s);
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("45") << qint64(45) << u"45 秒"_s;
        QTest::newRow("59") << qint64(59) << u"59 秒"_s;
        // From 60 on the text splits into minutes and seconds, and zero seconds are still written:
        // 125 is 2 × 60 + 5.
        QTest::newRow("60") << qint64(60) << u"1 分 0 秒"_s;
        QTest::newRow("125") << qint64(125) << u"2 分 5 秒"_s;
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SamplerConfigController::formatDuration(seconds), text);
    }

    void spans_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << u"0 分钟"_s;
        QTest::newRow("90") << qint64(90) << u"1 小时 30 分"_s;
        // Unlike a duration, a span drops a zero remainder: 120 minutes are just 2 hours, while 90
        // keep their 30 minutes.
        QTest::newRow("120") << qint64(120) << u"2 小时"_s;
    }
    void spans()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, text);
        QCOMPARE(HistoryTrendController::formatSpan(minutes), text);
    }

    void history_figuresOverTheLastHundred_eightListed_andAChart()
    {
        CardsRig rig;
        std::shared_ptr<MetricSampleDao> dao = rig.openTable();
        const qint64 start = rig.clock.now().toMSecsSinceEpoch();
        // 150 samples one minute apart: the last hundred are i = 50 to 149, and a hundred points
        // have 99 gaps, hence the span of 1 hour 39 minutes.
        for (int i = 0; i < 150; ++i) {
            MetricSample s;
            s.sampleTime = start + qint64(i) * 60000;
            s.period = i % 2 ? u"peak"_s : u"offpeak"_s;
            // The oldest 50 hold the highest memory use, and fall outside the last hundred.
            s.memPercent = i < 50 ? 99.0 : (i == 120 ? 92.0 : 80.0);
            s.netLatencyMs = 20;
            kdstest::awaitTask(dao->insert(s));
        }
        HistoryTrendController history(rig.sampler, rig.tools);
        kdstest::awaitTask(history.reload());
        QCOMPARE(history.view(), u"content"_s);
        QCOMPARE(history.samples().size(), 100);
        QCOMPARE(history.rows().size(), 8);
        QCOMPARE(history.heading(), u"最近 100 条 · 跨度 1 小时 39 分"_s);
        const QVariantList stats = history.stats();
        // Figure 0 is the highest memory use. It comes from i = 120; a result of 99% would mean
        // that samples older than the last hundred were counted.
        QCOMPARE(stats.at(0).toMap().value(u"value"_s), u"92%"_s);
        QCOMPARE(stats.at(0).toMap().value(u"level"_s), u"critical"_s);
        // Figure 1 is the average: (99 × 80 + 92) / 100 = 80.12, shown as 80%.
        QCOMPARE(stats.at(1).toMap().value(u"value"_s), u"80%"_s);
        QCOMPARE(stats.at(1).toMap().value(u"level"_s), u"warning"_s);
        QCOMPARE(stats.at(2).toMap().value(u"value"_s), u"N/A"_s); // no sample has a load
        QCOMPARE(stats.at(3).toMap().value(u"value"_s), u"20ms"_s);
        // The rows run newest first. The newest sample is i = 149, an odd number and so a peak
        // one, and the readings it lacks show as dashes.
        const QVariantMap newest = history.rows().first().toMap();
        QCOMPARE(newest.value(u"badge"_s), u"峰"_s);
        QCOMPARE(newest.value(u"values"_s), u"内存 80% · CPU - · 磁盘 - · 网 20ms"_s);
        // The chart runs from the oldest loaded sample (left) to the newest (right).
        const QVariantList mem = history.memPoints();
        QCOMPARE(mem.size(), 100);
        // x runs from 0 to 1 over the samples and y is measured from the top, so 80% memory lies
        // at 1 - 0.8 = 0.2.
        QCOMPARE(mem.first().toPointF(), QPointF(0, 0.2));
        QCOMPARE(mem.last().toPointF(), QPointF(1, 0.2));
        // No sample has a CPU load, so that line has no points; the memory line alone is enough
        // for a chart.
        QVERIFY(history.cpuPoints().isEmpty());
        QVERIFY(history.hasChart());
    }

    // One sample: its figures to a tenth (the sampler stores raw readings), and no chart frame with nothing
    // to join.
    void history_oneSample_figuresToATenth_andNoChart()
    {
        CardsRig rig;
        std::shared_ptr<MetricSampleDao> dao = rig.openTable();
        MetricSample s;
        s.sampleTime = rig.clock.now().toMSecsSinceEpoch();
        s.period = u"offpeak"_s;
        s.memPercent = 61.52;
        s.cpuPercent = 12.3456;
        s.diskPercent = 69.6312;
        s.netLatencyMs = 3.4;
        kdstest::awaitTask(dao->insert(s));
        HistoryTrendController history(rig.sampler, rig.tools);
        kdstest::awaitTask(history.reload());
        // Memory and latency are rounded to whole numbers, 61.52 to 62 and 3.4 to 3, while CPU and
        // disk keep one decimal.
        QCOMPARE(history.rows().first().toMap().value(u"values"_s), u"内存 62% · CPU 12.3% · 磁盘 69.6% · 网 3ms"_s);
        QVERIFY(!history.hasChart());
        // A whole figure loses its decimal: 70.0 is written 70%, not 70.0%.
        s.diskPercent = 70.0;
        QCOMPARE(HistoryTrendController::sampleValues(s), u"内存 62% · CPU 12.3% · 磁盘 70% · 网 3ms"_s);
    }

    void history_showsItsErrorWithARefresh_whenTheTableIsNotThere()
    {
        CardsRig rig;
        // openTable has not been called, so the sampler has no table to read. That must show as an
        // error, not as an empty history.
        HistoryTrendController history(rig.sampler, rig.tools);
        kdstest::awaitTask(history.reload());
        QCOMPARE(history.view(), u"error"_s);
        QVERIFY(!history.errorText().isEmpty());
        // The same controller recovers on its next reload, now with a table that holds no rows.
        rig.openTable();
        kdstest::awaitTask(history.reload());
        QCOMPARE(history.view(), u"empty"_s);
        QCOMPARE(history.emptyText(), u"暂无采样数据"_s);
    }
};

KDS_TEST_CLASS(OpsCardsTest)
#include "ops_cards_test.moc"
