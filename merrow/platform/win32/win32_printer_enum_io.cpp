/*
 * Talks to the Windows spooler to list printers and to send bytes to one of them unchanged.
 * Listing asks for the buffer size first and then fetches the entries. Printing nests printer,
 * document and page, and each level that was opened is closed again on the way out, whichever step
 * failed.
 */
#include "win32_printer_enum_io.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>

namespace merrow::win32 {

std::vector<std::wstring> enumWindowsPrinters()
{
    std::vector<std::wstring> names;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD returned = 0;
    // Expected to fail: with no buffer it only reports the bytes needed, and 0 means there is
    // nothing to list.
    EnumPrintersW(flags, nullptr, 1, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return names;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 1, buffer.data(), needed, &needed, &returned))
        return names;
    // The name pointers refer into buffer, so each name is copied before the buffer goes.
    const auto *info = reinterpret_cast<const PRINTER_INFO_1W *>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        if (!info[i].pName || !*info[i].pName)
            continue;
        std::wstring name(info[i].pName);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

namespace {
std::string lastErrorText(const char *step)
{
    return std::string(step) + " failed (error " + std::to_string(GetLastError()) + ")";
}
} // namespace

bool writeRawPrintJob(const std::wstring &printerName, const char *data, std::size_t size, std::string &error)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, nullptr)) {
        error = lastErrorText("OpenPrinter");
        return false;
    }
    DOC_INFO_1W doc{};
    wchar_t docName[] = L"Kitchen ticket";
    wchar_t dataType[] = L"RAW";
    doc.pDocName = docName;
    doc.pDatatype = dataType;
    // Turns true only when the spooler has taken every byte; a short write counts as failure.
    // Error texts are built before the closing calls, which could change the last error.
    bool ok = false;
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
        error = lastErrorText("StartDocPrinter");
    } else {
        if (!StartPagePrinter(printer)) {
            error = lastErrorText("StartPagePrinter");
        } else {
            DWORD written = 0;
            if (!WritePrinter(printer, const_cast<char *>(data), DWORD(size), &written) || written != size)
                error = lastErrorText("WritePrinter");
            else
                ok = true;
            EndPagePrinter(printer);
        }
        EndDocPrinter(printer);
    }
    ClosePrinter(printer);
    return ok;
}

} // namespace merrow::win32
