/*
 * Runs two database clean-ups through a scheduler built anew for each call. The object itself
 * remembers nothing about the day: the date of the last run is read from and written to the
 * preferences through two callbacks, so it outlives a restart of the program. A std::exception
 * that gets this far ends as a warning in the log, not at the caller.
 */
#include "engine/ops/daily_maintenance_service.h"

#include "core/log/log.h"
#include "merrow/maintenance/daily_maintenance.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/utils/clock.h"
#include "records/kds_database.h"

namespace kds {

DailyMaintenanceService::DailyMaintenanceService(KdsDatabase &database, merrow::PreferencesStore &preferences,
                                                 merrow::Clock &clock)
    : m_database(database)
    , m_preferences(preferences)
    , m_clock(clock)
{ }

merrow::Task<void> DailyMaintenanceService::runIfNeeded(int retentionDays)
{
    try {
        // Referenced by the tasks below, which run inside this call.
        KdsDatabase &database = m_database;
        merrow::PreferencesStore &preferences = m_preferences;
        merrow::DailyMaintenanceScheduler scheduler(
            [&preferences]() -> merrow::Task<std::optional<QString>> { co_return preferences.getString(lastDateKey); },
            [&preferences](QString date) -> merrow::Task<void> {
                // The callback returns nothing, so a false result is turned into an exception;
                // otherwise a date that was not stored would pass unnoticed.
                if (!preferences.setString(lastDateKey, date))
                    throw std::runtime_error(preferences.lastError().toStdString());
                co_return;
            },
            m_clock);
        scheduler.addTask(std::make_shared<merrow::FuncDailyMaintenanceTask>(
            QStringLiteral("打印任务历史"), [&database, retentionDays]() -> merrow::Task<int> {
                co_return int(co_await database.deletePrintJobsOlderThanDays(retentionDays));
            }));
        scheduler.addTask(std::make_shared<merrow::FuncDailyMaintenanceTask>(
            QStringLiteral("商品操作流水"), [&database, retentionDays]() -> merrow::Task<int> {
                co_return int(co_await database.deleteItemTracesOlderThanDays(retentionDays));
            }));
        co_await scheduler.runIfNeeded();
    } catch (const std::exception &e) {
        Log::warning(QStringLiteral("[维护] 每日清理调度异常: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace kds
