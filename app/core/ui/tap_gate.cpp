/*
 * Decides from a monotonic deadline and a moving flag whether taps pass, and enforces it as an
 * event filter on the application that acts on one watched window. hold() and setMoving() push the
 * deadline on, and takesTaps() reads it when a press arrives. eventFilter() remembers what it
 * refused, so the rest of a refused gesture is judged by that memory and not by the clock.
 */
#include "core/ui/tap_gate.h"

#include "merrow/utils/clock.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWindow>

namespace kds {

TapGate::TapGate(merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

TapGate::~TapGate()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TapGate::hold()
{
    // The deadline never moves back: a hold at 1000 ms sets it to 1300, another at 1100 to 1400.
    m_openAt = std::max(m_openAt, m_clock.monotonicMs() + kSettleMs);
}

void TapGate::setMoving(bool moving)
{
    if (m_moving == moving)
        return;
    m_moving = moving;
    // The settle time counts from the end of the move.
    hold();
}

bool TapGate::takesTaps() const
{
    return remainingMs() == 0;
}

qint64 TapGate::remainingMs() const
{
    if (m_moving)
        return -1;
    return std::max<qint64>(0, m_openAt - m_clock.monotonicMs());
}

void TapGate::watch(QWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    m_refusingMouse = false;
    m_refusedPoints.clear();
    // On the application, not the window: the controls' overlay filters the window's presses itself (it
    // delivers them and stops them there), and an application's filters see every event before the objects'.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    app->removeEventFilter(this);
    if (m_window)
        app->installEventFilter(this);
}

bool TapGate::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // While a refused button is down, a further press is refused too, even if the gate has
        // opened since: one flag covers all buttons.
        if (!m_refusingMouse && takesTaps())
            return false;
        m_refusingMouse = true;
        event->accept();
        return true;
    case QEvent::MouseMove:
        return m_refusingMouse;
    case QEvent::MouseButtonRelease:
        if (!m_refusingMouse)
            return false;
        // buttons() holds those still down after this release, so with two held the refusal lasts
        // until the second is up.
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            m_refusingMouse = false;
        event->accept();
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (event->type() == QEvent::TouchCancel) {
            const bool refused = !m_refusedPoints.isEmpty();
            m_refusedPoints.clear();
            return refused;
        }
        const bool open = takesTaps();
        // The event is stopped only when each of its points is refused, so that a finger already
        // pressing a control keeps its moves and release.
        bool allRefused = !touch->points().isEmpty();
        for (const QEventPoint &point : touch->points()) {
            if (point.state() == QEventPoint::Pressed && !open)
                m_refusedPoints.insert(point.id());
            if (!m_refusedPoints.contains(point.id()))
                allRefused = false;
        }
        // Forgotten only after the check above, so that the release itself still counts as
        // refused.
        for (const QEventPoint &point : touch->points())
            if (point.state() == QEventPoint::Released)
                m_refusedPoints.remove(point.id());
        if (allRefused)
            event->accept();
        return allRefused;
    }
    default:
        return false;
    }
}

} // namespace kds
