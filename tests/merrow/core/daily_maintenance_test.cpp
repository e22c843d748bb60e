/*
 * Checks a scheduler that runs its registered clean-up tasks when the stored date is not today's,
 * and then stores today's date if no task failed. The preference store is replaced by callbacks
 * that count reads and writes, the tasks by coroutines that count their runs, and time by a manual
 * clock. The tests drive runIfNeeded() and judge the outcome by these counters, the running flag
 * and the captured log lines.
 */
#include "await.h"
#include "manual_clock.h"
#include "merrow/maintenance/daily_maintenance.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QTest>
#include <stdexcept>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// The stored date, as the application keeps it in its preferences.
struct DateStore
{
    std::optional<QString> stored;
    int reads = 0;
    int writes = 0;
    // The callbacks returned here and by writer() capture this, so the store must stay in place
    // and outlive the scheduler that holds them.
    DailyMaintenanceScheduler::ReadLastDate reader()
    {
        return [this]() -> merrow::Task<std::optional<QString>> {
            ++reads;
            co_return std::optional<QString>(stored);
        };
    }
    DailyMaintenanceScheduler::WriteLastDate writer()
    {
        return [this](QString date) -> merrow::Task<void> {
            ++writes;
            stored = date;
            co_return;
        };
    }
};

// Builds a task that reports `removed` entries or, with `fail` set, throws. The run is counted
// before the throw, so failed runs count too. The counter behind `runs` must outlive the task.
std::shared_ptr<DailyMaintenanceTask> task(const QString &name, int removed, int *runs, bool fail = false)
{
    return std::make_shared<FuncDailyMaintenanceTask>(name, [=]() -> merrow::Task<int> {
        ++*runs;
        if (fail)
            throw std::runtime_error("数据库已锁定");
        co_return removed;
    });
}

} // namespace

class DailyMaintenanceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dueDay_runsAllTasksAndRecordsTheDate()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        DateStore store;
        store.stored = u"2026-12-13"_s;
        int printRuns = 0, traceRuns = 0;
        // The clock is left at its starting time, so the test relies on that day being 2026-12-14,
        // one after the stored date.
        DailyMaintenanceScheduler scheduler(store.reader(), store.writer(), clock);
        scheduler.addTask(task(u"打印任务历史"_s, 3, &printRuns));
        scheduler.addTask(task(u"商品操作流水"_s, 0, &traceRuns));
        kdstest::awaitTask(scheduler.runIfNeeded());
        QCOMPARE(printRuns, 1);
        QCOMPARE(traceRuns, 1);
        QCOMPARE(store.stored, std::optional<QString>(u"2026-12-14"_s));
        QCOMPARE(sandbox.logCapture->messages(),
                 (QStringList{u"[维护] 打印任务历史 清理 3 条"_s, u"[维护] 商品操作流水 清理 0 条"_s,
                              u"[维护] 每日清理完成（2 个任务，日期 2026-12-14）"_s}));

        // Same day again: nothing runs, nothing is written.
        kdstest::awaitTask(scheduler.runIfNeeded());
        QCOMPARE(printRuns, 1);
        QCOMPARE(store.writes, 1);
    }

    void failedTask_othersStillRunAndTheDayIsTriedAgain()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        DateStore store;
        int firstRuns = 0, secondRuns = 0;
        DailyMaintenanceScheduler scheduler(store.reader(), store.writer(), clock);
        scheduler.addTask(task(u"打印任务历史"_s, 0, &firstRuns, true));
        scheduler.addTask(task(u"商品操作流水"_s, 5, &secondRuns));
        kdstest::awaitTask(scheduler.runIfNeeded());
        // A single failure withholds the date, although the second task succeeded.
        QCOMPARE(store.writes, 0);
        QCOMPARE(sandbox.logCapture->messages(),
                 (QStringList{u"[维护] 打印任务历史 清理失败: 数据库已锁定"_s, u"[维护] 商品操作流水 清理 5 条"_s,
                              u"[维护] 存在失败任务，本次不记录日期，下次重试"_s}));
        QCOMPARE(sandbox.logCapture->records().first().level, LogLevel::warning);
        kdstest::awaitTask(scheduler.runIfNeeded());
        QCOMPARE(firstRuns, 2);
        // The task that succeeded runs again as well: success is not remembered per task, so a
        // task must bear being repeated.
        QCOMPARE(secondRuns, 2);
    }

    void noTasks_doesNotEvenReadTheDate()
    {
        kdstest::ManualClock clock;
        DateStore store;
        DailyMaintenanceScheduler scheduler(store.reader(), store.writer(), clock);
        kdstest::awaitTask(scheduler.runIfNeeded());
        // The empty task list is noticed before the date callback is called.
        QCOMPARE(store.reads, 0);
        QCOMPARE(store.writes, 0);
    }

    void secondCallWhileRunning_returnsAtOnce()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        DateStore store;
        int runs = 0;
        DailyMaintenanceScheduler scheduler(store.reader(), store.writer(), clock);
        scheduler.addTask(std::make_shared<FuncDailyMaintenanceTask>(u"慢任务"_s, [&]() -> merrow::Task<int> {
            ++runs;
            // Holds the first call suspended until the clock is advanced, which makes the overlap
            // with the second call certain.
            co_await clock.sleep(1000);
            co_return 1;
        }));
        merrow::Task<void> first = scheduler.runIfNeeded();
        QVERIFY(scheduler.isRunning());
        merrow::Task<void> second = scheduler.runIfNeeded();
        QVERIFY(second.isReady());
        clock.advance(1000);
        QVERIFY(first.isReady());
        QCOMPARE(runs, 1);
        QVERIFY(!scheduler.isRunning());
    }

    void failingDateRead_isLogged()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        int runs = 0;
        DailyMaintenanceScheduler scheduler(
            []() -> merrow::Task<std::optional<QString>> {
                // The co_return after the throw is not reached but makes the lambda a coroutine,
                // so the error arrives through the task instead of leaving the call itself.
                throw std::runtime_error("偏好存储不可读");
                co_return std::nullopt;
            },
            [](QString) -> merrow::Task<void> { co_return; }, clock);
        scheduler.addTask(task(u"打印任务历史"_s, 1, &runs));
        kdstest::awaitTask(scheduler.runIfNeeded());
        QCOMPARE(runs, 0);
        QCOMPARE(sandbox.logCapture->messages(), QStringList{u"[维护] 每日清理异常: 偏好存储不可读"_s});
        // The running flag is cleared on the error path too; otherwise later calls would return at
        // once.
        QVERIFY(!scheduler.isRunning());
    }
};

KDS_TEST_CLASS(DailyMaintenanceTest)
#include "daily_maintenance_test.moc"
