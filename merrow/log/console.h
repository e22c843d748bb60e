#pragma once

#include <QString>
#include <functional>

namespace merrow {

// One console line (standard error, UTF-8). Every toolkit message that goes to the console alone
// ("[MERROW] ...", "[FileLogOutput] ...") and the console log output come through here.
void printConsoleLine(const QString &line);

// Replaces where console lines go; an empty function restores standard error. Tests capture the
// lines, benchmarks silence them.
void setConsoleSink(std::function<void(const QString &)> sink);

} // namespace merrow
