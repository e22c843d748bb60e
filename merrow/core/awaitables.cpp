#include "merrow/core/awaitables.h"

#include "merrow/core/exception_text.h"
#include "merrow/log/log_service.h"

namespace merrow {

namespace {
merrow::Task<void> guarded(merrow::Task<void> task, ErrorSink sink)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (sink)
            sink(std::current_exception());
    }
}
} // namespace

void runDetached(merrow::Task<void> task, ErrorSink sink)
{
    // The returned task is dropped on purpose: it keeps running and frees itself when done.
    (void)guarded(std::move(task), std::move(sink));
}

ErrorSink logErrors(QString where)
{
    return [where = std::move(where)](std::exception_ptr error) {
        LogService::instance().error(where + QStringLiteral(": ") + exceptionText(error));
    };
}

} // namespace merrow
