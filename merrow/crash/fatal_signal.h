#pragma once

#include "merrow/utils/json.h"

#include <QString>

namespace merrow {

// The last words of a process ended by a fatal signal (a bad memory access, an abort from the allocator's
// own checks) or, on Windows, by a structured exception that nothing handled: the crash files, a line in the
// daily log and one more failed start, as the crash handler leaves for the failures it can catch. At that
// moment only the system's plain file calls are safe, so everything is prepared beforehand (prepare, again
// whenever a part changes; last_words.h) and the crash only formats its time and writes the prepared bytes;
// then the signal or exception takes its previous course.
class FatalSignal
{
public:
    struct Record
    {
        QString crashDir; // crash_<id>.json and crash.log go here; nothing is written without it
        QString countFile; // crash_count.txt; not written when empty
        QString logFile; // the daily log file in use; not written when empty
        int failedStarts = 0; // the count before this crash
        QString appName;
        QString appSource;
        QString appVersion;
        QString route;
        Json device = Json::object();
    };

    // Handles SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT from now on (on a stack of their own, so that a
    // stack overflow is recorded too); on Windows, installs the unhandled-exception filter.
    static void install();
    // Puts the previous handlers back (tests).
    static void uninstall();
    static bool installed();
    // What the next fatal signal writes.
    static void prepare(const Record &record);
    // The name of a signal ("SIGSEGV"), or "signal" for one not handled.
    static const char *signalName(int signal);
};

} // namespace merrow
