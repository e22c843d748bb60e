#pragma once

#include "core/app_export.h"
#include "engine/config/kds_config_notifier.h"
#include "records/display_scope.h"

namespace merrow {
class Clock;
}

namespace kds {

class KdsDatabase;

// Keeps the display-scope rows of the base database and their mirror texts in the device configuration
// in step: loads the mirrors from the table at start-up (moving older mirror texts into an empty
// table first), and saves the rows the settings pages give.
class KDS_APP_EXPORT DisplayScopeSync
{
public:
    DisplayScopeSync(KdsDatabase &database, merrow::Clock &clock);

    // The configuration's start-up load (the container starts it once both exist): the mirror of every type
    // that has rows is read from the table; when no type has any, the older mirror texts are moved into the
    // table. Failures end it silently.
    [[nodiscard]] QCoro::Task<void> load(KdsConfigNotifier &config);

    // Stamps the rows (created time kept, else now; last update now), writes them and then stores their
    // mirror under key. A database failure throws before the mirror changes; a failed configuration
    // update comes back as the result.
    [[nodiscard]] QCoro::Task<KdsConfigResult> saveDisplayScopes(KdsConfigNotifier &config, QList<DisplayScope> rows,
                                                                 QString key);

private:
    [[nodiscard]] QCoro::Task<void> migrateScopePrefsToDb(KdsConfigNotifier &config);

    KdsDatabase &m_database;
    merrow::Clock &m_clock;
};

} // namespace kds
