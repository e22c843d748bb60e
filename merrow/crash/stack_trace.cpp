/*
 * Turns the current call stack into numbered text lines and trims texts to their first lines. With
 * glibc, captureStackTrace passes each frame through readableFrame to demangle its name; elsewhere
 * it returns an empty string.
 */
#include "stack_trace.h"

#include <QStringList>

#if defined(__GLIBC__)
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#endif

namespace merrow {

namespace {
#if defined(__GLIBC__)
// "binary(mangled+0x1f) [0x...]" with the function name demangled when there is one.
QString readableFrame(const char *symbol)
{
    QString text = QString::fromLocal8Bit(symbol);
    const int open = int(text.indexOf(u'('));
    const int plus = int(text.indexOf(u'+', open));
    // A frame without a function name, such as "binary(+0x1f)", has nothing to demangle and is
    // kept as it is.
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLatin1();
    int status = 0;
    char *demangled = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status == 0 && demangled)
        text.replace(open + 1, plus - open - 1, QString::fromLatin1(demangled));
    // __cxa_demangle allocates the result with malloc; on failure it is null, which free accepts.
    std::free(demangled);
    return text;
}
#endif
} // namespace

QString captureStackTrace(int skipFrames)
{
#if defined(__GLIBC__)
    void *frames[64];
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return QString();
    QStringList lines;
    // Frame 0 is this function itself, hence the 1. Numbering restarts at #0 after the skipped
    // frames.
    for (int i = 1 + skipFrames; i < count; ++i)
        lines.append(u'#' + QString::number(lines.size()) + u' ' + readableFrame(symbols[i]));
    // One block holds the array and its strings, so a single free is enough.
    std::free(symbols);
    return lines.join(u'\n');
#else
    Q_UNUSED(skipFrames);
    return QString();
#endif
}

QString firstLines(const QString &text, int maxLines)
{
    if (text.isEmpty() || maxLines <= 0)
        return QString();
    qsizetype pos = -1;
    for (int i = 0; i < maxLines; ++i) {
        pos = text.indexOf(u'\n', pos + 1);
        // Fewer line breaks than maxLines: the whole text qualifies.
        if (pos < 0)
            return text;
    }
    // The last break found is dropped: "a\nb\nc" with 2 lines stops at position 3 and gives
    // "a\nb".
    return text.left(pos);
}

} // namespace merrow
