#pragma once

// A thread of its own for work that would hold the UI thread too long (writing many rows, decoding large
// pictures, merging or redisplaying a large store): the work runs there, one job after another in the order they
// were asked for, and its value (or its exception) comes back to the asking coroutine on the thread that asked,
// through that thread's event loop. The thread runs below the UI thread's priority, so that on a PC of two cores
// the screen is not held behind it; and a job ends at its next checkpoint() when its owner goes, so that a
// shutdown waits for one bounded step, not for a whole computation.

#include "merrow/core/awaitables.h"
#include "merrow/core/thread_handover.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <exception>
#include <memory>
#include <type_traits>

namespace merrow {

// What checkpoint() throws inside a job whose owner goes: the job ends there, and nobody takes its outcome.
struct AsideStopped : std::exception
{
    const char *what() const noexcept override { return "the work aside was stopped"; }
};

class AsideThread
{
public:
    AsideThread();
    // Drops the jobs not started yet and stops the running one at its next checkpoint, then waits for it; their
    // waiters are never resumed.
    ~AsideThread();
    AsideThread(const AsideThread &) = delete;
    AsideThread &operator=(const AsideThread &) = delete;

    // Set when the owner goes: a long job looks at it between its steps and ends early.
    const std::shared_ptr<std::atomic_bool> &stopping() const { return m_stopping; }
    // Inside a job: throws AsideStopped once the job's owner goes. A long job calls it between its bounded steps
    // (a record, a picture). Anywhere else (the UI thread runs the same code for a small store) it does nothing.
    static void checkpoint();

    // Runs work() on the aside thread; the job must touch nothing that the asking thread changes meanwhile.
    // (Not a coroutine itself: GCC 12 destroys a temporary given by value to a coroutine inside co_await twice.)
    template <typename F, typename R = std::invoke_result_t<F &>> [[nodiscard]] Task<R> run(F work)
    {
        SharedOutcome<R> outcome;
        auto job = std::make_shared<F>(std::move(work));
        QObject *home = &m_home;
        startHanded(m_pool, [job, outcome, home, stopping = m_stopping]() {
            const JobScope scope(*stopping);
            // The outcome is settled on the asking thread only: it is not shared between threads.
            auto settle = std::make_shared<std::function<void(SharedOutcome<R> &)>>();
            try {
                if constexpr (std::is_void_v<R>) {
                    (*job)();
                    *settle = [](SharedOutcome<R> &o) { o.resolve(); };
                } else {
                    auto value = std::make_shared<R>((*job)());
                    *settle = [value](SharedOutcome<R> &o) { o.resolve(std::move(*value)); };
                }
            } catch (...) {
                *settle = [error = std::current_exception()](SharedOutcome<R> &o) { o.fail(error); };
            }
            QMetaObject::invokeMethod(home, handed([outcome, settle]() mutable { (*settle)(outcome); }),
                                      Qt::QueuedConnection);
        });
        return outcomeOf(std::move(outcome));
    }

    // The priority every thread of work aside takes (this one's, the release thread's): below the UI thread's.
    // Called on the thread itself; once per thread.
    static void lowerThisThread();

private:
    // While a job runs on the aside thread: its stop flag for checkpoint(), and the thread's lowered priority.
    class JobScope
    {
    public:
        explicit JobScope(const std::atomic_bool &stopping);
        ~JobScope();
        JobScope(const JobScope &) = delete;
        JobScope &operator=(const JobScope &) = delete;
    };

    // The asking coroutine is the outcome's one waiter: it takes the value, and a large one is not copied.
    template <typename R> [[nodiscard]] static Task<R> outcomeOf(SharedOutcome<R> outcome)
    {
        co_return co_await outcome.take();
    }

    QThreadPool m_pool;
    QObject m_home; // lives on the asking thread: the values come back through its event loop
    std::shared_ptr<std::atomic_bool> m_stopping = std::make_shared<std::atomic_bool>(false);
};

} // namespace merrow
