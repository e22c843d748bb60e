/*
 * Keeps failure counts per printer and limits how often they may raise a dialog. Each change edits
 * a copy of the state and passes it to replace, which signals only when the copy differs.
 */
#include "engine/printing/print_failure_provider.h"

#include "merrow/utils/clock.h"

namespace kds {

int PrintFailState::totalFailures() const
{
    int total = 0;
    for (int n : count)
        total += n;
    return total;
}

bool PrintFailState::shouldShowDialog(qint64 nowMicros) const
{
    // With a last dialog at 1,000,000, a failure at 9,000,000 stays quiet and one at 9,000,001 may
    // show.
    return !lastDialogAtMicros || nowMicros - *lastDialogAtMicros > kDialogSpacingMicros;
}

PrintFailHub::PrintFailHub(merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{ }

void PrintFailHub::replace(PrintFailState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

bool PrintFailHub::report(const QString &error, const QString &item, const QString &printer)
{
    Q_UNUSED(error)
    const qint64 now = m_clock.nowMicros();
    PrintFailState next = m_state;
    next.items.insert(printer, PrintFailItem{item});
    next.count.insert(printer, m_state.count.value(printer, 0) + 1);
    const bool show = m_state.shouldShowDialog(now);
    // Failures kept quiet leave the time alone, so a steady stream of them cannot postpone the
    // next dialog.
    if (show)
        next.lastDialogAtMicros = now;
    replace(std::move(next));
    return show;
}

void PrintFailHub::clearPrinter(const QString &printer)
{
    if (!m_state.count.contains(printer))
        return;
    PrintFailState next = m_state;
    next.items.remove(printer);
    next.count.remove(printer);
    replace(std::move(next));
}

void PrintFailHub::requestReprintAll()
{
    PrintFailState next = m_state;
    // The raised number makes the state differ, so replace signals even though no failure changed.
    ++next.reprintToken;
    replace(std::move(next));
}

} // namespace kds
