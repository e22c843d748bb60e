/*
 * Runs two dialog-led flows as coroutines: uploading diagnostics and clearing the stored
 * preferences. For an upload, the choice controller holds the days and the database switch, and
 * the upload coroutine reads them once the dialog is answered. The progress controller is then
 * shared by the open dialog, the status callbacks and the coroutine: callbacks write its rows, the
 * dialog's close() sets the cancel flag, and the coroutine reads that flag between jobs. Jobs run
 * one after another, and their results are gathered into one outcome at the end.
 */
#include "features/shared/diagnostics/diagnostics_dialogs.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "core/l10n/kds_texts.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/log/console.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/window_utils.h"

#include <QUrl>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kds {

// ---- Choice ---------------------------------------------------------------------------------------------

UploadChoiceController::UploadChoiceController(const KdsLocalizations &texts)
    : m_texts{texts.text(tk::today), texts.text(tk::last_3_days), texts.text(tk::last_week),
              texts.text(tk::last_30_days)}
    , m_databaseText(texts.text(tk::database))
{ }

QVariantList UploadChoiceController::choices() const
{
    QVariantList list;
    // The index ties m_texts to dayChoices, so both lists must keep the same order and length:
    // index 2 is the text for a week and 7 days.
    for (int i = 0; i < m_texts.size(); ++i)
        list.append(QVariantMap{{u"text"_s, m_texts.at(i)}, {u"selected"_s, i == m_selected}});
    return list;
}

// An index outside dayChoices is ignored, which keeps m_selected valid for the unguarded lookup in
// days(). Choosing the current entry again emits nothing.
void UploadChoiceController::select(int index)
{
    if (index < 0 || index >= dayChoices.size() || index == m_selected)
        return;
    m_selected = index;
    Q_EMIT changed();
}

void UploadChoiceController::setIncludeDb(bool on)
{
    if (on == m_includeDb)
        return;
    m_includeDb = on;
    Q_EMIT changed();
}

// ---- Progress -------------------------------------------------------------------------------------------

UploadProgressController::UploadProgressController(const KdsLocalizations &texts, bool includeDb)
    : m_cancelText(texts.text(tk::cancel))
    , m_confirmText(texts.text(tk::confirm))
{
    // This list fixes the row order. Without the database its row is never made, and the lookups
    // by job have to cope with that.
    for (Job job : {Job::logs, Job::database, Job::crash}) {
        if (job == Job::database && !includeDb)
            continue;
        m_rows.append(Row{job, label(job) + u" 收集中..."_s, Sign::busy});
    }
}

QString UploadProgressController::label(Job job)
{
    switch (job) {
    case Job::logs:
        return u"运行日志"_s;
    case Job::database:
        return u"数据库"_s;
    case Job::crash:
        break;
    }
    return u"崩溃日志"_s;
}

// Sizes switch to M at exactly 1,048,576 bytes and are rounded to whole numbers there; one byte
// less still reads "1024.0 KB".
QString UploadProgressController::formatSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    if (bytes >= 1048576)
        return QString::number(double(bytes) / 1048576, 'f', 0) + u" M"_s;
    return QString::number(double(bytes) / 1024, 'f', 1) + u" KB"_s;
}

QString UploadProgressController::statusText(const QString &label, const merrow::UploadStatus &s)
{
    switch (s.phase) {
    case merrow::UploadPhase::collecting:
        return label + u" 收集中..."_s;
    case merrow::UploadPhase::uploading: {
        QString text = label + u' ';
        // The count and size appear only once at least one file is known: 3 files of 1536 bytes in
        // all read "一共3个文件 1.5 KB，" before the uploading text.
        if (s.fileCount >= 1)
            text += u"一共"_s + QString::number(s.fileCount) + u"个文件 "_s + formatSize(s.totalBytes) + u"，"_s;
        return text + u"上传中..."_s;
    }
    case merrow::UploadPhase::done:
        return label + u" 上传成功"_s;
    case merrow::UploadPhase::failed: {
        const QString error = s.error.value_or(QString());
        // Having nothing to send arrives as a failed phase and is told apart only by this marker
        // inside the error text. signOf and isNoFile make the same test; if one changed alone, the
        // text, the sign and the final outcome would disagree.
        if (error.contains(DiagnosticsUploadService::nothingToSend))
            return label + u" 无上传文件"_s;
        return label + u" 上传失败"_s + (error.isEmpty() ? QString() : u": "_s + error);
    }
    case merrow::UploadPhase::compressing:
        break;
    }
    // Reached while compressing: the engine's own message is shown after the label, or nothing if
    // it sent none.
    return label + u' ' + s.message.value_or(QString());
}

UploadProgressController::Sign UploadProgressController::signOf(const merrow::UploadStatus &s)
{
    switch (s.phase) {
    case merrow::UploadPhase::done:
        return Sign::done;
    case merrow::UploadPhase::failed:
        return s.error.value_or(QString()).contains(DiagnosticsUploadService::nothingToSend) ? Sign::empty
                                                                                             : Sign::failed;
    default:
        return Sign::busy;
    }
}

// The pointer goes into m_rows, so it must not be kept across a change to the list. Null means the
// job has no row in this run.
UploadProgressController::Row *UploadProgressController::rowOf(Job job)
{
    for (Row &row : m_rows) {
        if (row.job == job)
            return &row;
    }
    return nullptr;
}

// Reuses the search above, which changes nothing itself, and returns a const pointer so that
// callers can't write to the row.
const UploadProgressController::Row *UploadProgressController::rowOf(Job job) const
{
    return const_cast<UploadProgressController *>(this)->rowOf(job);
}

// Text and sign are replaced together before the one signal, so a listener never sees them from
// different statuses. A status for a job without a row is dropped.
void UploadProgressController::setStatus(Job job, const merrow::UploadStatus &status)
{
    Row *row = rowOf(job);
    if (!row)
        return;
    row->text = statusText(label(job), status);
    row->sign = signOf(status);
    Q_EMIT changed();
}

// Also turns closeText from cancel to confirm, which is why that property shares the changed
// signal. A second call emits nothing.
void UploadProgressController::setFailed()
{
    if (m_failed)
        return;
    m_failed = true;
    Q_EMIT changed();
}

QString UploadProgressController::text(Job job) const
{
    const Row *row = rowOf(job);
    return row ? row->text : QString();
}

// A job without a row reads as busy, so this alone can't tell a running job from one left out;
// text() returns an empty string for the latter.
UploadProgressController::Sign UploadProgressController::sign(Job job) const
{
    const Row *row = rowOf(job);
    return row ? row->sign : Sign::busy;
}

QVariantList UploadProgressController::rows() const
{
    // Indexed by the numeric value of Sign, so the order must match the enum: busy, done, failed,
    // empty.
    static const char *const signs[] = {"busy", "done", "failed", "empty"};
    QVariantList list;
    for (const Row &row : m_rows)
        list.append(QVariantMap{{u"text"_s, row.text}, {u"sign"_s, QString::fromLatin1(signs[int(row.sign)])}});
    return list;
}

void UploadProgressController::close()
{
    // Set before the signal, so whatever reacts to closeRequested already sees the run as
    // cancelled. An upload in progress is not stopped by this.
    m_cancelled = true;
    Q_EMIT closeRequested(-1);
}

// ---- The dialogs ----------------------------------------------------------------------------------------

DiagnosticsDialogs::DiagnosticsDialogs(DialogService &dialogs, KdsTexts &texts, DiagnosticsUploadService &uploads,
                                       merrow::PreferencesStore &preferences, merrow::WindowUtils &windowUtils)
    : m_dialogs(dialogs)
    , m_texts(texts)
    , m_uploads(uploads)
    , m_preferences(preferences)
    , m_windowUtils(windowUtils)
{ }

// Asked for anew instead of being stored, so a step after an await uses the texts that are current
// by then.
const KdsLocalizations &DiagnosticsDialogs::texts() const
{
    return m_texts.current();
}

DialogOptions DiagnosticsDialogs::choiceOptions(std::shared_ptr<UploadChoiceController> choice) const
{
    DialogOptions options;
    options.kind = u"UploadLogDialog"_s;
    options.title = texts().text(tk::upload_logs);
    options.component = QUrl(u"qrc:/qt/qml/Kds/features/shared/diagnostics/UploadChoiceDialog.qml"_s);
    options.controller = std::move(choice);
    // The order matters: the answer is the button's index, and handleUploadLogWithDialog takes 1,
    // the upload button, as consent.
    options.buttons = {DialogButton{texts().text(tk::cancel), DialogButtonStyle::grey},
                       DialogButton{texts().text(tk::upload), DialogButtonStyle::filledOrange}};
    return options;
}

merrow::Task<void> DiagnosticsDialogs::handleUploadLogWithDialog(QPointer<QObject> context)
{
    // The coroutine keeps its own shared pointer and gives the options a copy, so the choice can
    // still be read after the dialog is gone.
    auto choice = makeDialogController<UploadChoiceController>(texts());
    DialogOptions options = choiceOptions(choice);
    const std::optional<int> answer = co_await m_dialogs.open(std::move(options));
    // A dialog closed without a button gives an empty answer, which also differs from 1 and ends
    // the flow.
    if (answer != 1 || !context)
        co_return;
    co_await uploadDiagnosticsAndShow(context, choice->days(), choice->includeDb());
}

bool DiagnosticsDialogs::isNoFile(const UploadResult &result)
{
    return !result.ok
        && result.diagnostics.failureReason.value_or(QString()).contains(DiagnosticsUploadService::nothingToSend);
}

void DiagnosticsDialogs::dumpUploadResult(const QString &tag, const UploadResult &result)
{
    merrow::printConsoleLine(u"[DiagnosticsUpload] _upload("_s + tag + u") ok="_s
                             + (result.ok ? u"true"_s : u"false"_s));
    for (const QString &line : result.diagnostics.lines)
        merrow::printConsoleLine(u"[DiagnosticsUpload]   "_s + line);
    if (result.diagnostics.failureReason)
        merrow::printConsoleLine(u"[DiagnosticsUpload]   失败原因: "_s + *result.diagnostics.failureReason);
}

// Each job feeds two results: ok, which stays true while no job really failed, and succeeded,
// which names the jobs that sent something. Together they decide between a success notice, a
// warning that there was nothing to upload, and the failed state.
merrow::Task<void> DiagnosticsDialogs::uploadDiagnosticsAndShow(QPointer<QObject> context, int days, bool includeDb)
{
    using Job = UploadProgressController::Job;
    auto progress = makeDialogController<UploadProgressController>(texts(), includeDb);
    DialogOptions options;
    options.kind = u"UploadProgressDialog"_s;
    options.title = texts().text(tk::upload_logs);
    options.component = QUrl(u"qrc:/qt/qml/Kds/features/shared/diagnostics/UploadProgressDialog.qml"_s);
    options.controller = progress;
    options.dismissible = false;
    // Not awaited, because the dialog has to stay open while the uploads below run; awaiting it
    // would hold them back until it closed.
    merrow::runDetached(m_dialogs.open(std::move(options)), merrow::logErrors(u"[DiagnosticsUpload] 进度弹窗"_s));

    QStringList succeeded;
    bool ok = true;
    UploadResult crash;
    try {
        auto job = [&](Job which, UploadResult result, const QString &tag) {
            dumpUploadResult(tag, result);
            // Finding no file neither spoils the run nor counts as a success. If logs and crash
            // are sent and the database has nothing, ok stays true and the notice names two jobs.
            ok = ok && (result.ok || isNoFile(result));
            if (result.ok)
                succeeded.append(UploadProgressController::label(which));
            return result;
        };
        // Builds one callback per job. It captures the controller by shared pointer, so a late
        // status still finds it alive after the dialog has closed.
        auto onStatus = [progress](Job which) {
            return [progress, which](const merrow::UploadStatus &s) { progress->setStatus(which, s); };
        };
        job(Job::logs, co_await m_uploads.uploadLogs(days, onStatus(Job::logs)),
            u"log(days="_s + QString::number(days) + u')');
        // Cancelling is checked only before a job starts; the one already being awaited runs to
        // its end and is still logged.
        if (includeDb && !progress->isCancelled())
            job(Job::database, co_await m_uploads.uploadDatabase(onStatus(Job::database)), u"db"_s);
        if (!progress->isCancelled())
            crash = job(Job::crash, co_await m_uploads.uploadCrash(onStatus(Job::crash)), u"crash"_s);
    } catch (...) {
        // Done before the look at context, since the progress dialog may still be open and needs
        // its confirm button and failure hint. Jobs after the one that threw are not run.
        progress->setFailed();
        if (context)
            merrow::printConsoleLine(u"[DiagnosticsUpload] 上传异常: "_s
                                     + merrow::exceptionText(std::current_exception()));
        co_return;
    }
    if (!context)
        co_return;
    // The user has already left, so neither a notice nor a failure state follows, whatever the
    // finished jobs returned.
    if (progress->isCancelled())
        co_return;
    if (ok) {
        Q_EMIT progress->closeRequested(-1);
        // Here ok with an empty list means that each job that ran found nothing to send.
        if (succeeded.isEmpty())
            m_dialogs.showNotice(Notice{u"无上传文件"_s, NoticeTone::warning});
        else
            m_dialogs.showNotice(Notice{succeeded.join(u"、"_s) + u" 上传成功"_s, NoticeTone::success});
        co_return;
    }
    // The dialog is left open on purpose of reading: its rows show which job failed, and the
    // button now says confirm.
    progress->setFailed();
    merrow::printConsoleLine(u"[DiagnosticsUpload] 上传失败诊断:\n"_s + crash.diagnostics.toReadable());
}

merrow::Task<void> DiagnosticsDialogs::handleClearCacheWithDialog(QPointer<QObject> context)
{
    // This reference is used only to build the confirm dialog; the steps after the await call
    // texts() again.
    const KdsLocalizations &t = texts();
    const bool confirmed =
        co_await m_dialogs.confirm(t.text(tk::settings_clear_cache), t.text(tk::settings_clear_cache_desc),
                                   t.text(tk::cancel), t.text(tk::confirm), DialogButtonStyle::danger);
    if (!confirmed || !context)
        co_return;
    try {
        // Turning a false return into an exception sends it down the same path as a thrown error,
        // so both are logged and shown alike.
        if (!m_preferences.clear())
            throw std::runtime_error(m_preferences.lastError().toStdString());
        merrow::printConsoleLine(u"[ClearCache] 偏好设置已全部清除"_s);
    } catch (...) {
        const QString error = merrow::exceptionText(std::current_exception());
        merrow::printConsoleLine(u"[ClearCache] 清除失败: "_s + error);
        // The console line is written in any case, but the notice needs the asking screen to still
        // exist. No restart is offered after a failure.
        if (context)
            m_dialogs.showNotice(Notice{error, NoticeTone::error});
        co_return;
    }
    // The running holders still hold the old settings and would write them back with their next change: the
    // only way on is a restart, so the dialog offers nothing else.
    DialogOptions restart;
    restart.kind = u"ClearCacheRestartDialog"_s;
    restart.title = texts().text(tk::settings_clear_cache);
    restart.text = texts().text(tk::clear_cache_restart_hint);
    restart.buttons = {DialogButton{texts().text(tk::restart_now), DialogButtonStyle::filledOrange}};
    restart.dismissible = false;
    const std::optional<int> answer = co_await m_dialogs.open(std::move(restart));
    // Index 0 is the only button. An empty answer, from a dialog that ended without it, leaves the
    // application running.
    if (answer == 0)
        co_await m_windowUtils.restartApp();
}

} // namespace kds
