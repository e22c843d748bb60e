#pragma once

#include "records/sales_detail.h"

#include <QList>

namespace kdstest {

// Dish lines as the display state holds them (shared records).
inline QList<kds::KdsLine> toLines(const QList<kds::SalesDetail> &lines)
{
    QList<kds::KdsLine> out;
    out.reserve(lines.size());
    for (const kds::SalesDetail &line : lines)
        out.append(kds::KdsLine(line));
    return out;
}

// The records behind shared lines.
inline QList<kds::SalesDetail> valuesOf(const QList<kds::KdsLine> &lines)
{
    QList<kds::SalesDetail> out;
    out.reserve(lines.size());
    for (const kds::KdsLine &line : lines)
        out.append(*line);
    return out;
}

} // namespace kdstest
