#pragma once

#include <QString>

namespace merrow {

struct CrashSnapshot;

// Writes crash files into the "crashes" folder beside the executable.
class CrashFileWriter
{
public:
    // Once: caches the executable's folder and its "crashes" subfolder (created). On failure both stay
    // unset and nothing is written later.
    static void cachePaths();
    // Same with another folder in place of the executable's (tests).
    static void cachePaths(const QString &baseDir);
    static bool pathsCached();
    static QString cachedBaseDir(); // empty until cached
    static QString cachedCrashDir(); // empty until cached

    // The JSON file "crash_<id>.json" and a block appended to "crash.log"; nothing without cached
    // paths; every error is swallowed.
    static void write(const CrashSnapshot &snapshot);

    static void resetForTests();
};

} // namespace merrow
