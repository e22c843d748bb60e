#pragma once

// The awaitables of the toolkit and the application, in one place: a shared outcome that many coroutines
// wait for, its value-only form OneShot, a time-limited wait on the injected clock, and the one way to
// let a task run without awaiting it (runDetached, which always hands its error to a sink).

#include "merrow/utils/clock.h"

#include "merrow/core/task.h"
#include <QObject>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace merrow {

// The outcome of one piece of work that several coroutines wait for: each waiter gets the same value, or
// the same failure rethrown. It is settled at most once: a later resolve or fail does nothing, so every
// waiter sees the first outcome. Waiters resume inside the call that settles it, in the order they started
// waiting. Copies share the outcome. One thread only.
template <typename T = void> class SharedOutcome
{
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

private:
    struct State
    {
        std::variant<std::monostate, Stored, std::exception_ptr> value;
        bool done = false;
        std::vector<std::function<void()>> listeners;
    };

public:
    SharedOutcome()
        : m_state(std::make_shared<State>())
    { }

    bool isDone() const { return m_state->done; }
    bool hasFailed() const { return std::holds_alternative<std::exception_ptr>(m_state->value); }
    // The value once resolved.
    const Stored &value() const { return std::get<Stored>(m_state->value); }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool moveOut = false; // the value is moved to the waiter rather than copied
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            state->listeners.push_back([h] { h.resume(); });
        }
        T await_resume() const
        {
            if (auto *e = std::get_if<std::exception_ptr>(&state->value))
                std::rethrow_exception(*e);
            if constexpr (!std::is_void_v<T>) {
                if (moveOut)
                    return std::move(std::get<Stored>(state->value));
                return std::get<Stored>(state->value);
            }
        }
    };
    // co_await outcome.wait() gives the value or rethrows the failure.
    Awaiter wait() const { return Awaiter{m_state}; }
    // The same for the one waiter of an outcome: the value is moved to it, so that what it lets go is not kept
    // (and later freed) by the outcome. Nothing else may read the value afterwards.
    Awaiter take() const { return Awaiter{m_state, true}; }
    Awaiter operator co_await() const { return wait(); }

    // Calls fn once the outcome is settled (at once when it already is).
    void onDone(std::function<void()> fn) const
    {
        if (m_state->done)
            fn();
        else
            m_state->listeners.push_back(std::move(fn));
    }

    // False when the outcome was already settled.
    template <typename... V> bool resolve(V &&...value)
    {
        if (m_state->done)
            return false;
        m_state->value.template emplace<1>(std::forward<V>(value)...);
        finish();
        return true;
    }
    bool fail(std::exception_ptr error)
    {
        if (m_state->done)
            return false;
        m_state->value.template emplace<2>(std::move(error));
        finish();
        return true;
    }

private:
    void finish()
    {
        const std::shared_ptr<State> keep = m_state; // a waiter may drop the last other copy
        keep->done = true;
        const auto listeners = std::move(keep->listeners);
        keep->listeners.clear();
        for (const auto &fn : listeners)
            fn();
    }

    std::shared_ptr<State> m_state;
};

// A result that is set at most once and never fails: a SharedOutcome under the names its callers use
// (complete, isCompleted, onComplete). co_await gives the value.
template <typename T> class OneShot
{
public:
    bool isCompleted() const { return m_outcome.isDone(); }
    // The value once completed.
    const T &value() const { return m_outcome.value(); }

    // Sets the value and wakes every waiter; false when it was already set.
    bool complete(T value) { return m_outcome.resolve(std::move(value)); }

    // Calls fn with the value once it is set (at once when it already is).
    void onComplete(std::function<void(const T &)> fn) const
    {
        m_outcome.onDone([outcome = m_outcome, fn = std::move(fn)] { fn(outcome.value()); });
    }

    auto operator co_await() const { return m_outcome.wait(); }

private:
    SharedOutcome<T> m_outcome;
};

// Where errors go that nobody awaits. In the application that is the crash handler (a short notice over
// the screen); services that must stay silent log them; tests record them.
using ErrorSink = std::function<void(std::exception_ptr)>;

// Lets a task run to its end without waiting for it; an exception it throws goes to the sink. The only way
// to drop a task: a task dropped anywhere else would lose its error.
void runDetached(merrow::Task<void> task, ErrorSink sink);

namespace detail {
template <typename T> [[nodiscard]] merrow::Task<void> discarded(merrow::Task<T> task)
{
    (void)co_await std::move(task);
}
} // namespace detail

// The same for a task whose value nobody reads.
template <typename T>
requires(!std::is_void_v<T>) void runDetached(merrow::Task<T> task, ErrorSink sink)
{
    runDetached(detail::discarded(std::move(task)), std::move(sink));
}

// The sink of a service's own background work, which handles its expected failures itself: whatever still
// escapes is a fault, written to the toolkit log as an error line "<where>: <error>".
ErrorSink logErrors(QString where);

// Waits for shot at most ms of clock's time: its value, or nothing when the time ran out first.
template <typename T> [[nodiscard]] merrow::Task<std::optional<T>> waitFor(OneShot<T> shot, Clock &clock, qint64 ms)
{
    if (shot.isCompleted())
        co_return shot.value();
    OneShot<std::optional<T>> race;
    ClockTimer *timer = clock.createTimer().release();
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [race]() mutable { race.complete(std::nullopt); });
    shot.onComplete([race](const T &v) mutable { race.complete(v); });
    timer->start(ms);
    std::optional<T> result = co_await race;
    // The timer may be the one emitting right now: never delete it in place.
    timer->stop();
    timer->deleteLater();
    co_return result;
}

// Runs task to its end and hands its value to a OneShot, so that it can be raced against a time limit. An
// error of the task goes to the sink and leaves the shot unset.
template <typename T> [[nodiscard]] OneShot<T> shotOf(merrow::Task<T> task, ErrorSink sink)
{
    OneShot<T> shot;
    runDetached([](merrow::Task<T> t,
                   OneShot<T> s) -> merrow::Task<void> { s.complete(co_await std::move(t)); }(std::move(task), shot),
                std::move(sink));
    return shot;
}

} // namespace merrow
