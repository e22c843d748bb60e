/*
 * Works out the width-to-height ratio of a board grid's cells, from the measured grid or, before
 * there is a usable size, from the screen, and writes the inputs and the result into one log line.
 */
#include "features/board_kit/cards/kds_grid_shape.h"

#include "records/kds_grid_adaptive.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

KdsGridShape kdsGridShape(double gridWidth, double gridHeight, int columns, int rows, QSize screen)
{
    // Counts below 1 are raised to 1, which keeps the divisions below away from zero.
    const int cols = std::max(1, columns);
    const int rowCount = std::max(1, rows);
    const bool usable = gridWidth > 0 && gridHeight > 0;
    KdsGridShape out;
    if (usable) {
        out.ratio = kdsGridAspectRatio(gridWidth, gridHeight, cols, rowCount);
    } else {
        // A 1280 x 800 screen with 4 columns and 2 rows gives w = (1280 - 40) / 4 = 310 and h =
        // (800 - 200 - 24) / 2 = 288, a ratio of about 1.076.
        const double w = (screen.width() - (cols + 1) * 8.0) / cols;
        const double h = (screen.height() - 200 - (rowCount + 1) * 8.0) / rowCount;
        out.ratio = w > 0 && h > 0 ? w / h : 1;
    }
    const QString size =
        usable ? QString::number(qint64(gridWidth)) + u"x"_s + QString::number(qint64(gridHeight)) : u"nullxnull"_s;
    out.line = u"网格区="_s + size + u" 屏幕="_s + QString::number(screen.width()) + u"x"_s
        + QString::number(screen.height()) + u" 列×行="_s + QString::number(cols) + u"×"_s + QString::number(rowCount)
        + u" ratio="_s + QString::number(out.ratio, 'f', 3) + u" 实测可用="_s + (usable ? u"true"_s : u"false"_s);
    return out;
}

} // namespace kds
