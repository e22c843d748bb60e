#pragma once

// Win32 spooler calls in plain C++ (no Qt), so that a MinGW cross-compile can check them.

#include <cstddef>
#include <string>
#include <vector>

namespace merrow::win32 {

// The names of the local and connected printers (EnumPrintersW, level 1), each once, in order; empty
// when the call fails.
std::vector<std::wstring> enumWindowsPrinters();

// Sends the bytes as one RAW job to the named printer; false with the reason in error when any step fails.
bool writeRawPrintJob(const std::wstring &printerName, const char *data, std::size_t size, std::string &error);

} // namespace merrow::win32
