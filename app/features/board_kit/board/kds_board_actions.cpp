/*
 * Turns a tap on a kitchen board into a checked, confirmed write and a notice of its outcome. A
 * method picks the step from the configuration, opens a dialog where one is needed, awaits the
 * engine's reply and hands a failure to notifyFailure or reportFailure. Sending out and taking
 * into making run through write or writeBatch, except orderCrossout, which writes line by line to
 * stop on a lost link. Returns first pass hasRetreatPermission and then askRetreat. The tasks
 * suspend while dialogs and requests are open, so they take lines by value and work on their own
 * copies.
 */
#include "features/board_kit/board/kds_board_actions.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_texts.h"
#include "core/router/screen_tools.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/state/kds_engine_text.h"
#include "features/board_kit/board/kds_board_dialogs.h"
#include "features/board_kit/board/kds_sales_detail.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "merrow/utils/format_quantity.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QString boardQtyLog(double v)
{
    return merrow::formatQuantity(v);
}

// The choice the line button of an order or table card logs.
QString boardStepLabel(KdsWriteStep step)
{
    // No default label, so a compiler can warn when a step is added to the enum. The serve case
    // breaks to the return below, which also covers a value outside the enum.
    switch (step) {
    case KdsWriteStep::serveFromMaking:
        return u"制作→出品"_s;
    case KdsWriteStep::startMaking:
        return u"排队→制作"_s;
    case KdsWriteStep::serve:
        break;
    }
    return u"普通出品"_s;
}

} // namespace

const QUrl KdsBoardActions::quantityDialog = qmlModuleSource(u"features/board_kit/board/KdsQuantityDialog.qml"_s);
const QUrl KdsBoardActions::retreatDialog = qmlModuleSource(u"features/board_kit/board/KdsRetreatDialog.qml"_s);

// Only references are stored, so everything in deps must outlive this object and every task still
// waiting on a dialog or a reply.
KdsBoardActions::KdsBoardActions(Deps deps)
    : m(deps)
{ }

// Filter in front of reportFailure for the outcomes of writes. An error is reported even when a
// reply came with it; without an error, only a reply that says it failed is. item names one dish,
// scope a whole table or group; callers pass one or the other.
void KdsBoardActions::notifyFailure(const std::optional<KdsWsMessage> &reply, const std::optional<QString> &error,
                                    const QString &action, const std::optional<SalesDetail> &item,
                                    const std::optional<QString> &scope, std::optional<double> qty, const QString &unit)
{
    // A dropped request (no reply) and a success show nothing.
    if (!error && (!reply || reply->success))
        return;
    const KdsLocalizations &t = m.texts.current();
    reportFailure(kdsActionLabel(action, item, qty, scope, unit), t.text(tk::operation_failed), reply, error);
}

// Every failure notice passes through here. The shown check is asked at the moment of reporting,
// not when the tap was made, because the board may close while a request is under way. With no
// check set the board counts as shown.
void KdsBoardActions::reportFailure(const QString &operation, const QString &fallback,
                                    const std::optional<KdsWsMessage> &reply, const std::optional<QString> &error,
                                    const std::optional<QString> &localReason)
{
    if (m_shown && !m_shown()) {
        KdsFailureNotifier::logFailure(operation, reply, error, localReason);
        return;
    }
    KdsFailureNotifier::show(m.dialogs, m.texts.current(), operation, fallback, reply, error, localReason);
}

merrow::Task<bool> KdsBoardActions::write(KdsWriteStep step, SalesDetail line, std::optional<double> qty, bool print,
                                          QString action)
{
    // line is moved from here on, so the notice has to take its dish from the result. value(0)
    // gives a default line when the result holds none, where at(0) would be out of range.
    const KdsWriteResult result = co_await m.writes.writeLine(step, std::move(line), qty, print);
    // The notice names the copy that was written.
    notifyFailure(result.reply, result.error, action, result.lines.value(0), std::nullopt, std::nullopt);
    co_return result.succeeded();
}

merrow::Task<void> KdsBoardActions::showDetail(SalesDetail line)
{
    // The controller gets a copy of the line, since the original is still needed for the write
    // after the dialog has closed.
    auto detail = makeDialogController<KdsSalesDetailController>(m.texts, m.config, m.display, m.dialogs, line);
    DialogOptions options;
    options.kind = u"明细详情弹窗"_s;
    options.component = KdsSalesDetailController::component;
    options.controller = detail;
    const std::optional<int> answer = co_await m.dialogs.open(options);
    // Cancelling, closing without an answer or any other answer ends here with nothing written.
    if (answer != KdsSalesDetailController::serveAnswer)
        co_return;
    // The local handle on the controller keeps the chosen quantity readable after the dialog has
    // closed.
    const bool written =
        co_await write(KdsWriteStep::serve, std::move(line), detail->serveQuantity(), true, u"出品/制作(明细详情)"_s);
    // write has already reported a failure, so the result needs no handling here. The same holds
    // for the other ignored results below.
    Q_UNUSED(written);
}

merrow::Task<void> KdsBoardActions::askQuantity(SalesDetail line, KdsWriteStep step)
{
    const KdsLocalizations &t = m.texts.current();
    const bool stand = kdsWriteStands(step);
    // The ceiling of the stepper depends on the step: a step that stands is limited by outNum, any
    // other by what remains of the line. The same flag picks the title, so title and ceiling stay
    // in agreement.
    const double maximum = stand ? line.outNum : kdsRemaining(line);
    auto controller = makeDialogController<KdsQuantityDialogController>(t, line, maximum);
    DialogOptions options;
    options.kind = u"出品数量弹窗"_s;
    options.title = t.text(stand ? tk::kds_qty_title_make : tk::kds_qty_title_out);
    options.component = quantityDialog;
    options.controller = controller;
    const std::optional<int> answer = co_await m.dialogs.open(options);
    // Only the answer 1, sent by the dialog's confirm, writes. The controller's value starts at
    // the maximum and survives a cancel, so it must not be read before this test.
    if (answer != 1)
        co_return;
    const bool written = co_await write(step, std::move(line), controller->value());
    Q_UNUSED(written);
}

merrow::Task<void> KdsBoardActions::crossout(SalesDetail line, KdsWriteStep step)
{
    // latestDetail swaps the tapped copy for the current one, because the amount in making may
    // have changed since the card was drawn.
    if (step == KdsWriteStep::serveFromMaking) {
        // No dialog: all that is in making of the current line goes out.
        const bool written = co_await write(step, m.loads.latestDetail(line));
        Q_UNUSED(written);
        co_return;
    }
    // A missing measure flag counts as not weighed.
    const bool weighed = line.measureFlag && *line.measureFlag == u"Z"_s;
    // With 3 portions left the cook is asked how many; with 1 there is nothing to choose and the
    // line is written at once. A weighed line with 2.5 left also goes whole, without a dialog. No
    // quantity is passed in these direct writes, which means all that the step takes.
    if (kdsRemaining(line) > 1 && !weighed) {
        co_await askQuantity(std::move(line), step);
    } else {
        const bool written = co_await write(step, std::move(line));
        Q_UNUSED(written);
    }
}

merrow::Task<void> KdsBoardActions::itemCrossout(SalesDetail line, int makeStatus)
{
    // The step is settled from this line and the configuration before logging, so the log shows
    // the counts and the choice as they stood before the write. The log must also come before the
    // move of line.
    const KdsWriteStep step = kdsLineStep(m.config.state(), line, makeStatus);
    Log::info(u"[KDS-明细行出品] 商品="_s + line.itemName.value_or(u"-"_s) + u" productionNum="_s
              + boardQtyLog(line.productionNum) + u" crossoutNum="_s + boardQtyLog(line.crossoutNum) + u" remainNum="_s
              + boardQtyLog(kdsRemaining(line)) + u" → "_s + boardStepLabel(step));
    co_await crossout(std::move(line), step);
}

merrow::Task<void> KdsBoardActions::orderCrossout(QList<SalesDetail> lines, int makeStatus)
{
    // One step is chosen for the whole card and then decides which lines are pending. When none
    // are, the loop does not run and the task ends without a notice.
    const KdsWriteStep step = kdsCardStep(m.config.state(), makeStatus);
    const QList<SalesDetail> pending = kdsPendingLines(lines, step);
    // The engine takes one write at a time: each line waits for the previous reply. A refusal of one line
    // goes on to the next; a failure of the link ends the order there, with one notice of what was not sent,
    // rather than sending the rest whenever the link returns and leaving the order half made.
    for (qsizetype i = 0; i < pending.size(); ++i) {
        // at(i) copies the line and leaves the list whole, so its size can still tell how many
        // lines were left when the link fails.
        const KdsWriteResult result = co_await m.writes.writeLine(step, pending.at(i), std::nullopt, true);
        if (result.reply && result.reply->linkFailure) {
            const KdsLocalizations &t = m.texts.current();
            const QString why = KdsFailureNotifier::linkFailureText(t, *result.reply->linkFailure);
            // The line that just failed counts as not sent. With 5 pending lines and a failure at
            // i = 2, the notice says 3: the lines at 2, 3 and 4.
            const QString reason = t.format(tk::kds_order_lines_not_sent, why, qint64(pending.size() - i));
            // The reason is passed twice: inside the text for the cook, and as the local reason
            // that is also logged when the board is no longer shown.
            reportFailure(kdsActionLabel(u"出品/制作"_s, result.lines.value(0), std::nullopt, std::nullopt, QString()),
                          t.format(tk::operation_failed_with_error, reason), result.reply, result.error, reason);
            co_return;
        }
        // Reached for a success as well as a refusal; notifyFailure stays silent on success, and
        // the loop goes on either way.
        notifyFailure(result.reply, result.error, u"出品/制作"_s, result.lines.value(0), std::nullopt, std::nullopt);
    }
}

merrow::Task<KdsWriteResult> KdsBoardActions::writeBatch(QList<SalesDetail> lines, KdsWriteStep step, QString scope)
{
    // The count in a failure notice is that of the lines the result names, not of the lines passed
    // in, since lines is moved into the call.
    KdsWriteResult result = co_await m.writes.writeCard(step, std::move(lines));
    notifyFailure(result.reply, result.error, u"批量出品/制作"_s, std::nullopt, scope, double(result.lines.size()),
                  u"条"_s);
    co_return result;
}

merrow::Task<void> KdsBoardActions::tableCrossout(SalesTable table, int makeStatus)
{
    QList<SalesDetail> lines;
    // Each entry is dereferenced and copied, so the batch does not depend on the table's shared
    // lines while the request is open.
    for (const KdsLine &l : table.salesDetailList)
        lines.append(*l);
    const KdsWriteResult result =
        co_await writeBatch(std::move(lines), kdsCardStep(m.config.state(), makeStatus), table.showTableName);
    Q_UNUSED(result);
}

merrow::Task<void> KdsBoardActions::allOut(QList<SalesDetail> lines, int makeStatus)
{
    // An empty category asks nothing. The return also keeps lines.first() valid further down.
    if (lines.isEmpty())
        co_return;
    const KdsLocalizations &t = m.texts.current();
    // Fixed before the dialog opens, so the write does what the confirmation said even if the
    // configuration changes while it is open.
    const KdsWriteStep step = kdsCardStep(m.config.state(), makeStatus);
    const QString word = t.text(kdsWriteStands(step) ? tk::kds_action_make : tk::kds_action_out);
    const bool yes = co_await m.dialogs.confirm(
        t.text(tk::confirm_batch_all_out), t.format(tk::kds_confirm_all_dishes, word, qint64(lines.size())),
        t.text(tk::cancel), t.text(tk::confirm), DialogButtonStyle::text, u"批量全出确认弹窗"_s);
    if (!yes)
        co_return;
    // Must be read before lines is moved into the batch. The first line stands for the group in a
    // failure notice.
    const QString scope = kdsSubjectOf(lines.first());
    const KdsWriteResult result = co_await writeBatch(std::move(lines), step, scope);
    Q_UNUSED(result);
}

merrow::Task<void> KdsBoardActions::cancelTable(SalesTable table)
{
    const KdsLocalizations &t = m.texts.current();
    // The name in the question comes from the first line. A table without lines falls back to its
    // sales id, and without that to an empty name.
    const QString name = table.salesDetailList.isEmpty() ? table.salesId.value_or(QString())
                                                         : m.display.getTableName(*table.salesDetailList.first(), t);
    const bool yes = co_await m.dialogs.confirm(
        t.text(tk::confirm_clear_table), t.format(tk::clear_table_content, name), t.text(tk::cancel),
        t.text(tk::kds_confirm_clear_table), DialogButtonStyle::danger, u"撤台确认弹窗"_s);
    if (!yes)
        co_return;
    const KdsWsMessage reply = co_await m.writes.cancelTable(table.salesId.value_or(QString()));
    // Reported like every other write, so a refused clearing is not taken for done.
    notifyFailure(reply, std::nullopt, u"撤台"_s, std::nullopt, table.showTableName, std::nullopt);
}

// Each return method calls this before anything else, so without the permission no return dialog
// opens. A refusal is both logged and shown.
bool KdsBoardActions::hasRetreatPermission()
{
    if (m.config.state().isRetreat)
        return true;
    Log::warning(u"[KDS] 退菜被拒绝：未开启退菜权限(IS_RETREAT=false)"_s);
    m.dialogs.showNotice(Notice{m.texts.current().text(tk::no_retreat_permission), NoticeTone::plain, {}, 1000});
    return false;
}

// An empty result means the dialog was not confirmed. That is distinct from a confirmed return
// with an empty reason, which is allowed. Without a quantity field the first value is 0 and
// callers use only the reason.
merrow::Task<std::optional<std::pair<double, QString>>>
KdsBoardActions::askRetreat(SalesDetail line, bool showQuantity, QString kind, QList<SalesDetail> batch)
{
    auto controller =
        makeDialogController<KdsRetreatDialogController>(m.texts.current(), m.dialogs, line, showQuantity, batch);
    DialogOptions options;
    options.kind = kind;
    options.title = m.texts.current().text(tk::retreat_title);
    options.scrollable = true;
    options.component = retreatDialog;
    options.controller = controller;
    const std::optional<int> answer = co_await m.dialogs.open(options);
    if (answer != 1)
        co_return std::nullopt;
    co_return std::pair{showQuantity ? controller->quantity() : 0.0, controller->reason()};
}

merrow::Task<void> KdsBoardActions::itemRetreat(SalesDetail line, QString kind)
{
    if (!hasRetreatPermission())
        co_return;
    // A line with nothing left ends before the dialog, with a log entry that tells why.
    if (kdsRemaining(line) <= 0) {
        Json data = Json::object();
        data["stage"] = "local";
        data["reason"] = kdsRetreatSkipReason(line).toStdString();
        Log::warning(u"[KDS-操作失败] 退菜被本地拦截(入口) - "_s + kdsSubjectOf(line), data);
        co_return;
    }
    const auto choice = co_await askRetreat(line, true, kind);
    if (!choice)
        co_return;
    const auto [qty, reason] = *choice;
    const KdsWsMessage reply = co_await m.writes.retreatFood(line, reason, qty);
    const KdsLocalizations &t = m.texts.current();
    if (!reply.success) {
        reportFailure(kdsActionLabel(u"退菜(明细)"_s, line, qty), t.text(tk::operation_failed), reply);
        co_return;
    }
    // Names the quantity that was asked for, as formatted for display, and is reached only after a
    // successful reply.
    m.dialogs.showNotice(
        Notice{t.format(tk::retreat_item_summary, line.itemName.value_or(QString()), merrow::formatQuantity(qty))});
}

merrow::Task<void> KdsBoardActions::orderRetreat(Salesh order, QList<SalesDetail> lines)
{
    if (!hasRetreatPermission())
        co_return;
    // Only lines with something left go into the dialog and the batch, so the cook confirms
    // exactly the dishes that will be sent.
    QList<SalesDetail> returnable;
    for (const SalesDetail &l : lines) {
        if (kdsRemaining(l) > 0)
            returnable.append(l);
    }
    // The serial number is preferred, then the sales number; with neither the name is empty.
    const QString orderName = order.serialNum.value_or(order.salesNo.value_or(QString()));
    if (returnable.isEmpty()) {
        Json data = Json::object();
        data["stage"] = "local";
        data["reason"] = "单内无可退明细";
        data["明细总数"] = lines.size();
        Log::warning(u"[KDS-操作失败] 退菜被本地拦截(按单) - "_s + orderName, data);
        co_return;
    }
    // The first line is needed by the controller, but in batch mode the dialog lists all the names
    // and hides the quantity.
    const auto choice = co_await askRetreat(returnable.first(), false, u"退菜弹窗(按单)"_s, returnable);
    if (!choice)
        co_return;
    // The notice prefers the table name the cook sees on the card; an order without one is named
    // by its number.
    const QString scope = returnable.first().showTableName.value_or(orderName);
    co_await retreatBatch(returnable, scope, choice->second);
}

merrow::Task<void> KdsBoardActions::tableRetreat(SalesTable table)
{
    if (!hasRetreatPermission())
        co_return;
    QList<SalesDetail> lines;
    QList<SalesDetail> returnable;
    // Same path as an order's return, with the lines copied out of the table and the table's name
    // as the scope.
    for (const KdsLine &l : table.salesDetailList) {
        lines.append(*l);
        if (kdsRemaining(*l) > 0)
            returnable.append(*l);
    }
    if (returnable.isEmpty()) {
        Json data = Json::object();
        data["stage"] = "local";
        data["reason"] = "桌内无可退明细";
        data["明细总数"] = lines.size();
        Log::warning(u"[KDS-操作失败] 退菜被本地拦截(按桌) - "_s + table.showTableName, data);
        co_return;
    }
    const auto choice = co_await askRetreat(returnable.first(), false, u"退菜弹窗(按桌)"_s, returnable);
    if (!choice)
        co_return;
    co_await retreatBatch(returnable, table.showTableName, choice->second);
}

merrow::Task<void> KdsBoardActions::retreatBatch(QList<SalesDetail> lines, QString scope, QString reason)
{
    // Both callers filter already; this repeats the rule at the point of sending, so the batch
    // keeps it whoever calls.
    QList<SalesDetail> kept;
    for (const SalesDetail &l : lines) {
        if (kdsRemaining(l) > 0)
            kept.append(l);
    }
    const KdsLocalizations &t = m.texts.current();
    if (kept.isEmpty()) {
        Json data = Json::object();
        data["stage"] = "local";
        data["reason"] = "范围内无可退明细";
        data["明细总数"] = lines.size();
        Log::warning(u"[KDS-操作失败] 退菜被本地拦截(批量) - "_s + scope, data);
        m.dialogs.showNotice(Notice{t.text(tk::retreat_nothing_available), NoticeTone::plain, {}, 3000});
        co_return;
    }
    const QString operation = kdsActionLabel(u"退菜(批量)"_s, std::nullopt, double(kept.size()), scope, u"条"_s);
    const RetreatBatchResult result = co_await m.writes.retreatFoodBatch(kept, reason);
    // A batch can succeed in part. If 3 of 5 lines are returned and one fails, the cook gets the
    // summary with 3 and then the failure notice.
    if (result.successCount > 0)
        m.dialogs.showNotice(Notice{t.format(tk::retreat_item_summary, scope, qint64(result.successCount))});
    if (result.firstFailReason || result.firstFailReply) {
        reportFailure(operation, t.text(tk::operation_failed), result.firstFailReply);
    } else if (result.successCount == 0) {
        // Nothing returned and nothing refused means every line was skipped, so the first skip
        // text serves as the reason. Lines skipped beside a successful one bring no failure
        // notice.
        reportFailure(operation, t.text(tk::retreat_nothing_available), std::nullopt, std::nullopt,
                      result.firstSkipText.value_or(u"无可退菜品"_s));
    }
}

merrow::Task<bool> KdsBoardActions::resumeStand(SalesDetail line, std::optional<double> qty)
{
    // In this configuration there is no step back to the queue: the call answers false without a
    // dialog.
    if (m.config.state().isProducts)
        co_return false;
    const KdsLocalizations &t = m.texts.current();
    const bool yes = co_await m.dialogs.confirm(
        t.text(tk::kds_resume_stand), t.format(tk::kds_resume_stand_confirm, line.itemName.value_or(QString())),
        t.text(tk::cancel), t.text(tk::confirm), DialogButtonStyle::text, u"制作转排队确认弹窗"_s);
    if (!yes)
        co_return false;
    // Either the reply or the error gets filled. An exception becomes an error text copied out of
    // the exception, because what() does not outlive the catch block.
    std::optional<KdsWsMessage> reply;
    std::optional<QString> error;
    try {
        reply = co_await m.writes.resumeMakeToStand(line, qty);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The order matters: reply is tested for presence before it is read. Unlike notifyFailure, an
    // absent reply is reported here too.
    if (error || !reply || !reply->success) {
        reportFailure(u"制作→排队回退"_s, t.text(tk::operation_failed), reply, error);
        co_return false;
    }
    co_return true;
}

// Nothing is awaited and no outcome comes back, so this method reports no failure of its own.
void KdsBoardActions::itemCall(const SalesDetail &line)
{
    m.writes.callLine(line, {.isOut = true, .tableName = line.tableName}, true);
}

} // namespace kds
