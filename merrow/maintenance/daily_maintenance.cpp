/*
 * Runs clean-up tasks one after another when the stored date is not today's, then stores today's
 * date if none failed. Failures of the tasks or of the date functions are logged and not passed to
 * the caller. m_running is set before the first await, so an overlapping call returns without
 * doing anything.
 */
#include "daily_maintenance.h"

#include "merrow/core/exception_text.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

namespace merrow {

DailyMaintenanceScheduler::DailyMaintenanceScheduler(ReadLastDate readLastDate, WriteLastDate writeLastDate,
                                                     Clock &clock)
    : m_readLastDate(std::move(readLastDate))
    , m_writeLastDate(std::move(writeLastDate))
    , m_clock(clock)
{ }

void DailyMaintenanceScheduler::addTask(std::shared_ptr<DailyMaintenanceTask> task)
{
    m_tasks.append(std::move(task));
}

QString DailyMaintenanceScheduler::todayText() const
{
    return m_clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

merrow::Task<void> DailyMaintenanceScheduler::runIfNeeded()
{
    // With no tasks the date is not written either, so tasks added later the same day still run.
    if (m_running || m_tasks.isEmpty())
        co_return;
    m_running = true;
    LogService &log = LogService::instance();
    // Taken once: a run that crosses midnight is stored under the day it began, and the new day
    // stays due.
    const QString today = todayText();
    std::exception_ptr outerFailure;
    try {
        const std::optional<QString> last = co_await m_readLastDate();
        if (last && *last == today) {
            // This return skips the reset at the end; without this line no later call would run.
            m_running = false;
            co_return;
        }
        bool allSucceeded = true;
        // A copy, so that a task added during an await cannot disturb the loop.
        const auto tasks = m_tasks;
        for (const auto &task : tasks) {
            std::exception_ptr failure;
            try {
                const int removed = co_await task->run();
                log.info(QStringLiteral("[维护] ") + task->name() + QStringLiteral(" 清理 ") + QString::number(removed)
                         + QStringLiteral(" 条"));
            } catch (...) {
                // Caught per task, so the remaining tasks still run.
                failure = std::current_exception();
            }
            if (failure) {
                allSucceeded = false;
                log.warning(QStringLiteral("[维护] ") + task->name() + QStringLiteral(" 清理失败: ")
                            + exceptionText(failure));
            }
        }
        if (allSucceeded) {
            co_await m_writeLastDate(today);
            log.info(QStringLiteral("[维护] 每日清理完成（") + QString::number(tasks.size())
                     + QStringLiteral(" 个任务，日期 ") + today + QStringLiteral("）"));
        } else {
            log.warning(QStringLiteral("[维护] 存在失败任务，本次不记录日期，下次重试"));
        }
    } catch (...) {
        outerFailure = std::current_exception();
    }
    if (outerFailure)
        log.warning(QStringLiteral("[维护] 每日清理异常: ") + exceptionText(outerFailure));
    m_running = false;
}

} // namespace merrow
