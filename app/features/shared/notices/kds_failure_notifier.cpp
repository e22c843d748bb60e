/*
 * Works out why an operation failed, logs the details and shows an error notice. show() runs the
 * whole path: logFailure() picks one reason and writes the log entry, then the reason is adapted
 * for the screen, and noticeText() puts it into a sentence or uses the caller's fallback. What is
 * logged and what is shown differ on purpose for local reasons and failed links.
 */
#include "features/shared/notices/kds_failure_notifier.h"

#include "core/l10n/kds_localizations.h"
#include "core/log/log.h"
#include "core/ui/dialog_service.h"

using namespace Qt::StringLiterals;

namespace kds::KdsFailureNotifier {

namespace {

// Blank text counts as absent, so it cannot hide a later source: " full " gives "full", and a text
// of spaces gives nullopt.
std::optional<QString> failureNonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional(t);
}

// The first usable source wins: the local reason, the reply's message, the refusal's dataReason,
// then the error. With a blank message, no dataReason and the error "E1", the result is "E1".
std::optional<QString> failureReasonOf(const std::optional<KdsWsMessage> &ret,
                                       const std::optional<CashierRefusal> &refusal,
                                       const std::optional<QString> &error, const std::optional<QString> &localReason)
{
    if (auto r = failureNonBlank(localReason))
        return r;
    if (ret)
        if (auto r = failureNonBlank(ret->msg))
            return r;
    // Passed on as it is, without trimming; noticeText() still catches an empty one.
    if (refusal && refusal->dataReason)
        return refusal->dataReason;
    return failureNonBlank(error);
}

} // namespace

std::optional<QString> logFailure(const QString &operation, const std::optional<KdsWsMessage> &ret,
                                  const std::optional<QString> &error, const std::optional<QString> &localReason)
{
    const std::optional<CashierRefusal> refusal = ret ? std::optional(refusalOf(*ret)) : std::nullopt;
    const std::optional<QString> reason = failureReasonOf(ret, refusal, error, localReason);
    // Each key except "error" is written even without a reply, so the log entries keep one shape.
    Json data = Json::object();
    // A local reason that is not blank is also the one picked above, so the stage matches the
    // logged reason. Everything else counts as "server", even a bare error without a reply.
    data["stage"] = failureNonBlank(localReason) ? "local" : "server";
    data["reason"] = (reason ? *reason : u"(服务端未返回原因)"_s).toStdString();
    data["bizType"] = (ret && !ret->bizType.isEmpty() ? ret->bizType : u"-"_s).toStdString();
    data["success"] = ret ? ret->success : false;
    data["msg"] = (ret ? ret->msg.value_or(QString()) : QString()).toStdString();
    data["data"] = (refusal ? refusal->dataBrief : briefForm(std::nullopt)).toStdString();
    if (error)
        data["error"] = error->toStdString();
    Log::warning(u"[KDS-操作失败] "_s + operation, data);
    return reason;
}

QString noticeText(const KdsLocalizations &texts, const std::optional<QString> &reason, const QString &fallback)
{
    return reason && !reason->isEmpty() ? texts.format(tk::operation_failed_with_error, *reason) : fallback;
}

QString linkFailureText(const KdsLocalizations &texts, KdsLinkFailure failure)
{
    switch (failure) {
    case KdsLinkFailure::timeout:
        return texts.text(tk::conn_timeout);
    case KdsLinkFailure::replyRefused:
        return texts.text(tk::conn_reply_too_large);
    // Both cases share the text after the switch, which also gives the function a result for a
    // value that matches no case.
    case KdsLinkFailure::notConnected:
    case KdsLinkFailure::connectionClosed:
        break;
    }
    return texts.text(tk::conn_server_disconnected);
}

QString replyReason(const KdsLocalizations &texts, const KdsWsMessage &reply)
{
    // A link failure takes precedence over the reply's message; with neither, the result is empty.
    return reply.linkFailure ? linkFailureText(texts, *reply.linkFailure) : reply.msg.value_or(QString());
}

void show(DialogService &dialogs, const KdsLocalizations &texts, const QString &operation, const QString &fallback,
          const std::optional<KdsWsMessage> &ret, const std::optional<QString> &error,
          const std::optional<QString> &localReason)
{
    const std::optional<QString> reason = logFailure(operation, ret, error, localReason);
    // A local reason goes to the log only: shown stays empty, the link wording below is skipped
    // and the notice uses the fallback.
    std::optional<QString> shown = failureNonBlank(localReason) ? std::nullopt : reason;
    // The cook reads the display's own words for a link that failed; the transport's are in the log line.
    if (shown && ret && ret->linkFailure)
        shown = linkFailureText(texts, *ret->linkFailure);
    dialogs.showNotice(Notice{noticeText(texts, shown, fallback), NoticeTone::error, {}, 3000});
}

} // namespace kds::KdsFailureNotifier
