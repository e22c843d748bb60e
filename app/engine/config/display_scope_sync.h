#pragma once

#include "core/app_export.h"
#include "engine/config/kds_config_notifier.h"
#include "records/display_scope.h"

#include <QHash>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

class KdsDatabase;
class KdsStateNotifier;

// What a save writes into the display state together with the mirror (the dish screen's timeouts): one
// publish of the state carries it, and the boards, which follow both the configuration and the state,
// recompute once with the two.
struct ScopeHandOver
{
    KdsStateNotifier &state;
    std::function<void(KdsStateNotifier &)> write;
};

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
    [[nodiscard]] merrow::Task<void> load(KdsConfigNotifier &config);

    // A save of key takes a turn when it starts (the dish screen before it asks the cashier): a save whose
    // turn is no longer the latest of its key stores nothing, so a slow answer of a closed screen never
    // overwrites what a newer save stored.
    quint64 takeTurn(const QString &key);
    bool isLatest(const QString &key, quint64 turn) const { return m_turns.value(key) == turn; }

    // Stamps the rows (created time kept, else now; last update now), writes them and then stores the
    // mirror of every row of the key's type in the table, so targets a screen did not list keep their
    // state. A write that fails part-way still rebuilds the mirror from what the table holds before the
    // error is thrown again, so table and mirror never disagree. A failed configuration update comes back
    // as the result. Without a turn the save takes one; a stale turn stores nothing. A hand-over is written
    // with the mirror of a save whose rows were all written.
    [[nodiscard]] merrow::Task<KdsConfigResult> saveDisplayScopes(KdsConfigNotifier &config, QList<DisplayScope> rows,
                                                                  QString key, std::optional<quint64> turn = {},
                                                                  std::optional<ScopeHandOver> handOver = {});

private:
    [[nodiscard]] merrow::Task<void> migrateScopePrefsToDb(KdsConfigNotifier &config);
    [[nodiscard]] merrow::Task<KdsConfigResult> storeMirror(KdsConfigNotifier &config, QString key,
                                                            std::optional<ScopeHandOver> handOver = {});

    KdsDatabase &m_database;
    merrow::Clock &m_clock;
    QHash<QString, quint64> m_turns;
};

} // namespace kds
