#pragma once

// The one way a test runs a task: to its end on the real event loop with a time limit, to its end on the
// manual clock while virtual time moves on, or started now and looked at later.
#include "manual_clock.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"

#include "merrow/core/task.h"
#include <QEventLoop>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>

namespace kdstest {

// Thrown after the test was marked failed because a task did not finish in time; it derives from no
// standard exception so that failureOf() and catch-alls for the task's own errors let it through.
struct AwaitTimeout
{
};

// How the manual clock moves while a task runs: stepMs of virtual time after each real pause of pauseMs
// (so that sockets and processes can answer), up to limitMs of virtual time.
struct Pace
{
    qint64 stepMs = 250;
    qint64 limitMs = 120000;
    int pauseMs = 2;
};

namespace awaitdetail {

template <typename T> struct Outcome
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

// Quits the loop that waits for the outcome, if one does.
void wake(QEventLoop *loop);
// Runs the event loop until done or limitMs of real time; on time out marks the test failed and throws.
void runUntil(bool &done, QEventLoop *&loop, int limitMs, std::source_location where);
// Marks the test failed at where and throws AwaitTimeout.
[[noreturn]] void failAwait(const QString &what, std::source_location where);

// Starts the task and records its value or error into a shared outcome, which outlives a wait that gave up.
template <typename T> std::shared_ptr<Outcome<T>> begin(merrow::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    auto record = [](merrow::Task<T> t, std::shared_ptr<Outcome<T>> o) -> merrow::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
            } else {
                o->value.emplace(co_await std::move(t));
            }
        } catch (...) {
            o->error = std::current_exception();
        }
        o->done = true;
        wake(o->loop);
    };
    // The outcome holds the task's error; the sink sees only a fault of the recording itself.
    merrow::runDetached(record(std::move(task), outcome), [](std::exception_ptr) { std::terminate(); });
    return outcome;
}

template <typename T> T take(Outcome<T> &outcome)
{
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace awaitdetail

// Until done() holds: a real pause of pauseMs, then step() while done() still does not hold. After maxSteps
// steps the test is marked failed and AwaitTimeout thrown.
void driveUntil(const std::function<bool()> &done, const std::function<void()> &step, int maxSteps, int pauseMs,
                std::source_location where = std::source_location::current());

// Runs a task to its end, calling step between short real pauses: for a rig that moves virtual time its
// own way. A task still running after maxSteps steps fails the test.
template <typename T>
T driveTask(merrow::Task<T> task, const std::function<void()> &step, int maxSteps, int pauseMs,
            std::source_location where = std::source_location::current())
{
    auto outcome = awaitdetail::begin(std::move(task));
    driveUntil([&outcome] { return outcome->done; }, step, maxSteps, pauseMs, where);
    return awaitdetail::take(*outcome);
}

// Real time a task may take before the test fails; generous, since only a fault reaches it.
inline constexpr int kAwaitLimitMs = 60000;

// Runs the event loop until the task has finished (virtual time stands still) and gives its value; an
// exception of the task reaches the caller. A task still running after limitMs fails the test.
template <typename T>
T awaitTask(merrow::Task<T> task, int limitMs = kAwaitLimitMs,
            std::source_location where = std::source_location::current())
{
    auto outcome = awaitdetail::begin(std::move(task));
    if (!outcome->done)
        awaitdetail::runUntil(outcome->done, outcome->loop, limitMs, where);
    return awaitdetail::take(*outcome);
}

// Runs a task to its end, moving the manual clock forward by pace while it waits; between steps real time
// passes too, so that sockets and processes can answer. A task still running at pace.limitMs fails the test.
template <typename T>
T finishTask(ManualClock &clock, merrow::Task<T> task, Pace pace = {},
             std::source_location where = std::source_location::current())
{
    return driveTask(
        std::move(task), [&clock, &pace] { clock.advance(pace.stepMs); },
        int((pace.limitMs + pace.stepMs - 1) / pace.stepMs), pace.pauseMs, where);
}

// The message of a task's failure, empty when it succeeded.
template <typename T>
QString failureOf(merrow::Task<T> task, std::source_location where = std::source_location::current())
{
    try {
        awaitTask(std::move(task), kAwaitLimitMs, where);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Marks the test failed with the error a started task ended with.
void failOnError(std::exception_ptr error);

// Starts a task and gives its value once there, for a test that looks at it later (QTRY_VERIFY on
// isCompleted()); an error of the task fails the test and leaves the shot unset.
template <typename T> merrow::OneShot<T> shot(merrow::Task<T> task)
{
    return merrow::shotOf(std::move(task), &failOnError);
}

// The same for a task without a value: the shot holds true once it has finished.
inline merrow::OneShot<bool> shot(merrow::Task<void> task)
{
    return shot([](merrow::Task<void> t) -> merrow::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)));
}

} // namespace kdstest
