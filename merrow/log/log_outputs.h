#pragma once

#include "merrow/log/log_service.h"

#include <deque>

namespace merrow {

// Prints each record's line through the console sink, coloured by level when stderr is a terminal (a log
// file or a pipe would keep the escape codes as text).
class ConsoleOutput final : public LogOutput
{
public:
    explicit ConsoleOutput(bool colour = stderrIsTerminal())
        : m_colour(colour)
    { }
    merrow::Task<void> output(LogRecord record) override;
    // The line wrapped in its level's colour sequence (none for debug) and the reset sequence.
    static QString colouredLine(const LogRecord &record);
    static bool stderrIsTerminal();
    bool colours() const { return m_colour; }

private:
    bool m_colour;
};

// The last records in memory, oldest dropped first.
class MemoryOutput final : public LogOutput
{
public:
    explicit MemoryOutput(int capacity = 1000)
        : m_capacity(capacity)
    { }
    merrow::Task<void> output(LogRecord record) override;
    const std::deque<LogRecord> &records() const { return m_records; }
    int capacity() const { return m_capacity; }

private:
    int m_capacity;
    std::deque<LogRecord> m_records;
};

} // namespace merrow
