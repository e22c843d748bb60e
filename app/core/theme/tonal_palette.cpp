/*
 * Builds a light colour scheme from one seed colour by way of CIE L*C*h. lchOf takes the seed from
 * sRGB through linear light and XYZ to lightness, chroma and hue; fromSeed keeps the hue and
 * settles the chroma; tone goes the same way back for a chosen lightness, lowering the chroma
 * until the colour can be shown. The two directions must keep matching constants, or a colour
 * would not survive the round trip.
 */
#include "core/theme/tonal_palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kds {

namespace {

// The reference white. lchOf divides by it and linearOfLch multiplies by it, which gives neutral
// greys a chroma of practically 0.
constexpr double whiteX = 0.95047;
constexpr double whiteY = 1.0;
constexpr double whiteZ = 1.08883;

double toLinear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double fromLinear(double linear)
{
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// Cube root with a straight line near black, where the root would be too steep. The two pieces
// meet at e: k * e is 8, and (8 + 16) / 116 is about 0.2069, the cube root of e.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    const double cube = f * f * f;
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

struct Rgb
{
    double r, g, b; // linear, may lie outside 0..1
    bool inGamut() const
    {
        // Lets rounding errors at the edge of the gamut pass, so that a colour lying on it is not
        // sent through the chroma search.
        constexpr double eps = 1e-9;
        return r >= -eps && r <= 1 + eps && g >= -eps && g <= 1 + eps && b >= -eps && b <= 1 + eps;
    }
};

Rgb linearOfLch(double l, double c, double hDegrees)
{
    const double h = hDegrees * std::numbers::pi / 180.0;
    const double a = c * std::cos(h);
    const double b = c * std::sin(h);
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const double x = labFInverse(fx) * whiteX;
    const double y = labFInverse(fy) * whiteY;
    const double z = labFInverse(fz) * whiteZ;
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

QColor colorOf(const Rgb &rgb)
{
    // inGamut accepts values a hair outside 0..1, so they are clamped before the curve, and once
    // more after it against rounding.
    auto channel = [](double v) { return std::clamp(fromLinear(std::clamp(v, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(float(channel(rgb.r)), float(channel(rgb.g)), float(channel(rgb.b)));
}

} // namespace

// Only red, green and blue count; the seed's alpha is ignored.
TonalPalette::Lch TonalPalette::lchOf(QRgb color)
{
    const double r = toLinear(qRed(color) / 255.0);
    const double g = toLinear(qGreen(color) / 255.0);
    const double b = toLinear(qBlue(color) / 255.0);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / whiteX;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / whiteY;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / whiteZ;
    const double l = 116.0 * labF(y) - 16.0;
    const double a = 500.0 * (labF(x) - labF(y));
    const double bb = 200.0 * (labF(y) - labF(z));
    double h = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    // atan2 yields -180 to 180 degrees; this brings the hue to 0..360, so -90 becomes 270.
    if (h < 0)
        h += 360.0;
    return {l, std::hypot(a, bb), h};
}

TonalPalette TonalPalette::fromSeed(QRgb seed, double minChroma, double hueShift, double fixedChroma)
{
    const Lch lch = lchOf(seed);
    // A fixedChroma of 0 or more overrides both the seed's chroma and minChroma; the default of -1
    // leaves it unused.
    const double chroma = fixedChroma >= 0 ? fixedChroma : std::max(lch.c, minChroma);
    // The added 360 keeps the hue from going negative for a shift down to -360: hue 30 with shift
    // -60 gives 330.
    return TonalPalette(std::fmod(lch.h + hueShift + 360.0, 360.0), chroma);
}

QColor TonalPalette::tone(double t) const
{
    if (t <= 0)
        return QColor(0, 0, 0);
    if (t >= 100)
        return QColor(255, 255, 255);
    Rgb rgb = linearOfLch(t, m_chroma, m_hue);
    if (rgb.inGamut())
        return colorOf(rgb);
    // Largest chroma that still fits the gamut at this tone and hue.
    double low = 0;
    double high = m_chroma;
    // Each of the 30 halvings keeps low at a chroma that fits and high at one that does not; from
    // 48 the gap shrinks to under a millionth. Returning low, not high, keeps the result inside
    // the gamut.
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        if (linearOfLch(t, mid, m_hue).inGamut())
            low = mid;
        else
            high = mid;
    }
    return colorOf(linearOfLch(t, low, m_hue));
}

LightColorScheme LightColorScheme::fromSeed(QRgb seed)
{
    // Chroma floors and tones of the standard light tonal scheme.
    const TonalPalette primary = TonalPalette::fromSeed(seed, 48);
    // These three take only the hue from the seed. Their chroma is fixed, so the 0 passed as
    // minChroma has no effect.
    const TonalPalette secondary = TonalPalette::fromSeed(seed, 0, 0, 16);
    const TonalPalette neutral = TonalPalette::fromSeed(seed, 0, 0, 4);
    const TonalPalette neutralVariant = TonalPalette::fromSeed(seed, 0, 0, 8);
    LightColorScheme s;
    s.primary = primary.tone(40);
    s.onPrimary = primary.tone(100);
    s.primaryContainer = primary.tone(90);
    s.onPrimaryContainer = primary.tone(10);
    s.secondary = secondary.tone(40);
    s.onSecondary = secondary.tone(100);
    s.secondaryContainer = secondary.tone(90);
    s.onSecondaryContainer = secondary.tone(10);
    s.surface = neutral.tone(99);
    s.onSurface = neutral.tone(10);
    s.surfaceVariant = neutralVariant.tone(90);
    s.onSurfaceVariant = neutralVariant.tone(30);
    s.outline = neutralVariant.tone(50);
    // The error colours do not depend on the seed.
    s.error = QColor(0xBA, 0x1A, 0x1A);
    s.onError = QColor(255, 255, 255);
    return s;
}

} // namespace kds
