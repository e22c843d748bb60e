/*
 * Gives a mode's display texts and icon. Name and description are looked up by the mode's key in
 * the localizations passed in, so they follow that object's language, while the code in brackets
 * and the icon name do not.
 */
#include "records/sys_model_type_l10n.h"

#include "core/l10n/kds_localizations.h"

namespace kds::SysModelTypeL10n {

QString nameOf(SysModelType mode, const KdsLocalizations &texts)
{
    return texts.text(QStringView(sysModelNameKey(mode)));
}

QString descOf(SysModelType mode, const KdsLocalizations &texts)
{
    return texts.text(QStringView(sysModelDescKey(mode)));
}

QString displayNameOf(SysModelType mode, const KdsLocalizations &texts)
{
    return nameOf(mode, texts) + u'(' + toCode(mode) + u')';
}

QString iconOf(SysModelType mode)
{
    switch (mode) {
    case SysModelType::tn:
        return QStringLiteral("confirmation_number");
    case SysModelType::tv:
        return QStringLiteral("campaign");
    case SysModelType::kqd:
        return QStringLiteral("person_add");
    case SysModelType::kdm:
        return QStringLiteral("restaurant_menu");
    case SysModelType::ksm:
        return QStringLiteral("manage_accounts");
    // Modes without a case of their own, including ones added later, get the kitchen icon.
    default:
        return QStringLiteral("kitchen");
    }
}

} // namespace kds::SysModelTypeL10n
