#pragma once

#include "merrow/log/log_service.h"

#include <deque>

namespace merrow {

// Prints each record's line, coloured by level, through the console sink.
class ConsoleOutput final : public LogOutput
{
public:
    QCoro::Task<void> output(LogRecord record) override;
    // The line wrapped in its level's colour sequence (none for debug) and the reset sequence.
    static QString colouredLine(const LogRecord &record);
};

// The last records in memory, oldest dropped first.
class MemoryOutput final : public LogOutput
{
public:
    explicit MemoryOutput(int capacity = 1000)
        : m_capacity(capacity)
    { }
    QCoro::Task<void> output(LogRecord record) override;
    const std::deque<LogRecord> &records() const { return m_records; }
    int capacity() const { return m_capacity; }

private:
    int m_capacity;
    std::deque<LogRecord> m_records;
};

} // namespace merrow
