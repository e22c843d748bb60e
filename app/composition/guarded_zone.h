#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include "merrow/core/task.h"
#include <exception>

namespace kds {

// Hands an error to the crash handler as an uncaught error of the guarded start-up zone: the sink of work
// that screens start without waiting for it (a short notice over the screen once the start-up is done).
KDS_APP_EXPORT merrow::ErrorSink crashHandlerSink();

// The guarded scope of the application: work started without waiting for it (the start-up itself, a
// configuration write a screen does not wait for) runs through here, and whatever escapes it goes to the
// crash handler as zoneUncaught instead of vanishing with the detached task.
KDS_APP_EXPORT void runGuarded(merrow::Task<void> task);
// What the guarded scope does with an error that escaped.
KDS_APP_EXPORT void reportUncaught(std::exception_ptr error);

} // namespace kds
