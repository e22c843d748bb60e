/*
 * Turns two signals into detached coroutines: a failed print batch runs showFailure, and a new
 * reprint token runs reprintFailedJobs. An error that escapes either one goes to the sink of the
 * screen tools. This object may be destroyed while a coroutine waits, so each holds a QPointer to
 * it and checks that after waiting.
 */
#include "composition/print_failure_feedback.h"

#include "composition/app_container.h"

#include "core/l10n/kds_localizations.h"
#include "core/router/route_paths.h"
#include "core/ui/dialog_service.h"
#include "engine/printing/kds_print_provider.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/printing/print_job_provider.h"
#include "merrow/core/awaitables.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

PrintFailureFeedback::PrintFailureFeedback(ScreenTools tools, AppContainer &container, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_container(container)
    , m_token(container.printFailHub().state().reprintToken)
{
    PrintFailHub &hub = container.printFailHub();
    connect(&container.orderWrites(), &KdsOrderWrites::printFailed, this,
            [this](const QList<KdsPrintFailure> &failures, const QString &title) {
                merrow::runDetached(showFailure(failures, title), m_tools.errors);
            });
    connect(&hub, &PrintFailHub::changed, this, [this] {
        const int token = m_container.printFailHub().state().reprintToken;
        // Only a token that differs from the last one seen starts a run; other changes of the hub
        // are ignored. The constructor takes over the current token, so a request made before then
        // starts nothing.
        if (token == m_token)
            return;
        m_token = token;
        merrow::runDetached(reprintFailedJobs(), m_tools.errors);
    });
}

merrow::Task<void> PrintFailureFeedback::showFailure(QList<KdsPrintFailure> failures, QString title)
{
    QPointer<PrintFailureFeedback> self(this);
    Router &router = m_tools.router;
    // Nothing is shown when no screen is.
    if (!router.current())
        co_return;
    m_tools.dialogs.showNotice(
        Notice{KdsOrderWrites::printFailedNoticeText(failures, title), NoticeTone::error, u"print_disabled"_s, 2000});
    QStringList lines;
    for (const KdsPrintFailure &f : failures)
        lines.append(f.printer + u": "_s + f.item + (f.error.isEmpty() ? QString() : u"\n    "_s + f.error));
    DialogOptions options;
    options.kind = u"打印失败弹窗"_s;
    options.title = u"⚠ 打印失败"_s;
    options.text = KdsOrderWrites::printFailedDialogLead(title) + u"\n"_s + lines.join(u'\n');
    options.scrollable = true;
    options.dismissible = false;
    options.buttons = {DialogButton{m_tools.texts.current().text(tk::got_it), DialogButtonStyle::grey},
                       DialogButton{u"重印"_s, DialogButtonStyle::filledOrange}};
    const std::optional<int> answer = co_await m_tools.dialogs.open(std::move(options));
    // The answer is the index of the button: 0 closes the dialog, 1 is the reprint button. A
    // dialog that ends without an answer opens nothing.
    if (self && answer == 1)
        router.push(routes::kdsPrintJobList);
}

merrow::Task<void> PrintFailureFeedback::reprintFailedJobs()
{
    // A request that comes while a run is still waiting is dropped, not queued; two overlapping
    // runs would send the same failed jobs twice.
    if (m_reprinting)
        co_return;
    QPointer<PrintFailureFeedback> self(this);
    m_reprinting = true;
    const QStringList printers = m_container.printFailHub().state().count.keys();
    QList<PrintJob> failed;
    for (const PrintJob &job : m_container.printJobs().state())
        if (job.status == PrintJobStatus::failed && printers.contains(job.printerName))
            failed.prepend(job); // the list is newest first
    KdsPrintService &printing = m_container.kdsPrint();
    int sent = 0;
    // Jobs go out one after another from the local list, so changes to the job state during a wait
    // do not disturb the loop, and no member is used until self is checked.
    for (const PrintJob &job : std::as_const(failed))
        if (co_await printing.reprintJob(job))
            ++sent;
    if (!self)
        co_return;
    m_reprinting = false;
    const KdsLocalizations &t = m_tools.texts.current();
    if (failed.isEmpty())
        co_return;
    // With 5 failed jobs of which 3 were sent, the error notice carries "2/5": those not sent, out
    // of all.
    if (sent == failed.size())
        m_tools.dialogs.showNotice(Notice{t.text(tk::print_job_reprint_sent)});
    else
        m_tools.dialogs.showNotice(
            Notice{t.format(tk::print_job_reprint_failed,
                            QString::number(failed.size() - sent) + u"/"_s + QString::number(failed.size())),
                   NoticeTone::error});
}

} // namespace kds
