/*
 * Builds coroutine waits and delayed callbacks on createTimer(), and implements the real clock
 * over QTimer and std::chrono. sleep() and singleShot() reach their timer only through that
 * virtual call, so a clock with virtual time drives both unchanged. Wall time comes from
 * system_clock and can jump when the system time is set, while monotonicMs() reads steady_clock
 * and suits measuring durations.
 */
#include "clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <qcoro/qcorosignal.h>

namespace merrow {

QDateTime Clock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

merrow::Task<void> Clock::sleep(qint64 ms)
{
    std::unique_ptr<ClockTimer> timer = createTimer();
    timer->setSingleShot(true);
    timer->start(ms < 0 ? 0 : ms);
    co_await qCoro(timer.get(), &ClockTimer::timeout);
}

void Clock::singleShot(qint64 ms, QObject *context, std::function<void()> fn)
{
    // Released because the wait outlives this call: the timer deletes itself after firing, or
    // earlier when context is destroyed.
    ClockTimer *timer = createTimer().release();
    timer->setSingleShot(true);
    QPointer<QObject> guard(context);
    // A null guard alone can't tell a destroyed context from one never given; fn must still run in
    // the second case.
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, guard, hasContext, fn = std::move(fn)]() {
        timer->deleteLater();
        if (hasContext && !guard)
            return;
        fn();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [timer]() {
            timer->stop();
            timer->deleteLater();
        });
    timer->start(ms < 0 ? 0 : ms);
}

namespace {

class QtClockTimer final : public ClockTimer
{
public:
    explicit QtClockTimer(QObject *parent)
        : ClockTimer(parent)
    {
        // Qt's default coarse timers may be off by about 5%, which is 50 ms on a 1 s wait.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(qint64 intervalMs) override { m_timer.start(std::chrono::milliseconds(intervalMs)); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    bool isSingleShot() const override { return m_timer.isSingleShot(); }
    qint64 interval() const override { return m_timer.interval(); }
    qint64 remainingMs() const override { return m_timer.remainingTime(); }

private:
    QTimer m_timer;
};

} // namespace

qint64 SystemClock::nowMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 SystemClock::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<ClockTimer> SystemClock::createTimer(QObject *parent)
{
    return std::make_unique<QtClockTimer>(parent);
}

SystemClock &SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}

} // namespace merrow
