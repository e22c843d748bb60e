#pragma once

#include "merrow/core/task.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace merrow {

// A timer driven by a Clock: real time in production, virtual time in tests.
class ClockTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ClockTimer() override = default;

    virtual void start(qint64 intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isSingleShot() const = 0;
    virtual qint64 interval() const = 0;
    // Milliseconds until the next timeout, -1 when inactive.
    virtual qint64 remainingMs() const = 0;

Q_SIGNALS:
    void timeout();
};

// The one source of time. Every wait, timer and time stamp goes through it, so that tests can
// drive durations (heartbeats, back-off, guards) without sleeping.
class Clock
{
public:
    virtual ~Clock() = default;

    // Wall time in microseconds since the epoch (UTC).
    virtual qint64 nowMicros() const = 0;
    // Monotonic milliseconds since an arbitrary origin; never goes back.
    virtual qint64 monotonicMs() const = 0;
    virtual std::unique_ptr<ClockTimer> createTimer(QObject *parent = nullptr) = 0;

    qint64 nowMs() const { return nowMicros() / 1000; }
    // Local wall time.
    QDateTime now() const;

    // Suspends the calling coroutine for ms milliseconds of this clock's time.
    merrow::Task<void> sleep(qint64 ms);

    // Calls fn once after ms milliseconds unless context is gone by then.
    void singleShot(qint64 ms, QObject *context, std::function<void()> fn);
};

// Real time through QDateTime/std::chrono and QTimer.
class SystemClock final : public Clock
{
public:
    qint64 nowMicros() const override;
    qint64 monotonicMs() const override;
    std::unique_ptr<ClockTimer> createTimer(QObject *parent = nullptr) override;

    // The process-wide real clock, for code that is wired without an injected clock.
    static SystemClock &instance();
};

} // namespace merrow
