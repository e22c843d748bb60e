#pragma once

#include "core/app_export.h"
#include "link/cashier_messages.h"

#include <QString>
#include <optional>

namespace kds {

class DialogService;
class KdsLocalizations;

// How every screen reports a failed operation against the cashier PC: one warning in the log with all
// that is known, and a red notice with the most telling reason (the caller's own, the cashier's message,
// a reason inside the reply's data, the error's text).
namespace KdsFailureNotifier {

// Logs "[KDS-操作失败] <operation>" with its data map (the reply's data in brief); the reason, if any: the
// caller's own, the cashier's message, the reason in the reply's data (refusalOf), the error's text.
KDS_APP_EXPORT std::optional<QString> logFailure(const QString &operation, const std::optional<KdsWsMessage> &ret,
                                                 const std::optional<QString> &error = std::nullopt,
                                                 const std::optional<QString> &localReason = std::nullopt);

// The notice's text: operation_failed_with_error of the reason, else the fallback.
KDS_APP_EXPORT QString noticeText(const KdsLocalizations &texts, const std::optional<QString> &reason,
                                  const QString &fallback);

// The display's own words for a command the link failed: a timeout, a reply too large to read, or a link that is
// down.
KDS_APP_EXPORT QString linkFailureText(const KdsLocalizations &texts, KdsLinkFailure failure);

// What a failed reply tells the person: linkFailureText for a command the link failed, else the cashier's message
// (empty when it gave none).
KDS_APP_EXPORT QString replyReason(const KdsLocalizations &texts, const KdsWsMessage &reply);

// Logs and shows the red notice for 3 s. A command the link failed shows linkFailureText. A caller's own reason is
// logged, while the notice shows the caller's fallback text.
KDS_APP_EXPORT void show(DialogService &dialogs, const KdsLocalizations &texts, const QString &operation,
                         const QString &fallback, const std::optional<KdsWsMessage> &ret = std::nullopt,
                         const std::optional<QString> &error = std::nullopt,
                         const std::optional<QString> &localReason = std::nullopt);

} // namespace KdsFailureNotifier

} // namespace kds
