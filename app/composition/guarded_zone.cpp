/*
 * Both functions that take work or an error use the one sink, so an error handed over directly and
 * one that escapes a detached task reach the crash handler under the same category.
 */
#include "composition/guarded_zone.h"

#include "merrow/crash/crash_handler.h"

namespace kds {

merrow::ErrorSink crashHandlerSink()
{
    return [](std::exception_ptr error) {
        merrow::CrashHandler::reportException(std::move(error), merrow::CrashCategory::zoneUncaught);
    };
}

void reportUncaught(std::exception_ptr error)
{
    crashHandlerSink()(std::move(error));
}

void runGuarded(merrow::Task<void> task)
{
    merrow::runDetached(std::move(task), crashHandlerSink());
}

} // namespace kds
