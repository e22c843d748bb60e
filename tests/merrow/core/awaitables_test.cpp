// The shared awaitables: a settled outcome reaches every waiter once, a time-limited wait, detached tasks
// whose errors reach their sink, and work done on a thread aside.
#include "manual_clock.h"
#include "merrow/core/aside_thread.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/core/release_aside.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// The calling thread's scheduling weight as the system sees it: on Linux its nice value (higher yields more), else
// Qt's priority turned around (lower yields more).
int yieldingOfThisThread()
{
#if defined(Q_OS_LINUX)
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
#else
    return -int(QThread::currentThread()->priority());
#endif
}

// Waits for the outcome and writes down what it got: the value, or the failure's text.
merrow::Task<void> waitAndRecord(SharedOutcome<int> outcome, QStringList &seen, QString who)
{
    try {
        const int value = co_await outcome;
        seen.append(who + u'=' + QString::number(value));
    } catch (...) {
        seen.append(who + u'!' + exceptionText(std::current_exception()));
    }
}

merrow::Task<void> failAfter(kdstest::ManualClock &clock, qint64 ms)
{
    co_await clock.sleep(ms);
    throw std::runtime_error("late failure");
}

} // namespace

class AwaitablesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Waiters resume in the order they came; a later settling is ignored, also for waiters that come later.
    void sharedOutcome_settlesOnceForEveryWaiter_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("value") << false;
        QTest::newRow("failure") << true;
    }
    void sharedOutcome_settlesOnceForEveryWaiter()
    {
        QFETCH(bool, fails);
        SharedOutcome<int> outcome;
        QStringList seen;
        const auto ignored = [](std::exception_ptr) {};
        runDetached(waitAndRecord(outcome, seen, u"a"_s), ignored);
        runDetached(waitAndRecord(outcome, seen, u"b"_s), ignored);
        QVERIFY(seen.isEmpty());
        if (fails)
            QVERIFY(outcome.fail(std::make_exception_ptr(std::runtime_error("disk full"))));
        else
            QVERIFY(outcome.resolve(7));
        QVERIFY(!outcome.resolve(8));
        QVERIFY(!outcome.fail(std::make_exception_ptr(std::runtime_error("other"))));
        runDetached(waitAndRecord(outcome, seen, u"c"_s), ignored);
        const QString got = fails ? u"!disk full"_s : u"=7"_s;
        QCOMPARE(seen, (QStringList{u"a"_s + got, u"b"_s + got, u"c"_s + got}));
        QCOMPARE(outcome.hasFailed(), fails);
    }

    void oneShot_raceAgainstTheClock()
    {
        kdstest::ManualClock clock;
        OneShot<int> late;
        OneShot<std::optional<int>> timedOut = shotOf(waitFor(late, clock, 1000), {});
        clock.advance(999);
        QVERIFY(!timedOut.isCompleted());
        clock.advance(1);
        QVERIFY(!timedOut.value().has_value());
        QVERIFY(late.complete(5)); // too late for the wait, still the shot's value
        QCOMPARE(late.value(), 5);

        OneShot<int> early;
        OneShot<std::optional<int>> answered = shotOf(waitFor(early, clock, 1000), {});
        early.complete(3);
        QCOMPARE(answered.value(), std::optional<int>(3));
        QVERIFY(!early.complete(4));
        QCOMPARE(early.value(), 3);
    }

    // An error of a detached task reaches its sink, also one thrown after the task was suspended.
    void runDetached_handsErrorsToTheSink()
    {
        kdstest::ManualClock clock;
        QStringList errors;
        const ErrorSink sink = [&errors](std::exception_ptr e) { errors.append(exceptionText(e)); };
        runDetached(failAfter(clock, 10), sink);
        QVERIFY(errors.isEmpty());
        clock.advance(10);
        QCOMPARE(errors, QStringList{u"late failure"_s});

        OneShot<int> never = shotOf(
            []() -> merrow::Task<int> {
                throw std::runtime_error("no value");
                co_return 0;
            }(),
            sink);
        QVERIFY(!never.isCompleted());
        QCOMPARE(errors.last(), u"no value"_s);
    }

    // Work aside runs off the asking thread, one job after another in the order asked, while the asking thread
    // goes on; each value, or error, comes back to its waiter through the asking thread's event loop.
    void asideThread_runsJobsInTurnAndHandsBackTheirOutcome()
    {
        AsideThread aside;
        QSemaphore gate;
        const Qt::HANDLE asking = QThread::currentThreadId();
        QStringList seen;
        const auto record = [](AsideThread &aside, QSemaphore &gate, Qt::HANDLE asking, QStringList &seen,
                               int job) -> merrow::Task<void> {
            try {
                const QString got = co_await aside.run([&gate, asking, job] {
                    if (job == 1)
                        gate.acquire(); // held until the asking thread has gone on
                    if (job == 3)
                        throw std::runtime_error("job 3 failed");
                    return QThread::currentThreadId() == asking ? u"on the asking thread"_s : QString::number(job);
                });
                seen.append(QThread::currentThreadId() == asking ? got : u"resumed on another thread"_s);
            } catch (const std::exception &e) {
                seen.append(QString::fromUtf8(e.what()));
            }
        };
        for (int job = 1; job <= 3; ++job)
            runDetached(record(aside, gate, asking, seen, job), [](std::exception_ptr) { QFAIL("no error escapes"); });
        QCoreApplication::processEvents();
        QVERIFY(seen.isEmpty());
        gate.release();
        QTRY_COMPARE(seen, (QStringList{u"1"_s, u"2"_s, u"job 3 failed"_s}));
    }

    // The asking coroutine takes the job's value over: nothing else holds it once it has resumed, so what it lets
    // go of a large value is freed where it decides (not later, on its thread, with the outcome).
    void asideThread_handsItsValueOver()
    {
        AsideThread aside;
        long holders = 0;
        const auto take = [](AsideThread &aside, long &holders) -> merrow::Task<void> {
            auto job = [] { return std::make_shared<QString>(u"store"_s); };
            const std::shared_ptr<QString> value = co_await aside.run(std::move(job));
            holders = value.use_count();
        };
        runDetached(take(aside, holders), [](std::exception_ptr) { QFAIL("no error escapes"); });
        QTRY_COMPARE(holders, 1L);
    }

    // A job of many steps, its owner gone: it ends at its next checkpoint, so the owner's end does not wait for the
    // whole work. Anywhere but in a job the checkpoint does nothing.
    void asideThread_stopsAJobAtItsNextCheckpoint()
    {
        std::atomic_bool started = false;
        std::atomic_bool stopped = false;
        AsideThread::checkpoint();
        {
            AsideThread aside;
            const auto work = [](AsideThread &aside, std::atomic_bool &started,
                                 std::atomic_bool &stopped) -> merrow::Task<void> {
                co_await aside.run([&started, &stopped] {
                    started = true;
                    QElapsedTimer running;
                    running.start();
                    try {
                        while (running.elapsed() < 5'000) { // a bound for the test alone: far past any wait
                            AsideThread::checkpoint();
                            QThread::usleep(200);
                        }
                    } catch (const AsideStopped &) {
                        stopped = true;
                        throw;
                    }
                });
            };
            runDetached(work(aside, started, stopped), [](std::exception_ptr) {});
            QTRY_VERIFY(started.load());
        }
        QVERIFY(stopped.load());
    }

    // Work aside, and the freeing of released values, run below the asking thread's priority.
    void asideWork_yieldsToTheAskingThread()
    {
        const int asking = yieldingOfThisThread();
        AsideThread aside;
        int jobs = asking;
        const auto ask = [](AsideThread &aside, int &jobs) -> merrow::Task<void> {
            jobs = co_await aside.run([] { return yieldingOfThisThread(); });
        };
        runDetached(ask(aside, jobs), [](std::exception_ptr) { QFAIL("no error escapes"); });
        QTRY_VERIFY(jobs != asking);
        QVERIFY2(jobs > asking, qPrintable(u"aside %1, asking %2"_s.arg(jobs).arg(asking)));

        std::atomic_int freeing = asking;
        releaseAside(std::shared_ptr<int>(new int(0), [&freeing](int *value) {
            freeing = yieldingOfThisThread();
            delete value;
        }));
        waitForReleases();
        QVERIFY2(freeing.load() > asking, qPrintable(u"release %1, asking %2"_s.arg(freeing.load()).arg(asking)));
    }
};

KDS_TEST_CLASS(AwaitablesTest)
#include "awaitables_test.moc"
