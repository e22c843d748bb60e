// The cook's actions of the split board's panel: line writes with or without a typed quantity, the more
// menu, the batch over the ticked lines, the header's clear and call, and the double tap on a dish tile.
#include "core/l10n/kds_localizations.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "features/split/kds_split_board_controller.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The message bytes are read as UTF-8, so Chinese text in an exception reaches the notice readable
// if it was stored that way.
QString splitErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// Callers pass whichever of reply and error they have and leave the other empty. guarded has only
// an exception's text, so it passes no reply.
void KdsSplitBoardController::showFailure(const QString &operation, const std::optional<KdsWsMessage> &reply,
                                          const std::optional<QString> &error)
{
    const KdsLocalizations &t = m_tools.texts.current();
    KdsFailureNotifier::show(m_tools.dialogs, t, operation, t.text(tk::operation_failed), reply, error);
}

// The line is taken by value because the coroutine goes on after its caller's copy may be gone;
// the step says which stage change to send.
merrow::Task<void> KdsSplitBoardController::noPrintWrite(SalesDetail line, KdsWriteStep step)
{
    // Taken before the first await, because the board can be deleted while the request runs. After
    // it, self must be tested before a member is touched.
    QPointer<KdsSplitBoardController> self(this);
    // The actions outlive this board while their requests run.
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    // The quantity argument stays empty, so a number typed into the line is not sent from here;
    // crossoutWithQty is the way that sends one.
    const bool ok = co_await actions->write(step, line, std::nullopt, false);
    if (!self)
        co_return;
    // Only a write that went through takes the typed quantity; making without a ticket leaves it.
    if (ok && step != KdsWriteStep::startMaking)
        clearQtyInput(line.id.value_or(QString()));
    // recheck() brings the selection in line with the engine state and rebuild() draws from that
    // selection, so swapping them would draw the old one.
    recheck();
    rebuild();
}

// Awaits an action that is already made and turns an exception into a failure notice, so callers
// need no try block. The line serves just for the notice's label. The board is redrawn after
// success and failure alike.
merrow::Task<void> KdsSplitBoardController::guarded(merrow::Task<void> action, SalesDetail line)
{
    QPointer<KdsSplitBoardController> self(this);
    std::optional<QString> error;
    try {
        co_await std::move(action);
    } catch (const std::exception &e) {
        // The text is copied out because the exception ends with its handler, while the notice is
        // shown only after the check that the board still exists.
        error = splitErrorText(e);
    }
    // With the board gone, a caught error ends here: it is neither shown nor thrown on.
    if (!self)
        co_return;
    if (error)
        showFailure(kdsActionLabel(u"出品/制作"_s, line), std::nullopt, error);
    recheck();
    rebuild();
}

// Chooses between two ways to complete a line. A typed number above zero, say 2, goes straight to
// crossoutWithQty with 2; no number, or 0, goes to the general crossout under guarded.
merrow::Task<void> KdsSplitBoardController::crossoutDetail(SalesDetail line)
{
    const std::optional<double> typed = kdsSplitTypedNumber(m_sel.qtyInputs.value(line.id.value_or(QString())));
    if (typed && *typed > 0) {
        co_await crossoutWithQty(std::move(line), *typed);
        co_return;
    }
    // The actions outlive this board while their dialogs and requests run.
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    co_await guarded(actions->crossout(line, stage().writeStep()), line);
}

merrow::Task<void> KdsSplitBoardController::crossoutWithQty(SalesDetail line, double qty)
{
    QPointer<KdsSplitBoardController> self(this);
    // The panel's copy may be older than the last load, so the write uses the record that
    // latestDetail gives for it, and the typed number is cleared under that record's id.
    const SalesDetail latest = m_loads.latestDetail(line);
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    // stage() is evaluated before the coroutine suspends, so reading the board here is sound; the
    // line after the await must test self first.
    const bool ok = co_await actions->write(stage().writeStep(), latest, qty);
    if (!self)
        co_return;
    // The typed quantity goes only with a write that went through; a refused or dropped one keeps it.
    if (ok)
        clearQtyInput(latest.id.value_or(QString()));
    recheck();
    rebuild();
}

// Sends a line back to standing. The typed number is passed on as it is, present or not, without
// the above-zero test of crossoutDetail.
merrow::Task<void> KdsSplitBoardController::resumeToStand(SalesDetail line)
{
    QPointer<KdsSplitBoardController> self(this);
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    const std::optional<double> typed = kdsSplitTypedNumber(m_sel.qtyInputs.value(line.id.value_or(QString())));
    const bool ok = co_await actions->resumeStand(line, typed);
    // A resume that did not go through leaves the typed number and the panel as they were, so
    // there is nothing to redraw.
    if (!self || !ok)
        co_return;
    clearQtyInput(line.id.value_or(QString()));
    recheck();
    rebuild();
}

merrow::Task<void> KdsSplitBoardController::retreatLine(SalesDetail line)
{
    // This local pointer lives in the coroutine's frame until guarded has finished, which keeps
    // the actions object alive for the task it created.
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    co_await guarded(actions->itemRetreat(line, u"退菜弹窗(明细)"_s), line);
}

merrow::Task<void> KdsSplitBoardController::runLineAction(QString lineKey)
{
    // The key is resolved against the panel's current lines; when the line is no longer there the
    // action ends without a notice.
    const std::optional<SalesDetail> line = panelLine(lineKey);
    if (!line)
        co_return;
    co_await crossoutDetail(*line);
}

merrow::Task<void> KdsSplitBoardController::runDoubleTap(QString key)
{
    // Without the setting a double tap does nothing at all, not even select.
    if (!m_config.state().doubleProduction || !m_dishes.contains(key))
        co_return;
    // Selects the dish through the same function as a single tap, because the step below takes its
    // line from the attribute group that this selects.
    kdsSplitTapDish(m_sel, m_dishes.value(key), makingView(), m_tools.texts.current().text(tk::all));
    rebuild();
    if (!m_sel.selectedAttr || m_sel.selectedAttr->details.isEmpty())
        co_return;
    // A copy, not a reference: the selection can be replaced by an engine publish while the
    // request runs.
    const SalesDetail first = m_sel.selectedAttr->details.first();
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    // Goes to crossout directly, so a number typed for this line is not consulted, unlike in
    // crossoutDetail.
    co_await guarded(actions->crossout(first, stage().writeStep()), first);
}

// Builds the menu from the settings, the stage and the line, waits for the choice and runs it. The
// line is copied first, so the choice applies to the line the menu was opened on even if the panel
// changes meanwhile.
merrow::Task<void> KdsSplitBoardController::runMore(QString lineKey)
{
    const std::optional<SalesDetail> found = panelLine(lineKey);
    if (!found)
        co_return;
    const SalesDetail line = *found;
    QPointer<KdsSplitBoardController> self(this);
    const KdsConfig &c = m_config.state();
    const KdsLocalizations &t = m_tools.texts.current();
    const KdsSplitStage st = stage();
    enum class Entry { standNoPrint, outNoPrint, retreat, resume, call };
    QList<Entry> entries;
    DialogOptions options;
    options.kind = u"明细更多菜单"_s;
    options.title = line.itemName.value_or(QString());
    // Entries and buttons grow together, so the dialog's answer is an index into both. With
    // no-print out, retreat, resume and call all offered, answer 2 is resume; without retreat,
    // resume is answer 1. A button added elsewhere would shift the mapping.
    const auto add = [&](Entry e, TextKey label) {
        entries.append(e);
        options.buttons.append({t.text(label), DialogButtonStyle::text});
    };
    if (c.isOut && st.queueToMaking())
        add(Entry::standNoPrint, tk::kds_no_print_make);
    else if (c.isOut)
        add(Entry::outNoPrint, tk::kds_no_print_out);
    if (c.isRetreat && kdsRemaining(line) > 0)
        add(Entry::retreat, tk::retreat_item);
    if (st.making())
        add(Entry::resume, tk::kds_resume_stand);
    if (c.isOpenCallbyitem)
        add(Entry::call, tk::call_number);
    if (entries.isEmpty())
        co_return;
    const std::optional<int> answer = co_await m_tools.dialogs.open(options);
    // No answer, or an index outside the entries, runs nothing.
    if (!self || !answer || *answer < 0 || *answer >= entries.size())
        co_return;
    switch (entries.at(*answer)) {
    case Entry::standNoPrint:
        co_await noPrintWrite(line, KdsWriteStep::startMaking);
        break;
    case Entry::outNoPrint:
        co_await noPrintWrite(line, makingView() ? KdsWriteStep::serveFromMaking : KdsWriteStep::serve);
        break;
    case Entry::retreat:
        co_await retreatLine(line);
        break;
    case Entry::resume:
        co_await resumeToStand(line);
        break;
    case Entry::call:
        m_writes.callLine(line, {.tableName = line.tableName});
        break;
    }
}

// Handles the action names that headerButtons() hands out. A name that does not fit the current
// mode and selection falls through without effect.
merrow::Task<void> KdsSplitBoardController::runHeaderAction(QString action)
{
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    if (mode() == DisplayItemMode::byTable && m_sel.selectedTable) {
        // Copied because cancelTable suspends, and the selected table may be replaced before it
        // returns.
        const SalesTable table = *m_sel.selectedTable;
        if (action == u"cancelTable"_s) {
            co_await actions->cancelTable(table);
        } else if (action == u"call"_s && !table.salesDetailList.isEmpty()) {
            m_writes.callLine(*table.salesDetailList.first(), {.tableName = table.showTableName});
        }
    } else if (mode() == DisplayItemMode::byOrder && m_sel.selectedSalesh && action == u"call"_s) {
        // The lines the engine attached to the order, not the panel's.
        const QList<KdsLine> &lines = m_sel.selectedSalesh->salesDetailList;
        if (lines.isEmpty())
            co_return;
        const SalesDetail &first = *lines.first();
        m_writes.callLine(first, {.tableName = first.tableName});
    }
}

merrow::Task<void> KdsSplitBoardController::runBatch()
{
    QPointer<KdsSplitBoardController> self(this);
    // The ticks are read once, before the await, so ticking during the request does not change
    // what is sent.
    const QList<SalesDetail> ticked = tickedLines();
    const QString scope = ticked.isEmpty() ? QString() : kdsSubjectOf(ticked.first());
    // The current copy of each ticked line, written whole: typed quantities do not apply to the batch.
    const std::shared_ptr<KdsBoardActions> actions = m_actions;
    const KdsWriteResult result = co_await actions->writeBatch(ticked, stage().writeStep(), scope);
    if (!self)
        co_return;
    if (result.lines.isEmpty()) {
        // Nothing to send: only the ticks go.
        m_sel.checkedIds.clear();
        rebuild();
        co_return;
    }
    // Ticks and typed quantities go only with a write that went through.
    if (result.succeeded()) {
        m_sel.checkedIds.clear();
        // Cleared by the lines the write reports, not by the ticked list. After a failure both
        // ticks and numbers stay, so the cook can send the batch again.
        for (const SalesDetail &l : result.lines)
            clearQtyInput(l.id.value_or(QString()));
    }
    recheck();
    rebuild();
}

} // namespace kds
