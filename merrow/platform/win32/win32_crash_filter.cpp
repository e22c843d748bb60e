// The last words of a structured exception that nothing handled: the prepared crash record, crash.log block,
// log line and failed-start count (merrow/crash/last_words.h), written with the system's plain file calls
// only (no allocation, no lock: the heap itself may be what failed), before the default handling goes on.
#include "win32_platform.h"

#include "merrow/crash/last_words.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace merrow::win32 {

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;
bool g_filterInstalled = false;
volatile LONG g_entered = 0;

std::intptr_t openFile(const char *utf8Path, bool append)
{
    // The path into UTF-16 on the stack: a folder of any language, and no heap.
    wchar_t wide[1100];
    if (MultiByteToWideChar(CP_UTF8, 0, utf8Path, -1, wide, int(sizeof wide / sizeof wide[0])) <= 0)
        return -1;
    const HANDLE file = CreateFileW(wide, append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(file);
}

void writeFile(std::intptr_t file, const char *data, size_t size)
{
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = size > 0x10000000 ? 0x10000000 : DWORD(size);
        if (!WriteFile(reinterpret_cast<HANDLE>(file), data, chunk, &written, nullptr) || written == 0)
            return;
        data += written;
        size -= written;
    }
}

void closeFile(std::intptr_t file)
{
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS *exception)
{
    // Only the first crash of the process writes: a second one inside this filter must not loop.
    if (InterlockedExchange(&g_entered, 1) == 0) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const unsigned long long ticks =
            (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        const unsigned long code =
            exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0;
        const last_words::Out error = last_words::exceptionError(code);
        const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
        const last_words::Files files{&openFile, &writeFile, &closeFile,
                                      standardError && standardError != INVALID_HANDLE_VALUE
                                          ? reinterpret_cast<std::intptr_t>(standardError)
                                          : -1};
        last_words::write(error.bytes.data(), last_words::momentFromFileTime(ticks), files);
    }
    // The default handling goes on: a filter that was there before ours, else the system's (the error report,
    // the end of the process).
    return g_previousFilter ? g_previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void installCrashFilter()
{
    if (g_filterInstalled)
        return;
    // A stack overflow leaves the filter only what the thread keeps in reserve: keep enough for the writing.
    ULONG reserve = 64 * 1024;
    SetThreadStackGuarantee(&reserve);
    g_previousFilter = SetUnhandledExceptionFilter(&onUnhandledException);
    g_filterInstalled = true;
}

void uninstallCrashFilter()
{
    if (!g_filterInstalled)
        return;
    SetUnhandledExceptionFilter(g_previousFilter);
    g_previousFilter = nullptr;
    g_filterInstalled = false;
}

} // namespace merrow::win32
