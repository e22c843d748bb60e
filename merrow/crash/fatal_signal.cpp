/*
 * Records a crash by fatal signal in two phases. In normal running, prepare renders the crash
 * texts with marks for id, time and error and hands them to last_words::publish, while install
 * puts onFatalSignal in place of the earlier handlers. When a signal arrives, the handler reads
 * the clock, composes a short error text, has last_words::write fill the marks through plain POSIX
 * calls, then restores the earlier handling and raises the signal again. On Windows, install and
 * uninstall hand over to the win32 crash filter. A crash before any record is published writes
 * nothing.
 */
#include "fatal_signal.h"

#include "merrow/crash/crash_snapshot.h"
#include "merrow/crash/last_words.h"
#include "merrow/log/log_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <array>
#include <csignal>

#if defined(Q_OS_WIN)
#include "merrow/platform/win32/win32_platform.h"
#endif

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

namespace merrow {

namespace {

bool g_installed = false;

// A path in the form the crash's file calls take: the file system's bytes here, UTF-8 for the Windows calls
// (which turn it into UTF-16 themselves).
std::string pathBytes(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
#if defined(Q_OS_WIN)
    return native.toUtf8().toStdString();
#else
    return QFile::encodeName(native).toStdString();
#endif
}

#if defined(Q_OS_UNIX)

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Filled by install, index for index with kSignals; the handler and uninstall restore from it.
std::array<struct sigaction, kSignals.size()> g_previous;
// The handler's own stack: a stack overflow leaves none to run on.
alignas(16) std::array<char, 65536> g_altStack;

std::intptr_t openFile(const char *path, bool append)
{
    // A failed open gives -1, which last_words takes as a file to skip. O_TRUNC replaces old
    // contents, O_APPEND keeps the earlier log text.
    return ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
}

void writeFile(std::intptr_t file, const char *data, size_t size)
{
    // One write call may take fewer bytes than asked, so the loop goes on from where it stopped.
    // An error or a zero result drops the rest instead of spinning.
    while (size > 0) {
        const ssize_t written = ::write(int(file), data, size);
        if (written <= 0)
            return;
        data += written;
        size -= size_t(written);
    }
}

void closeFile(std::intptr_t file)
{
    ::close(int(file));
}

void onFatalSignal(int signal, siginfo_t *, void *)
{
    // Keeps the writing from starting over: a different fatal signal raised while it runs enters
    // here again, skips the block and goes straight to the restore and raise.
    static volatile std::sig_atomic_t entered = 0;
    if (!entered) {
        entered = 1;
        struct timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        last_words::Out error;
        error.put("fatal signal ");
        error.put(FatalSignal::signalName(signal));
        error.put(" (");
        error.number(signal);
        error.put(')');
        // Out keeps a size and no terminator, but last_words::write reads its error as a
        // zero-terminated string. It stops before the zero, so none reaches the files.
        error.put('\0');
        const last_words::Files files{&openFile, &writeFile, &closeFile, STDERR_FILENO};
        last_words::write(error.bytes.data(), {(long long)now.tv_sec, now.tv_nsec}, files);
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
    // A second pass would save onFatalSignal as its own previous handler, and the signal raised
    // after a crash would come back to it instead of taking its earlier course.
    if (g_installed)
        return;
#if defined(Q_OS_WIN)
    win32::installCrashFilter();
    g_installed = true;
#elif defined(Q_OS_UNIX)
    // sigaltstack holds for the calling thread. The buffer is static because it stays registered
    // after uninstall.
    stack_t stack = {};
    stack.ss_sp = g_altStack.data();
    stack.ss_size = g_altStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = &onFatalSignal;
    // SA_SIGINFO selects the three-argument handler form; without SA_ONSTACK the alternate stack
    // would not be used.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    g_installed = true;
#endif
}

void FatalSignal::uninstall()
{
    if (!g_installed)
        return;
#if defined(Q_OS_WIN)
    win32::uninstallCrashFilter();
    g_installed = false;
#elif defined(Q_OS_UNIX)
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
    last_words::Input input;
    input.failedStarts = record.failedStarts;
    // Fixed here because the crash does no time zone lookup; a change of offset shows only after
    // the next prepare.
    input.utcOffsetSeconds = QDateTime::currentDateTime().offsetFromUtc();
    // With no crashDir both paths stay empty: write then skips the record and crash.log but still
    // handles the count file and the log line.
    if (!record.crashDir.isEmpty()) {
        input.crashDir = pathBytes(record.crashDir + u'/');
        input.crashLog = pathBytes(QDir(record.crashDir).filePath(QStringLiteral("crash.log")));
    }
    if (!record.countFile.isEmpty())
        input.countFile = pathBytes(record.countFile);
    if (!record.logFile.isEmpty())
        input.logFile = pathBytes(record.logFile);

    // The same texts the crash handler writes, with the moment's values left open.
    const QString idMark = QString::fromLatin1(last_words::idMark);
    const QString timeMark = QString::fromLatin1(last_words::timeMark);
    const QString errorMark = QString::fromLatin1(last_words::errorMark);
    CrashSnapshot s;
    s.crashId = idMark;
    s.category = QString::fromLatin1(last_words::category);
    s.route = record.route;
    s.error = errorMark;
    s.device = record.device;
    s.appName = record.appName;
    s.appSource = record.appSource;
    s.appVersion = record.appVersion;
    Json json = s.toJson();
    json["timestamp"] = timeMark;
    input.recordJson = json.dump(2);
    // The text that time zero formats to. Where it occurs in the block and the log line it is
    // swapped for the time mark, so that write can put the crash's time there; the JSON gets the
    // mark in its field directly.
    const QString epochStamp = formatLogTime(0);
    // Blocks of crash.log are set apart by two empty lines, as the crash handler appends them.
    QString block = QStringLiteral("\n\n") + s.toLogBlock();
    block.replace(epochStamp, timeMark);
    input.logBlock = block.toStdString();
    LogRecord line;
    line.level = LogLevel::error;
    line.message = QStringLiteral("[CRASH] ") + s.category + QStringLiteral(" @route=") + record.route;
    line.data = Json{{"error", errorMark}, {"stack", nullptr}};
    QString lineText = line.toLine() + u'\n';
    lineText.replace(epochStamp, timeMark);
    input.logLine = lineText.toStdString();
    last_words::publish(input);
}

} // namespace merrow
