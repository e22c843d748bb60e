/*
 * Exercises three small services against fake shell databases: the type-keyed locator, the daily
 * cleanup, and the logger adapter that feeds the log capture. The maintenance tests go through a
 * locator filled by registerServices, which hands out the database facade. Their results are then
 * read from captured log lines and from the in-memory preferences. The stored date is the link
 * between runs: a successful run writes it and silences the next one, while a failed run leaves it
 * out so that the tasks run again.
 */
#include "await.h"
#include "composition/log_service_toolkit_logger.h"
#include "composition/service_locator.h"
#include "engine/ops/daily_maintenance_service.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace merrow;
using namespace Qt::StringLiterals;
using kdstest::awaitTask;

namespace {
struct Counter
{
    // Counts constructions across both locators in a test, so init sets it back to zero before
    // each one.
    static inline int made = 0;
    Counter() { ++made; }
};
} // namespace

class ServicesTest : public QObject
{
    Q_OBJECT

    QStringList maintenanceLines() const { return m_db->sandbox->logCapture->messages().filter(u"[维护]"_s); }

    // The locator of a started program: the preferences store and the facade over the base database.
    void registerServices()
    {
        m_locator.registerExisting<PreferencesStore>(m_preferences);
        // The adapter is captured by value and the facade is built at the first lookup, so a test
        // can still change the base tables before that.
        auto base = m_db->adapter(DatabaseCategory::base);
        m_locator.registerLazySingleton<KdsDatabase>(
            [base, this] { return std::make_shared<KdsDatabase>(base, m_clock); });
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<kdstest::ShellDatabases>();
        // A new locator drops the previous test's registrations; without it registerServices would
        // register the same types twice, which the locator refuses.
        m_locator = ServiceLocator();
        m_preferences.clear();
        Counter::made = 0;
    }
    void cleanup() { m_db.reset(); }

    void lazySingletons_areMadeOnceAtFirstLookup_factoriesAtEveryLookup()
    {
        ServiceLocator locator;
        locator.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        QCOMPARE(Counter::made, 0);
        Counter *first = &locator.get<Counter>();
        QCOMPARE(&locator.get<Counter>(), first);
        QCOMPARE(Counter::made, 1);

        ServiceLocator factories;
        factories.registerFactory<Counter>([] { return std::make_shared<Counter>(); });
        // Both temporaries live until the whole comparison ends, so the second object cannot reuse
        // the first one's address and pass for the same one.
        QVERIFY(factories.getShared<Counter>() != factories.getShared<Counter>());
        // One from the lazy singleton plus two from the factory lookups.
        QCOMPARE(Counter::made, 3);
    }

    void unregisteredOrTwiceRegisteredTypes_areErrorsOfTheLocator()
    {
        ServiceLocator locator;
        QVERIFY(!locator.isRegistered<Counter>());
        QVERIFY_THROWS_EXCEPTION(ServiceLocatorError, locator.get<Counter>());
        locator.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        // The type alone is the key: registering it as another kind is refused as well.
        QVERIFY_THROWS_EXCEPTION(ServiceLocatorError,
                                 locator.registerFactory<Counter>([] { return std::make_shared<Counter>(); }));
    }

    void firstRunOfTheDay_cleansBothTablesAndStoresTheDate_theSecondDoesNothing()
    {
        registerServices();
        KdsDatabase &db = m_locator.get<KdsDatabase>();
        PrintJob old;
        old.id = u"old"_s;
        // One minute past the 30 days that runIfNeeded is given, so this job is to be removed.
        old.time = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs() - 30 * KdsDatabase::kDayMs - 60000);
        PrintJob recent = old;
        recent.id = u"recent"_s;
        // 29 days and 23 hours old, one hour inside the limit, so this job stays.
        recent.time = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs() - 29 * KdsDatabase::kDayMs - 23 * 3600000LL);
        awaitTask(db.insertPrintJob(old));
        awaitTask(db.insertPrintJob(recent));

        DailyMaintenanceService maintenance(db, m_preferences, m_clock);
        awaitTask(maintenance.runIfNeeded(30));
        // One line for each task in the order they run, then the summary. The date follows from
        // the manual clock, which no test here moves.
        QCOMPARE(maintenanceLines(),
                 (QStringList{u"[维护] 打印任务历史 清理 1 条"_s, u"[维护] 商品操作流水 清理 0 条"_s,
                              u"[维护] 每日清理完成（2 个任务，日期 2026-12-14）"_s}));
        QCOMPARE(m_preferences.getString(u"daily_maintenance_last_date"_s), u"2026-12-14"_s);
        QCOMPARE(awaitTask(db.getRecentPrintJobs()).first().id, u"recent"_s);

        // Emptied so that silence after the second call proves the stored date stopped it.
        m_db->sandbox->logCapture->clear();
        awaitTask(maintenance.runIfNeeded(30));
        QVERIFY(maintenanceLines().isEmpty());
    }

    void failingTask_storesNoDate_andTheNextCallTriesAgain()
    {
        registerServices();
        // Makes the first task fail while the second still has its table, showing that one failure
        // does not stop the rest.
        awaitTask(m_db->adapter(DatabaseCategory::base)->execute("DROP TABLE print_jobs"));
        DailyMaintenanceService maintenance(m_locator.get<KdsDatabase>(), m_preferences, m_clock);
        awaitTask(maintenance.runIfNeeded(30));
        const QStringList lines = maintenanceLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(u"[维护] 打印任务历史 清理失败: "_s));
        QCOMPARE(lines.at(1), u"[维护] 商品操作流水 清理 0 条"_s);
        QCOMPARE(lines.at(2), u"[维护] 存在失败任务，本次不记录日期，下次重试"_s);
        QVERIFY(!m_preferences.contains(u"daily_maintenance_last_date"_s));
        m_db->sandbox->logCapture->clear();
        awaitTask(maintenance.runIfNeeded(30));
        // Three lines again mean both tasks really ran; a day already recorded would log nothing.
        QCOMPARE(maintenanceLines().size(), 3);
    }

    // The date cannot be stored: logged as a warning, never thrown, and the next call runs the tasks again.
    void unstorableDate_isLoggedAndSwallowed_andTheNextCallTriesAgain()
    {
        registerServices();
        m_preferences.setFailWrites(true);
        DailyMaintenanceService maintenance(m_locator.get<KdsDatabase>(), m_preferences, m_clock);
        awaitTask(maintenance.runIfNeeded(30));
        QStringList lines = maintenanceLines();
        // The two task lines come first, because the write that fails happens only after the
        // tasks.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().startsWith(u"[维护] 每日清理异常: "_s));
        QVERIFY(!m_preferences.contains(u"daily_maintenance_last_date"_s));
        m_preferences.setFailWrites(false);
        awaitTask(maintenance.runIfNeeded(30));
        QCOMPARE(maintenanceLines().last(), u"[维护] 每日清理完成（2 个任务，日期 2026-12-14）"_s);
        QCOMPARE(m_preferences.getString(u"daily_maintenance_last_date"_s), u"2026-12-14"_s);
    }

    void toolkitLogger_forwardsEachLevel()
    {
        LogServiceToolkitLogger logger;
        logger.debug(u"[DB] d"_s, Json{{"sql", "SELECT 1"}});
        logger.info(u"[DB] i"_s);
        logger.warning(u"[DB] w"_s);
        logger.error(u"[DB] e"_s, Json{{"error", "x"}}, u"#0 main"_s);
        const auto &records = m_db->sandbox->logCapture->records();
        // Counts every captured record, so the fixture's own setup must not log anything either.
        QCOMPARE(records.size(), 4);
        QCOMPARE(records.at(0).level, merrow::LogLevel::debug);
        QCOMPARE(*records.at(0).data, (Json{{"sql", "SELECT 1"}}));
        QCOMPARE(records.at(1).level, merrow::LogLevel::info);
        QCOMPARE(records.at(2).level, merrow::LogLevel::warning);
        QCOMPARE(records.at(3).level, merrow::LogLevel::error);
        QCOMPARE(records.at(3).stackTrace, u"#0 main"_s);
    }

private:
    // Declared first and so destroyed last, after the locator whose database was built with it. It
    // is not renewed in init, so a test that moved it would shift the expected date for later
    // ones.
    kdstest::ManualClock m_clock;
    std::unique_ptr<kdstest::ShellDatabases> m_db;
    ServiceLocator m_locator;
    MemoryPreferencesStore m_preferences;
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file.
KDS_TEST_CLASS(ServicesTest)
#include "services_test.moc"
