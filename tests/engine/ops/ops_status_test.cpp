// The operations snapshot: folder sizes and their texts, the latency ratings, and the two-stage collection.
#include "await.h"
#include "core/log/app_log_queue.h"
#include "engine/ops/ops_status.h"
#include "manual_clock.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "merrow_core/toolkit_sandbox.h"
#include "platform_fakes/fake_device_environment.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

// Lets the level travel through QVariant as a test data column. The macro specialises a Qt
// template, so it has to stand outside the namespaces and ahead of the first addColumn that uses
// the type.
Q_DECLARE_METATYPE(kds::MetricLevel)

namespace {

void writeFile(const QString &path, qsizetype bytes)
{
    // The parent folders are created first because QFile does not create them, and tests pass
    // nested paths such as logs/old.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only the length matters to the probes. The file is closed when it goes out of scope, so the
    // full size is on disk before a test measures it.
    file.write(QByteArray(bytes, 'x'));
}

// The holder over the real device service on a fake Windows machine.
struct StatusRig
{
    // Declared in the order of dependence: the environment needs the clock, the device service
    // needs the environment and the preferences, and ops needs the service, the queue and the
    // clock. Ops is therefore destroyed first.
    kdstest::ManualClock clock;
    kdstest::ToolkitSandbox sandbox;
    kdstest::FakeDeviceEnvironment env{clock};
    merrow::MemoryPreferencesStore prefs;
    merrow::DeviceInfoService deviceInfo{env, prefs};
    // The queue's sink discards its entries, so nothing is sent anywhere.
    AppLogQueue logQueue{clock, [](QList<LogEntry>) -> merrow::Task<void> { co_return; }};
    OpsAssistantNotifier ops{deviceInfo, logQueue, clock};

    void refresh() { kdstest::finishTask(clock, ops.refresh()); }
    // A refresh can finish with the latency probes still running, so tests that need their result
    // wait here, moving the clock a second at a time until the pending flag drops.
    void settleLatency()
    {
        kdstest::driveUntil([this] { return !ops.state().networkLatencyPending; }, [this] { clock.advance(1000); }, 200,
                            1);
    }
};

} // namespace

// Pure functions and folder probes are called directly; only tests of the refresh itself need a
// StatusRig.
class OpsStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sizes_areWrittenInTheLargestUnitBelow1024_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << u"0 B"_s;
        QTest::newRow("negative") << qint64(-3) << u"0 B"_s;
        QTest::newRow("bytes") << qint64(512) << u"512 B"_s;
        QTest::newRow("one decimal below 100") << qint64(1536) << u"1.5 KB"_s;
        QTest::newRow("none from 100") << qint64(153600) << u"150 KB"_s;
        QTest::newRow("a megabyte") << qint64(1048576) << u"1.0 MB"_s;
        // The unit is chosen before rounding. 1048524 bytes are 1023.95 KB, still below 1024, so
        // the unit stays KB, and since values from 100 have no decimals the text becomes 1024 KB
        // and not 1.0 MB.
        QTest::newRow("no carry into the next unit") << qint64(1048524) << u"1024 KB"_s;
    }
    void sizes_areWrittenInTheLargestUnitBelow1024()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DirSizeEntry::formatBytes(bytes), text);
    }

    void latencies_fallInTheFirstRowWhoseBoundIsAbove_data()
    {
        QTest::addColumn<bool>("lan");
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("label");
        QTest::addColumn<MetricLevel>("level");
        QTest::newRow("lan 4.9") << true << 4.9 << u"极快"_s << MetricLevel::normal;
        // The bounds are exclusive: 4.9 falls in the first row, while exactly 5.0 moves on to the
        // second.
        QTest::newRow("lan bound 5.0") << true << 5.0 << u"优秀"_s << MetricLevel::normal;
        QTest::newRow("lan 49.9") << true << 49.9 << u"一般"_s << MetricLevel::warning;
        QTest::newRow("lan bound 100") << true << 100.0 << u"极差"_s << MetricLevel::critical;
        QTest::newRow("public 199.99") << false << 199.99 << u"一般"_s << MetricLevel::warning;
        QTest::newRow("public bound 350") << false << 350.0 << u"极差"_s << MetricLevel::critical;
        // A comparison with NaN is false, so no bound is ever above it and the search ends at the
        // worst rating. Turning the comparison round could rate a missing figure as the best.
        QTest::newRow("public not a number") << false << std::nan("") << u"极差"_s << MetricLevel::critical;
    }
    void latencies_fallInTheFirstRowWhoseBoundIsAbove()
    {
        QFETCH(bool, lan);
        QFETCH(double, ms);
        QFETCH(QString, label);
        QFETCH(MetricLevel, level);
        const NetworkLatencyRating r = lan ? NetworkLatencyRating::classifyLan(ms) : NetworkLatencyRating::classify(ms);
        QCOMPARE(r.label, label);
        QCOMPARE(r.level, level);
    }

    void theDatabaseFolder_countsDatabaseFilesOnly_oneChildEach()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"kds_base.db"_s), 4096);
        // The upper-case suffix checks that matching ignores case, and the -wal ending that a
        // database's side files count towards its size.
        writeFile(dir.filePath(u"kds_base.DB-wal"_s), 1024);
        writeFile(dir.filePath(u"notes.txt"_s), 999);
        const DirSizeEntry entry = DirectorySizeProbe::probeFilesBySuffix(dir.path());
        QCOMPARE(entry.label, u"数据库 (database)"_s);
        QCOMPARE(entry.bytes, 5120);
        QCOMPARE(entry.fileCount, 2);
        QStringList labels;
        for (const DirSizeEntry &child : entry.children)
            labels.append(child.label);
        // Sorted so the test does not depend on the order in which the folder is listed. Upper
        // case sorts before lower case, which puts DB-wal ahead of db.
        labels.sort();
        QCOMPARE(labels, (QStringList{u"kds_base.DB-wal"_s, u"kds_base.db"_s}));
    }

    void folders_countEveryFileBelow_andAMissingFolderIsEmpty()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"logs/app_2026-12-16.log"_s), 300);
        writeFile(dir.filePath(u"logs/old/app_2026-12-01.log.gz"_s), 200);
        // The crash argument is a text and not a folder, and the databases folder was never
        // created; both must give zero entries instead of an error. The logs add up to 300 + 200
        // bytes, the subfolder and the .gz file included.
        const OpsStorageSnapshot s =
            DirectorySizeProbe::probeAll(u"未初始化"_s, dir.filePath(u"databases"_s), dir.filePath(u"logs"_s));
        QCOMPARE(s.crash, (DirSizeEntry{u"崩溃日志 (crash)"_s, 0, 0, {}}));
        QCOMPARE(s.logs.bytes, 500);
        QCOMPARE(s.logs.fileCount, 2);
        QCOMPARE(s.database.bytes, 0);
        QCOMPARE(s.totalLabel(), u"500 B"_s);
    }

    void refresh_showsTheDeviceFirst_thenMergesTheLatencies()
    {
        StatusRig rig;
        rig.sandbox.useLogDir();
        writeFile(rig.sandbox.logDir() + u"/app_2026-12-16.log"_s, 2048);
        // Delaying ping by three seconds holds the refresh between its two stages, so the state
        // with a device but no latencies can be observed.
        rig.env.commands.answerAfter(u"ping"_s, QString(), 3000, QString()); // the probes take their time
        rig.refresh();
        const OpsAssistantState &s = rig.ops.state();
        QVERIFY(s.device);
        QVERIFY(!s.isLoading);
        QVERIFY(s.networkLatencyPending);
        // Holds only while the clock stands where the first stage left it, so this check has to
        // come before settleLatency moves time on.
        QCOMPARE(s.lastUpdated, std::optional<QDateTime>(rig.clock.now()));
        QVERIFY(s.storage);
        QCOMPARE(s.storage->logs.bytes, 2048);
        QCOMPARE(s.device->gatewayLatencyMs, std::nullopt);
        rig.settleLatency();
        QVERIFY(!rig.ops.state().networkLatencyPending);
        // Logged twice: after the device, and after the latencies.
        QCOMPARE(rig.sandbox.logCapture->messages().count(u"运维助手设备信息"_s), 2);
    }

    void aRefreshWhileOneRuns_isIgnored()
    {
        StatusRig rig;
        // The slow disk query keeps the first refresh running while the second is started.
        rig.env.commands.answerAfter(u"powershell"_s, u"Win32_LogicalDisk"_s, 2000, u"C:,100,50,NTFS\r\n"_s);
        auto first = kdstest::shot(rig.ops.refresh());
        QVERIFY(rig.ops.state().isLoading);
        auto second = kdstest::shot(rig.ops.refresh());
        // The second call ends at once instead of queueing behind the first, and the first stays
        // unfinished, so the second neither waits for it nor cuts it short.
        QVERIFY(second.isCompleted());
        QVERIFY(!first.isCompleted());
        kdstest::driveUntil([&first] { return first.isCompleted(); }, [&rig] { rig.clock.advance(1000); }, 200, 1);
        QVERIFY(rig.ops.state().device);
    }

    void withoutALogFolder_noSizesAreTaken()
    {
        // useLogDir is not called here. The storage stays unset, which differs from a snapshot
        // whose folders are measured as zero bytes.
        StatusRig rig;
        rig.refresh();
        QVERIFY(rig.ops.state().device);
        QCOMPARE(rig.ops.state().storage, std::nullopt);
    }

    void theSnapshotText_namesTheRatings()
    {
        merrow::DeviceInfo d;
        d.modelName = u"M720q"_s;
        d.gatewayLatencyMs = 1.5;
        d.gatewayTarget = u"192.168.1.1"_s;
        d.publicDnsLatencyMs = 35.2;
        // Passing no storage snapshot must leave out the storage section altogether, as the last
        // check confirms.
        const QString text = OpsAssistantNotifier::snapshotText(d, std::nullopt);
        QVERIFY2(text.startsWith(u"【运维助手 - 设备信息快照】\n设备型号: M720q\n"_s), qPrintable(text));
        // The gateway figure is rated on the LAN scale, where 1.5 is below the first bound of 5,
        // and is followed by its target in brackets. The public figure uses the other scale and
        // has no target.
        QVERIFY(text.contains(u"局域网延迟: 1.5 ms(192.168.1.1)（极快）\n"_s));
        QVERIFY(text.contains(u"公网延迟: 35.2 ms（优秀）\n"_s));
        QVERIFY(!text.contains(u"存储"_s));
    }
};

KDS_TEST_CLASS(OpsStatusTest)
#include "ops_status_test.moc"
