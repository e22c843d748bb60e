#include "features/scope/display_scope_save.h"

#include "core/l10n/write_failure_text.h"
#include "core/log/log.h"
#include "core/ui/dialog_service.h"
#include "engine/config/display_scope_sync.h"
#include "engine/orders/kds_order_display.h"
#include "merrow/core/exception_text.h"

using namespace Qt::StringLiterals;

namespace kds {

merrow::Task<ScopeSaveOutcome> runScopeSave(ScopeSession &session, QList<DisplayScope> rows, QString key, QString tag,
                                            std::optional<quint64> turn,
                                            std::function<void(KdsStateNotifier &)> handOver)
{
    // The session belongs to the screen, which may close while the save waits: copy what is used after it.
    KdsConfigNotifier &config = session.config;
    KdsOrderDisplay &display = session.display;
    ScopeSaveOutcome outcome;
    std::exception_ptr failure;
    KdsConfigResult stored;
    DisplayScopeSync *scopes = nullptr;
    try {
        scopes = &session.scopes();
        if (!turn)
            turn = scopes->takeTurn(key);
        // Passed as a moved copy: g++ 12 destroys a by-value argument copied inside a co_await twice.
        QString saveKey = key;
        std::optional<ScopeHandOver> withMirror;
        if (handOver)
            withMirror.emplace(ScopeHandOver{session.state, std::move(handOver)});
        stored = co_await scopes->saveDisplayScopes(config, std::move(rows), std::move(saveKey), turn,
                                                    std::move(withMirror));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Part of the rows may be stored, and the map with them: the engine shows what is stored, as it follows
        // the configuration.
        outcome.error = merrow::exceptionText(failure);
        outcome.failure = merrow::writeFailureOf(failure);
        Log::warning(u"[显示范围] "_s + tag + u" 保存失败: "_s + *outcome.error);
        co_return outcome;
    }
    if (!scopes->isLatest(key, *turn)) {
        outcome.stale = true;
        co_return outcome;
    }
    if (!stored.ok()) {
        // The holder has logged the store's error.
        outcome.error = stored.error;
        co_return outcome;
    }
    // The boards have followed the stored map (and what was handed over with it) by themselves.
    display.logDeviceDisplayScope();
    co_return outcome;
}

void showScopeSaveOutcome(ScreenTools &tools, const ScopeSaveOutcome &outcome, const QString &successText,
                          MessageKey<1> failedKey)
{
    if (outcome.stale)
        return;
    // The error's own text (a database's English) is in the log; the person reads the screen's words.
    if (outcome.error) {
        const KdsLocalizations &texts = tools.texts.current();
        tools.dialogs.showNotice(
            Notice{texts.format(failedKey, writeFailureReason(texts, outcome.failure)), NoticeTone::error});
    } else {
        tools.dialogs.showNotice(Notice{successText});
    }
}

} // namespace kds
