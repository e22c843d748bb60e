/*
 * Turns log records into console lines, coloured or plain, and keeps a bounded queue of recent
 * ones. Neither output awaits anything.
 */
#include "log_outputs.h"

#include "merrow/log/console.h"

#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace merrow {

QString ConsoleOutput::colouredLine(const LogRecord &record)
{
    static const char *const colours[] = {"", "", "\033[34m", "\033[33m", "\033[31m", "\033[41m"};
    const int pos = int(record.level);
    if (pos < 2)
        return record.toLine();
    // A warning (3) is wrapped in "\033[33m" and the reset; positions above 5 would take the last
    // colour.
    return QLatin1String(colours[pos > 5 ? 5 : pos]) + record.toLine() + QLatin1String("\033[0m");
}

bool ConsoleOutput::stderrIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

merrow::Task<void> ConsoleOutput::output(LogRecord record)
{
    printConsoleLine(m_colour ? colouredLine(record) : record.toLine());
    co_return;
}

merrow::Task<void> MemoryOutput::output(LogRecord record)
{
    m_records.push_back(std::move(record));
    // Trimmed after the push, so a capacity of 0 keeps nothing.
    while (int(m_records.size()) > m_capacity)
        m_records.pop_front();
    co_return;
}

} // namespace merrow
