#pragma once

#include "core/app_export.h"

#include <QQuickItem>

namespace kds {

// A wrap that gives all its children the same width, as many per row as fit (kdsFlexWrapLayout), rows
// spacing apart, from the leading edge. Its implicit height is that of the rows.
class KDS_APP_EXPORT KdsFlexWrap : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal minItemWidth READ minItemWidth WRITE setMinItemWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY layoutChanged)
    // 0: no limit.
    Q_PROPERTY(int maxColumns READ maxColumns WRITE setMaxColumns NOTIFY layoutChanged)

public:
    explicit KdsFlexWrap(QQuickItem *parent = nullptr);

    qreal minItemWidth() const { return m_minItemWidth; }
    void setMinItemWidth(qreal value);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal value);
    int maxColumns() const { return m_maxColumns; }
    void setMaxColumns(int value);

    // Places the visible children now (also what the next polish does).
    void layoutChildren();

Q_SIGNALS:
    void layoutChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    qreal m_minItemWidth = 100;
    qreal m_spacing = 0;
    int m_maxColumns = 0;
};

} // namespace kds
