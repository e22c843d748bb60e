// The actions of the served-dish history: undo (one line or the ticked ones), reprint by purpose, call and
// pickup. Every write goes through the order engine or the printing engine, which redisplays after it; the
// screen reloads the orders after an undo (the engine brings the served pages up to date with them) and checks
// after every wait that it is still shown.
#include "features/history/kds_history_controller.h"

#include "core/l10n/kds_text_keys.h"
#include "core/log/log.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_state_notifier.h"
#include "features/history/kds_reprint_choice.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/utils/clock.h"

#include <QPointer>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
const QUrl kReprintChoiceDialog = qmlModuleSource(u"features/history/KdsReprintChoiceDialog.qml"_s);
}

// Starts a task that no caller awaits. The error sink goes along because the tapped action has
// already returned by the time the task could fail.
void KdsHistoryController::runDetached(merrow::Task<void> task)
{
    merrow::runDetached(std::move(task), m.tools.errors);
}

void KdsHistoryController::notice(const QString &text)
{
    m.tools.dialogs.showNotice(Notice{.text = text, .tone = NoticeTone::error, .durationMs = 3000});
}

void KdsHistoryController::refresh()
{
    runDetached(reloadHistory());
}

// Reloads the orders, then puts the screen's own state back over them. Besides the refresh action,
// runUndo awaits it, so the rows are already up to date when the undo goes on to look at its
// reply.
merrow::Task<void> KdsHistoryController::reloadHistory()
{
    // The controller can be destroyed while the task is suspended. The QPointer then turns null,
    // and no member may be touched after a wait before it is checked.
    QPointer<KdsHistoryController> self(this);
    const bool loaded = co_await m.loads.refreshSalesData();
    Q_UNUSED(loaded); // a reload skipped because one runs still reselects over what the state holds
    if (!self)
        co_return;
    // Find the chosen card again among the new rows; the ticks go.
    m_selection.chosen = kdsHistoryReselect(m_selection.chosen, filterRows());
    m_selection.tickedIds.clear();
    // Comes last because the rebuild works out the side panel's lines and the ticks from the
    // selection just set.
    rebuild();
}

// --- undo ---

void KdsHistoryController::undoLine(const QString &id)
{
    if (const std::optional<SalesDetail> line = lineById(id))
        runDetached(undo(*line));
}

// Copies the target lines out before the task starts: a rebuild during the question or the write
// replaces m_groupLines, and the undo must still act on what was ticked at the tap.
void KdsHistoryController::batchUndo()
{
    QList<SalesDetail> lines;
    for (const KdsLine &line : kdsHistoryBatchTargets(m_groupLines, m_selection.tickedIds))
        lines.append(*line);
    runDetached(undoBatch(std::move(lines)));
}

merrow::Task<void> KdsHistoryController::undo(SalesDetail line)
{
    QList<SalesDetail> lines;
    lines.append(std::move(line));
    co_await runUndo(std::move(lines), false);
}

// An empty selection ends here, before any question is asked.
merrow::Task<void> KdsHistoryController::undoBatch(QList<SalesDetail> lines)
{
    if (lines.isEmpty())
        co_return;
    co_await runUndo(std::move(lines), true);
}

// The shared path of both undos: ask, mark busy, write, reload, then report a refusal. The batch
// flag changes only the wording, the button style and the name given to the failure. The list must
// not be empty, since the single form reads its first line for the question.
merrow::Task<void> KdsHistoryController::runUndo(QList<SalesDetail> lines, bool batch)
{
    // Undo is barred on this display as a whole: the ticked selection is no way around it.
    if (config().isProducts)
        co_return;
    const KdsLocalizations &t = m.tools.texts.current();
    const QString title = t.text(batch ? tk::batch_resume_title : tk::resume_title);
    const QString text = batch ? t.format(tk::batch_resume_content, QString::number(lines.size()))
                               : t.format(tk::resume_content, lines.first().itemName.value_or(QString()));
    QPointer<KdsHistoryController> self(this);
    const bool confirmed =
        co_await m.tools.dialogs.confirm(title, text, t.text(tk::cancel), t.text(tk::confirm),
                                         batch ? DialogButtonStyle::filledOrange : DialogButtonStyle::text);
    // The order matters: m_busy is a member and may be read only once self is known to be alive.
    // Busy is tested after the answer, so an undo confirmed while another still runs is dropped.
    if (!self || !confirmed || m_busy)
        co_return;
    m_busy = true;
    tellChanges();
    // Runs on every way out from here, an exception included, so the busy flag cannot stay set. It
    // holds the QPointer rather than this, as the controller may be gone by then. Busy therefore
    // lasts through the reload as well as the write.
    const auto idle = qScopeGuard([self] {
        if (self) {
            self->m_busy = false;
            self->tellChanges();
        }
    });
    const std::optional<KdsWsMessage> reply = co_await m.writes.undoServe(std::move(lines));
    if (!self)
        co_return;
    // Reloads whatever the reply says, so the rows shown follow the orders after a refused undo
    // too.
    co_await reloadHistory();
    if (!self)
        co_return;
    if (reply && !reply->success)
        KdsFailureNotifier::show(m.tools.dialogs, m.tools.texts.current(), batch ? u"撤销出品(批量)"_s : u"撤销出品"_s,
                                 m.tools.texts.current().text(tk::operation_failed), reply);
}

// --- reprint ---

void KdsHistoryController::reprintLine(const QString &id)
{
    if (const std::optional<SalesDetail> line = lineById(id))
        runDetached(reprint(*line));
}

// Reads the comma-separated names that saveReprintTypes wrote. Nothing stored gives nullopt, while
// a stored text with no known name gives an empty list; startingReprintTypes falls back to the
// configuration only for the former.
std::optional<QList<KdsPrintType>> KdsHistoryController::loadReprintTypes() const
{
    const std::optional<QString> stored = m.preferences.getString(QString::fromLatin1(reprintTypesKey));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    QList<KdsPrintType> types;
    for (const QString &part : stored->split(u',')) {
        // Unknown names are skipped: of three stored names with one unknown, the other two are
        // returned in their stored order.
        if (const std::optional<KdsPrintType> type = printTypeFromName(part.trimmed()))
            types.append(*type);
    }
    return types;
}

void KdsHistoryController::saveReprintTypes(const QList<KdsPrintType> &types)
{
    QStringList names;
    for (const KdsPrintType type : types)
        names.append(nameOf(type));
    m.preferences.setString(QString::fromLatin1(reprintTypesKey), names.join(u','));
}

// The last confirmed choice wins over the configuration. Without one, the label and production
// switches each add their own type, so the list may be empty.
QList<KdsPrintType> KdsHistoryController::startingReprintTypes() const
{
    if (std::optional<QList<KdsPrintType>> remembered = loadReprintTypes())
        return *remembered;
    QList<KdsPrintType> types;
    if (config().dyCpdL)
        types.append(KdsPrintType::label);
    if (config().dyCpd)
        types.append(KdsPrintType::production);
    return types;
}

// Gives nullopt when the dialog is not confirmed. After the wait it uses only its own locals, so
// the check that the controller still lives is left to reprint.
merrow::Task<std::optional<QList<KdsPrintType>>> KdsHistoryController::askReprintTypes()
{
    const KdsLocalizations &t = m.tools.texts.current();
    auto choice = makeDialogController<KdsReprintChoiceController>(t, startingReprintTypes());
    DialogOptions options;
    options.kind = u"重印用途弹窗"_s;
    options.title = t.text(tk::reprint);
    options.component = kReprintChoiceDialog;
    options.controller = choice;
    // The position of a button is its answer: cancel is 0, confirm is 1. The test below relies on
    // this order.
    options.buttons = {DialogButton{t.text(tk::cancel), DialogButtonStyle::grey},
                       DialogButton{t.text(tk::confirm), DialogButtonStyle::text}};
    const std::optional<int> answer = co_await m.tools.dialogs.open(options);
    if (answer != 1)
        co_return std::nullopt;
    co_return choice->choice();
}

merrow::Task<void> KdsHistoryController::reprint(SalesDetail line)
{
    QPointer<KdsHistoryController> self(this);
    const std::optional<QList<KdsPrintType>> types = co_await askReprintTypes();
    // Confirming with no type chosen ends here too, so the remembered choice is not overwritten by
    // an empty one.
    if (!self || !types || types->isEmpty())
        co_return;
    // Saved before printing, so the choice is remembered even if a print fails.
    saveReprintTypes(*types);
    // The types are printed one after another. A failed one is logged and shown, and the loop goes
    // on to the next; only the loss of the controller stops it.
    for (const KdsPrintType type : *types) {
        const QString name = KdsPrintTypeL10n::displayNameOf(type, m.tools.texts.current());
        // After the try, a result means the engine answered, with success or another status; no
        // result means it threw, and error holds the message, which may be blank.
        std::optional<KdsReprintResult> result;
        QString error;
        try {
            result = co_await m.printing.reprintItemByType(line, type);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (!self)
            co_return;
        // Fetched again after the wait, so the notice uses the texts current at that moment.
        const KdsLocalizations &t = m.tools.texts.current();
        if (result && result->status == KdsReprintStatus::success)
            continue;
        if (result) {
            KdsFailureNotifier::logFailure(u"重印("_s + name + u'/' + reprintStatusName(result->status) + u')',
                                           std::nullopt);
            notice(name + u": "_s + t.text(tk::operation_failed));
        } else {
            KdsFailureNotifier::logFailure(u"重印("_s + name + u')', std::nullopt, error);
            notice(error.isEmpty() ? name + u": "_s + t.text(tk::operation_failed)
                                   : t.format(tk::operation_failed_with_error, error));
        }
    }
}

// --- call and pickup ---

void KdsHistoryController::callLine(const QString &id)
{
    if (const std::optional<SalesDetail> line = lineById(id))
        m.writes.sendCallNum(kdsCallNumberOf(*line).value_or(QString()),
                             KdsCallArgs{.sample = *line, .tableName = line->tableName});
}

// The index counts from the first card of the page shown; cardAt adds the offset of the page. The
// card's first served line stands for the whole card.
void KdsHistoryController::callCard(int index)
{
    const std::optional<KdsHistoryRow> row = cardAt(index);
    if (!row)
        return;
    const QList<KdsLine> lines = kdsHistoryServedLines(*row);
    if (lines.isEmpty())
        return;
    const SalesDetail &first = *lines.first();
    // Only a table card has a table name of its own to show; other cards take the one on their
    // first line.
    const auto *table = std::get_if<Shared<SalesTable>>(&*row);
    const std::optional<QString> tableName = table ? std::optional((*table)->showTableName) : first.tableName;
    m.writes.sendCallNum(kdsCallNumberOf(first).value_or(QString()),
                         KdsCallArgs{.sample = first, .tableName = tableName});
}

void KdsHistoryController::completeLine(const QString &id)
{
    if (const std::optional<SalesDetail> line = lineById(id))
        runDetached(complete(*line));
}

void KdsHistoryController::completeCard(int index)
{
    const std::optional<KdsHistoryRow> row = cardAt(index);
    if (!row)
        return;
    const QList<KdsLine> lines = kdsHistoryServedLines(*row);
    if (!lines.isEmpty())
        runDetached(complete(*lines.first()));
}

// Success is silent. A refusal, a missing reply and an exception all end in the one failure
// message below.
merrow::Task<void> KdsHistoryController::complete(SalesDetail line)
{
    const KdsLocalizations &t = m.tools.texts.current();
    // Without a number the cashier would be told to close the pickup of "<serial>-": nothing is sent.
    if (!kdsCallNumberOf(line)) {
        Log::warning(u"[KDS] 完成取餐被拒绝：无取餐号 id="_s + line.id.value_or(QString()));
        notice(t.text(tk::pickup_no_number));
        co_return;
    }
    QPointer<KdsHistoryController> self(this);
    std::optional<KdsWsMessage> reply;
    QString error;
    try {
        reply = co_await m.writes.completePickup(line);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (reply && reply->success)
        co_return;
    // With a reply the reason is left to it; without one the exception's text is passed, which is
    // empty if nothing was thrown.
    KdsFailureNotifier::show(m.tools.dialogs, m.tools.texts.current(), u"完成取餐"_s,
                             m.tools.texts.current().text(tk::operation_failed), reply,
                             reply ? std::nullopt : std::optional(error));
}

} // namespace kds
