#pragma once

#include "core/app_export.h"
#include "core/l10n/text_key.h"
#include "engine/config/kds_config_notifier.h"

#include "merrow/core/task.h"

namespace kds {

class DialogService;
class KdsTexts;

// The one place a screen shows the outcome of a configuration change: awaits it and, when it was not
// stored, shows the screen's own words in red (the holder logs the store's error). True when it was stored.
// A screen's "saved" notice follows only a true.
KDS_APP_EXPORT void showConfigSaveFailure(DialogService &dialogs, KdsTexts &texts, TextKey failedText);
[[nodiscard]] KDS_APP_EXPORT merrow::Task<bool>
awaitConfigSave(merrow::Task<KdsConfigResult> change, DialogService &dialogs, KdsTexts &texts, TextKey failedText);

} // namespace kds
