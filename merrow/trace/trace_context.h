#pragma once

#include <QString>
#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

#include "merrow/core/task.h"

namespace merrow {

class Clock;

template <typename T = void> class TracedTask;

// Trace identifiers that tie together every log line of one chain of asynchronous work (one printed
// dish, for example). Everything runs on the UI thread, so "the current id" is one value that is set
// while a traced coroutine runs and put back the moment it suspends. A coroutine of type TracedTask
// remembers the id that was current when it was created and sets it again around every resumption;
// that is what carries the id across co_await.
class TraceContext
{
public:
    // "P-" + epoch milliseconds + "-" + six characters of [0-9a-z] taken from the clock's microseconds.
    static QString newId(const Clock &clock);

    // The id of the running chain, empty outside any.
    static QString currentId();

    // "[" + id + "] " + message inside a chain with a non-empty id, else the message unchanged.
    static QString decorate(const QString &message);

    // Makes id current for the lifetime of the scope, then puts the previous one back.
    class Scope
    {
    public:
        explicit Scope(QString id);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        QString m_previous;
    };

    // Runs body (a callable returning TracedTask<T>) as a new chain carrying traceId and gives its
    // result. Lines logged by the body, and by every TracedTask it awaits however deep, carry the id,
    // after any number of awaits. A plain QCoro::Task awaited inside carries it only until its own
    // first suspension: write such helpers as TracedTask when their later lines matter.
    template <typename F> static auto runAsync(QString traceId, F body) -> std::invoke_result_t<F &>;

private:
    template <typename F, typename R> static R runAsyncImpl(QString traceId, F body);
};

namespace detail {

// Obtains the awaiter of anything co_await accepts inside a QCoro::Task: QCoro's adaptors of Qt types,
// objects with operator co_await, and awaiters themselves (kept by reference: a temporary in a co_await
// expression lives until the expression completes).
template <typename A> decltype(auto) acquireAwaiter(A &&awaitable)
{
    using D = std::remove_cvref_t<A>;
    if constexpr (requires { typename QCoro::detail::awaiter_type<D>::type; }) {
        return typename QCoro::detail::awaiter_type<D>::type{awaitable};
    } else if constexpr (requires { std::forward<A>(awaitable).operator co_await(); }) {
        return std::forward<A>(awaitable).operator co_await();
    } else if constexpr (requires { operator co_await(std::forward<A>(awaitable)); }) {
        return operator co_await(std::forward<A>(awaitable));
    } else {
        return std::forward<A>(awaitable);
    }
}

// A tiny coroutine handed to an awaiter in place of the suspended coroutine: when the awaiter resumes
// it, it makes the trace id current, resumes the real coroutine and, once that suspends again or
// finishes, restores what was current before. It frees itself when done.
struct TraceTrampoline
{
    struct promise_type
    {
        TraceTrampoline get_return_object() noexcept
        {
            return TraceTrampoline{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_never final_suspend() const noexcept { return {}; }
        void return_void() noexcept { }
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

TraceTrampoline makeTraceTrampoline(std::coroutine_handle<> target, QString traceId);

template <typename Inner> struct TraceResumeAwaiter
{
    Inner inner;
    QString traceId;

    bool await_ready() { return inner.await_ready(); }

    auto await_suspend(std::coroutine_handle<> suspended)
    {
        const std::coroutine_handle<> trampoline = makeTraceTrampoline(suspended, traceId).handle;
        using R = decltype(inner.await_suspend(trampoline));
        if constexpr (std::is_void_v<R>) {
            inner.await_suspend(trampoline);
        } else if constexpr (std::is_same_v<R, bool>) {
            if (!inner.await_suspend(trampoline)) {
                trampoline.destroy(); // not suspended after all: the coroutine goes on directly
                return false;
            }
            return true;
        } else {
            return inner.await_suspend(trampoline);
        }
    }

    decltype(auto) await_resume() { return inner.await_resume(); }
};

template <typename Inner> TraceResumeAwaiter(Inner &&, QString) -> TraceResumeAwaiter<Inner>;

class TracedPromiseBase
{
public:
    // Eager like QCoro::Task: the body runs at once, in the caller's context.
    std::suspend_never initial_suspend() const noexcept { return {}; }

    struct FinalAwaiter
    {
        bool await_ready() const noexcept { return false; }
        template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> finished) noexcept
        {
            TracedPromiseBase &p = finished.promise();
            const std::coroutine_handle<> next = p.m_continuation;
            if (p.m_taskGone)
                finished.destroy(); // nobody holds the task any more, so nobody will read the result
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept { }
    };
    FinalAwaiter final_suspend() const noexcept { return {}; }

    template <typename A> auto await_transform(A &&awaitable)
    {
        using Inner = decltype(acquireAwaiter(std::forward<A>(awaitable)));
        return TraceResumeAwaiter<Inner>{acquireAwaiter(std::forward<A>(awaitable)), m_traceId};
    }

    void setContinuation(std::coroutine_handle<> c) noexcept { m_continuation = c; }
    void markTaskGone() noexcept { m_taskGone = true; }

private:
    QString m_traceId = TraceContext::currentId();
    std::coroutine_handle<> m_continuation;
    bool m_taskGone = false;
};

template <typename T> class TracedPromise final : public TracedPromiseBase
{
public:
    TracedTask<T> get_return_object() noexcept;
    void unhandled_exception() noexcept { m_value.template emplace<std::exception_ptr>(std::current_exception()); }
    template <typename U> void return_value(U &&value) { m_value.template emplace<T>(std::forward<U>(value)); }
    T takeResult()
    {
        if (auto *e = std::get_if<std::exception_ptr>(&m_value))
            std::rethrow_exception(*e);
        return std::move(std::get<T>(m_value));
    }

private:
    std::variant<std::monostate, T, std::exception_ptr> m_value;
};

template <> class TracedPromise<void> final : public TracedPromiseBase
{
public:
    TracedTask<void> get_return_object() noexcept;
    void unhandled_exception() noexcept { m_exception = std::current_exception(); }
    void return_void() noexcept { }
    void takeResult()
    {
        if (m_exception)
            std::rethrow_exception(m_exception);
    }

private:
    std::exception_ptr m_exception;
};

} // namespace detail

// A coroutine that keeps the trace id it was created under across every co_await. It starts at once
// (like QCoro::Task), can be awaited from QCoro::Task and TracedTask coroutines, and may be dropped
// unawaited: the coroutine then runs to its end and frees itself (its failure is then lost).
template <typename T> class [[nodiscard]] TracedTask
{
public:
    using promise_type = detail::TracedPromise<T>;
    using value_type = T;

    TracedTask() = default;
    explicit TracedTask(std::coroutine_handle<promise_type> h) noexcept
        : m_handle(h)
    { }
    TracedTask(TracedTask &&other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    { }
    TracedTask &operator=(TracedTask &&other) noexcept
    {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    TracedTask(const TracedTask &) = delete;
    TracedTask &operator=(const TracedTask &) = delete;
    ~TracedTask() { release(); }

    bool isReady() const noexcept { return !m_handle || m_handle.done(); }

    bool await_ready() const noexcept { return isReady(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept { m_handle.promise().setContinuation(awaiting); }
    T await_resume() { return m_handle.promise().takeResult(); }

private:
    void release() noexcept
    {
        if (!m_handle)
            return;
        if (m_handle.done())
            m_handle.destroy();
        else
            m_handle.promise().markTaskGone();
        m_handle = {};
    }

    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {
template <typename T> TracedTask<T> TracedPromise<T>::get_return_object() noexcept
{
    return TracedTask<T>{std::coroutine_handle<TracedPromise<T>>::from_promise(*this)};
}
inline TracedTask<void> TracedPromise<void>::get_return_object() noexcept
{
    return TracedTask<void>{std::coroutine_handle<TracedPromise<void>>::from_promise(*this)};
}

template <typename T> struct IsTracedTask : std::false_type
{
};
template <typename T> struct IsTracedTask<TracedTask<T>> : std::true_type
{
};
} // namespace detail

template <typename F> auto TraceContext::runAsync(QString traceId, F body) -> std::invoke_result_t<F &>
{
    using R = std::invoke_result_t<F &>;
    static_assert(detail::IsTracedTask<R>::value,
                  "the body of runAsync must return merrow::TracedTask<T>, so that its resumptions carry the id");
    return runAsyncImpl<F, R>(std::move(traceId), std::move(body));
}

// The outer coroutine keeps the body's closure alive until the body finishes; it was created under
// the caller's id, so what runs after the body (the caller's own continuation) carries the caller's id.
template <typename F, typename R> R TraceContext::runAsyncImpl(QString traceId, F body)
{
    R inner = [&] {
        Scope scope(std::move(traceId));
        return body();
    }();
    if constexpr (std::is_void_v<typename R::value_type>)
        co_await std::move(inner);
    else
        co_return co_await std::move(inner);
}

} // namespace merrow
