// Shared main of the test executables: runs every registered test class in turn.
#include "test_registry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstring>

namespace kdstest {
std::vector<std::pair<const char *, TestFactory>> &testRegistry()
{
    static std::vector<std::pair<const char *, TestFactory>> registry;
    return registry;
}
} // namespace kdstest

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
#ifdef KDS_TEST_GUI
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // "-class Name" runs one class; the other arguments go to Qt Test.
    QByteArray only;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    int failed = 0;
    for (auto &[name, factory] : kdstest::testRegistry()) {
        if (!only.isEmpty() && only != name)
            continue;
        std::unique_ptr<QObject> test = factory();
        // Qt Test's crash handler takes whatever handler it finds as the one to go back to; from the second
        // class on that is its own, so a crash would print "Received signal" for ever, until the time limit.
        // Each run starts from the default action: a crash then ends the program at once.
        for (const int fatal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
            std::signal(fatal, SIG_DFL);
        failed += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failed == 0 ? 0 : 1;
}
