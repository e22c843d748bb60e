/*
 * Wraps Win32 calls in plain C++ signatures, so that callers need no Windows types. Failure comes
 * back as a bool, in some functions with an error text, and results go through out parameters that
 * are written only on success. The window functions chain: topLevelWindows yields handles,
 * windowProcessId turns a handle into a process id, and processImagePath turns that id into a
 * program path. No variables are shared between calls; what lasts, such as the named mutex, the
 * console or the COM apartment, is held by the system.
 */
#include "win32_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>
#include <objbase.h>

namespace merrow::win32 {

namespace {

std::string lastErrorText(const char *what)
{
    return std::string(what) + " failed, error " + std::to_string(static_cast<unsigned long>(GetLastError()));
}

// Both directions share this body because the two calls differ only in the description stored with
// the protected data. With UI forbidden, a call that would need a prompt fails instead of waiting
// for a user.
bool dpapi(bool protect, const std::vector<unsigned char> &in, std::vector<unsigned char> &out, std::string &error)
{
    DATA_BLOB input;
    input.pbData = const_cast<BYTE *>(in.empty() ? nullptr : in.data());
    input.cbData = static_cast<DWORD>(in.size());
    DATA_BLOB output{0, nullptr};
    const BOOL ok = protect
        ? CryptProtectData(&input, L"brolt", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
        : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok) {
        error = lastErrorText(protect ? "CryptProtectData" : "CryptUnprotectData");
        return false;
    }
    out.assign(output.pbData, output.pbData + output.cbData);
    // The system allocated this buffer, and after unprotecting it holds the plain text, so it is
    // wiped before it is freed. The copy in out remains the caller's to look after.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return true;
}

} // namespace

bool dpapiProtect(const std::vector<unsigned char> &plain, std::vector<unsigned char> &out, std::string &error)
{
    return dpapi(true, plain, out, error);
}

bool dpapiUnprotect(const std::vector<unsigned char> &data, std::vector<unsigned char> &out, std::string &error)
{
    return dpapi(false, data, out, error);
}

bool readMachineRegistryString(const std::wstring &subKey, const std::wstring &valueName, std::wstring &out)
{
    // The first call passes no buffer and only asks for the size. RRF_RT_REG_SZ makes a value of
    // another type fail, and the WOW6464 flag makes a 32-bit build read the 64-bit view too.
    DWORD size = 0;
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, subKey.c_str(), valueName.c_str(), flags, nullptr, nullptr, &size)
        != ERROR_SUCCESS)
        return false;
    // The size is in bytes and counts the terminator: the text "10" gives 6 bytes, so 6 / 2 + 1 =
    // 4 units, and the resize below cuts that back to 2.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    // Here size goes in as the buffer's capacity; a value that has grown since the first call
    // makes this one fail, and out stays untouched.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, subKey.c_str(), valueName.c_str(), flags, nullptr, buffer.data(), &size)
        != ERROR_SUCCESS)
        return false;
    buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
    out = buffer;
    return true;
}

void applyTitleBarTheme(void *window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return;
    // Looked up at run time: no import of dwmapi for one call that older systems may not know.
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (!dwm)
        return;
    using SetAttribute = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);
    const auto set =
        reinterpret_cast<SetAttribute>(reinterpret_cast<void (*)()>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    // Without the entry point the title bar keeps its look; the result of the call is ignored as
    // well, so an unknown attribute has no further effect.
    if (set) {
        constexpr DWORD immersiveDarkMode = 20;
        const BOOL dark = light == 0 ? TRUE : FALSE;
        set(static_cast<HWND>(window), immersiveDarkMode, &dark, sizeof(dark));
    }
    FreeLibrary(dwm);
}

bool followSystemColours(const void *message, void *window)
{
    const MSG *msg = static_cast<const MSG *>(message);
    // Messages for other windows are left out, so each window answers only for itself. True means
    // that the message matched, even if the theme value could not be read afterwards.
    if (!msg || !window || msg->hwnd != static_cast<HWND>(window) || msg->message != WM_DWMCOLORIZATIONCOLORCHANGED)
        return false;
    applyTitleBarTheme(window);
    return true;
}

bool verifyAuthenticode(const std::wstring &path, std::string &error)
{
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();

    GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is checked for the whole certificate chain, not just the signer, so the check may
    // need the network and take time.
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    // The verify call leaves state data behind, which only a second call with the same structure
    // and the close action releases. The verdict is already in status, so the result of closing
    // cannot replace it.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    if (status != ERROR_SUCCESS) {
        error = "WinVerifyTrust status " + std::to_string(static_cast<unsigned long>(status));
        return false;
    }
    return true;
}

bool shellExecuteRunAs(const std::wstring &path, const std::wstring &workingDir, std::string &error)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Makes the call finish its work before it returns, which matters when the calling thread has
    // no message loop or ends soon after. If the user declines the elevation prompt, the call
    // fails and the reason lands in error.
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = path.c_str();
    info.lpDirectory = workingDir.empty() ? nullptr : workingDir.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        error = lastErrorText("ShellExecuteExW(runas)");
        return false;
    }
    return true;
}

bool processResidentBytes(unsigned long long &out)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return false;
    out = counters.WorkingSetSize;
    return true;
}

bool isProcessRunning(unsigned long pid)
{
    // SYNCHRONIZE is the one right that waiting on the handle needs.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED; // exists, but belongs to someone else
    // A process handle becomes signalled when the process exits, so a wait of zero milliseconds is
    // a poll: a timeout means it still runs. An exited process can still be opened while others
    // hold handles to it, so opening alone proves nothing.
    const DWORD wait = WaitForSingleObject(process, 0);
    CloseHandle(process);
    return wait == WAIT_TIMEOUT;
}

// ---- Desktop windows -----------------------------------------------------------------------------------

namespace {
BOOL CALLBACK collectWindow(HWND window, LPARAM list)
{
    // list is the vector that topLevelWindows passes through EnumWindows; returning TRUE keeps the
    // enumeration going.
    reinterpret_cast<std::vector<void *> *>(list)->push_back(window);
    return TRUE;
}
} // namespace

std::vector<void *> topLevelWindows()
{
    std::vector<void *> windows;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

unsigned long windowProcessId(void *window)
{
    // Stays 0 if the window has gone in the meantime, since the call then writes nothing.
    DWORD pid = 0;
    GetWindowThreadProcessId(static_cast<HWND>(window), &pid);
    return pid;
}

bool processImagePath(unsigned long pid, std::wstring &out)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    wchar_t buffer[1024];
    // Goes in as the capacity in characters and comes back as the length without the terminator,
    // which is why assign can use it directly.
    DWORD size = 1024;
    const BOOL ok = QueryFullProcessImageNameW(process, 0, buffer, &size);
    CloseHandle(process);
    if (!ok)
        return false;
    out.assign(buffer, size);
    return true;
}

bool isWindowVisible(void *window)
{
    return IsWindowVisible(static_cast<HWND>(window)) != FALSE;
}

bool isWindowMinimized(void *window)
{
    return IsIconic(static_cast<HWND>(window)) != FALSE;
}

void restoreWindow(void *window)
{
    ShowWindow(static_cast<HWND>(window), SW_RESTORE);
}

void showWindow(void *window)
{
    ShowWindow(static_cast<HWND>(window), SW_SHOW);
}

bool setForegroundWindow(void *window)
{
    return SetForegroundWindow(static_cast<HWND>(window)) != FALSE;
}

void flashWindowOnce(void *window)
{
    FLASHWINFO info;
    info.cbSize = sizeof info;
    info.hwnd = static_cast<HWND>(window);
    info.dwFlags = FLASHW_CAPTION | FLASHW_TRAY;
    info.uCount = 1;
    info.dwTimeout = 0;
    FlashWindowEx(&info);
}

unsigned long currentProcessId()
{
    return GetCurrentProcessId();
}

void allowSetForeground(unsigned long pid)
{
    AllowSetForegroundWindow(pid);
}

// ---- Host start-up -------------------------------------------------------------------------------------

bool namedMutexAlreadyExists(const std::wstring &name)
{
    // The handle is never closed: the system releases the mutex when the process ends.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    // Nothing may call into the system between CreateMutexW and the GetLastError below, or the
    // "already exists" code could be overwritten.
    if (!mutex)
        return false;
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

void attachConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!IsDebuggerPresent() || !AllocConsole())
            return;
    }
    FILE *unused = nullptr;
    // If the reopening fails, descriptor 1 is pointed at whatever stdout still refers to; stderr
    // below falls back to stdout's target in the same way.
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    // Output written before there was a console may have left the C++ streams in a failed state,
    // in which they would drop all further text.
    std::cout.clear();
    std::cerr.clear();
}

void initComApartment()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

} // namespace merrow::win32
