#pragma once

#include <QList>
#include <algorithm>

namespace kdsbench {

// The first frame of a series is given apart: it meets content and code paths the window has not drawn yet
// (new glyphs, first bindings), which the frames after it do not pay again.
struct Figures
{
    double first = 0;
    double median = 0;
    double worst = 0;
};

// The figures of a series of frame times in milliseconds (at least two).
inline Figures figuresOf(QList<double> ms)
{
    const double first = ms.takeFirst();
    std::sort(ms.begin(), ms.end());
    return {first, ms.at(ms.size() / 2), ms.last()};
}

} // namespace kdsbench
