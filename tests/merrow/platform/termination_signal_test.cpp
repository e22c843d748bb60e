// A termination request of the system (SIGTERM) reaches the program on its UI thread, once per signal, and
// its default action comes back with the watcher.
#include "merrow/platform/termination_signal.h"
#include "test_registry.h"

#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using namespace merrow;

class TerminationSignalTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
#ifdef Q_OS_UNIX
    void sigterm_reachesTheEventLoop()
    {
        QList<int> received;
        {
            TerminationSignalWatcher watcher([&received](int signal) { received.append(signal); });
            QVERIFY(watcher.isActive());
            // A second watcher while one is active takes nothing over.
            TerminationSignalWatcher second([](int) { QFAIL("the second watcher was called"); });
            QVERIFY(!second.isActive());
            QVERIFY(received.isEmpty());
            QCOMPARE(::raise(SIGTERM), 0);
            QCOMPARE(::raise(SIGTERM), 0);
            QTRY_COMPARE(received, (QList<int>{SIGTERM, SIGTERM}));
        }
        struct sigaction current = {};
        QCOMPARE(::sigaction(SIGTERM, nullptr, &current), 0);
        QVERIFY(current.sa_handler == SIG_DFL);

        // A new watcher after the first one works again.
        TerminationSignalWatcher again([&received](int signal) { received.append(signal); });
        QVERIFY(again.isActive());
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_COMPARE(received.size(), 3);
    }
#endif
};

KDS_TEST_CLASS(TerminationSignalTest)
#include "termination_signal_test.moc"
