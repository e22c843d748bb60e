#pragma once

#include "core/app_export.h"

#include <QColor>
#include <array>

namespace kds {

// A stored 32-bit ARGB value (alpha in the top byte, the form in which the settings keep a colour the user
// chose) as a colour; only the low 32 bits count.
inline QColor argbColor(qint64 argb)
{
    return QColor::fromRgba(QRgb(quint32(argb)));
}

// The colour at the given fraction of its own opacity.
inline QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// The colours of the row data that controllers hand to the screens (cards, tiles, lines, tags, buttons,
// chips): named swatches, the same whatever the theme preset, and the boards' neutral texts and surfaces in
// a light and a dark set (the dark one when the board's black background is on).
//   row.nameColor = RowPalette{config.bgBlack}.bodyText();
struct KDS_APP_EXPORT RowPalette
{
    bool dark = false;

    // Swatches by hue and tone (the 500 tone when the name gives none).
    static QColor white() { return argbColor(0xFFFFFFFF); }
    static QColor black() { return argbColor(0xFF000000); }
    static QColor grey50() { return argbColor(0xFFFAFAFA); }
    static QColor grey100() { return argbColor(0xFFF5F5F5); }
    static QColor grey200() { return argbColor(0xFFEEEEEE); }
    static QColor grey300() { return argbColor(0xFFE0E0E0); }
    static QColor grey400() { return argbColor(0xFFBDBDBD); }
    static QColor grey500() { return argbColor(0xFF9E9E9E); }
    static QColor grey600() { return argbColor(0xFF757575); }
    static QColor grey700() { return argbColor(0xFF616161); }
    static QColor grey800() { return argbColor(0xFF424242); }
    static QColor grey850() { return argbColor(0xFF303030); }
    static QColor grey900() { return argbColor(0xFF212121); }
    static QColor red50() { return argbColor(0xFFFFEBEE); }
    static QColor red100() { return argbColor(0xFFFFCDD2); }
    static QColor red() { return argbColor(0xFFF44336); }
    static QColor red600() { return argbColor(0xFFE53935); }
    static QColor red700() { return argbColor(0xFFD32F2F); }
    static QColor red800() { return argbColor(0xFFC62828); }
    static QColor red900() { return argbColor(0xFFB71C1C); }
    static QColor orange50() { return argbColor(0xFFFFF3E0); }
    static QColor orange100() { return argbColor(0xFFFFE0B2); }
    static QColor orange() { return argbColor(0xFFFF9800); }
    static QColor orange700() { return argbColor(0xFFF57C00); }
    static QColor orange800() { return argbColor(0xFFEF6C00); }
    static QColor darkOrange() { return argbColor(0xFFFF8C00); }
    static QColor deepOrange() { return argbColor(0xFFFF5722); }
    static QColor green50() { return argbColor(0xFFE8F5E9); }
    static QColor green100() { return argbColor(0xFFC8E6C9); }
    static QColor green() { return argbColor(0xFF4CAF50); }
    static QColor green600() { return argbColor(0xFF43A047); }
    static QColor green800() { return argbColor(0xFF2E7D32); }
    static QColor blue100() { return argbColor(0xFFBBDEFB); }
    static QColor blue() { return argbColor(0xFF2196F3); }
    static QColor blue700() { return argbColor(0xFF1976D2); }
    static QColor blue800() { return argbColor(0xFF1565C0); }
    static QColor lightBlue() { return argbColor(0xFF03A9F4); }
    static QColor blueGrey() { return argbColor(0xFF607D8B); }
    static QColor teal() { return argbColor(0xFF009688); }
    static QColor purple() { return argbColor(0xFF9C27B0); }
    // Text on a light ground (87 % black), and a muted text on a dark one (54 % white).
    static QColor blackText() { return QColor::fromRgbF(0, 0, 0, 0.87f); }
    static QColor whiteMuted() { return QColor::fromRgbF(1, 1, 1, 0.54f); }

    // The badges of the order channels, in each channel's own colour.
    static QColor channelWx() { return argbColor(0xFF07C160); }
    static QColor channelEl() { return argbColor(0xFF0085FF); }
    static QColor channelMt() { return argbColor(0xFFFFD100); }
    static QColor channelJd() { return argbColor(0xFFE1251B); }
    static QColor channelMb() { return argbColor(0xFFFF6A00); }
    static QColor channelAli() { return argbColor(0xFF1677FF); }
    static QColor channelScan() { return argbColor(0xFF7B61FF); }

    // The dish monitor's overdue rows, lightest at level 1 (level 3 and above is red100).
    static QColor overdueTintL1() { return argbColor(0xFFFFEEDE); }
    static QColor overdueTintL2() { return argbColor(0xFFFFE3E3); }

    // The wall board's queue cards (ground and text), used in turn.
    static QColor tvAmberCard() { return argbColor(0xFFFDF0DD); }
    static QColor tvAmberInk() { return argbColor(0xFFB67B2A); }
    static QColor tvLimeCard() { return argbColor(0xFFF3F7DA); }
    static QColor tvLimeInk() { return argbColor(0xFF769D01); }
    static QColor tvCoralCard() { return argbColor(0xFFFFE1D6); }
    static QColor tvCoralInk() { return argbColor(0xFFCA4F24); }
    // The wall board's called-number bar and the shadow of its call popup.
    static QColor tvBar() { return argbColor(0xDE000000); }
    static QColor tvPopupShadow() { return argbColor(0x42000000); }

    // The colours offered for a timeout level, in the order the sheet shows them. Numbers, as stored.
    static constexpr std::array<QRgb, 10> timeoutSwatches = {
        0xFFFF8C00, 0xFFE53935, 0xFFB71C1C, 0xFFF44336, 0xFFFF9800,
        0xFFFFEB3B, 0xFF4CAF50, 0xFF2196F3, 0xFF9C27B0, 0xFF000000,
    };
    // The colours offered by the wall board's settings, in the order the picker shows them.
    static constexpr std::array<QRgb, 20> tvSwatches = {
        0xFF000000, 0xFF424242, 0xFFFFFFFF, 0xDD000000, 0xFFFF9800, 0xFFFF5722, 0xFFE91E63,
        0xFF9C27B0, 0xFF2196F3, 0xFF03A9F4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39,
        0xFFFFEB3B, 0xFFFFC107, 0xFF795548, 0xFF607D8B, 0xFF1D93CA, 0xFFB67B2A,
    };

    // Light or dark, as the board's background asks.
    QColor bodyText() const { return dark ? white() : blackText(); }
    QColor secondaryText() const { return dark ? withOpacity(white(), 0.70) : grey700(); }
    QColor tertiaryText() const { return dark ? whiteMuted() : grey600(); }
    QColor mutedIcon() const { return dark ? whiteMuted() : grey500(); }
    QColor barBg() const { return dark ? grey900() : white(); }
    QColor chipBg() const { return dark ? grey800() : grey200(); }
    QColor cardBg() const { return dark ? grey850() : white(); }
    QColor lineBg() const { return dark ? grey850() : grey50(); }
    QColor actionRowBg() const { return dark ? grey850() : grey100(); }
    QColor waitChipBg() const { return dark ? grey800() : grey100(); }
    QColor selectedBg() const { return dark ? grey800() : orange50(); }
    QColor selectedOverdueBg() const { return dark ? red900() : red50(); }
    QColor overdueRowBg() const { return dark ? withOpacity(red(), 0.22) : red50(); }
    QColor fieldOutline() const { return dark ? grey600() : grey400(); }
    QColor pageBg() const { return dark ? black() : grey200(); }
};

} // namespace kds
