#pragma once

#include "core/app_export.h"

#include "merrow/core/task.h"

namespace merrow {
class Clock;
class PreferencesStore;
} // namespace merrow

namespace kds {

class KdsDatabase;

// The application's once-a-day clean-up: deletes the print jobs and then the item-trace rows older than
// the retention, through the toolkit's day scheduler, which keeps the date of the last successful run
// under "daily_maintenance_last_date".
class KDS_APP_EXPORT DailyMaintenanceService
{
public:
    static inline const QString lastDateKey = QStringLiteral("daily_maintenance_last_date");

    DailyMaintenanceService(KdsDatabase &database, merrow::PreferencesStore &preferences, merrow::Clock &clock);

    // At most once per local calendar day; never throws (failures are logged as warnings).
    [[nodiscard]] merrow::Task<void> runIfNeeded(int retentionDays);

private:
    KdsDatabase &m_database;
    merrow::PreferencesStore &m_preferences;
    merrow::Clock &m_clock;
};

} // namespace kds
