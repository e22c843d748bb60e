/*
 * Turns screen or container dimensions into grid settings: row and column counts, font sizes, cell
 * proportions and wrapped column widths. The screen path first looks for a usable screen size,
 * then maps it through height classes and width thresholds, or takes the unknown-screen layout
 * when there is none. The remaining functions are independent calculations on the sizes passed in,
 * and nothing here keeps state between calls.
 */
#include "records/kds_grid_adaptive.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace kds {

int KdsGridLayout::at(int index) const
{
    // The order here defines what each index means, so reordering changes every caller's result;
    // index must be 0 to 9.
    const int values[] = {rowNum,         columnNum, orderRowsNum, orderCloumnsNum, splitRowNum,
                          splitColumnNum, baseFz,    qtyFz,        markFz,          detailFz};
    return values[index];
}

KdsGridLayout KdsGridAdaptive::forSize(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const bool portrait = h > w;
    // Height alone picks the class, and a bound belongs to the class above: 900 gives 1. For 1080
    // x 1920 the class is 3, and portrait lowers 4 columns to 3 and 7 split columns to 6.
    const int cls = h < 900 ? 0 : h < 1300 ? 1 : h < 1800 ? 2 : 3;

    static constexpr int rows[] = {2, 3, 4, 5};
    static constexpr int orderRows[] = {3, 4, 5, 6};
    static constexpr int orderCols[] = {4, 5, 6, 7};
    static constexpr int splitRows[] = {4, 6, 7, 8};
    static constexpr int splitCols[] = {4, 5, 6, 7};
    static constexpr int baseFz[] = {24, 26, 28, 30};
    static constexpr int qtyFz[] = {13, 14, 15, 16};
    static constexpr int markFz[] = {14, 15, 16, 17};
    static constexpr int detailFz[] = {16, 17, 18, 19};

    const auto portraitLowered = [portrait](int n) { return portrait && n > 3 ? n - 1 : n; };

    KdsGridLayout s;
    s.rowNum = rows[cls];
    s.columnNum = portraitLowered(w < 1000 ? 3 : w < 2200 ? 4 : w < 3200 ? 5 : 6);
    s.orderRowsNum = orderRows[cls];
    s.orderCloumnsNum = orderCols[cls];
    s.splitRowNum = splitRows[cls];
    s.splitColumnNum = w < 1000 ? 3 : portraitLowered(splitCols[cls]);
    s.baseFz = baseFz[cls];
    s.qtyFz = qtyFz[cls];
    s.markFz = markFz[cls];
    s.detailFz = detailFz[cls];
    return s;
}

std::optional<QSizeF> KdsGridAdaptive::currentScreenSize()
{
    // Screens and windows exist only under a QGuiApplication; a core-only process or none at all
    // yields nullopt.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    QScreen *screen = nullptr;
    const auto windows = QGuiApplication::topLevelWindows();
    if (!windows.isEmpty())
        screen = windows.first()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // QScreen reports logical (device-independent) pixels already.
    const QSizeF size = screen->size();
    if (size.width() > 0 && size.height() > 0)
        return size;
    return std::nullopt;
}

KdsGridLayout KdsGridAdaptive::forCurrentScreen()
{
    const auto size = currentScreenSize();
    return size ? forSize(*size) : unknownScreenLayout();
}

double kdsGridAspectRatio(double maxWidth, double maxHeight, int cols, int rows)
{
    cols = cols < 1 ? 1 : cols;
    rows = rows < 1 ? 1 : rows;
    if (!std::isfinite(maxWidth) || !std::isfinite(maxHeight) || maxWidth <= 0 || maxHeight <= 0)
        return 1;
    // Gaps of 8 surround the cells as well as separate them, hence cols + 1: width 1000 with 4
    // columns leaves (1000 - 40) / 4 = 240.
    const double cellWidth = (maxWidth - (cols + 1) * 8.0) / cols;
    if (cellWidth <= 0)
        return 1;
    const double cellHeight = (maxHeight - (rows + 1) * 8.0) / rows;
    return cellHeight > 0 ? cellWidth / cellHeight : 1;
}

KdsFlexWrapLayout kdsFlexWrapLayout(double maxWidth, double minItemWidth, double spacing, int maxColumns, int children)
{
    if (!std::isfinite(maxWidth))
        return {};
    const double step = minItemWidth + spacing;
    // Every caller passes a positive minimum width; a step of 0 or less puts every child in one row.
    int columns = step > 0 ? int(std::floor((maxWidth + spacing) / step)) : children;
    if (maxColumns > 0)
        columns = std::min(columns, maxColumns);
    // Never more columns than children, yet at least one, which also keeps the division below
    // valid for zero children.
    columns = std::max(1, std::min(columns, children));
    return {columns, (maxWidth - (columns - 1) * spacing) / columns};
}

bool isNarrow(double logicalWidth)
{
    return !std::isnan(logicalWidth) && logicalWidth < 520;
}

} // namespace kds
