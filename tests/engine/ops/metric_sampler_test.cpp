// The health sampler on the manual clock: when it samples (peak and off-peak intervals, the one-minute floor),
// what a sample holds, how the table is trimmed and what the history reads back.
#include "await.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/metric_sampler.h"
#include "manual_clock.h"
#include "merrow/database/multi_database_manager.h"
#include "records/map_read.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A device that describes itself at once, with figures a test can change.
class ScriptedDevice final : public merrow::DeviceInfoSource
{
public:
    ScriptedDevice()
    {
        info.modelName = u"ThinkCentre M720q"_s;
        info.system.osFullName = u"Windows 10 Pro"_s;
        info.system.hostname = u"KITCHEN-PC"_s;
        info.cpu.loadPercent = 12.5;
        info.memory.totalBytes = qint64(8192) * 1048576;
        info.memory.usedBytes = qint64(4096) * 1048576 + 700000; // 4096.67 MiB: rounds to 4097
        info.memory.usagePercent = 50.008;
        merrow::DiskInfo c;
        c.path = u"C:"_s;
        c.totalBytes = qint64(256) * 1073741824;
        c.freeBytes = qint64(64) * 1073741824 + 60000000; // 64.06 GiB: 64.1
        c.usagePercent = 74.98;
        info.disks = {c};
        info.networkLatencyMs = 3.2;
        info.gatewayLatencyMs = 3.2;
        info.publicDnsLatencyMs = 28.0;
    }
    merrow::Task<merrow::DeviceInfo> collectAll() override
    {
        // Counted before the failure check, so a collection that throws still shows up in calls.
        ++calls;
        if (fail)
            throw std::runtime_error("collection failed");
        // Copies the figures before returning, so the answer is a value of its own and a test may
        // go on changing info for the next collection.
        const merrow::DeviceInfo answer = info;
        co_return answer;
    }
    merrow::DeviceInfo info;
    bool fail = false;
    int calls = 0;
};

QDateTime localAt(int hour, int minute = 0)
{
    // Built in local time, because the peak windows in the settings are wall-clock times: hour 11
    // has to read as 11:00 to the sampler in whatever zone the test runs. The fixed date keeps the
    // expected timestamps the same on every run.
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute));
}

// A display whose configuration, device and samples table a test controls; the sampler follows the holder as
// in the running program.
struct SamplerRig
{
    explicit SamplerRig(const QDateTime &start = localAt(11))
        : clock(start)
    { }

    // The order of the members matters. The sampler is built from config, device and clock, and
    // config comes from shell, which itself needs the clock, so each must be declared before its
    // user. Destruction runs backwards, so the sampler goes first, while everything it refers to
    // still exists.
    kdstest::ManualClock clock;
    kdstest::ShellDatabases databases;
    kdstest::ShellConfig shell{clock};
    std::unique_ptr<KdsConfigNotifier> config = shell.start();
    ScriptedDevice device;
    std::shared_ptr<MetricSampleDao> dao =
        std::make_shared<MetricSampleDao>(databases.adapter(merrow::DatabaseCategory::log));
    // The sampler starts without a table: a test hands over dao through setDao, which lets one
    // test delay that step.
    MetricSamplerController sampler{*config, device, clock};

    // Saves the sampler settings the way the settings card does.
    void save(const QByteArray &json)
    {
        // Goes through fromMap instead of filling the struct by hand, so keys missing from the
        // JSON get the parser's defaults and out-of-range values arrive just as they were sent.
        Json entries = Json::object();
        entries[MetricSamplerConfig::jsonKey] = QString::fromUtf8(json);
        const MetricSamplerConfig sampler = MetricSamplerConfig::fromMap(entries);
        // QVERIFY in a helper returns from the helper only. If the edit fails, the test is marked
        // as failed but its body carries on, without the settle below.
        QVERIFY(kdstest::awaitTask(config->edit([sampler](KdsConfig &c) { c.metricSampler = sampler; })).ok());
        settle();
    }
    // Lets the ticks started without waiting run to their end.
    void settle()
    {
        // Several rounds, because handling one event can post the next, and a single pass could
        // stop halfway through a tick.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The number is thrown away; the call is made for its wait, which gives the database work
        // behind a tick a chance to finish before a test reads the table.
        kdstest::awaitTask(dao->count());
    }
    void advanceMinutes(int minutes)
    {
        // One jump may cover several firings: the tests expect a row for each interval inside the
        // span, so advancing 3 minutes at a one-minute interval adds three rows.
        clock.advance(qint64(minutes) * 60000);
        settle();
    }
    QList<MetricSample> rows()
    {
        // Ordered explicitly so that first() is the earliest sample and last() the latest, the
        // reverse of what queryRecent returns.
        merrow::QueryOptions oldestFirst;
        oldestFirst.orderBy = "sample_time ASC";
        return kdstest::awaitTask(dao->query(oldestFirst));
    }
    void insertAt(qint64 time)
    {
        // Writes straight to the table, past the sampler, so a test can choose times such as 1, 2,
        // 2 that the schedule would not produce.
        MetricSample s;
        s.sampleTime = time;
        s.period = u"peak"_s;
        kdstest::awaitTask(dao->insert(s));
    }
};

// The rig's default start of 11:00 lies inside this peak window, so tests that use these settings
// without another hour run at the 10-minute interval. The maximum of 2000 is far above the few
// rows they write, so trimming does not disturb their counts.
const QByteArray enabledDefaults =
    R"({"enabled":true,"peakPeriods":[{"start":"10:00","end":"14:00"}],"peakIntervalMin":10,"offpeakIntervalMin":60,"maxSamples":2000})";

} // namespace

// Tests of the running sampler build their own SamplerRig, so no clock or table carries over. They
// usually call setDao before save: enabling takes a sample at once, and that sample needs a table
// to land in.
class MetricSamplerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void disabled_schedulesNothing_andWritesNothing()
    {
        SamplerRig rig;
        rig.sampler.setDao(rig.dao);
        // Three hours would be 18 peak or 3 off-peak intervals, so a schedule started by mistake
        // would show up in the call count.
        rig.advanceMinutes(180);
        QVERIFY(!rig.sampler.isScheduled());
        QCOMPARE(rig.sampler.secondsToNext(), std::nullopt);
        QCOMPARE(rig.device.calls, 0);
        QVERIFY(rig.rows().isEmpty());
    }

    void enabling_samplesAtOnce_thenEveryIntervalOfThePeriodInForce_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("intervalMin");
        QTest::newRow("inside the peak window") << 11 << u"peak"_s << 10;
        QTest::newRow("after the peak window") << 15 << u"offpeak"_s << 60;
        // The window includes its start but not its end: with 10:00 to 14:00, a sample at exactly
        // 14:00 already counts as off-peak and waits 60 minutes.
        QTest::newRow("the window's end is off-peak") << 14 << u"offpeak"_s << 60;
    }
    void enabling_samplesAtOnce_thenEveryIntervalOfThePeriodInForce()
    {
        QFETCH(int, hour);
        QFETCH(QString, period);
        QFETCH(int, intervalMin);
        SamplerRig rig(localAt(hour));
        rig.sampler.setDao(rig.dao);
        rig.save(enabledDefaults);

        QCOMPARE(rig.rows().size(), 1);
        QCOMPARE(rig.rows().first().period, period);
        QCOMPARE(rig.rows().first().sampleTime, localAt(hour).toMSecsSinceEpoch());
        QCOMPARE(rig.sampler.secondsToNext(), std::optional<qint64>(intervalMin * 60));

        // Stops one minute short of the interval to prove that nothing fires early; the next
        // single minute then brings the second row.
        rig.advanceMinutes(intervalMin - 1);
        QCOMPARE(rig.rows().size(), 1);
        QCOMPARE(rig.sampler.secondsToNext(), std::optional<qint64>(60));
        rig.advanceMinutes(1);
        QCOMPARE(rig.rows().size(), 2);
        // After each firing the count starts again at the full interval.
        QCOMPARE(rig.sampler.secondsToNext(), std::optional<qint64>(intervalMin * 60));
        // Three intervals have passed by now, giving 4 rows with the immediate one. The runs end
        // at 11:30, 18:00 and 17:00, so none crosses into the other period and the interval stays
        // constant throughout.
        rig.advanceMinutes(intervalMin * 2);
        QCOMPARE(rig.rows().size(), 4);
    }

    // The settings can come from a cashier push: an interval of zero or less would be a loop of full device
    // collections, so every interval runs at one minute at least.
    void intervalsBelowOneMinute_runEveryMinute_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("zero peak interval")
            << QByteArray(R"({"enabled":true,"peakIntervalMin":0,"offpeakIntervalMin":60})");
        QTest::newRow("negative peak interval")
            << QByteArray(R"({"enabled":true,"peakIntervalMin":-5,"offpeakIntervalMin":60})");
    }
    void intervalsBelowOneMinute_runEveryMinute()
    {
        QFETCH(QByteArray, json);
        SamplerRig rig;
        rig.sampler.setDao(rig.dao);
        // The JSON names no peak periods, and the check below still gets the peak interval at
        // 11:00, so this test also depends on the default window covering that hour.
        rig.save(json);
        QCOMPARE(MetricSamplerController::intervalMinAt(rig.sampler.state(), QTime(11, 0)), 1);
        QCOMPARE(rig.sampler.secondsToNext(), std::optional<qint64>(60));
        QCOMPARE(rig.rows().size(), 1);
        rig.settle();
        QCOMPARE(rig.device.calls, 1); // no loop while virtual time stands still
        // Samples at 11:01, 11:02 and 11:03 join the one taken at 11:00.
        rig.advanceMinutes(3);
        QCOMPARE(rig.rows().size(), 4);
    }

    void aSample_holdsTheSnapshotsFigures_roundedAsTheTableKeepsThem()
    {
        SamplerRig rig;
        rig.sampler.setDao(rig.dao);
        rig.save(enabledDefaults);
        // value(0) yields an empty sample if no row was written, so a missing row fails the
        // comparisons below instead of reading past the end of the list.
        const MetricSample s = rig.rows().value(0);
        QCOMPARE(s.cpuPercent, std::optional<double>(12.5));
        // Memory is kept in whole megabytes and disk space in gigabytes with one decimal, while
        // the percentages pass through unrounded, as 50.008 shows.
        QCOMPARE(s.memUsedMb, std::optional<double>(4097));
        QCOMPARE(s.memTotalMb, std::optional<double>(8192));
        QCOMPARE(s.memPercent, std::optional<double>(50.008));
        QCOMPARE(s.diskTotalGb, std::optional<double>(256));
        QCOMPARE(s.diskFreeGb, std::optional<double>(64.1));
        QCOMPARE(s.diskPercent, std::optional<double>(74.98));
        QCOMPARE(s.netGatewayLatencyMs, std::optional<double>(3.2));
        QCOMPARE(s.netPublicDnsLatencyMs, std::optional<double>(28.0));
        // Compared as exact text, so the order of the keys and the absence of spaces are part of
        // what is checked.
        QCOMPARE(
            s.rawJson,
            std::optional<QString>(
                u"{\"modelName\":\"ThinkCentre M720q\",\"osFullName\":\"Windows 10 Pro\",\"hostname\":\"KITCHEN-PC\"}"_s));
    }

    void aSnapshotWithoutDisksOrLatencies_leavesThoseColumnsEmpty()
    {
        merrow::DeviceInfo info;
        const Json row = sampleFromDeviceInfo(info, u"offpeak"_s, 1000).toMap();
        // at() throws on a key that is absent, so these three lines prove that the disk columns
        // are present and hold null, unlike the latency columns checked next.
        QVERIFY(row.at("disk_total_gb").is_null());
        QVERIFY(row.at("disk_free_gb").is_null());
        QVERIFY(row.at("disk_percent").is_null());
        // Columns of a later schema: left out of the insert rather than written as null.
        QVERIFY(!row.contains("net_gateway_latency_ms"));
        QVERIFY(!row.contains("net_public_dns_latency_ms"));
        QVERIFY(!row.contains("id"));
    }

    void aFailedCollection_losesThatSampleOnly()
    {
        SamplerRig rig;
        rig.sampler.setDao(rig.dao);
        rig.device.fail = true;
        rig.save(enabledDefaults);
        // Enabling has already made its immediate attempt and lost it. The row expected after ten
        // minutes comes from the next regular tick, which shows that the exception did not end the
        // schedule; the total of one shows that the lost sample is not made up for.
        QVERIFY(rig.rows().isEmpty());
        rig.device.fail = false;
        rig.advanceMinutes(10);
        QCOMPARE(rig.rows().size(), 1);
    }

    void theTableArrivingLater_takesTheFirstSample()
    {
        SamplerRig rig;
        rig.save(enabledDefaults);
        QVERIFY(rig.rows().isEmpty());
        // The clock does not move between this call and the check, so the row comes from the
        // table's arrival and not from the next interval.
        rig.sampler.setDao(rig.dao);
        rig.settle();
        QCOMPARE(rig.rows().size(), 1);
    }

    void trim_keepsTheNewest_andDropsRowsThatShareTheCutOff_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<qint64>("maxSamples");
        QTest::addColumn<QList<qint64>>("kept");
        QTest::newRow("two over") << QList<qint64>{1, 2, 3, 4, 5, 6} << qint64(4) << QList<qint64>{3, 4, 5, 6};
        // The cut-off is the time of the newest row beyond the maximum, and every row at or before
        // it goes. Here the fifth newest has time 2, so both rows with time 2 are dropped along
        // with 1, leaving three rows although four are allowed.
        QTest::newRow("the cut-off shared") << QList<qint64>{1, 2, 2, 4, 5, 6} << qint64(4) << QList<qint64>{4, 5, 6};
        // With exactly four rows there is no fifth newest, hence no cut-off, and nothing is
        // deleted.
        QTest::newRow("at the maximum") << QList<qint64>{1, 2, 3, 4} << qint64(4) << QList<qint64>{1, 2, 3, 4};
    }
    void trim_keepsTheNewest_andDropsRowsThatShareTheCutOff()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(qint64, maxSamples);
        QFETCH(QList<qint64>, kept);
        SamplerRig rig;
        for (qint64 t : times)
            rig.insertAt(t);
        kdstest::awaitTask(rig.dao->trim(maxSamples));
        QList<qint64> left;
        for (const MetricSample &s : rig.rows())
            left.append(s.sampleTime);
        QCOMPARE(left, kept);
    }

    void ticks_trimToTheSettingsMaximum()
    {
        SamplerRig rig;
        rig.sampler.setDao(rig.dao);
        rig.save(R"({"enabled":true,"peakIntervalMin":1,"maxSamples":3})");
        // Six samples are taken, from 11:00 to 11:05, and the test never calls trim itself. The
        // three left must be 11:03 to 11:05, so the last row is checked too: trimming from the
        // wrong end would also leave three.
        rig.advanceMinutes(5);
        const QList<MetricSample> rows = rig.rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.last().sampleTime, localAt(11, 5).toMSecsSinceEpoch());
    }

    void queryRecent_givesTheHundredNewest_newestFirst()
    {
        SamplerRig rig;
        QVERIFY(kdstest::awaitTask(rig.dao->queryRecent()).isEmpty());
        // Times run from 1000 to 150000, so the hundred newest start at 150000 and end at 51000,
        // the 51st row inserted.
        for (qint64 t = 1; t <= 150; ++t)
            rig.insertAt(t * 1000);
        const QList<MetricSample> recent = kdstest::awaitTask(rig.dao->queryRecent());
        QCOMPARE(recent.size(), 100);
        QCOMPARE(recent.first().sampleTime, 150000);
        QCOMPARE(recent.last().sampleTime, 51000);
    }

    void rowsRead_nullPeriodAsOffPeak_andWrongTypesFail()
    {
        QCOMPARE(MetricSample::fromMap(Json{{"sample_time", 5}, {"period", nullptr}}).period, u"offpeak"_s);
        // A number sent as text is refused, not converted, so a damaged row surfaces as an error
        // instead of as a figure.
        QVERIFY_THROWS_EXCEPTION(TypeError, MetricSample::fromMap(Json{{"sample_time", 5}, {"cpu_percent", "12"}}));
    }

    void aChangeOfOtherSettings_keepsTheSchedule()
    {
        SamplerRig rig;
        rig.sampler.setDao(rig.dao);
        rig.save(enabledDefaults);
        rig.advanceMinutes(4);
        QVERIFY(kdstest::awaitTask(rig.config->edit([](KdsConfig &c) { c.isOut = false; })).ok());
        rig.settle();
        QCOMPARE(rig.rows().size(), 1);
        // 10 minutes less the 4 already gone leaves 360 seconds. A restarted schedule would show
        // 600 here and would have added a second row.
        QCOMPARE(rig.sampler.secondsToNext(), std::optional<qint64>(360));
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included here, after
// the class definition.
KDS_TEST_CLASS(MetricSamplerTest)
#include "metric_sampler_test.moc"
