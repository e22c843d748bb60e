#pragma once

#include "core/app_export.h"

#include <QColor>

namespace kds {

// Tones of one hue, as the light colour scheme uses them: tone 0 is black, 100 white, and a tone's
// perceived lightness is its number (CIE L*). The chroma is kept where the sRGB gamut allows and
// reduced where it does not.
class KDS_APP_EXPORT TonalPalette
{
public:
    TonalPalette(double hueDegrees, double chroma)
        : m_hue(hueDegrees)
        , m_chroma(chroma)
    { }
    // The seed's hue, with the seed's chroma but never less than minChroma.
    static TonalPalette fromSeed(QRgb seed, double minChroma, double hueShift = 0, double fixedChroma = -1);

    QColor tone(double tone) const;
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

    // CIE L*C*h of an sRGB colour: {L, C, h in degrees}.
    struct Lch
    {
        double l;
        double c;
        double h;
    };
    static Lch lchOf(QRgb color);

private:
    double m_hue;
    double m_chroma;
};

// The light colour scheme built from a seed colour, in the standard roles of the toolkit's tonal scheme.
struct KDS_APP_EXPORT LightColorScheme
{
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant, outline;
    QColor error, onError;

    static LightColorScheme fromSeed(QRgb seed);
};

} // namespace kds
