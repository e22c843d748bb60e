#pragma once

#include "merrow/utils/clock.h"

#include <QObject>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace kds {

// A result that is set at most once and can be awaited by any number of coroutines, before or after
// it is set; completing it again does nothing, so every waiter sees the first value. Waiters resume
// inside complete(), in the order they started waiting. Copies share the one result.
template <typename T> class OneShot
{
public:
    OneShot()
        : d(std::make_shared<State>())
    { }

    bool isCompleted() const { return d->value.has_value(); }
    // The value once completed.
    const T &value() const { return *d->value; }

    // Sets the value and wakes every waiter; false when it was already set.
    bool complete(T value)
    {
        if (d->value)
            return false;
        d->value = std::move(value);
        const auto keep = d; // a waiter may drop the last other copy
        auto listeners = std::move(keep->listeners);
        keep->listeners.clear();
        for (auto &fn : listeners)
            fn(*keep->value);
        return true;
    }

    // Calls fn with the value once it is set (at once when it already is).
    void onComplete(std::function<void(const T &)> fn) const
    {
        if (d->value)
            fn(*d->value);
        else
            d->listeners.push_back(std::move(fn));
    }

    struct Awaiter
    {
        std::shared_ptr<typename OneShot::State> d;
        bool await_ready() const noexcept { return d->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) const
        {
            d->listeners.push_back([h](const T &) { h.resume(); });
        }
        T await_resume() const { return *d->value; }
    };
    Awaiter operator co_await() const { return Awaiter { d }; }

private:
    struct State
    {
        std::optional<T> value;
        std::vector<std::function<void(const T &)>> listeners;
    };
    std::shared_ptr<State> d;
};

// Waits for shot at most ms of clock's time: its value, or nothing when the time ran out first.
template <typename T> QCoro::Task<std::optional<T>> waitFor(OneShot<T> shot, merrow::Clock &clock, qint64 ms)
{
    if (shot.isCompleted())
        co_return shot.value();
    OneShot<std::optional<T>> race;
    merrow::ClockTimer *timer = clock.createTimer().release();
    timer->setSingleShot(true);
    QObject::connect(timer, &merrow::ClockTimer::timeout, timer, [race]() mutable { race.complete(std::nullopt); });
    shot.onComplete([race](const T &v) mutable { race.complete(v); });
    timer->start(ms);
    std::optional<T> result = co_await race;
    // The timer may be the one emitting right now: never delete it in place.
    timer->stop();
    timer->deleteLater();
    co_return result;
}

// Runs task to its end and hands its value to a OneShot, so that it can be raced against a time limit.
template <typename T> OneShot<T> shotOf(QCoro::Task<T> task)
{
    OneShot<T> shot;
    [](QCoro::Task<T> t, OneShot<T> s) -> QCoro::Task<void> { s.complete(co_await std::move(t)); }(
                                           std::move(task), shot);
    return shot;
}

} // namespace kds
