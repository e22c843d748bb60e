/*
 * Looks up a mode's name and description through the text key the mode maps to; the display name
 * reuses the name lookup and appends the code.
 */
#include "l10n/sys_model_type_l10n.h"

#include "l10n/kds_localizations.h"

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

} // namespace kds::SysModelTypeL10n
