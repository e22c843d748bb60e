#include "features/shared/kds_flex_wrap.h"

#include "records/kds_grid_adaptive.h"

#include <algorithm>

namespace kds {

namespace {

// A Repeater is an item among the children it makes (no size, nothing drawn): counted as a card it would
// take a column of every row.
bool isLayoutHelper(const QQuickItem *child)
{
    return child->inherits("QQuickRepeater");
}

} // namespace

KdsFlexWrap::KdsFlexWrap(QQuickItem *parent)
    : QQuickItem(parent)
{
    connect(this, &KdsFlexWrap::layoutChanged, this, &QQuickItem::polish);
}

void KdsFlexWrap::setMinItemWidth(qreal value)
{
    if (qFuzzyCompare(value, m_minItemWidth))
        return;
    m_minItemWidth = value;
    Q_EMIT layoutChanged();
}

void KdsFlexWrap::setSpacing(qreal value)
{
    if (qFuzzyCompare(value, m_spacing))
        return;
    m_spacing = value;
    Q_EMIT layoutChanged();
}

void KdsFlexWrap::setMaxColumns(int value)
{
    if (value == m_maxColumns)
        return;
    m_maxColumns = value;
    Q_EMIT layoutChanged();
}

void KdsFlexWrap::layoutChildren()
{
    QList<QQuickItem *> items;
    for (QQuickItem *child : childItems()) {
        if (child->isVisible() && !isLayoutHelper(child))
            items.append(child);
    }
    const KdsFlexWrapLayout layout =
        kdsFlexWrapLayout(width(), m_minItemWidth, m_spacing, m_maxColumns, int(items.size()));
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    int column = 0;
    for (QQuickItem *item : items) {
        if (layout.columns > 0)
            item->setWidth(layout.itemWidth);
        // A new row when the row is full (equal widths) or the next child would not fit (own widths).
        const bool wrap = layout.columns > 0 ? column == layout.columns : x > 0 && x + item->width() > width();
        if (wrap) {
            x = 0;
            y += rowHeight + m_spacing;
            rowHeight = 0;
            column = 0;
        }
        item->setPosition(QPointF(x, y));
        x += item->width() + m_spacing;
        rowHeight = std::max(rowHeight, item->height());
        ++column;
    }
    setImplicitHeight(items.isEmpty() ? 0 : y + rowHeight);
}

void KdsFlexWrap::updatePolish()
{
    layoutChildren();
}

void KdsFlexWrap::itemChange(ItemChange change, const ItemChangeData &data)
{
    if (change == ItemChildAddedChange || change == ItemChildRemovedChange)
        polish();
    QQuickItem::itemChange(change, data);
}

void KdsFlexWrap::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    if (newGeometry.width() != oldGeometry.width())
        polish();
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

} // namespace kds
