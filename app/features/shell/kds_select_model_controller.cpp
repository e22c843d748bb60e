/*
 * Offers the working modes as cards and puts the chosen one into effect. The table in modes() sets
 * the card order, and the position of a tapped card is an index into it. After a confirmation the
 * choice is written to the configuration and the login screen opens, without waiting for the save.
 * Choosing and exiting run as detached coroutines that stop if this screen is gone when the answer
 * comes.
 */
#include "features/shell/kds_select_model_controller.h"

#include "core/l10n/kds_texts.h"
#include "core/router/route_paths.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "features/shared/notices/config_save_notice.h"
#include "merrow/platform/window_utils.h"
#include "records/sys_model_type_l10n.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

// Built once, at the first call, and shared from then on. Reordering it moves the cards and the
// indexes together, because cards() and runChoose() both read it.
const QList<KdsSelectModelController::Mode> &KdsSelectModelController::modes()
{
    static const QList<Mode> list = {
        {SysModelType::kds, SysModelTypeL10n::iconOf(SysModelType::kds), AppTheme::orange()},
        {SysModelType::tn, SysModelTypeL10n::iconOf(SysModelType::tn), AppTheme::blue()},
        {SysModelType::tv, SysModelTypeL10n::iconOf(SysModelType::tv), AppTheme::green()},
        {SysModelType::kqd, SysModelTypeL10n::iconOf(SysModelType::kqd), AppTheme::purple()},
        {SysModelType::kdm, SysModelTypeL10n::iconOf(SysModelType::kdm), AppTheme::teal()},
        {SysModelType::ksm, SysModelTypeL10n::iconOf(SysModelType::ksm), AppTheme::red()},
    };
    return list;
}

KdsSelectModelController::KdsSelectModelController(ScreenTools tools, KdsConfigNotifier &config,
                                                   merrow::WindowUtils &windowUtils, QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_config(config)
    , m_windowUtils(windowUtils)
{
    followChanges(this, &KdsSelectModelController::textsChanged, m_shownTexts, m_tools.texts);
}

QString KdsSelectModelController::title() const
{
    return m_tools.texts.current().text(tk::sel_model_title);
}

QString KdsSelectModelController::exitTooltip() const
{
    return m_tools.texts.current().text(tk::exit_program);
}

QVariantList KdsSelectModelController::cards() const
{
    const KdsLocalizations &texts = m_tools.texts.current();
    QVariantList list;
    for (const Mode &mode : modes()) {
        list.append(QVariantMap{
            {u"code"_s, toCode(mode.mode)},
            {u"title"_s, SysModelTypeL10n::displayNameOf(mode.mode, texts)},
            {u"description"_s, SysModelTypeL10n::descOf(mode.mode, texts)},
            {u"icon"_s, mode.icon},
            {u"accent"_s, mode.accent},
        });
    }
    return list;
}

// The steps are tested from the widest down and each bound belongs to the wider step: 1200 gives 4
// columns, 1199 gives 3, and 899 gives 2. The values fill SelectModelLayout by position, so a
// width of 1000 means 3 columns, cards 160 high and a spacing of 20.
SelectModelLayout KdsSelectModelController::layoutFor(double width)
{
    if (width >= 1200)
        return {4, 180, 72, 40, 20, 14, 24};
    if (width >= 900)
        return {3, 160, 64, 36, 18, 13, 20};
    return {2, 140, 56, 32, 16, 12, 16};
}

QVariantMap KdsSelectModelController::layoutForWidth(double width) const
{
    const SelectModelLayout l = layoutFor(width);
    return {{u"columns"_s, l.columns},   {u"cardHeight"_s, l.cardHeight}, {u"iconBox"_s, l.iconBox},
            {u"iconSize"_s, l.iconSize}, {u"titleSize"_s, l.titleSize},   {u"descSize"_s, l.descSize},
            {u"spacing"_s, l.spacing}};
}

void KdsSelectModelController::choose(int index)
{
    // Checked before the coroutine starts, since modes().at() in runChoose() needs a valid index.
    if (index < 0 || index >= modes().size())
        return;
    merrow::runDetached(runChoose(index), m_tools.errors);
}

merrow::Task<void> KdsSelectModelController::runChoose(int index)
{
    QPointer<KdsSelectModelController> self(this);
    // Copied before the wait, so the mode saved is the one named in the question.
    const SysModelType mode = modes().at(index).mode;
    const KdsLocalizations &texts = m_tools.texts.current();
    const bool confirmed = co_await m_tools.dialogs.confirm(
        texts.text(tk::sel_model_confirm_title),
        texts.format(tk::sel_model_confirm_content, SysModelTypeL10n::displayNameOf(mode, texts)),
        texts.text(tk::cancel), texts.text(tk::confirm));
    // The test of self comes before any further use of a member, as the screen may have closed
    // while the question was open.
    if (!self || !confirmed)
        co_return;
    // Works on a copy of the whole configuration, so that all settings except the mode and its key
    // are handed back unchanged.
    KdsConfig chosen = m_config.state();
    chosen.sysModelType = mode;
    // The key must be set along with the mode: the splash controller takes kds with an empty key
    // as a mode never chosen and opens this selection again.
    chosen.sysModelKey = toCode(mode);
    // The mode is in effect at once and the navigation does not wait for the write; a refused write is told
    // over whatever screen is shown by then (the dialogs and texts outlive this one).
    merrow::runDetached(awaitConfigSave(m_config.updateConfig(std::move(chosen)), m_tools.dialogs, m_tools.texts,
                                        tk::config_save_failed),
                        m_tools.errors);
    // Comes last because leaving this screen may end the controller; nothing after it reads a
    // member.
    m_tools.router.go(routes::kdsLogin);
}

void KdsSelectModelController::exitProgram()
{
    merrow::runDetached(runExit(), m_tools.errors);
}

merrow::Task<void> KdsSelectModelController::runExit()
{
    QPointer<KdsSelectModelController> self(this);
    const KdsLocalizations &texts = m_tools.texts.current();
    const bool confirmed =
        co_await m_tools.dialogs.confirm(texts.text(tk::exit_program), texts.text(tk::exit_app_confirm),
                                         texts.text(tk::cancel), texts.text(tk::exit_confirm));
    // Only while the screen is still shown.
    if (!self || !confirmed)
        co_return;
    co_await m_windowUtils.exitApp();
}

} // namespace kds
