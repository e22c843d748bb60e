#pragma once

#include "app_entry.h"

#include <qcoro/qcorotask.h>

namespace merrow {
class Clock;
}

namespace kds {

class ServiceLocator;

// The application's once-a-day clean-up: deletes the print jobs and then the item-trace rows older than
// the retention, through the toolkit's day scheduler, which keeps the date of the last successful run
// under "daily_maintenance_last_date".
class KDS_APP_EXPORT DailyMaintenanceService
{
public:
    static inline const QString lastDateKey = QStringLiteral("daily_maintenance_last_date");

    DailyMaintenanceService(ServiceLocator &locator, merrow::Clock &clock);

    // At most once per local calendar day; never throws (failures are logged as warnings).
    QCoro::Task<void> runIfNeeded(int retentionDays);

private:
    ServiceLocator &m_locator;
    merrow::Clock &m_clock;
};

} // namespace kds
