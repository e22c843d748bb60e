#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "records/display_scope.h"

#include "merrow/database/database_error.h"

#include "merrow/core/task.h"
#include <functional>
#include <optional>

namespace merrow {
class Clock;
}

namespace kds {

class CashierCommands;
class DisplayScopeSync;
class KdsConfigNotifier;
class KdsOrderDisplay;
class KdsStateNotifier;

// What the three scope screens use. The scope store is reached when a save runs: it exists only once the
// base database is open.
struct ScopeSession
{
    ScreenTools tools;
    KdsConfigNotifier &config;
    KdsStateNotifier &state;
    KdsOrderDisplay &display;
    merrow::Clock &clock;
    std::function<DisplayScopeSync &()> scopes;
    CashierCommands *ws = nullptr; // the dish screen's link to the cashier
};

// The scope save the three screens share: the rows into the table and the hidden map (under the turn the
// save took, here unless given), then two log lines of the new scope (the tag names the screen in the log).
// The boards follow the new map by themselves, as the order engine follows the configuration. handOver is
// written into the display state together with the map once the rows are stored (the dish screen's
// timeouts), so that the boards recompute once with both. Gives the failure's text (and logs it) and its
// kind, nothing on success; a save that a newer one overtook is reported as stale.
struct ScopeSaveOutcome
{
    bool stale = false;
    std::optional<QString> error;
    merrow::WriteFailure failure = merrow::WriteFailure::other;
};
[[nodiscard]] KDS_APP_EXPORT merrow::Task<ScopeSaveOutcome>
runScopeSave(ScopeSession &session, QList<DisplayScope> rows, QString key, QString tag,
             std::optional<quint64> turn = {}, std::function<void(KdsStateNotifier &)> handOver = {});

// The notice of a finished save: nothing for a stale one, the screen's failure message in red with the
// failure's kind in words as its argument (the error itself is logged), else the success text.
KDS_APP_EXPORT void showScopeSaveOutcome(ScreenTools &tools, const ScopeSaveOutcome &outcome,
                                         const QString &successText, MessageKey<1> failedKey);

} // namespace kds
