#include "core/ui/detached.h"

#include "merrow/crash/crash_handler.h"

namespace kds {

namespace {
QCoro::Task<void> guarded(QCoro::Task<void> task, ErrorSink sink)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (sink)
            sink(std::current_exception());
    }
}
} // namespace

ErrorSink crashHandlerSink()
{
    return [](std::exception_ptr error) {
        merrow::CrashHandler::reportException(std::move(error), merrow::CrashCategory::zoneUncaught);
    };
}

void runDetached(QCoro::Task<void> task, ErrorSink sink)
{
    // The returned task is dropped on purpose: it keeps running and frees itself when done.
    guarded(std::move(task), std::move(sink));
}

} // namespace kds
