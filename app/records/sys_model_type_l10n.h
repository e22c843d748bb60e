#pragma once

#include "core/app_export.h"
#include "records/kds_config.h"

namespace kds {

class KdsLocalizations;

// The names of the six modes in the current locale.
namespace SysModelTypeL10n {
// "出品模式", "Production Mode", ...
KDS_APP_EXPORT QString nameOf(SysModelType mode, const KdsLocalizations &texts);
KDS_APP_EXPORT QString descOf(SysModelType mode, const KdsLocalizations &texts);
// The name followed by the mode's code in brackets, without a space: "出品模式(KDS)".
KDS_APP_EXPORT QString displayNameOf(SysModelType mode, const KdsLocalizations &texts);
// The mode's icon (a Material icon name): "kitchen", "campaign", ...
KDS_APP_EXPORT QString iconOf(SysModelType mode);
} // namespace SysModelTypeL10n

} // namespace kds
