#pragma once

#include "core/app_export.h"

#include <QSize>
#include <QString>

namespace kds {

// The shape of a board grid's cells and the layout line debug mode logs, shared by both kitchen boards.
struct KDS_APP_EXPORT KdsGridShape
{
    double ratio = 1;
    QString line; // "网格区=WxH 屏幕=WxH 列×行=c×r ratio=x.xxx 实测可用=true"
};

// From the grid's measured size when both sides are above 0, else from the screen less 200 px of bars.
KDS_APP_EXPORT KdsGridShape kdsGridShape(double gridWidth, double gridHeight, int columns, int rows, QSize screen);

} // namespace kds
