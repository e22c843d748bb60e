#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>

class QWindow;

namespace merrow {
class Clock;
}

namespace kds {

// Keeps the second tap of a double tap (a wet or gloved finger bouncing) from acting on what the first one
// brought up: while a screen arrives or leaves, and for a settle time after the screens, the dialogs or an
// action's outcome changed, the window takes no taps. A tap is refused whole: its press, its moves and its
// release, so that no control is left half pressed.
class KDS_APP_EXPORT TapGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the router")

public:
    // Longer than a double tap's second tap comes after the first.
    static constexpr qint64 kSettleMs = 300;

    explicit TapGate(merrow::Clock &clock, QObject *parent = nullptr);
    ~TapGate() override;

    // What is shown changed: no taps for the settle time from now.
    Q_INVOKABLE void hold();
    // A screen is arriving or leaving (its transition runs): no taps until it has, and the settle time after.
    Q_INVOKABLE void setMoving(bool moving);
    bool takesTaps() const;
    // Milliseconds of the clock until taps are taken again; 0 when they are now, -1 while a screen moves.
    qint64 remainingMs() const;

    // The window whose taps the gate refuses while it is shut (one at a time; none when null).
    void watch(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    merrow::Clock &m_clock;
    QPointer<QWindow> m_window;
    qint64 m_openAt = 0;
    bool m_moving = false;
    // A refused mouse press: its moves and release are refused too.
    bool m_refusingMouse = false;
    // The touch points whose press was refused.
    QSet<int> m_refusedPoints;
};

} // namespace kds
