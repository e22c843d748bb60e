/*
 * Runs time by hand: a clock whose wall and monotonic times move only when told to, with timers
 * that fire from inside advanceMicros(). Each timer registers with its clock and stores its due
 * time on the monotonic scale, in microseconds. advanceMicros() steps from one due timer to the
 * next, firing each at its own time, and delivers posted Qt events in between.
 */
#include "manual_clock.h"

#include <QCoreApplication>
#include <limits>

namespace kdstest {

class ManualTimer final : public merrow::ClockTimer
{
public:
    ManualTimer(ManualClock *clock, QObject *parent)
        : merrow::ClockTimer(parent)
        , m_clock(clock)
    {
        m_clock->registerTimer(this);
    }
    ~ManualTimer() override
    {
        // Null when the clock was destroyed first.
        if (m_clock)
            m_clock->unregisterTimer(this);
    }

    void start(qint64 intervalMs) override
    {
        m_interval = intervalMs < 0 ? 0 : intervalMs;
        m_active = true;
        // Due times are absolute: 250 ms started at 1'000'000'000 is due at 1'000'250'000. A
        // restart takes a new sequence number and so goes behind timers due at the same time.
        m_dueMicros = m_clock->m_monoMicros + m_interval * 1000;
        m_sequence = ++m_clock->m_sequence;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    bool isSingleShot() const override { return m_singleShot; }
    qint64 interval() const override { return m_interval; }
    qint64 remainingMs() const override
    {
        if (!m_active)
            return -1;
        const qint64 left = m_dueMicros - m_clock->m_monoMicros;
        return left < 0 ? 0 : left / 1000;
    }

    void fire()
    {
        // State changes before the signal, so a slot can stop or restart the timer and have the
        // last word. A repeat counts from the old due time, not from now, and so does not drift.
        if (m_singleShot) {
            m_active = false;
        } else {
            // A repeating timer of interval 0 would never let time move; treat it as 1 ms.
            m_dueMicros += (m_interval > 0 ? m_interval : 1) * 1000;
            m_sequence = ++m_clock->m_sequence;
        }
        Q_EMIT timeout();
    }

    ManualClock *m_clock;
    qint64 m_interval = 0;
    qint64 m_dueMicros = 0;
    quint64 m_sequence = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

ManualClock::ManualClock()
    : ManualClock(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)))
{ }

ManualClock::ManualClock(const QDateTime &start)
{
    m_wallMicros = start.toMSecsSinceEpoch() * 1000;
    m_monoMicros = 1'000'000'000; // an arbitrary origin, far from zero
}

ManualClock::~ManualClock()
{
    for (ManualTimer *t : std::as_const(m_timers))
        t->m_clock = nullptr;
}

std::unique_ptr<merrow::ClockTimer> ManualClock::createTimer(QObject *parent)
{
    return std::make_unique<ManualTimer>(this, parent);
}

void ManualClock::registerTimer(ManualTimer *timer)
{
    m_timers.append(timer);
}

void ManualClock::unregisterTimer(ManualTimer *timer)
{
    m_timers.removeAll(timer);
}

int ManualClock::activeTimerCount() const
{
    int n = 0;
    for (const ManualTimer *t : m_timers)
        n += t->m_active ? 1 : 0;
    return n;
}

// A point on the monotonic scale, not a wait: a 250 ms timer started on a new clock gives
// 1'000'250. With no active timer, -1.
qint64 ManualClock::nextDueMs() const
{
    qint64 best = -1;
    for (const ManualTimer *t : m_timers)
        if (t->m_active && (best < 0 || t->m_dueMicros / 1000 < best))
            best = t->m_dueMicros / 1000;
    return best;
}

void ManualClock::advance(qint64 ms)
{
    advanceMicros(ms * 1000);
}

void ManualClock::advanceMicros(qint64 micros)
{
    const qint64 target = m_monoMicros + (micros < 0 ? 0 : micros);
    QCoreApplication::sendPostedEvents();
    for (;;) {
        // Picked afresh each round, since a slot may start, stop or delete timers. With a 100 ms
        // repeating timer just started, an advance of 250 ms fires at 100 and 200 and leaves it
        // due at 300.
        ManualTimer *next = nullptr;
        for (ManualTimer *t : std::as_const(m_timers)) {
            if (!t->m_active || t->m_dueMicros > target)
                continue;
            if (!next || t->m_dueMicros < next->m_dueMicros
                || (t->m_dueMicros == next->m_dueMicros && t->m_sequence < next->m_sequence))
                next = t;
        }
        if (!next)
            break;
        // Time moves to the due moment before the slot runs, so the slot sees that moment as now.
        const qint64 step = next->m_dueMicros - m_monoMicros;
        if (step > 0) {
            m_monoMicros += step;
            m_wallMicros += step;
        }
        next->fire();
        // Let deleteLater, queued connections and resumed coroutines settle before the next timer.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const qint64 rest = target - m_monoMicros;
    m_monoMicros += rest;
    m_wallMicros += rest;
    QCoreApplication::sendPostedEvents();
}

// Due times are monotonic, so a jump of the wall time neither fires nor delays a timer.
void ManualClock::setWallTime(const QDateTime &time)
{
    m_wallMicros = time.toMSecsSinceEpoch() * 1000;
}

} // namespace kdstest
