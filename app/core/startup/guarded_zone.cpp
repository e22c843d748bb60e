#include "guarded_zone.h"

#include "merrow/crash/crash_handler.h"

namespace kds {

namespace {
QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaught(std::current_exception());
    }
}
} // namespace

void reportUncaught(std::exception_ptr error)
{
    merrow::CrashHandler::reportException(error, merrow::CrashCategory::zoneUncaught);
}

void runGuarded(QCoro::Task<void> task)
{
    guarded(std::move(task)); // detached: the frame frees itself when it ends
}

} // namespace kds
