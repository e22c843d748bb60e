#pragma once

#include "merrow/utils/clock.h"

#include <QList>

namespace kdstest {

class ManualTimer;

// Virtual time for tests. Nothing moves until advance() is called; advance fires every timer that
// falls due, in order of due time (ties in order of starting), and lets each timer's handlers run
// before time moves on.
class ManualClock final : public merrow::Clock
{
public:
    // Starts at 2026-12-14 09:30:00.000000 local time unless told otherwise.
    ManualClock();
    explicit ManualClock(const QDateTime &start);
    ~ManualClock() override;

    qint64 nowMicros() const override { return m_wallMicros; }
    qint64 monotonicMs() const override { return m_monoMicros / 1000; }
    std::unique_ptr<merrow::ClockTimer> createTimer(QObject *parent = nullptr) override;

    // Moves time forward, firing due timers on the way.
    void advance(qint64 ms);
    void advanceMicros(qint64 micros);
    // Fires whatever is due now (zero-length timers) without moving time.
    void runDue() { advanceMicros(0); }
    // Sets the wall time (a jump); monotonic time and timers are not affected.
    void setWallTime(const QDateTime &time);
    void setWallMicros(qint64 micros) { m_wallMicros = micros; }

    int activeTimerCount() const;
    // Due time (monotonic ms) of the earliest active timer, -1 when none.
    qint64 nextDueMs() const;

private:
    friend class ManualTimer;
    void registerTimer(ManualTimer *timer);
    void unregisterTimer(ManualTimer *timer);

    qint64 m_wallMicros = 0;
    qint64 m_monoMicros = 0;
    quint64 m_sequence = 0;
    QList<ManualTimer *> m_timers;
};

} // namespace kdstest
