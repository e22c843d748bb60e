/*
 * Wraps Qt's event delivery in a catch-all that hands exceptions to CrashHandler.
 */
#include "crash_guarded_application.h"

#include "merrow/crash/crash_handler.h"

namespace merrow {

bool CrashGuardedGuiApplication::notify(QObject *receiver, QEvent *event)
{
    // The qualified call reaches the base class; an unqualified one would recurse into this
    // override.
    return deliverGuarded([&] { return QGuiApplication::notify(receiver, event); });
}

bool CrashGuardedGuiApplication::deliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (...) {
        CrashHandler::reportException(std::current_exception(), CrashCategory::platformAsync);
        return true;
    }
}

} // namespace merrow
