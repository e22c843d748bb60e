#pragma once

#include "app_entry.h"
#include "models/kds_config.h"

namespace kds {

class KdsLocalizations;

// The names of the six modes in the current locale.
namespace SysModelTypeL10n {
// "出品模式", "Production Mode", ...
KDS_APP_EXPORT QString nameOf(SysModelType mode, const KdsLocalizations &texts);
KDS_APP_EXPORT QString descOf(SysModelType mode, const KdsLocalizations &texts);
// The name followed by the mode's code in brackets, without a space: "出品模式(KDS)".
KDS_APP_EXPORT QString displayNameOf(SysModelType mode, const KdsLocalizations &texts);
} // namespace SysModelTypeL10n

} // namespace kds
