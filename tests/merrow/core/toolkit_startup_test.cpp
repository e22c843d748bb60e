/*
 * Checks the start-up of the toolkit: what ToolkitBridge keeps, resets and prints, how a drive
 * prefix is read from a path, and how Merrow::init behaves when it is repeated, overlapped or
 * failing. Merrow::init passes its configuration to the bridge and installs the outputs of
 * LogService, and all three hold state for the whole process, so the tests that touch it start
 * with a ToolkitSandbox. Slow steps run on a ManualClock, which lets a test hold the first init
 * open while a second one arrives.
 */
#include "await.h"
#include "manual_clock.h"
#include "merrow/core/disk_utils.h"
#include "merrow/core/merrow.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/schema_provider.h"
#include "merrow/log/file_log_output.h"
#include "merrow/log/log_service.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QTest>
#include <stdexcept>

using namespace merrow;
using namespace Qt::StringLiterals;
using kdstest::failureOf;

namespace {

// The least a schema provider can offer: version 1 with no tables, indexes or migrations. The
// tests here need only its identity, to see whether the bridge still holds the same object.
class EmptySchema final : public SchemaProvider
{
public:
    QList<SqlText> tableStatements(DatabaseCategory) const override { return {}; }
    QList<SqlText> indexStatements(DatabaseCategory) const override { return {}; }
    int schemaVersion() const override { return 1; }
    std::map<int, QList<SqlText>> migrations() const override { return {}; }
};

// A file output whose start-up fails after a while (start-up failures of the real one are caught).
class FailingFileOutput final : public FileLogOutput
{
public:
    FailingFileOutput(Clock &clock)
        : FileLogOutput({}, clock)
        , m_clock(clock)
    { }
    merrow::Task<void> init() override
    {
        // Fails only after 100 ms of virtual time, which leaves room for a second init call to
        // join the wait before the error comes.
        co_await m_clock.sleep(100);
        throw std::runtime_error("日志初始化失败");
    }

private:
    Clock &m_clock;
};

} // namespace

class ToolkitStartupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void bridge_defaultLoggerPrintsPrefixes()
    {
        kdstest::ToolkitSandbox sandbox;
        // Removes the logger that the sandbox set, so that the next line gets the bridge's own
        // default one.
        ToolkitBridge::resetForTests();
        auto logger = ToolkitBridge::logger();
        logger->debug(u"a"_s, Json{{"x", 1}});
        logger->info(u"b"_s);
        logger->warning(u"c"_s);
        logger->error(u"d"_s, std::nullopt, u"stack"_s);
        // The default logger prints only the prefix and the message: neither the data given to the
        // first call nor the stack given to the last shows up.
        QCOMPARE(sandbox.consoleLines, (QStringList{u"[DEBUG] a"_s, u"[INFO] b"_s, u"[WARN] c"_s, u"[ERROR] d"_s}));
    }

    void bridge_initKeepsWhatIsNotGiven()
    {
        kdstest::ToolkitSandbox sandbox;
        auto schema = std::make_shared<EmptySchema>();
        auto logDir = std::make_shared<FixedDirProvider>(u"/x"_s);
        // Fields not named here stay empty, and init takes an empty field as "not given".
        ToolkitBridge::init({.logDirProvider = logDir, .schemaProvider = schema});
        auto custom = std::make_shared<FixedDirProvider>(u"/db"_s);
        ToolkitBridge::setDbPathProvider(custom);
        // Names nothing but the encryption, so the schema, the log folder and the logger have to
        // survive from before, while the database folder set just above does not.
        ToolkitBridge::init({.dbEncryption = DbEncryptionConfig::enabledWithDefaultKey()});
        QCOMPARE(ToolkitBridge::schemaProvider(), std::shared_ptr<SchemaProvider>(schema));
        QCOMPARE(ToolkitBridge::logDirProvider(), std::shared_ptr<LogDirProvider>(logDir));
        QCOMPARE(ToolkitBridge::logger(), std::shared_ptr<ToolkitLogger>(sandbox.logger));
        QVERIFY(ToolkitBridge::dbEncryption().enabled);
        // The database folder provider goes back to the default on every init.
        QVERIFY(ToolkitBridge::dbPathProvider() != std::shared_ptr<DatabasePathProvider>(custom));
        // basePath is a task, so it has to be awaited even though the default folder is simply one
        // beside the executable.
        QCOMPARE(kdstest::awaitTask(ToolkitBridge::dbPathProvider()->basePath()),
                 QCoreApplication::applicationDirPath() + u"/databases"_s);
    }

    void bridge_encryptionDefaults()
    {
        const DbEncryptionConfig off;
        QVERIFY(!off.enabled);
        const DbEncryptionConfig on = DbEncryptionConfig::enabledWithDefaultKey();
        QVERIFY(on.enabled);
        QCOMPARE(on.key, u"mild-yarrows-benches-quay-1993-e0b5d8c1a6f2e9b3"_s);
        QCOMPARE(on.key.size(), 47);
    }

    void bridge_initWithDefaultsPrintsBothFolders()
    {
        kdstest::ToolkitSandbox sandbox;
        auto schema = std::make_shared<EmptySchema>();
        kdstest::awaitTask(ToolkitBridge::initWithDefaults(schema));
        QCOMPARE(ToolkitBridge::schemaProvider(), std::shared_ptr<SchemaProvider>(schema));
        // The sandbox has no log folder set at this point, so the second line says that logs go to
        // the console only.
        QCOMPARE(sandbox.consoleLines,
                 (QStringList{u"[MERROW] 数据库存放目录: "_s + QCoreApplication::applicationDirPath() + u"/databases"_s,
                              u"[MERROW] 日志存放目录: 未配置（仅控制台输出）"_s}));

        sandbox.consoleLines.clear();
        kdstest::ManualClock clock;
        // The last argument makes the provider fail once its 100 ms are over, instead of giving
        // the folder.
        ToolkitBridge::init(
            {.logDirProvider = std::make_shared<kdstest::SlowDirProvider>(clock, u"/logs"_s, 100, true)});
        merrow::Task<void> t = ToolkitBridge::initWithDefaults(schema);
        clock.advance(100);
        // The task still completes: a log folder that cannot be had is reported in the printed
        // line and does not stop the start-up.
        QVERIFY(t.isReady());
        QCOMPARE(sandbox.consoleLines.last(), u"[MERROW] 日志存放目录: 获取失败 (磁盘不可用)"_s);
    }

    void diskPrefix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("prefix"); // "-" for none
        // The drive letter comes back in upper case, so that c: and C: name the same disk.
        QTest::newRow("lower-case drive") << u"c:\\Program Files\\brolt\\brolt.exe"_s << u"C:"_s;
        QTest::newRow("upper-case drive") << u"D:/apps/brolt.exe"_s << u"D:"_s;
        QTest::newRow("no colon") << u"/usr/bin/brolt"_s << u"-"_s;
        // A colon in first place has no letter before it, so there is no prefix, even though
        // another colon follows.
        QTest::newRow("colon first") << u":x:/brolt"_s << u"-"_s;
        QTest::newRow("empty") << QString() << u"-"_s;
    }
    void diskPrefix()
    {
        QFETCH(QString, path);
        QFETCH(QString, prefix);
        const auto got = DiskUtils::diskPrefixOf(path);
        // Turns a missing prefix into "-", so that rows with and without one go through the same
        // comparison.
        QCOMPARE(got.value_or(u"-"_s), prefix);
    }

    void init_fillsBridgeAndInstallsOutputs()
    {
        kdstest::ToolkitSandbox sandbox;
        int summaries = 0;
        // Counts how often the body of init really runs; a call that only waits, or finds the work
        // already done, leaves the count alone.
        Merrow::setDeviceSummaryLogger([&] { ++summaries; });
        MerrowConfig config;
        config.logDirProvider = std::make_shared<FixedDirProvider>(sandbox.logDir());
        config.enableFileLog = true;
        config.dbEncryption = DbEncryptionConfig::enabledWithDefaultKey();
        config.enableConsoleLog = false;
        kdstest::awaitTask(Merrow::init(config));
        QVERIFY(Merrow::isInitialized());
        QCOMPARE(summaries, 1);
        QVERIFY(ToolkitBridge::dbEncryption().enabled);
        QCOMPARE(ToolkitBridge::logDirProvider(), config.logDirProvider);
        const auto &outputs = LogService::instance().outputs();
        QCOMPARE(outputs.size(), 2); // console left out, memory and file
        auto *file = dynamic_cast<FileLogOutput *>(outputs.last().get());
        QVERIFY(file);
        // The configuration sets no size of its own, so its default of 100 MB arrives here
        // converted to bytes.
        QCOMPARE(file->options().maxFileSize, qint64(104857600));
        kdstest::awaitTask(Merrow::init(config)); // already initialised: nothing runs again
        QCOMPARE(summaries, 1);
    }

    // The first call initialises; the second waits for it; a third returns at once.
    void init_overlappingCallsWaitForTheFirst()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        int summaries = 0;
        Merrow::setDeviceSummaryLogger([&] { ++summaries; });
        MerrowConfig config;
        // The folder takes 100 ms to arrive, which keeps the first call suspended in the middle of
        // its work while the second one starts.
        config.logDirProvider = std::make_shared<kdstest::SlowDirProvider>(clock, sandbox.logDir(), 100);
        config.enableFileLog = true;
        config.enableConsoleLog = false;
        merrow::Task<void> first = Merrow::init(config);
        merrow::Task<void> second = Merrow::init(config);
        QVERIFY(!first.isReady() && !second.isReady());
        // The flag turns true only when the work is finished, not when it begins, so nobody can
        // take a half-started toolkit for a ready one.
        QVERIFY(!Merrow::isInitialized());
        clock.advance(100);
        QVERIFY(first.isReady() && second.isReady());
        QVERIFY(Merrow::isInitialized());
        QCOMPARE(summaries, 1);
        merrow::Task<void> third = Merrow::init(config);
        // Ready without moving the clock, although the folder provider would need another 100 ms
        // if it were asked again.
        QVERIFY(third.isReady());
        QCOMPARE(summaries, 1);
    }

    // A caller that waited for a failing first call gets the same failure; a later call starts over.
    void init_failureReachesEveryWaiterAndAllowsARetry()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        // Replaces the real file output, whose own start-up failures are caught and would never
        // reach init. The factory refers to the local clock, so it must not stay installed after
        // this test.
        LogService::setFileOutputFactory(
            [&](const LogInitOptions &, Clock &) { return std::make_shared<FailingFileOutput>(clock); });
        MerrowConfig config;
        config.logDirProvider = std::make_shared<FixedDirProvider>(sandbox.logDir());
        config.enableFileLog = true;
        config.enableConsoleLog = false;
        merrow::Task<void> first = Merrow::init(config);
        merrow::Task<void> second = Merrow::init(config);
        clock.advance(100);
        QVERIFY(first.isReady() && second.isReady());
        // Each caller holds a task of its own, and each one has to carry the error; failureOf
        // takes the task over, so it cannot be used afterwards.
        QCOMPARE(failureOf(std::move(first)), u"日志初始化失败"_s);
        QCOMPARE(failureOf(std::move(second)), u"日志初始化失败"_s);
        QVERIFY(!Merrow::isInitialized());

        // An empty factory brings back the real file output, so the same configuration can now
        // succeed. The failed attempt must leave nothing behind that makes this call wait or
        // return early.
        LogService::setFileOutputFactory({});
        kdstest::awaitTask(Merrow::init(config));
        QVERIFY(Merrow::isInitialized());
    }

    void init_rejectsAnUnusableLogConfiguration()
    {
        kdstest::ToolkitSandbox sandbox;
        MerrowConfig config;
        config.logDirProvider = std::make_shared<FixedDirProvider>(sandbox.logDir());
        config.enableFileLog = true;
        // A file size of 0 leaves no room for a single line, so init has to refuse it.
        config.maxFileSizeMB = 0;
        merrow::Task<void> bad = Merrow::init(config);
        // Asks only that there is an error text, so its wording can change freely.
        QVERIFY(!failureOf(std::move(bad)).isEmpty());
        QVERIFY(!Merrow::isInitialized());
        // The same object with a valid size: a refused configuration must not block a later init.
        config.maxFileSizeMB = 100;
        config.enableConsoleLog = false;
        kdstest::awaitTask(Merrow::init(config));
        QVERIFY(Merrow::isInitialized());
    }
};

KDS_TEST_CLASS(ToolkitStartupTest)
#include "toolkit_startup_test.moc"
