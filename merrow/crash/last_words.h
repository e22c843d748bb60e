#pragma once
// The last words of a process that crashes past every handler of its own (a fatal signal on POSIX, a structured
// exception on Windows): the crash record, its crash.log block, the daily log line and one more failed start.
// At that moment nothing may allocate or take a lock, so the texts are prepared beforehand (publish, again
// whenever a part changes) and the crash only fills in its id, time and error and writes the prepared bytes
// through the system's plain file calls. Plain C++ without Qt, so that the Windows exception filter shares it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace merrow::last_words {

// The marks standing in the prepared texts for what only the moment of the crash knows.
inline constexpr const char *idMark = "@@KDS-CRASH-ID@@";
inline constexpr const char *timeMark = "@@KDS-CRASH-TIME@@";
inline constexpr const char *errorMark = "@@KDS-CRASH-ERROR@@";
// The crash record's category, and the second part of its id.
inline constexpr const char *category = "platformAsync";

// What a crash composes its own values in: a fixed buffer, cut when full.
struct Out
{
    std::array<char, 96> bytes{};
    size_t size = 0;
    void put(char c);
    void put(const char *text);
    void number(long long value, int width = 1);
    // Upper-case hexadecimal with "0x" and at least width digits.
    void hex(unsigned long long value, int width = 1);
};

// The moment of a crash as the system clock gives it (seconds and nanoseconds since 1970 UTC).
struct Moment
{
    long long seconds = 0;
    long nanoseconds = 0;
};
// A Windows FILETIME (100 ns ticks since 1601 UTC) as a moment.
Moment momentFromFileTime(unsigned long long ticks);
// The local time as the log writes it (yyyy-MM-dd HH:mm:ss.zzz, and the microseconds when not zero), with the
// separator between date and time given; the calendar by arithmetic, no library call.
Out localTime(const Moment &now, long utcOffsetSeconds, char dateTimeSeparator);

// The name of a Windows exception code ("EXCEPTION_ACCESS_VIOLATION"), or "EXCEPTION" for one not named.
const char *exceptionName(unsigned long code);
// The error a structured exception records: "unhandled exception EXCEPTION_ACCESS_VIOLATION (0xC0000005)",
// ended by a zero.
Out exceptionError(unsigned long code);

// The system's file calls a crash writes through. Paths are as prepared (see Input).
struct Files
{
    // Opens for writing, created when missing, truncated or appended to; a negative handle when it cannot.
    std::intptr_t (*open)(const char *path, bool append);
    void (*write)(std::intptr_t file, const char *data, size_t size);
    void (*close)(std::intptr_t file);
    // The process's standard error as write takes it; negative when there is none.
    std::intptr_t standardError = -1;
};

// What publish prepares. Paths are in the form the platform's Files take (the file system's bytes on POSIX,
// UTF-8 on Windows); an empty one is not written. The texts hold the marks above.
struct Input
{
    std::string crashDir; // with its separator at the end: crash_<id>.json goes here
    std::string crashLog;
    std::string countFile;
    std::string logFile;
    int failedStarts = 0; // the count before this crash
    long utcOffsetSeconds = 0;
    std::string recordJson; // crash_<id>.json
    std::string logBlock; // appended to crash.log
    std::string logLine; // appended to the daily log and written to standard error
};

// Prepares what the next crash writes. It fills the one of two records not in use and then switches, so a
// crash during publish writes a whole record. False when a text or path does not fit (nothing is written
// then).
bool publish(const Input &input);
// Forgets the prepared record (tests).
void clear();
// Writes the prepared record of a crash at this moment with this error text: the failed start first (what
// the next start acts on), then crash_<id>.json, the crash.log block, the daily log line, and the same line
// to standard error. Nothing when no record is prepared. Safe in a signal handler or an exception filter.
void write(const char *error, const Moment &now, const Files &files);

} // namespace merrow::last_words
