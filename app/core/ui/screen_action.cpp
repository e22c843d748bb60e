#include "core/ui/screen_action.h"

namespace kds {

ScreenAction::ScreenAction(TapGate &taps, merrow::ErrorSink errors, QObject *parent)
    : QObject(parent)
    , m_taps(&taps)
    , m_errors(std::move(errors))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

void ScreenAction::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

merrow::Task<void> ScreenAction::finish(merrow::Task<void> task)
{
    QPointer<ScreenAction> self(this);
    // The gate outlives the screen; the action may not (its screen closed while it ran).
    QPointer<TapGate> taps = m_taps;
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (taps)
        taps->hold();
    if (self)
        self->setBusy(false);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kds
