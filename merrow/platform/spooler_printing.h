#pragma once

#include "merrow/core/task.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace merrow {

class CommandRunner;

// The system's printer queues ("drive" printers: USB or driver printers installed in the system).
// Windows sends a raw spooler job; elsewhere a stand-in hands the bytes to the CUPS queue of that name.
class SpoolerPrinting
{
public:
    virtual ~SpoolerPrinting() = default;

    // The names of the installed printers, each once, in the system's order; empty on any failure.
    virtual merrow::Task<QStringList> listPrinters() = 0;
    // Sends the bytes unchanged as one raw job to the printer of that name; throws std::runtime_error with
    // the reason when the job cannot be handed over.
    virtual merrow::Task<void> printRaw(QString name, QByteArray bytes) = 0;
};

// Longest wait for a system listing or a print command.
inline constexpr qint64 kSpoolerListLimitMs = 10'000;
inline constexpr qint64 kSpoolerPrintLimitMs = 15'000;

// The platform's spooler: the Windows spooler on Windows, the CUPS stand-in elsewhere.
std::unique_ptr<SpoolerPrinting> createSystemSpooler(CommandRunner &runner);

// The CUPS stand-in: "lpstat -e" lists the queues, "lp -d <name> -o raw <file>" prints, each with a
// time limit and an argument vector (a printer name is never parsed as command text).
class CupsSpooler final : public SpoolerPrinting
{
public:
    explicit CupsSpooler(CommandRunner &runner);
    merrow::Task<QStringList> listPrinters() override;
    merrow::Task<void> printRaw(QString name, QByteArray bytes) override;

private:
    CommandRunner &m_runner;
};

// Printer names of a listing, one a line: trimmed, empty lines and repeats dropped, order kept.
QStringList parsePrinterNameList(const QString &output);
// The Windows fallback listing, PowerShell's Get-Printer, with a time limit; empty when it fails.
merrow::Task<QStringList> powerShellPrinterNames(CommandRunner &runner, qint64 timeoutMs = kSpoolerListLimitMs);

} // namespace merrow
