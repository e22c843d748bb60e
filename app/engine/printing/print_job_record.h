#pragma once

#include "core/app_export.h"
#include "records/print_job.h"

#include <QString>

namespace kds {

class KdsLocalizations;

// The job status in the current locale: print_job_status_success ("成功" / "Success"), ...
namespace PrintJobStatusL10n {
KDS_APP_EXPORT QString displayNameOf(PrintJobStatus status, const KdsLocalizations &texts);
}

} // namespace kds
