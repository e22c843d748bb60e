/*
 * Lists the system's printer queues and sends raw jobs to them, either by running command-line
 * tools through CommandRunner or by calling the win32 helpers. Listings made by a command pass
 * through parsePrinterNameList, which turns the output into names. A command listing that fails
 * becomes an empty list, while a print job that fails throws. The spooler that createSystemSpooler
 * returns keeps a reference to the runner, so the runner must outlive it.
 */
#include "spooler_printing.h"

#include "command_runner.h"

#include <QTemporaryFile>
#include <stdexcept>

#ifdef Q_OS_WIN
#include "merrow/platform/win32/win32_printer_enum_io.h"
#endif

namespace merrow {

using namespace Qt::StringLiterals;

// Trimming also removes the carriage return of Windows line ends: "A\r\n\r\nB\r\nA\r\n" gives A,
// B. Repeats are compared with case, so "a" and "A" both stay.
QStringList parsePrinterNameList(const QString &output)
{
    QStringList names;
    const QStringList lines = output.split(u'\n');
    for (const QString &line : lines) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

merrow::Task<QStringList> powerShellPrinterNames(CommandRunner &runner, qint64 timeoutMs)
{
    CommandRequest request;
    request.program = u"powershell"_s;
    // Expanding the property prints bare names; a plain selection would add a table heading that
    // the parser would take for printers.
    request.arguments = {u"-NoProfile"_s, u"-Command"_s, u"Get-Printer | Select-Object -ExpandProperty Name"_s};
    request.timeoutMs = timeoutMs;
    const CommandResult result = co_await runner.run(std::move(request));
    if (!result.succeeded())
        co_return QStringList();
    co_return parsePrinterNameList(result.output);
}

CupsSpooler::CupsSpooler(CommandRunner &runner)
    : m_runner(runner)
{ }

merrow::Task<QStringList> CupsSpooler::listPrinters()
{
    CommandRequest request;
    request.program = u"lpstat"_s;
    request.arguments = {u"-e"_s};
    request.timeoutMs = kSpoolerListLimitMs;
    const CommandResult result = co_await m_runner.run(std::move(request));
    if (!result.succeeded())
        co_return QStringList();
    co_return parsePrinterNameList(result.output);
}

merrow::Task<void> CupsSpooler::printRaw(QString name, QByteArray bytes)
{
    // Stays in scope until the command has finished, because its destructor deletes the file that
    // lp reads by name. The flush matters for the same reason: lp sees only what has left this
    // process's buffer.
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("cannot write the print job to a temporary file");
    CommandRequest request;
    request.program = u"lp"_s;
    request.arguments = {u"-d"_s, name, u"-o"_s, u"raw"_s, file.fileName()};
    request.timeoutMs = kSpoolerPrintLimitMs;
    const CommandResult result = co_await m_runner.run(std::move(request));
    // A command that did not start or ran out of time is sorted out before the exit code is looked
    // at, so each case gets its own message.
    if (!result.started)
        throw std::runtime_error(QString(u"lp did not start: "_s + result.error).toStdString());
    if (result.timedOut)
        throw std::runtime_error("lp did not finish in time");
    if (result.exitCode != 0)
        throw std::runtime_error(
            QStringLiteral("lp ended with %1: %2").arg(result.exitCode).arg(result.output.trimmed()).toStdString());
}

#ifdef Q_OS_WIN
namespace {

// The Windows spooler: EnumPrintersW, with PowerShell's list when that gives nothing; raw jobs through
// the spooler's WritePrinter.
class WindowsSpooler final : public SpoolerPrinting
{
public:
    explicit WindowsSpooler(CommandRunner &runner)
        : m_runner(runner)
    { }

    merrow::Task<QStringList> listPrinters() override
    {
        QStringList names;
        for (const std::wstring &name : win32::enumWindowsPrinters())
            names.append(QString::fromStdWString(name));
        // PowerShell is started only when the first listing is empty, which is also the case on a
        // machine without printers.
        if (names.isEmpty())
            names = co_await powerShellPrinterNames(m_runner);
        co_return names;
    }

    merrow::Task<void> printRaw(QString name, QByteArray bytes) override
    {
        std::string error;
        if (!win32::writeRawPrintJob(name.toStdWString(), bytes.constData(), size_t(bytes.size()), error))
            throw std::runtime_error(error);
        co_return;
    }

private:
    CommandRunner &m_runner;
};

} // namespace
#endif

std::unique_ptr<SpoolerPrinting> createSystemSpooler(CommandRunner &runner)
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsSpooler>(runner);
#else
    return std::make_unique<CupsSpooler>(runner);
#endif
}

} // namespace merrow
