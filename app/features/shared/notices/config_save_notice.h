#pragma once

#include "core/app_export.h"
#include "core/l10n/text_key.h"
#include "engine/config/kds_config_notifier.h"

#include "merrow/core/task.h"
#include <functional>

namespace kds {

class DialogService;
class KdsLocalizations;
class KdsTexts;

// A screen's own words for a configuration change that was not stored, given the store's reason; read in the
// language current when the save ends.
using ConfigSaveFailureWords = std::function<QString(const KdsLocalizations &texts, const QString &reason)>;

// The one place a screen shows the outcome of a configuration change: awaits it and, when it was not
// stored, shows the screen's own words in red (the store logs its error). True when it was stored.
// A screen's "saved" notice follows only a true.
KDS_APP_EXPORT void showConfigSaveFailure(DialogService &dialogs, KdsTexts &texts, TextKey failedText);
[[nodiscard]] KDS_APP_EXPORT merrow::Task<bool>
awaitConfigSave(merrow::Task<KdsConfigResult> change, DialogService &dialogs, KdsTexts &texts, TextKey failedText);
[[nodiscard]] KDS_APP_EXPORT merrow::Task<bool> awaitConfigSave(merrow::Task<KdsConfigResult> change,
                                                                DialogService &dialogs, KdsTexts &texts,
                                                                ConfigSaveFailureWords failedWords);

} // namespace kds
