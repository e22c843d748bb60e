#include "core/crash/kds_crash_strings.h"

#include "core/l10n/kds_localizations.h"

namespace kds {

merrow::CrashStrings kdsCrashStringsOf(const KdsLocalizations *texts)
{
    if (!texts)
        return merrow::CrashStrings{};
    // The titles, the advice and the stack header keep the toolkit's Chinese texts in every locale.
    merrow::CrashStrings strings;
    strings.copyAll = texts->text(tk::copy_all);
    strings.copiedToClipboard = texts->text(tk::copied_to_clipboard);
    strings.uploadLogs = texts->text(tk::upload_logs);
    strings.close = texts->text(tk::close);
    strings.backPrevPage = texts->text(tk::back_prev_page);
    strings.retryStart = texts->text(tk::retry_start);
    strings.clearDataRetry = texts->text(tk::clear_data_retry);
    strings.copyDetails = texts->text(tk::copy_details);
    return strings;
}

} // namespace kds
