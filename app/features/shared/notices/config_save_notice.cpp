/*
 * Waits for a configuration change and shows an error notice if it was not stored, leaving success
 * for the caller to announce.
 */
#include "features/shared/notices/config_save_notice.h"

#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"

namespace kds {

void showConfigSaveFailure(DialogService &dialogs, KdsTexts &texts, TextKey failedText)
{
    dialogs.showNotice(Notice{texts.current().text(failedText), NoticeTone::error});
}

merrow::Task<bool> awaitConfigSave(merrow::Task<KdsConfigResult> change, DialogService &dialogs, KdsTexts &texts,
                                   TextKey failedText)
{
    // Hands back the other overload's task, where the waiting happens. The key is captured by
    // value because the words are looked up after this function has returned; the store's reason
    // is ignored.
    return awaitConfigSave(std::move(change), dialogs, texts,
                           [failedText](const KdsLocalizations &t, const QString &) { return t.text(failedText); });
}

merrow::Task<bool> awaitConfigSave(merrow::Task<KdsConfigResult> change, DialogService &dialogs, KdsTexts &texts,
                                   ConfigSaveFailureWords failedWords)
{
    // The dialogs and the texts outlive every screen: they are safe after the wait.
    const KdsConfigResult result = co_await std::move(change);
    // The words are made only on failure, and after the notice the caller still gets false, so it
    // can stop its own follow-up.
    if (!result)
        dialogs.showNotice(Notice{failedWords(texts.current(), result.error), NoticeTone::error});
    co_return result.ok();
}

} // namespace kds
