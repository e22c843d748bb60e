/*
 * Picks the text key for a job status and looks it up in the given texts; a value outside the
 * three cases gives an empty string.
 */
#include "engine/printing/print_job_record.h"

#include "core/l10n/kds_localizations.h"

namespace kds {

QString PrintJobStatusL10n::displayNameOf(PrintJobStatus status, const KdsLocalizations &texts)
{
    switch (status) {
    case PrintJobStatus::success:
        return texts.text(tk::print_job_status_success);
    case PrintJobStatus::failed:
        return texts.text(tk::print_job_status_failed);
    case PrintJobStatus::printing:
        return texts.text(tk::print_job_status_printing);
    }
    return {};
}

} // namespace kds
