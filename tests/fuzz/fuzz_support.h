#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>

// What every fuzz target shares. A target feeds one input to a parser of outside input the way the
// program does; a refusal the parser is made to give (an exception) is an answer, anything else that
// stops the process (a crash, a sanitizer's report, a hang) is a finding.
namespace kdsfuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Runs one step; an exception is the parser's refusal and ends only that step.
template <typename Step> void refusalsAllowed(Step &&step)
{
    try {
        step();
    } catch (const std::exception &) { }
}

// Once per process: an application object (some readers reach Qt services) and a quiet log.
void setUp();

} // namespace kdsfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
