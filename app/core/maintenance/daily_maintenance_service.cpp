/*
 * Builds a day scheduler for each call, gives it two deletions to run and awaits it. The
 * preferences store keeps the date between calls, so nothing has to be remembered in this object.
 * The database and the preferences come from the service locator at the time of the call. A
 * standard exception from the lookup or the scheduler ends as a warning in the log.
 */
#include "daily_maintenance_service.h"

#include "core/di/service_locator.h"
#include "database/kds_database.h"
#include "merrow/log/log_service.h"
#include "merrow/maintenance/daily_maintenance.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/utils/clock.h"

namespace kds {

DailyMaintenanceService::DailyMaintenanceService(ServiceLocator &locator, merrow::Clock &clock)
    : m_locator(locator)
    , m_clock(clock)
{
}

QCoro::Task<void> DailyMaintenanceService::runIfNeeded(int retentionDays)
{
    try {
        KdsDatabase &database = m_locator.get<KdsDatabase>();
        merrow::PreferencesStore &preferences = m_locator.get<merrow::PreferencesStore>();
        // The scheduler is a local of this coroutine and lives until the await below has finished.
        // The lambdas therefore may hold references to the database and the preferences, as long
        // as the locator's objects last that long.
        merrow::DailyMaintenanceScheduler scheduler(
            [&preferences]() -> QCoro::Task<std::optional<QString>> { co_return preferences.getString(lastDateKey); },
            [&preferences](QString date) -> QCoro::Task<void> {
                // setString reports failure by its result; throwing turns that into an error the
                // scheduler can notice instead of a date that silently was not stored.
                if (!preferences.setString(lastDateKey, date))
                    throw std::runtime_error(preferences.lastError().toStdString());
                co_return;
            },
            m_clock);
        scheduler.addTask(std::make_shared<merrow::FuncDailyMaintenanceTask>(
            QStringLiteral("打印任务历史"), [&database, retentionDays]() -> QCoro::Task<int> {
                co_return int(co_await database.deletePrintJobsOlderThanDays(retentionDays));
            }));
        scheduler.addTask(std::make_shared<merrow::FuncDailyMaintenanceTask>(
            QStringLiteral("商品操作流水"), [&database, retentionDays]() -> QCoro::Task<int> {
                co_return int(co_await database.deleteItemTracesOlderThanDays(retentionDays));
            }));
        co_await scheduler.runIfNeeded();
    } catch (const std::exception &e) {
        merrow::LogService::instance().warning(QStringLiteral("[维护] 每日清理调度异常: ")
                                               + QString::fromUtf8(e.what()));
    }
}

} // namespace kds
