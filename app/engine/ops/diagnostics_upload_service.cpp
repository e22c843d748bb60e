/*
 * Packs and sends diagnostics, one archive per job. The three public upload calls choose the
 * collector, the key suffix, the days and the database flag, and all end in run, which makes a
 * fresh upload engine, listens to its status signal and awaits the upload. The signal handler
 * fills an UploadDiagnostics that goes back with the result, so that a caller can show why a job
 * failed. AppOssPathProvider builds the object key from the login state and the clock at the
 * moment it is asked.
 */
#include "engine/ops/diagnostics_upload_service.h"

#include "core/log/log.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/exception_text.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/log/console.h"
#include "merrow/utils/clock.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

void logAndPrint(const QString &line, bool error = false)
{
    if (error)
        Log::error(line);
    else
        Log::info(line);
    merrow::printConsoleLine(line);
}

// An absent value gives an empty text, while a present value of another type throws with the key's
// name, so a wrongly typed store field stops the key from being built.
QString trimmedText(const StoreText &value, const char *key)
{
    if (!value.present())
        return QString();
    if (!value.isText)
        throw std::runtime_error(std::string("store value is not a text: ") + key);
    return value.form->trimmed();
}

} // namespace

QString UploadDiagnostics::toReadable() const
{
    QString text;
    if (!lines.isEmpty())
        text = lines.join(u'\n');
    // An empty reason counts as none. Without lines the text begins with the line break, which the
    // final trim removes.
    if (failureReason && !failureReason->isEmpty())
        text += u"\n失败原因: "_s + *failureReason;
    return text.trimmed();
}

// ---- Object keys ----------------------------------------------------------------------------------------

AppOssPathProvider::AppOssPathProvider(KdsStateNotifier &state, merrow::Clock &clock, QString suffix)
    : m_state(state)
    , m_clock(clock)
    , m_suffix(std::move(suffix))
{ }

QString AppOssPathProvider::safeKeyPart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Works on UTF-16 units, so the length stays the same: "A/B 1" becomes "A_B_1", Chinese
    // characters count as letters and stay, and a character outside the basic plane becomes two
    // underscores.
    for (const QChar c : text)
        out += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    return out;
}

QString AppOssPathProvider::keyFor(const std::optional<StoreInfo> &store, const QDateTime &local, const QString &suffix)
{
    // The C locale keeps the digits ASCII whatever the system's language. Both texts come from the
    // same instant, so the day folder and the stamp in the file name cannot disagree.
    const QLocale c = QLocale::c();
    const QString day = c.toString(local, u"yyyy-MM-dd"_s);
    const QString stamp = c.toString(local, u"yyyyMMddHHmmss"_s);
    QString folder = u"KDS"_s;
    if (store) {
        // storeId is consulted only when id is absent; an id that trims to nothing still wins.
        const QString storeId =
            store->id.present() ? trimmedText(store->id, "id") : trimmedText(store->storeId, "storeId");
        // Empty parts keep their place between the underscores. Store "Cafe 1" with code "S01",
        // user "amy" and id "7" gives windows_Cafe_1_S01_amy_7; with code and user absent it is
        // windows_Cafe_1___7.
        const QStringList parts = {u"windows"_s, trimmedText(store->storeName, "storeName"),
                                   trimmedText(store->storeSysCode, "storeSysCode"),
                                   trimmedText(store->userName, "userName"), storeId};
        QStringList safe;
        for (const QString &part : parts)
            safe.append(safeKeyPart(part));
        folder = safe.join(u'_');
    }
    return prefix + u'/' + day + u'/' + folder + u"/BROLT-"_s + stamp + u'-' + safeKeyPart(suffix) + u".zip"_s;
}

merrow::Task<QString> AppOssPathProvider::buildPath()
{
    co_return keyFor(m_state.state().store, m_clock.now(), m_suffix);
}

// ---- Jobs -----------------------------------------------------------------------------------------------

DiagnosticsUploadService::DiagnosticsUploadService(KdsStateNotifier &state, merrow::Clock &clock, Settings settings)
    : m_state(state)
    , m_clock(clock)
    , m_settings(std::move(settings))
{ }

QString DiagnosticsUploadService::statusLine(const merrow::UploadStatus &s)
{
    QString line = u'[' + merrow::phaseName(s.phase) + u"] "_s + s.message.value_or(QString());
    // An error that is set but empty still adds the error part here, whereas the handler in run
    // does not count it as an error.
    if (s.error)
        line += u" | error="_s + *s.error;
    return line;
}

QString DiagnosticsUploadService::failureStageInference(bool reachedUpload)
{
    return reachedUpload ? u"已进入压缩/上传阶段（_uploadToOss），失败多半在 OSS 上传环节，请检查 LogService 日志中的 "
                           u"[OSS] 相关行（获取Token / OSS返回 / OSS上传失败）"_s
                         : u"止步于文件收集或压缩打包阶段（未进入 _uploadToOss），请检查 LogService 日志中的 "
                           u"\"压缩上传[...]异常\" 行"_s;
}

merrow::Task<UploadResult> DiagnosticsUploadService::uploadLogs(int days, StatusCallback onStatus)
{
    auto collector = std::make_shared<merrow::LogDirFileCollector>(u"app_"_s, QStringList{u".log"_s, u".log.gz"_s},
                                                                   u"LogDirFileCollector"_s, m_clock);
    co_return co_await run(u"uploadLogs"_s, std::move(collector), u"logs"_s, days, false,
                           u"[DiagnosticsUpload] uploadLogs start, days="_s + QString::number(days),
                           std::move(onStatus));
}

merrow::Task<UploadResult> DiagnosticsUploadService::uploadDatabase(StatusCallback onStatus)
{
    // The flag for the databases is true only in this job, which pairs it with the empty collector
    // instead of one that reads a folder.
    co_return co_await run(u"uploadDatabase"_s, std::make_shared<merrow::EmptyLogFileCollector>(), u"db"_s, 1, true,
                           u"[DiagnosticsUpload] uploadDatabase start, dbNames=null"_s, std::move(onStatus));
}

merrow::Task<UploadResult> DiagnosticsUploadService::uploadCrash(StatusCallback onStatus)
{
    // The folder is handed over as a function, so it is read when the collector asks for it and
    // not when the collector is built.
    auto collector = std::make_shared<merrow::CrashDirFileCollector>(
        u"crash"_s, [] { return merrow::CrashFileWriter::cachedCrashDir(); });
    co_return co_await run(u"uploadCrash"_s, std::move(collector), u"crash"_s, 365, false,
                           u"[DiagnosticsUpload] uploadCrash start"_s, std::move(onStatus));
}

merrow::Task<UploadResult> DiagnosticsUploadService::run(QString job,
                                                         std::shared_ptr<merrow::LogFileCollector> collector,
                                                         QString suffix, int days, bool includeDb, QString startLine,
                                                         StatusCallback onStatus)
{
    merrow::LogUploadOptions options;
    // Copied for each job, so moving the options into the engine leaves m_settings whole for the
    // next one.
    options.endpoint = m_settings.endpoint;
    options.tokenProvider = m_settings.tokenProvider;
    options.tempFolder = m_settings.tempFolder;
    merrow::LogUploadService engine(std::move(collector),
                                    std::make_shared<AppOssPathProvider>(m_state, m_clock, std::move(suffix)), m_clock,
                                    std::move(options));
    // The diagnostics are shared with the subscription, which may outlive a failed job by a moment.
    auto diagnostics = std::make_shared<UploadDiagnostics>();
    QObject::connect(&engine, &merrow::LogUploadService::statusChanged, &engine,
                     [diagnostics, onStatus](const merrow::UploadStatus &s) {
                         if (onStatus)
                             onStatus(s);
                         const QString line = statusLine(s);
                         // Every status is logged below, but one without a message is kept only in
                         // the failed, compressing and uploading phases, which keeps the bare
                         // lines of other phases out of the failure details.
                         const bool keep = (s.message && !s.message->isEmpty())
                             || s.phase == merrow::UploadPhase::failed || s.phase == merrow::UploadPhase::compressing
                             || s.phase == merrow::UploadPhase::uploading;
                         if (keep)
                             diagnostics->lines.append(line);
                         if (s.phase == merrow::UploadPhase::uploading)
                             diagnostics->reachedUpload = true;
                         const bool hasError = s.error && !s.error->isEmpty();
                         // A later error replaces an earlier one, so the last one reported is the
                         // reason returned.
                         if (hasError)
                             diagnostics->failureReason = s.error;
                         logAndPrint(u"[DiagnosticsUpload] "_s + line, hasError);
                     });
    logAndPrint(startLine);
    bool ok = false;
    try {
        ok = co_await engine.upload(days, includeDb);
        logAndPrint(u"[DiagnosticsUpload] "_s + job + u" done, ok="_s + (ok ? u"true"_s : u"false"_s));
        // The engine has emitted its last status by the time upload returns: the subscription ends with it.
        if (!ok && !(diagnostics->failureReason && !diagnostics->failureReason->isEmpty())) {
            // The inference goes to the log and the console only. No reason is put into the
            // result, so the caller can still tell that none was reported.
            const QString inference = failureStageInference(diagnostics->reachedUpload);
            Log::error(u"[DiagnosticsUpload] "_s + job + u" 返回 false，未捕获明确错误。推断: "_s + inference);
            merrow::printConsoleLine(u"[DiagnosticsUpload] "_s + job + u" 失败阶段推断: "_s + inference);
        }
    } catch (...) {
        const QString text = merrow::exceptionText(std::current_exception());
        logAndPrint(u"[DiagnosticsUpload] "_s + job + u" exception: "_s + text, true);
        // A reason already reported through a status is kept; the exception's text fills in only
        // when there was none.
        if (!diagnostics->failureReason)
            diagnostics->failureReason = text;
        ok = false;
    }
    co_return UploadResult{ok, *diagnostics};
}

} // namespace kds
