#pragma once

#include "core/app_export.h"

#include <QSizeF>
#include <optional>

namespace kds {

// Rows, columns and font sizes that suit a screen. The configuration takes its defaults from it.
struct KdsGridLayout
{
    int rowNum = 3;
    int columnNum = 4;
    int orderRowsNum = 4;
    int orderCloumnsNum = 5;
    int splitRowNum = 6;
    int splitColumnNum = 5;
    int baseFz = 26;
    int qtyFz = 14;
    int markFz = 15;
    int detailFz = 17;

    // The n-th number in field order (0-based), as the configuration's grid defaults index it.
    int at(int index) const;
    bool operator==(const KdsGridLayout &) const = default;
};

class KDS_APP_EXPORT KdsGridAdaptive
{
public:
    // The layout used when the screen size is unknown (also that of a 1920x1080 landscape screen).
    static KdsGridLayout unknownScreenLayout() { return KdsGridLayout{}; }
    static KdsGridLayout forSize(QSizeF logicalSize);
    static KdsGridLayout forCurrentScreen();
    // Logical size of the first window's screen (else the primary screen); nothing without a GUI.
    static std::optional<QSizeF> currentScreenSize();
};

// Width-to-height ratio of one cell of a cols x rows grid (8 px gaps between and around cells) that
// fills a box of maxWidth x maxHeight exactly.
KDS_APP_EXPORT double kdsGridAspectRatio(double maxWidth, double maxHeight, int cols, int rows);

// The equal-width wrap: how many children share a row of maxWidth (at least minItemWidth each, spacing
// apart, at most maxColumns when above 0, never more than there are children, at least 1) and the width
// each is given. An unbounded width keeps the children's own widths (columns 0).
struct KdsFlexWrapLayout
{
    int columns = 0;
    double itemWidth = 0;
};
KDS_APP_EXPORT KdsFlexWrapLayout kdsFlexWrapLayout(double maxWidth, double minItemWidth, double spacing, int maxColumns,
                                                   int children);

// The login page's narrow-screen rule.
KDS_APP_EXPORT bool isNarrow(double logicalWidth);
inline int narrowCardPadding(double logicalWidth)
{
    return isNarrow(logicalWidth) ? 16 : 32;
}
inline int narrowOuterPadding(double logicalWidth)
{
    return isNarrow(logicalWidth) ? 12 : 32;
}

} // namespace kds
