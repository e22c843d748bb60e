#pragma once

#include "app_entry.h"

#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

namespace kds {

// Where errors go that nobody awaits: work a screen starts without waiting for it. In the application
// that is the crash handler (a short notice over the screen); tests record them.
using ErrorSink = std::function<void(std::exception_ptr)>;

// Hands an error to the crash handler as an uncaught error of the guarded start-up zone.
KDS_APP_EXPORT ErrorSink crashHandlerSink();

// Lets a task run to its end without waiting for it; an exception it throws goes to the sink.
KDS_APP_EXPORT void runDetached(QCoro::Task<void> task, ErrorSink sink);

} // namespace kds
