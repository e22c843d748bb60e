/*
 * Sends each line to a replaceable process-wide sink or, while that is empty, to standard error as
 * UTF-8 with a newline added.
 */
#include "console.h"

#include <cstdio>

namespace merrow {

namespace {
std::function<void(const QString &)> &sink()
{
    static std::function<void(const QString &)> s;
    return s;
}
} // namespace

void printConsoleLine(const QString &line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

void setConsoleSink(std::function<void(const QString &)> s)
{
    sink() = std::move(s);
}

} // namespace merrow
