#pragma once

#include "core/app_export.h"

#include "merrow/database/database_error.h"

namespace kds {

class KdsLocalizations;

// Why a save failed, as the person reads it in a failure notice ("保存失败：磁盘空间已满"): the kind of the
// failure in the screen's language. A store's own message (a database's English) belongs in the log.
KDS_APP_EXPORT QString writeFailureReason(const KdsLocalizations &texts, merrow::WriteFailure failure);

} // namespace kds
