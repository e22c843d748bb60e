/*
 * Sends uncaught exceptions and the failures of detached tasks to one crash sink.
 */
#include "guarded_zone.h"

#include "core/ui/detached.h"

namespace kds {

void reportUncaught(std::exception_ptr error)
{
    crashHandlerSink()(std::move(error));
}

void runGuarded(QCoro::Task<void> task)
{
    runDetached(std::move(task), crashHandlerSink());
}

} // namespace kds
