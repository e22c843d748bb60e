#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace merrow {

// The outcome of one piece of work that several coroutines wait for: each waiter gets the same value,
// or the same failure rethrown. Copies share the outcome. One thread only.
template<typename T = void>
class SharedOutcome
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct State
    {
        std::variant<std::monostate, Stored, std::exception_ptr> value;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    SharedOutcome()
        : m_state(std::make_shared<State>())
    {
    }

    bool isDone() const { return m_state->done; }

    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const
        {
            if (auto *e = std::get_if<std::exception_ptr>(&state->value))
                std::rethrow_exception(*e);
            if constexpr (!std::is_void_v<T>)
                return std::get<Stored>(state->value);
        }
    };
    // co_await outcome.wait() gives the value or rethrows the failure.
    Awaiter wait() const { return Awaiter{m_state}; }

    template<typename... V>
    void resolve(V &&...value)
    {
        m_state->value.template emplace<1>(std::forward<V>(value)...);
        finish();
    }
    void fail(std::exception_ptr error)
    {
        m_state->value.template emplace<2>(std::move(error));
        finish();
    }

private:
    void finish()
    {
        const std::shared_ptr<State> keep = m_state; // a waiter may drop the last other copy
        keep->done = true;
        const auto waiters = std::move(keep->waiters);
        keep->waiters.clear();
        for (const auto &h : waiters)
            h.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace merrow
