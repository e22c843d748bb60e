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

} // namespace merrow::win32
