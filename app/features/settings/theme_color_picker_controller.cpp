/*
 * Builds the swatch list from the colour presets and the theme id the settings hold, and turns a
 * tap into a write of that id. No selection is kept here: each read compares the presets with the
 * settings' current state, so a tap moves the mark only through the settings and their changed
 * signal.
 */
#include "features/settings/theme_color_picker_controller.h"

#include "core/theme/app_settings.h"
#include "core/theme/theme_color_presets.h"

#include <QColor>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kds {

ThemeColorPickerController::ThemeColorPickerController(SettingsNotifier &settings, merrow::ErrorSink errors,
                                                       QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_errors(std::move(errors))
{
    connect(&m_settings, &SettingsNotifier::changed, this, &ThemeColorPickerController::changed);
}

int ThemeColorPickerController::selectedIndex() const
{
    const QList<ThemeColorPreset> &presets = ThemeColorPresets::presets();
    for (int i = 0; i < presets.size(); ++i) {
        if (presets.at(i).id == m_settings.state().themeColorId)
            return i;
    }
    return -1;
}

QVariantList ThemeColorPickerController::swatches() const
{
    QVariantList list;
    // Looked up once for the whole list; at -1 it equals no i, so no swatch is selected.
    const int selected = selectedIndex();
    const QList<ThemeColorPreset> &presets = ThemeColorPresets::presets();
    for (int i = 0; i < presets.size(); ++i) {
        const ThemeColorPreset &p = presets.at(i);
        list.append(QVariantMap{{u"id"_s, p.id},
                                {u"name"_s, p.name},
                                {u"color"_s, QColor::fromRgba(p.color)},
                                {u"selected"_s, i == selected}});
    }
    return list;
}

void ThemeColorPickerController::choose(int index)
{
    const QList<ThemeColorPreset> &presets = ThemeColorPresets::presets();
    // An index outside the list is dropped here, since at() needs a valid one.
    if (index < 0 || index >= presets.size())
        return;
    // Not awaited: choose returns at once, and what the write throws goes to m_errors.
    merrow::runDetached(m_settings.setThemeColorId(presets.at(index).id), m_errors);
}

} // namespace kds
