#pragma once
// The Windows facilities of the platform layer, in plain C++ (no Qt), so that a MinGW cross-compile can
// check them. Compiled only on Windows. Texts are UTF-16 (std::wstring) in, UTF-8 error texts out.

#include <string>
#include <vector>

namespace merrow::win32 {

// DPAPI (CryptProtectData / CryptUnprotectData) for the current user, no prompt.
bool dpapiProtect(const std::vector<unsigned char> &plain, std::vector<unsigned char> &out, std::string &error);
bool dpapiUnprotect(const std::vector<unsigned char> &data, std::vector<unsigned char> &out, std::string &error);

// A REG_SZ value under HKEY_LOCAL_MACHINE (64-bit view); false when absent.
bool readMachineRegistryString(const std::wstring &subKey, const std::wstring &valueName, std::wstring &out);

// WinVerifyTrust with the Authenticode policy: true only for a file whose embedded signature chains to
// a trusted root and is not revoked.
bool verifyAuthenticode(const std::wstring &path, std::string &error);

// ShellExecuteExW with the verb "runas" on the file itself (no command text), working folder given.
bool shellExecuteRunAs(const std::wstring &path, const std::wstring &workingDir, std::string &error);

// The working set (resident memory) of this process in bytes; false when it cannot be read.
bool processResidentBytes(unsigned long long &out);

// True while a process with this id exists and has not exited.
bool isProcessRunning(unsigned long pid);

// ---- Desktop windows (HWNDs travel as void *) ----

// Every top-level window of the desktop in EnumWindows order (z-order, topmost first).
std::vector<void *> topLevelWindows();
// The id of the process that owns the window; 0 when unknown.
unsigned long windowProcessId(void *window);
// The full Win32 image path of the process, opened with limited query rights; false when the process
// cannot be opened or the path does not fit 1024 units.
bool processImagePath(unsigned long pid, std::wstring &out);
bool isWindowVisible(void *window);
bool isWindowMinimized(void *window);
void restoreWindow(void *window);
void showWindow(void *window);
// SetForegroundWindow; false when the system refuses.
bool setForegroundWindow(void *window);
// Flashes the caption and the task-bar button once.
void flashWindowOnce(void *window);
unsigned long currentProcessId();
// Lets the given process take the foreground (the running instance, asked to come forward).
void allowSetForeground(unsigned long pid);

// The title bar in the user's app theme: the DWORD "AppsUseLightTheme" under the current user's
// Software\Microsoft\Windows\CurrentVersion\Themes\Personalize at 0 sets the window's immersive dark mode
// (desktop window manager attribute 20) on, any other value off; a missing or unreadable value changes nothing.
void applyTitleBarTheme(void *window);
// Applies the title-bar theme to window again when message (a MSG *) tells it that the system's colours
// changed (WM_DWMCOLORIZATIONCOLORCHANGED to that window); true when it did.
bool followSystemColours(const void *message, void *window);

// ---- Host start-up ----

// Creates or opens the named mutex (no security attributes, not owned) and keeps its handle for the
// life of the process. True when it already existed (another instance holds it); false when this is the
// first, or when no handle could be had (the instance then runs as the first).
bool namedMutexAlreadyExists(const std::wstring &name);
// Attaches to the parent's console; with none and a debugger attached, creates one. The standard
// streams are reopened on it.
void attachConsole();
// COM for the UI thread as a single-threaded apartment; the result is not checked.
void initComApartment();

// ---- Crash ----

// An unhandled-exception filter that writes the prepared last words (merrow/crash/last_words.h) of a
// structured exception that nothing handled, with the system's file calls only, and then lets the filter
// that was there before, or the default handling, go on. Also keeps stack in reserve for a stack overflow.
void installCrashFilter();
// Puts the previous filter back.
void uninstallCrashFilter();

} // namespace merrow::win32
