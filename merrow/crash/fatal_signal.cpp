#include "fatal_signal.h"

#include "merrow/crash/crash_snapshot.h"
#include "merrow/log/log_service.h"

#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace merrow {

namespace {

constexpr const char *kCategory = "platformAsync";
// Stand-ins for what only the moment of the crash knows; the prepared texts are cut at them.
const QString kIdMark = QStringLiteral("@@KDS-CRASH-ID@@");
const QString kTimeMark = QStringLiteral("@@KDS-CRASH-TIME@@");
const QString kErrorMark = QStringLiteral("@@KDS-CRASH-ERROR@@");

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// A prepared text: fixed parts between which the crash's own values go.
struct Text
{
    static constexpr size_t capacity = 16384;
    std::array<char, capacity> bytes{};
    // Offsets of the parts' ends in bytes; parts[i] runs from the end of part i-1.
    std::array<size_t, 4> ends{};
    std::array<char, 4> holes{}; // what goes after part i: 'i' id, 't' time, 'e' error, 0 nothing
    int count = 0;
};

struct Prepared
{
    bool ready = false;
    std::array<char, 1024> jsonDir{}; // the crash folder with its separator
    std::array<char, 1024> crashLog{};
    std::array<char, 1024> countFile{};
    std::array<char, 1024> logFile{};
    int failedStarts = 0;
    long utcOffsetSeconds = 0;
    Text json;
    Text block;
    Text line;
};

// Two slots: prepare writes the one not in use, then switches, so a signal during prepare reads a whole
// record.
std::array<Prepared, 2> g_slots;
std::atomic<int> g_current{-1};
bool g_installed = false;

bool copyPath(std::array<char, 1024> &into, const QString &path)
{
    const QByteArray bytes = QDir::toNativeSeparators(path).toLocal8Bit();
    into.fill(0);
    if (bytes.isEmpty() || size_t(bytes.size()) >= into.size())
        return false;
    std::memcpy(into.data(), bytes.constData(), size_t(bytes.size()));
    return true;
}

// Cuts text at the marks into its parts; false when it does not fit.
bool prepareText(Text &into, const QString &text)
{
    into = Text{};
    QString rest = text;
    size_t used = 0;
    const auto append = [&into, &used](const QByteArray &bytes) {
        if (used + size_t(bytes.size()) >= Text::capacity)
            return false;
        std::memcpy(into.bytes.data() + used, bytes.constData(), size_t(bytes.size()));
        used += size_t(bytes.size());
        return true;
    };
    while (into.count < int(into.ends.size())) {
        qsizetype at = -1;
        char hole = 0;
        qsizetype markLength = 0;
        for (const auto &[mark, kind] :
             {std::pair{kIdMark, 'i'}, std::pair{kTimeMark, 't'}, std::pair{kErrorMark, 'e'}}) {
            const qsizetype found = rest.indexOf(mark);
            if (found >= 0 && (at < 0 || found < at)) {
                at = found;
                hole = kind;
                markLength = mark.size();
            }
        }
        if (!append((at < 0 ? rest : rest.left(at)).toUtf8()))
            return false;
        into.ends[size_t(into.count)] = used;
        into.holes[size_t(into.count)] = hole;
        ++into.count;
        if (at < 0)
            return true;
        rest = rest.mid(at + markLength);
    }
    return rest.isEmpty();
}

#if defined(Q_OS_UNIX)

std::array<struct sigaction, kSignals.size()> g_previous;
// The handler's own stack: a stack overflow leaves none to run on.
alignas(16) std::array<char, 65536> g_altStack;

// What the handler writes into, one piece at a time.
struct Out
{
    std::array<char, 64> bytes{};
    size_t size = 0;
    void put(char c)
    {
        if (size < bytes.size())
            bytes[size++] = c;
    }
    void put(const char *text)
    {
        while (*text)
            put(*text++);
    }
    void number(long long value, int width = 1)
    {
        char digits[24];
        int n = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ULL - (unsigned long long)value : (unsigned long long)value;
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 24);
        if (negative)
            put('-');
        for (int i = n; i < width; ++i)
            put('0');
        while (n > 0)
            put(digits[--n]);
    }
};

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

// The local time as the log writes it (yyyy-MM-dd HH:mm:ss.zzz and the microseconds when not zero), the
// date from the day count by the civil calendar's arithmetic: no library call that may lock or allocate.
Out localTime(const struct timespec &now, long offsetSeconds, char dateTimeSeparator)
{
    const long long seconds = (long long)now.tv_sec + offsetSeconds;
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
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
    out.number(now.tv_nsec / 1000000, 3);
    if (const long micros = now.tv_nsec / 1000 % 1000; micros != 0)
        out.number(micros, 3);
    return out;
}

void writeText(int fd, const Text &text, const Out &id, const Out &time, const Out &error)
{
    size_t start = 0;
    for (int i = 0; i < text.count; ++i) {
        writeAll(fd, text.bytes.data() + start, text.ends[size_t(i)] - start);
        start = text.ends[size_t(i)];
        const Out *hole = text.holes[size_t(i)] == 'i' ? &id
            : text.holes[size_t(i)] == 't'             ? &time
            : text.holes[size_t(i)] == 'e'             ? &error
                                                       : nullptr;
        if (hole)
            writeAll(fd, hole->bytes.data(), hole->size);
    }
}

void writeRecord(int signal)
{
    const int index = g_current.load(std::memory_order_acquire);
    if (index < 0)
        return;
    const Prepared &p = g_slots[size_t(index)];
    if (!p.ready)
        return;
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Out id;
    id.number((long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
    id.put('_');
    id.put(kCategory);
    Out error;
    error.put("fatal signal ");
    error.put(FatalSignal::signalName(signal));
    error.put(" (");
    error.number(signal);
    error.put(')');
    const Out logTime = localTime(now, p.utcOffsetSeconds, ' ');
    const Out fileTime = localTime(now, p.utcOffsetSeconds, 'T');

    // The failed start first: it is what the next start acts on.
    if (p.countFile[0]) {
        const int fd = ::open(p.countFile.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            Out count;
            count.number(p.failedStarts + 1);
            writeAll(fd, count.bytes.data(), count.size);
            ::close(fd);
        }
    }
    if (p.jsonDir[0]) {
        std::array<char, 1200> path{};
        size_t n = 0;
        for (const char *part : {p.jsonDir.data(), "crash_"})
            for (; *part && n + 1 < path.size(); ++part)
                path[n++] = *part;
        for (size_t i = 0; i < id.size && n + 1 < path.size(); ++i)
            path[n++] = id.bytes[i];
        for (const char *part = ".json"; *part && n + 1 < path.size(); ++part)
            path[n++] = *part;
        int fd = ::open(path.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeText(fd, p.json, id, fileTime, error);
            ::close(fd);
        }
        fd = ::open(p.crashLog.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeText(fd, p.block, id, logTime, error);
            ::close(fd);
        }
    }
    if (p.logFile[0]) {
        const int fd = ::open(p.logFile.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            writeText(fd, p.line, id, logTime, error);
            ::close(fd);
        }
    }
    writeText(STDERR_FILENO, p.line, id, logTime, error);
}

void onFatalSignal(int signal, siginfo_t *, void *)
{
    static volatile std::sig_atomic_t entered = 0;
    if (!entered) {
        entered = 1;
        writeRecord(signal);
    }
    // The signal takes the course it had before (the default: end the process, leave a core); raised now,
    // it arrives once this handler returns.
    for (size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == signal)
            ::sigaction(signal, &g_previous[i], nullptr);
    ::raise(signal);
}

#endif

} // namespace

const char *FatalSignal::signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
#if defined(Q_OS_UNIX)
    case SIGBUS:
        return "SIGBUS";
#endif
    default:
        return "signal";
    }
}

void FatalSignal::install()
{
#if defined(Q_OS_UNIX)
    if (g_installed)
        return;
    stack_t stack = {};
    stack.ss_sp = g_altStack.data();
    stack.ss_size = g_altStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = &onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_installed = true;
#endif
}

void FatalSignal::uninstall()
{
#if defined(Q_OS_UNIX)
    if (!g_installed)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
#endif
}

bool FatalSignal::installed()
{
    return g_installed;
}

void FatalSignal::prepare(const Record &record)
{
    const int next = g_current.load(std::memory_order_acquire) == 0 ? 1 : 0;
    Prepared &p = g_slots[size_t(next)];
    p = Prepared{};
    p.failedStarts = record.failedStarts;
    p.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    if (!record.crashDir.isEmpty() && copyPath(p.jsonDir, record.crashDir + u'/'))
        copyPath(p.crashLog, QDir(record.crashDir).filePath(QStringLiteral("crash.log")));
    copyPath(p.countFile, record.countFile);
    copyPath(p.logFile, record.logFile);

    // The same texts the crash handler writes, with the moment's values left open.
    CrashSnapshot s;
    s.crashId = kIdMark;
    s.category = QString::fromLatin1(kCategory);
    s.route = record.route;
    s.error = kErrorMark;
    s.device = record.device;
    s.appName = record.appName;
    s.appSource = record.appSource;
    s.appVersion = record.appVersion;
    Json json = s.toJson();
    json["timestamp"] = kTimeMark;
    const QString epochStamp = formatLogTime(0);
    // Blocks of crash.log are set apart by two empty lines, as the crash handler appends them.
    QString block = QStringLiteral("\n\n") + s.toLogBlock();
    block.replace(epochStamp, kTimeMark);
    LogRecord line;
    line.level = LogLevel::error;
    line.message = QStringLiteral("[CRASH] ") + s.category + QStringLiteral(" @route=") + record.route;
    line.data = Json{{"error", kErrorMark}, {"stack", nullptr}};
    QString lineText = line.toLine() + u'\n';
    lineText.replace(epochStamp, kTimeMark);
    p.ready = prepareText(p.json, QString::fromStdString(json.dump(2))) && prepareText(p.block, block)
        && prepareText(p.line, lineText);
    g_current.store(next, std::memory_order_release);
}

} // namespace merrow
