#pragma once

#include "core/app_export.h"
#include "records/print_job.h"

#include <QString>

namespace kds {

class KdsLocalizations;

// The outcome of reprinting one dish line for a purpose; its name is shown when it is not success.
enum class KdsReprintStatus { success, noPrinter, failed };
KDS_APP_EXPORT QString reprintStatusName(KdsReprintStatus status); // "success", "noPrinter", "failed"

struct KdsReprintResult
{
    KdsReprintStatus status = KdsReprintStatus::success;
    bool operator==(const KdsReprintResult &) const = default;
};

// The job status in the current locale: print_job_status_success ("成功" / "Success"), ...
namespace PrintJobStatusL10n {
KDS_APP_EXPORT QString displayNameOf(PrintJobStatus status, const KdsLocalizations &texts);
}

} // namespace kds
