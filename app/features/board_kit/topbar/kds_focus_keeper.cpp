/*
 * Listens for taps in whichever window holds the field and hands the focus back once a tap is
 * over. Both setField() and the field's windowChanged signal lead to watch(), which moves the
 * event filter from the old window to the new. The filter only observes: it returns false on every
 * path, so taps still reach their targets. A tap outside the field queues afterTap(), which
 * decides about the focus.
 */
#include "features/board_kit/topbar/kds_focus_keeper.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>
#include <QTouchEvent>

namespace kds {

KdsFocusKeeper::KdsFocusKeeper(QObject *parent)
    : QObject(parent)
{ }

KdsFocusKeeper::~KdsFocusKeeper()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void KdsFocusKeeper::setField(QQuickItem *field)
{
    if (field == m_field)
        return;
    // Without this, a later window change of the old field would still move the filter.
    if (m_field)
        disconnect(m_field, nullptr, this, nullptr);
    m_field = field;
    if (m_field) {
        connect(m_field, &QQuickItem::windowChanged, this, &KdsFocusKeeper::watch);
        watch(m_field->window());
    } else {
        watch(nullptr);
    }
    Q_EMIT fieldChanged();
}

void KdsFocusKeeper::watch(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void KdsFocusKeeper::reclaim()
{
    if (m_field && m_field->isVisible() && m_field->isEnabled() && m_field->window())
        m_field->forceActiveFocus(Qt::MouseFocusReason);
}

bool KdsFocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || !m_field)
        return false;
    QPointF scenePos;
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        scenePos = static_cast<QMouseEvent *>(event)->scenePosition();
        break;
    case QEvent::TouchEnd: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->points().isEmpty())
            return false;
        scenePos = touch->points().first().scenePosition();
        break;
    }
    default:
        return false;
    }
    // contains() expects the field's own coordinates, so the scene position is mapped first.
    if (m_field->contains(m_field->mapFromScene(scenePos)))
        return false;
    // After the tap has been delivered: whatever it focused is known then.
    QTimer::singleShot(0, this, &KdsFocusKeeper::afterTap);
    return false;
}

void KdsFocusKeeper::afterTap()
{
    // The field or the window may have been destroyed while the timer was pending; both pointers
    // are then null.
    if (!m_field || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    const bool otherTextField = focused && focused != m_field && !m_field->isAncestorOf(focused)
        && (focused->flags() & QQuickItem::ItemAcceptsInputMethod);
    if (!otherTextField)
        reclaim();
    Q_EMIT tappedOutside();
}

} // namespace kds
