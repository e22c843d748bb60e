/*
 * Holds a crash record ready in static memory and writes it out when the process dies. publish
 * copies the paths and cuts each text at its marks into fixed buffers, then makes that record
 * current through g_current. write loads the current record, composes id, time and error in Out
 * buffers on the stack, and sends parts and values alternately through the caller's Files
 * functions. Since write neither allocates nor locks, whatever can fail for lack of room is
 * decided in publish. The name and time helpers serve the same moment and use only arithmetic and
 * literals.
 */
#include "last_words.h"

#include <atomic>
#include <cstring>

namespace merrow::last_words {

namespace {

// A prepared text: fixed parts between which the crash's own values go.
struct Text
{
    static constexpr size_t capacity = 16384;
    // Only the fixed parts, joined without the marks; ends tells where to cut them.
    std::array<char, capacity> bytes{};
    // Offsets of the parts' ends in bytes; part i runs from the end of part i-1.
    std::array<size_t, 4> ends{};
    std::array<char, 4> holes{}; // what goes after part i: 'i' id, 't' time, 'e' error, 0 nothing
    int count = 0;
};

using Path = std::array<char, 1024>;

struct Prepared
{
    // Stays false when a path or text did not fit, and write then does nothing.
    bool ready = false;
    Path crashDir{};
    Path crashLog{};
    Path countFile{};
    Path logFile{};
    int failedStarts = 0;
    long utcOffsetSeconds = 0;
    Text json;
    Text block;
    Text line;
};

// Two records: publish fills the one not in use, then switches.
std::array<Prepared, 2> g_records;
// Index into g_records, or -1 when nothing is published.
std::atomic<int> g_current{-1};

bool copyPath(Path &into, const std::string &path)
{
    into.fill(0);
    // A path of exactly 1024 bytes is refused too, since the zero after it must fit; 1023 is the
    // longest.
    if (path.size() >= into.size())
        return false;
    std::memcpy(into.data(), path.data(), path.size());
    return true;
}

// Cuts text at the marks into its parts; false when it does not fit.
bool prepareText(Text &into, const std::string &text)
{
    // "A@@KDS-CRASH-ID@@B" becomes the bytes "AB" with ends 1 and 2 and holes 'i' and 0.
    into = Text{};
    size_t from = 0;
    size_t used = 0;
    while (into.count < int(into.ends.size())) {
        size_t at = std::string::npos;
        char hole = 0;
        size_t markLength = 0;
        // Takes the mark that comes first in the remaining text, whatever its kind, because parts
        // are stored in text order.
        for (const auto &[mark, kind] : {std::pair{idMark, 'i'}, std::pair{timeMark, 't'}, std::pair{errorMark, 'e'}}) {
            const size_t found = text.find(mark, from);
            if (found != std::string::npos && (at == std::string::npos || found < at)) {
                at = found;
                hole = kind;
                markLength = std::strlen(mark);
            }
        }
        const size_t partEnd = at == std::string::npos ? text.size() : at;
        const size_t length = partEnd - from;
        if (used + length >= Text::capacity)
            return false;
        std::memcpy(into.bytes.data() + used, text.data() + from, length);
        used += length;
        into.ends[size_t(into.count)] = used;
        into.holes[size_t(into.count)] = hole;
        ++into.count;
        // The tail after the last mark is stored as a part with hole 0, so a text without marks is
        // one part.
        if (at == std::string::npos)
            return true;
        from = at + markLength;
    }
    // All four parts were used and each ended at a mark. That is complete only if nothing follows
    // the fourth mark; leftover text would be lost, so it counts as not fitting.
    return from == text.size();
}

void writeText(const Files &files, std::intptr_t file, const Text &text, const Out &id, const Out &time,
               const Out &error)
{
    // A text that begins with a mark has an empty first part, so files.write can be called with
    // size 0.
    size_t start = 0;
    for (int i = 0; i < text.count; ++i) {
        files.write(file, text.bytes.data() + start, text.ends[size_t(i)] - start);
        start = text.ends[size_t(i)];
        const char hole = text.holes[size_t(i)];
        const Out *value = hole == 'i' ? &id : hole == 't' ? &time : hole == 'e' ? &error : nullptr;
        if (value)
            files.write(file, value->bytes.data(), value->size);
    }
}

// The file written whole, when it opens.
void writeFile(const Files &files, const char *path, bool append, const Text &text, const Out &id, const Out &time,
               const Out &error)
{
    const std::intptr_t file = files.open(path, append);
    if (file < 0)
        return;
    writeText(files, file, text, id, time, error);
    files.close(file);
}

} // namespace

void Out::put(char c)
{
    if (size < bytes.size())
        bytes[size++] = c;
}

void Out::put(const char *text)
{
    while (*text)
        put(*text++);
}

void Out::number(long long value, int width)
{
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 24);
    if (negative)
        put('-');
    // The sign is not counted in width: -7 with width 3 gives "-007".
    for (int i = n; i < width; ++i)
        put('0');
    while (n > 0)
        put(digits[--n]);
}

void Out::hex(unsigned long long value, int width)
{
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value % 16];
        value /= 16;
    } while (value > 0 && n < 16);
    put("0x");
    // Width counts the digits after "0x", so 5 with width 8 gives "0x00000005".
    for (int i = n; i < width; ++i)
        put('0');
    while (n > 0)
        put(digits[--n]);
}

Moment momentFromFileTime(unsigned long long ticks)
{
    // 1601-01-01 to 1970-01-01 in 100 ns ticks.
    constexpr unsigned long long epochTicks = 116444736000000000ULL;
    const long long sinceEpoch = static_cast<long long>(ticks) - static_cast<long long>(epochTicks);
    Moment moment;
    moment.seconds = sinceEpoch / 10000000;
    long long rest = sinceEpoch % 10000000;
    // Division rounds toward zero, so a time before 1970 is moved to the second below. One tick
    // before the epoch gives rest -1, which becomes second -1 with 999999900 nanoseconds.
    if (rest < 0) {
        rest += 10000000;
        --moment.seconds;
    }
    moment.nanoseconds = long(rest * 100);
    return moment;
}

Out localTime(const Moment &now, long utcOffsetSeconds, char dateTimeSeparator)
{
    const long long seconds = now.seconds + utcOffsetSeconds;
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    // The same step down for days: second -1 becomes 86399 of day -1, which is 1969-12-31
    // 23:59:59.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Days to the civil date (proleptic Gregorian calendar).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    Out out;
    out.number(year, 4);
    out.put('-');
    out.number(month, 2);
    out.put('-');
    out.number(day, 2);
    out.put(dateTimeSeparator);
    out.number(secondOfDay / 3600, 2);
    out.put(':');
    out.number(secondOfDay / 60 % 60, 2);
    out.put(':');
    out.number(secondOfDay % 60, 2);
    out.put('.');
    out.number(now.nanoseconds / 1000000, 3);
    // 123456789 ns gives ".123456", while 123000000 ns stays ".123".
    if (const long micros = now.nanoseconds / 1000 % 1000; micros != 0)
        out.number(micros, 3);
    return out;
}

const char *exceptionName(unsigned long code)
{
    // The codes are spelled as numbers, so no Windows header is needed here.
    switch (code) {
    case 0xC0000005UL:
        return "EXCEPTION_ACCESS_VIOLATION";
    case 0xC00000FDUL:
        return "EXCEPTION_STACK_OVERFLOW";
    case 0xC0000094UL:
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095UL:
        return "EXCEPTION_INT_OVERFLOW";
    case 0xC000001DUL:
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000096UL:
        return "EXCEPTION_PRIV_INSTRUCTION";
    case 0xC0000006UL:
        return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC000008CUL:
        return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0x80000002UL:
        return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0xC0000025UL:
        return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC0000409UL:
        return "STATUS_STACK_BUFFER_OVERRUN";
    case 0xC0000374UL:
        return "STATUS_HEAP_CORRUPTION";
    case 0xC000008EUL:
        return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC0000090UL:
        return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xE06D7363UL:
        return "C++ exception";
    default:
        return "EXCEPTION";
    }
}

Out exceptionError(unsigned long code)
{
    Out error;
    error.put("unhandled exception ");
    error.put(exceptionName(code));
    error.put(" (");
    error.hex(code, 8);
    error.put(')');
    // write takes the error as a zero-terminated string, which Out alone does not promise.
    error.put('\0');
    return error;
}

bool publish(const Input &input)
{
    // Picks record 1 only while 0 is current, otherwise 0. Calls must not overlap, as two would
    // fill the same record.
    const int next = g_current.load(std::memory_order_acquire) == 0 ? 1 : 0;
    Prepared &p = g_records[size_t(next)];
    p = Prepared{};
    p.failedStarts = input.failedStarts;
    p.utcOffsetSeconds = input.utcOffsetSeconds;
    bool fits = copyPath(p.countFile, input.countFile) && copyPath(p.logFile, input.logFile);
    // Without crashDir, crashLog is left out as well, even if given.
    if (!input.crashDir.empty())
        fits = fits && copyPath(p.crashDir, input.crashDir) && copyPath(p.crashLog, input.crashLog);
    p.ready = fits && prepareText(p.json, input.recordJson) && prepareText(p.block, input.logBlock)
        && prepareText(p.line, input.logLine);
    // Stored last, with release order, so that a write that loads this index sees the filled
    // record. The switch happens on failure too: the older record is then no longer written.
    g_current.store(next, std::memory_order_release);
    return p.ready;
}

void clear()
{
    // The record's bytes stay; the next publish starts again with record 0.
    g_current.store(-1, std::memory_order_release);
}

void write(const char *error, const Moment &now, const Files &files)
{
    const int index = g_current.load(std::memory_order_acquire);
    if (index < 0)
        return;
    const Prepared &p = g_records[size_t(index)];
    if (!p.ready)
        return;
    Out id;
    // Milliseconds since 1970: 1700000000 s and 250000000 ns give "1700000000250_platformAsync".
    id.number(now.seconds * 1000 + now.nanoseconds / 1000000);
    id.put('_');
    id.put(category);
    Out errorText;
    errorText.put(error);
    const Out logTime = localTime(now, p.utcOffsetSeconds, ' ');
    const Out fileTime = localTime(now, p.utcOffsetSeconds, 'T');

    // The failed start first: it is what the next start acts on.
    if (p.countFile[0]) {
        // Opened to truncate, so the file holds just the new count: a prepared 2 leaves "3".
        const std::intptr_t file = files.open(p.countFile.data(), false);
        if (file >= 0) {
            Out count;
            count.number(p.failedStarts + 1);
            files.write(file, count.bytes.data(), count.size);
            files.close(file);
        }
    }
    if (p.crashDir[0]) {
        std::array<char, 1200> path{};
        size_t n = 0;
        const auto append = [&path, &n](const char *part, size_t length) {
            // Stops at the part's own zero, as crashDir is passed with its whole array size, and
            // leaves the last byte of path zero as the terminator.
            for (size_t i = 0; i < length && part[i] && n + 1 < path.size(); ++i)
                path[n++] = part[i];
        };
        append(p.crashDir.data(), p.crashDir.size());
        append("crash_", 6);
        append(id.bytes.data(), id.size);
        append(".json", 5);
        writeFile(files, path.data(), false, p.json, id, fileTime, errorText);
        writeFile(files, p.crashLog.data(), true, p.block, id, logTime, errorText);
    }
    if (p.logFile[0])
        writeFile(files, p.logFile.data(), true, p.line, id, logTime, errorText);
    // Needs no path, so the line reaches standard error even when no file is named.
    if (files.standardError >= 0)
        writeText(files, files.standardError, p.line, id, logTime, errorText);
}

} // namespace merrow::last_words
