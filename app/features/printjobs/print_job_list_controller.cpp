/*
 * Shows the recent print jobs as filterable cards and lets the user reprint a job, set how long
 * jobs are kept, or clear the list. The jobs themselves live in the shared job notifier; this
 * controller adds only the filter and the set of opened cards, and rebuild() makes the cards anew
 * from all three whenever one of them or the language changes. start() fills the notifier from the
 * database if it is still empty. Reprinting, saving and clearing are coroutines that can outlast
 * the page, so after a wait they check a QPointer before touching the controller again.
 */
#include "features/printjobs/print_job_list_controller.h"

#include "core/log/log.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/kds_print_provider.h"
#include "engine/printing/print_job_provider.h"
#include "engine/printing/print_job_record.h"
#include "features/shared/notices/config_save_notice.h"
#include "merrow/core/exception_text.h"
#include "records/kds_database.h"
#include "records/kds_models.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

// ---- retention dialog -----------------------------------------------------------------------------------

PrintJobRetentionDialog::PrintJobRetentionDialog(QString text, QString description, QString unit, QString hint,
                                                 QObject *parent)
    : DialogContentController(parent)
    , m_text(std::move(text))
    , m_description(std::move(description))
    , m_unit(std::move(unit))
    , m_hint(std::move(hint))
{ }

// Text that is no whole number gives 30; a number is held within 1 to 365. So "abc" and an empty
// field give 30, "0" gives 1 and "400" gives 365. A number too large for int fails to parse and
// gives 30, not 365.
int PrintJobRetentionDialog::daysOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return qBound(1, ok ? value : 30, 365);
}

// Equal text emits nothing, so a field that writes back the value it was just given causes no
// further round of signals.
void PrintJobRetentionDialog::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

// ---- page -----------------------------------------------------------------------------------------------

namespace {

// The switch has no default, which lets the compiler point out a status added later; until it has
// a case, such a status takes the failed tone.
QString jobStatusTone(PrintJobStatus status)
{
    switch (status) {
    case PrintJobStatus::success:
        return u"success"_s;
    case PrintJobStatus::printing:
        return u"printing"_s;
    case PrintJobStatus::failed:
        break;
    }
    return u"failed"_s;
}

// An empty value is shown as "-", so a row never has a label with nothing beside it.
QVariantMap jobInfoRow(const QString &icon, const QString &label, const QString &value, bool error = false)
{
    return {
        {u"icon"_s, icon}, {u"label"_s, label}, {u"value"_s, value.isEmpty() ? u"-"_s : value}, {u"error"_s, error}};
}

} // namespace

// The cards are keyed by job id. Both subscriptions lead to rebuild(), and the call at the end
// fills the list with jobs already in the notifier, without waiting for the next change.
PrintJobListController::PrintJobListController(Deps deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_cards(std::make_unique<KeyedListModel<PrintJobCardView>>(
          QList<KeyedRole<PrintJobCardView>>{
              keyedRole("jobId", &PrintJobCardView::key), keyedRole("docType", &PrintJobCardView::docType),
              keyedRole("reprintedText", &PrintJobCardView::reprintedText),
              keyedRole("statusText", &PrintJobCardView::statusText),
              keyedRole("statusTone", &PrintJobCardView::statusTone),
              keyedRole("canReprint", &PrintJobCardView::canReprint), keyedRole("rows", &PrintJobCardView::rows),
              keyedRole("hasDetail", &PrintJobCardView::hasDetail),
              keyedRole("detailHeader", &PrintJobCardView::detailHeader),
              keyedRole("detailText", &PrintJobCardView::detailText),
              keyedRole("expanded", &PrintJobCardView::expanded)},
          [](const PrintJobCardView &row) { return row.key; }))
{
    onPublish(
        this, [this] { rebuild(); }, m_deps.jobs);
    // The cards hold finished strings, not text keys, so a change of language has to rebuild them
    // as well as announce the page's own texts.
    onPublish(
        this,
        [this] {
            Q_EMIT textsChanged();
            rebuild();
        },
        m_deps.tools.texts);
    rebuild();
}

void PrintJobListController::start()
{
    merrow::runDetached(loadFromDb(), m_deps.tools.errors);
}

merrow::Task<void> PrintJobListController::loadFromDb()
{
    if (!m_deps.jobs.state().isEmpty())
        co_return;
    // Taken before the wait so that the code after it works on the notifier and not on this
    // controller, which may be gone by then.
    PrintJobListNotifier &jobs = m_deps.jobs;
    try {
        QList<PrintJob> stored = co_await m_deps.database.getRecentPrintJobs();
        // Jobs printed while the table was read are newer than anything it held.
        if (!stored.isEmpty() && jobs.state().isEmpty())
            jobs.setAll(std::move(stored));
    } catch (...) {
        Log::warning(u"[打印任务] 读取打印任务失败"_s,
                     Json{{"error", merrow::exceptionText(std::current_exception())}});
    }
}

QString PrintJobListController::text(TextKey key) const
{
    return m_deps.tools.texts.current().text(key);
}

QString PrintJobListController::title() const
{
    return text(tk::print_job_list);
}
QString PrintJobListController::settingsTip() const
{
    return text(tk::print_job_settings);
}
QString PrintJobListController::clearText() const
{
    return text(tk::clear);
}
QString PrintJobListController::emptyText() const
{
    return text(tk::print_job_empty);
}
QString PrintJobListController::reprintText() const
{
    return text(tk::reprint);
}

// The counts cover the whole list, not the filtered one, so they stay put when another chip is
// chosen. A job still printing is in neither count and shows up only under the first chip.
QVariantList PrintJobListController::chips() const
{
    const KdsLocalizations &texts = m_deps.tools.texts.current();
    int success = 0;
    int failed = 0;
    for (const PrintJob &job : m_deps.jobs.state()) {
        success += job.status == PrintJobStatus::success;
        failed += job.status == PrintJobStatus::failed;
    }
    // With no filter set, both sides are empty optionals and compare equal, which marks the first
    // chip as selected.
    const auto chip = [&](const QString &label, std::optional<PrintJobStatus> status) {
        return QVariantMap{{u"label"_s, label}, {u"selected"_s, status == m_filter}};
    };
    // The position of a chip is its index in selectChip(); the order here and in the table there
    // must change together.
    return {chip(texts.text(tk::all), std::nullopt),
            chip(PrintJobStatusL10n::displayNameOf(PrintJobStatus::success, texts) + u"("_s + QString::number(success)
                     + u")"_s,
                 PrintJobStatus::success),
            chip(PrintJobStatusL10n::displayNameOf(PrintJobStatus::failed, texts) + u"("_s + QString::number(failed)
                     + u")"_s,
                 PrintJobStatus::failed)};
}

PrintJobCardView PrintJobListController::cardOf(const PrintJob &job) const
{
    const KdsLocalizations &texts = m_deps.tools.texts.current();
    PrintJobCardView card;
    card.key = job.id;
    card.docType = job.docType;
    if (job.reprintCount > 0)
        card.reprintedText = texts.format(tk::print_job_reprinted_count, job.reprintCount);
    card.statusText = PrintJobStatusL10n::displayNameOf(job.status, texts);
    card.statusTone = jobStatusTone(job.status);
    // reprint() tests the same condition again; keep the two alike, or the button is offered for a
    // job that is then silently skipped.
    card.canReprint = job.status != PrintJobStatus::printing && !job.detailLines.isEmpty();
    // The stored channel code stays as the text when no known channel matches it, so an unfamiliar
    // source is still shown.
    QString source = job.channel;
    if (const std::optional<Channel> channel = channelFromCode(job.channel))
        source = channelInfo(*channel).badge;
    card.rows = {jobInfoRow(u"print"_s, texts.text(tk::print_job_field_printer), job.printerSummary()),
                 jobInfoRow(u"receipt"_s, texts.text(tk::print_job_field_order_no), job.salesNo),
                 jobInfoRow(u"storefront"_s, texts.text(tk::print_job_field_source), source),
                 jobInfoRow(u"schedule"_s, texts.text(tk::print_job_field_time),
                            job.timeText() + u"　"_s + texts.format(tk::print_job_copies, job.copies))};
    // The reason row appears only for a failed job, so an error text on a job with another status
    // is not shown.
    if (job.status == PrintJobStatus::failed && !job.error.isEmpty())
        card.rows.append(jobInfoRow(u"error_outline"_s, texts.text(tk::print_job_field_reason), job.error, true));
    card.hasDetail = !job.detailLines.isEmpty();
    if (card.hasDetail) {
        card.detailHeader = texts.format(tk::print_job_detail_lines, job.detailLines.size());
        QStringList lines;
        for (const QString &line : job.detailLines)
            lines.append(PrintJob::detailLineText(line));
        card.detailText = lines.join(u'\n');
        card.expanded = m_expanded.contains(job.id);
    } else {
        card.detailHeader = texts.text(tk::print_job_no_detail);
    }
    return card;
}

// Jobs keep the notifier's order. changed() comes after the rows are replaced, so whoever reads
// the controller on that signal finds the new list.
void PrintJobListController::rebuild()
{
    QList<PrintJobCardView> cards;
    for (const PrintJob &job : m_deps.jobs.state())
        if (!m_filter || job.status == *m_filter)
            cards.append(cardOf(job));
    m_cards->setRows(std::move(cards));
    Q_EMIT changed();
}

void PrintJobListController::selectChip(int index)
{
    static const std::optional<PrintJobStatus> filters[] = {std::nullopt, PrintJobStatus::success,
                                                            PrintJobStatus::failed};
    // An index outside 0 to 2 is ignored, which also guards the table access; choosing the current
    // chip again does not rebuild.
    if (index < 0 || index > 2 || filters[index] == m_filter)
        return;
    m_filter = filters[index];
    rebuild();
}

void PrintJobListController::toggleDetails(const QString &jobId)
{
    // remove() tells whether the id was there: if so the card is now closed, if not it is opened.
    // The ids are kept apart from the cards, so a card hidden by the filter is still open when it
    // comes back.
    if (!m_expanded.remove(jobId))
        m_expanded.insert(jobId);
    rebuild();
}

// The job is looked up by id in the current list, since it may have changed or gone since the card
// was drawn; an unknown id does nothing.
void PrintJobListController::reprint(const QString &jobId)
{
    for (const PrintJob &job : m_deps.jobs.state()) {
        if (job.id != jobId)
            continue;
        if (job.status != PrintJobStatus::printing && !job.detailLines.isEmpty())
            m_reprint->run([this, job] {
                // The inner lambda captures nothing on purpose: a coroutine copies its parameters
                // into its own frame, while captures stay in the lambda object, a temporary here
                // that is gone after the first suspension. It also drops the bool that
                // runReprint() returns.
                return [](PrintJobListController *self, PrintJob j) -> merrow::Task<void> {
                    co_await self->runReprint(std::move(j));
                }(this, job);
            });
        return;
    }
}

merrow::Task<bool> PrintJobListController::runReprint(PrintJob job)
{
    QPointer<PrintJobListController> self(this);
    // Copied out first, because the job is moved into the print call and its id is needed
    // afterwards to find the error.
    const QString id = job.id;
    KdsPrintService &printing = m_deps.printing;
    const bool ok = co_await printing.reprintJob(std::move(job));
    if (!self)
        co_return ok;
    const KdsLocalizations &texts = self->m_deps.tools.texts.current();
    if (ok) {
        self->m_deps.tools.dialogs.showNotice({texts.text(tk::print_job_reprint_sent)});
    } else {
        // The service answers only yes or no, so the reason is read from the job's entry in the
        // list. If the job is no longer there, the notice goes out with an empty reason.
        QString reason;
        for (const PrintJob &j : self->m_deps.jobs.state())
            if (j.id == id)
                reason = j.error;
        self->m_deps.tools.dialogs.showNotice({texts.format(tk::print_job_reprint_failed, reason), NoticeTone::error});
    }
    co_return ok;
}

void PrintJobListController::openRetention()
{
    merrow::runDetached(runRetention(), m_deps.tools.errors);
}

merrow::Task<void> PrintJobListController::runRetention()
{
    QPointer<PrintJobListController> self(this);
    const KdsLocalizations &texts = m_deps.tools.texts.current();
    auto field = makeDialogController<PrintJobRetentionDialog>(
        QString::number(m_deps.config.state().printJobRetentionDays), texts.text(tk::print_job_retention_desc),
        texts.text(tk::print_job_day_unit), texts.text(tk::print_job_retention_hint));
    DialogOptions options;
    options.kind = u"PrintJobRetention"_s;
    options.title = texts.text(tk::print_job_settings);
    options.component = qmlModuleSource(u"features/printjobs/PrintJobRetentionField.qml"_s);
    options.controller = field;
    options.buttons = {{texts.text(tk::cancel), DialogButtonStyle::grey}, {texts.text(tk::save)}};
    DialogService &dialogs = m_deps.tools.dialogs;
    const std::optional<int> answer = co_await dialogs.open(std::move(options));
    // The answer is the button's index, 0 for cancel and 1 for save. A dialog closed without an
    // answer gives an empty optional, which also differs from 1 and leaves the setting alone.
    if (!self || answer != 1)
        co_return;
    const int days = PrintJobRetentionDialog::daysOf(field->text());
    // Read again after the dialog, not before it, so settings changed elsewhere while it was open
    // are not overwritten by an old copy.
    KdsConfig next = self->m_deps.config.state();
    next.printJobRetentionDays = days;
    KdsTexts &allTexts = self->m_deps.tools.texts;
    const bool stored = co_await awaitConfigSave(
        self->m_deps.config.updateConfig(std::move(next)), dialogs, allTexts,
        [](const KdsLocalizations &t, const QString &reason) { return t.format(tk::save_failed, reason); });
    // The notice names the number after limiting, so someone who typed 400 reads that 365 was
    // saved.
    if (stored && self)
        dialogs.showNotice({allTexts.current().format(tk::saved_retention_days, days)});
}

void PrintJobListController::confirmClear()
{
    merrow::runDetached(runClear(), m_deps.tools.errors);
}

merrow::Task<void> PrintJobListController::runClear()
{
    QPointer<PrintJobListController> self(this);
    const KdsLocalizations &texts = m_deps.tools.texts.current();
    DialogService &dialogs = m_deps.tools.dialogs;
    const bool yes = co_await dialogs.confirm(texts.text(tk::clear_print_jobs),
                                              texts.text(tk::clear_print_jobs_confirm), texts.text(tk::cancel),
                                              texts.text(tk::clear), DialogButtonStyle::text, u"PrintJobClear"_s);
    if (!self || !yes)
        co_return;
    // Both references are taken while the controller is known to exist. The delete and a possible
    // refill then run to their end through them, even if the page is closed meanwhile.
    PrintJobListNotifier &jobs = m_deps.jobs;
    KdsDatabase &database = m_deps.database;
    // The list is emptied before the delete is awaited, so the page reacts at once; the failure
    // path below has to fill it again.
    jobs.clear();
    // The rows must really be gone: a failed delete is told and the list shows what the table still holds,
    // rather than an empty list whose rows come back at the next start.
    QString failure;
    try {
        co_await database.deletePrintJobsOlderThanDays(0);
    } catch (...) {
        failure = merrow::exceptionText(std::current_exception());
    }
    if (failure.isEmpty())
        co_return;
    Log::warning(u"[打印任务] 清空打印任务失败"_s, Json{{"error", failure}});
    try {
        QList<PrintJob> left = co_await database.getRecentPrintJobs();
        // A job printed during the delete is already in the list, and setAll() would replace it
        // with the older rows from the table.
        if (jobs.state().isEmpty())
            jobs.setAll(std::move(left));
    } catch (...) {
        Log::warning(u"[打印任务] 读取打印任务失败"_s,
                     Json{{"error", merrow::exceptionText(std::current_exception())}});
    }
    // Only the notice depends on the page still being open; the log entry and the refill happen
    // either way.
    if (self)
        self->m_deps.tools.dialogs.showNotice(
            {self->m_deps.tools.texts.current().format(tk::operation_failed_with_error, failure), NoticeTone::error});
}

} // namespace kds
