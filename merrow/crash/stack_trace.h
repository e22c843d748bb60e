#pragma once

#include <QString>

namespace merrow {

// The call stack at this point, one frame per line, innermost first, without the first skipFrames
// frames of the caller. Empty where the platform offers no stack walk.
QString captureStackTrace(int skipFrames = 0);

// The first maxLines lines of a text.
QString firstLines(const QString &text, int maxLines);

} // namespace merrow
