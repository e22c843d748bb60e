// A process that ends by a fatal signal leaves its crash record: a child of the test crashes on purpose
// (a bad memory access, an abort as the allocator's checks call it) and the test reads what it left.
#include "manual_clock.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/crash/fatal_signal.h"
#include "merrow/log/log_service.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_json.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#if defined(Q_OS_UNIX)
// Forks a child that crashes the way named ("segv": a write to an unmapped address; "abort"); returns the
// child's wait status.
int crashInAChild(const QByteArray &how)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const struct rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (how == "segv")
            *reinterpret_cast<volatile int *>(std::uintptr_t(16)) = 1;
        else
            std::abort();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// The signals' default course while it lives, as a program has it: the test runner's own handlers (which run a
// debugger for a stack) are put aside, and put back afterwards.
class DefaultSignals
{
public:
    DefaultSignals()
    {
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction plain = {};
            plain.sa_handler = SIG_DFL;
            sigemptyset(&plain.sa_mask);
            ::sigaction(kSignals[i], &plain, &m_saved[i]);
        }
    }
    ~DefaultSignals()
    {
        // The handlers installed meanwhile go first: they would put the default back over the runner's.
        FatalSignal::uninstall();
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &m_saved[i], nullptr);
    }

private:
    static constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
    struct sigaction m_saved[std::size(kSignals)] = {};
};

// Ended by the signal, or (under the address sanitizer, whose handler takes the signal next) by an exit that
// is not a success.
bool endedByCrash(int status, int signal)
{
    return (WIFSIGNALED(status) && WTERMSIG(status) == signal) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}
#endif

} // namespace

class FatalSignalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        FatalSignal::uninstall();
        CrashHandler::resetForTests();
        CrashFileWriter::resetForTests();
    }

    void crash_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<int>("signal");
        QTest::newRow("bad memory access") << QByteArray("segv") << int(SIGSEGV);
        QTest::newRow("abort") << QByteArray("abort") << int(SIGABRT);
    }
    // After the start-up: the crash files name the signal and the screen, and the next start counts one
    // failed start.
    void crash()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("fatal signals are recorded on POSIX systems only");
#else
        QFETCH(QByteArray, how);
        QFETCH(int, signal);
        const DefaultSignals plain;
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        CrashHandler::setClock(&clock);
        CrashHandler::setBaseDir(sandbox.path());
        CrashHandler::setAppInfo({u"brolt"_s, u"KDS"_s, u"1.0.0"_s});
        CrashHandler::install();
        CrashFileWriter::cachePaths(sandbox.path());
        CrashHandler::setStarted(true);
        CrashHandler::resetCrashCount();
        CrashHandler::setCurrentRoute(u"/kds/printer-device"_s);
        QVERIFY(FatalSignal::installed());

        QVERIFY(endedByCrash(crashInAChild(how), signal));

        const QString name = QString::fromLatin1(FatalSignal::signalName(signal));
        const QStringList files = QDir(sandbox.path() + u"/crashes"_s).entryList({u"crash_*.json"_s}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression(u"^crash_\\d+_platformAsync\\.json$"_s).match(files.first()).hasMatch(),
                 qPrintable(files.first()));
        const QByteArray text = readAll(sandbox.path() + u"/crashes/"_s + files.first());
        const Json j = Json::parse(text.toStdString(), nullptr, false);
        QVERIFY2(!j.is_discarded(), text.constData());
        QCOMPARE(j.at("crashId").get<QString>() + u".json"_s, files.first().mid(6));
        QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?$"_s)
                    .match(j.at("timestamp").get<QString>())
                    .hasMatch());
        QCOMPARE(j.at("category").get<QString>(), u"platformAsync"_s);
        QCOMPARE(j.at("route").get<QString>(), u"/kds/printer-device"_s);
        QCOMPARE(j.at("appName").get<QString>(), u"brolt"_s);
        QCOMPARE(j.at("error").get<QString>(), u"fatal signal %1 (%2)"_s.arg(name).arg(signal));
        QVERIFY(j.at("device").contains("platform"));

        const QString block = QString::fromUtf8(readAll(sandbox.path() + u"/crashes/crash.log"_s));
        QVERIFY2(block.contains(u"  崩溃ID:   "_s + j.at("crashId").get<QString>()), qPrintable(block));
        QVERIFY(block.contains(u"  页面:     /kds/printer-device"_s));
        QVERIFY(block.contains(u"[错误信息]\nfatal signal "_s + name));
        QCOMPARE(readAll(sandbox.path() + u"/crash_count.txt"_s), QByteArray("1"));

        // The next start reads the failed start.
        CrashHandler::resetForTests();
        CrashHandler::setBaseDir(sandbox.path());
        CrashHandler::install();
        QCOMPARE(CrashHandler::crashCount(), 1);
#endif
    }

    // The record as prepared: the count goes on from the one given, and the log line reaches the daily log
    // file.
    void prepared_record_isWrittenWhole()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("fatal signals are recorded on POSIX systems only");
#else
        const DefaultSignals plain;
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(u"crashes"_s)));
        FatalSignal::Record record;
        record.crashDir = dir.filePath(u"crashes"_s);
        record.countFile = dir.filePath(u"crash_count.txt"_s);
        record.logFile = dir.filePath(u"app.log"_s);
        record.failedStarts = 2;
        record.appName = u"brolt"_s;
        record.route = u"/kds/print-template"_s;
        QFile log(record.logFile);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("[2026-12-16 09:00:00.000] INFO [system]: before\n");
        log.close();
        FatalSignal::install();
        FatalSignal::prepare(record);

        QVERIFY(endedByCrash(crashInAChild("abort"), SIGABRT));

        QCOMPARE(readAll(record.countFile), QByteArray("3"));
        const QStringList lines = QString::fromUtf8(readAll(record.logFile)).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(QRegularExpression(
                     u"^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?\\] ERROR \\[system\\]: "
                     u"\\[CRASH\\] platformAsync @route=/kds/print-template - "
                     u"\\{\"error\":\"fatal signal SIGABRT \\(6\\)\",\"stack\":null\\}$"_s)
                     .match(lines.at(1))
                     .hasMatch(),
                 qPrintable(lines.at(1)));
        QCOMPARE(QDir(record.crashDir).entryList({u"crash_*.json"_s}, QDir::Files).size(), 1);
#endif
    }
};

KDS_TEST_CLASS(FatalSignalTest)
#include "fatal_signal_test.moc"
