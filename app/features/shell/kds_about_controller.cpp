/*
 * Gives the about screen its texts, its contact rows and its colours. Labels are looked up in the
 * current language at each read, while the version, the contact values and the rights notice are
 * fixed for the run. The page, text and label colours all follow the one background flag of the
 * configuration, and a change there or in the language reaches the screen through changed().
 */
#include "features/shell/kds_about_controller.h"

#include "core/l10n/kds_texts.h"
#include "core/router/screen_tools.h"
#include "core/theme/app_settings.h"
#include "core/theme/row_palette.h"
#include "engine/config/kds_config_notifier.h"
#include "features/shell/about_info.h"

using namespace Qt::StringLiterals;

namespace kds {

KdsAboutController::KdsAboutController(KdsConfigNotifier &config, KdsTexts &texts, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_texts(texts)
{
    followChanges(this, &KdsAboutController::changed, m_shown, m_config, m_texts);
}

QString KdsAboutController::title() const
{
    return m_texts.current().text(tk::drawer_about_us);
}

QString KdsAboutController::systemName() const
{
    return m_texts.current().text(tk::about_system_name);
}

QString KdsAboutController::versionText()
{
    return u"V"_s + readAppVersion();
}

QVariantList KdsAboutController::rows() const
{
    const KdsLocalizations &texts = m_texts.current();
    // Builds one row with the keys "label" and "value", which the screen reads by these names.
    auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{u"label"_s, label}, {u"value"_s, value}};
    };
    return {
        row(texts.text(tk::about_website), QString::fromUtf16(KDS_ABOUT_WEBSITE)),
        row(texts.text(tk::about_address), QString::fromUtf16(KDS_ABOUT_ADDRESS)),
        row(texts.text(tk::about_phone), QString::fromUtf16(KDS_ABOUT_PHONE)),
        row(texts.text(tk::about_qq), QString::fromUtf16(KDS_ABOUT_QQ)),
    };
}

QString KdsAboutController::rightsNotice()
{
    return QString::fromUtf16(KDS_ABOUT_RIGHTS);
}

bool KdsAboutController::darkBackground() const
{
    return m_config.state().bgBlack;
}

QColor KdsAboutController::backgroundColor() const
{
    // The three colour methods branch on the same flag and must change together to stay readable:
    // black with grey200 text and grey500 labels, or grey50 with grey900 and grey600.
    return darkBackground() ? RowPalette::black() : RowPalette::grey50();
}

QColor KdsAboutController::textColor() const
{
    return darkBackground() ? RowPalette::grey200() : RowPalette::grey900();
}

QColor KdsAboutController::labelColor() const
{
    return darkBackground() ? RowPalette::grey500() : RowPalette::grey600();
}

} // namespace kds
