#pragma once

#include "core/app_export.h"

#include <QColor>
#include <QList>
#include <QString>

namespace kds {

// One of the colours a user can give the screens.
struct ThemeColorPreset
{
    QString id;
    QString name;
    QRgb color;
};

// The six seed colours of the theme, in the order the colour picker shows them.
class KDS_APP_EXPORT ThemeColorPresets
{
public:
    static const QList<ThemeColorPreset> &presets();
    // The colour of the first preset with this id; the orange preset's colour for any other id.
    static QRgb colorOf(const QString &id);
    static constexpr QRgb defaultColor = 0xFFEF6C00;
};

} // namespace kds
