#pragma once

// The one task type of the toolkit and the application: QCoro's eager task, marked [[nodiscard]]. A task
// whose caller drops it runs on unobserved and its error is lost, so the compiler flags every call that
// neither awaits nor keeps the task; runDetached (awaitables.h) is the one way to let one go on its own.

#include <qcoro/qcorotask.h>

#include <utility>

namespace merrow {

template <typename T = void> class [[nodiscard]] Task : public QCoro::Task<T>
{
public:
    using QCoro::Task<T>::Task;
    // A coroutine's promise makes QCoro's task; QCoro's own adaptors return it as well.
    Task(QCoro::Task<T> &&other) noexcept
        : QCoro::Task<T>(std::move(other))
    { }
};

} // namespace merrow
