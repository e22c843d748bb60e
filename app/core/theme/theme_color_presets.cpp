/*
 * Looks a theme colour up by its id, by a linear search through one fixed list.
 */
#include "core/theme/theme_color_presets.h"

using namespace Qt::StringLiterals;

namespace kds {

const QList<ThemeColorPreset> &ThemeColorPresets::presets()
{
    // Built on the first call and then shared by reference. The orange entry repeats defaultColor,
    // so change both together.
    static const QList<ThemeColorPreset> list = {
        {u"orange"_s, u"暖橙"_s, 0xFFEF6C00}, {u"blue"_s, u"商务蓝"_s, 0xFF1565C0}, {u"teal"_s, u"青碧"_s, 0xFF00897B},
        {u"purple"_s, u"雅紫"_s, 0xFF6A1B9A}, {u"red"_s, u"中国红"_s, 0xFFC62828},  {u"green"_s, u"森绿"_s, 0xFF2E7D32},
    };
    return list;
}

QRgb ThemeColorPresets::colorOf(const QString &id)
{
    for (const ThemeColorPreset &preset : presets()) {
        if (preset.id == id)
            return preset.color;
    }
    return defaultColor;
}

} // namespace kds
