/*
 * Checks a clock that tests move by hand, so that timers, sleeping coroutines and single shots can
 * be tested to the millisecond without waiting. Each test sets up its timers or tasks first, then
 * calls advance(), which runs whatever falls due on the way before it returns. Most steps stop one
 * millisecond short of a due time and then cross it, which pins the exact moment. Every test
 * builds its own clock, so no time carries over between them.
 */
#include "manual_clock.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QSignalSpy>
#include <QTest>

using kdstest::ManualClock;

namespace {
// Runs up to its sleep as soon as it is called; the rest follows when the clock reaches the due
// time. The clock and the log are references and must outlive the task, while the name is a copy
// kept in the coroutine.
merrow::Task<void> sleeper(merrow::Clock &clock, qint64 ms, QList<QString> &log, QString name)
{
    co_await clock.sleep(ms);
    log.append(name);
}
} // namespace

class ManualClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timersFireInDueOrderAndTimeMovesWithThem()
    {
        ManualClock clock;
        // Start readings, so that the checks below use differences and do not depend on where the
        // clock begins.
        const qint64 wall0 = clock.nowMs();
        const qint64 mono0 = clock.monotonicMs();
        QList<QString> fired;
        QList<qint64> firedAt;
        auto a = clock.createTimer();
        auto b = clock.createTimer();
        a->setSingleShot(true);
        b->setSingleShot(true);
        // The lambdas capture the lists by reference. The timers are declared after the lists and
        // so are destroyed before them.
        QObject::connect(a.get(), &merrow::ClockTimer::timeout, [&] {
            fired.append("a");
            firedAt.append(clock.monotonicMs() - mono0);
        });
        QObject::connect(b.get(), &merrow::ClockTimer::timeout, [&] {
            fired.append("b");
            firedAt.append(clock.monotonicMs() - mono0);
        });
        a->start(300);
        b->start(100);
        clock.advance(99);
        QVERIFY(fired.isEmpty());
        QCOMPARE(b->remainingMs(), 1);
        // Moves from 99 to 349 and so passes both due times in one call. The handlers still read
        // 100 and 300, because the clock stands at the due time while a timer fires. The timer
        // started second fires first.
        clock.advance(250);
        QCOMPARE(fired, (QList<QString>{"b", "a"}));
        QCOMPARE(firedAt, (QList<qint64>{100, 300}));
        QCOMPARE(clock.nowMs() - wall0, 349);
        QVERIFY(!a->isActive());
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void repeatingTimerFiresEveryInterval()
    {
        ManualClock clock;
        auto t = clock.createTimer();
        QSignalSpy spy(t.get(), &merrow::ClockTimer::timeout);
        t->start(45'000);
        // 135,001 ms covers the due times 45,000, 90,000 and 135,000. The next would be 180,000.
        clock.advance(45'000 * 3 + 1);
        QCOMPARE(spy.count(), 3);
        t->stop();
        // Ends at 235,001, past what would have been two more intervals, so a timer that kept
        // running would raise the count to 5.
        clock.advance(100'000);
        QCOMPARE(spy.count(), 3);
    }

    void timerStartedInsideAHandlerFiresInTheSameAdvance()
    {
        ManualClock clock;
        auto first = clock.createTimer();
        auto second = clock.createTimer();
        first->setSingleShot(true);
        second->setSingleShot(true);
        QSignalSpy spy(second.get(), &merrow::ClockTimer::timeout);
        QObject::connect(first.get(), &merrow::ClockTimer::timeout, [&] { second->start(50); });
        first->start(100);
        // The first timer fires at 100 and starts the second for 50 ms, due at 150. Had the start
        // counted from the end of this advance, it would be due at 199 and the next step would
        // miss it.
        clock.advance(149);
        QCOMPARE(spy.count(), 0);
        clock.advance(1);
        QCOMPARE(spy.count(), 1);
    }

    void sleepResumesCoroutinesInOrder()
    {
        ManualClock clock;
        QList<QString> log;
        // The longer sleep starts first, so the order in the log comes from the due times and not
        // from the order of the calls.
        auto slow = sleeper(clock, 2000, log, "slow");
        auto fast = sleeper(clock, 500, log, "fast");
        clock.advance(499);
        QVERIFY(log.isEmpty());
        clock.advance(1);
        QCOMPARE(log, QList<QString>{"fast"});
        clock.advance(1500);
        QCOMPARE(log, (QList<QString>{"fast", "slow"}));
    }

    void singleShotSkipsADeadContext()
    {
        ManualClock clock;
        int calls = 0;
        auto *context = new QObject;
        clock.singleShot(10, context, [&] { ++calls; });
        QObject alive;
        // The weights tell the callbacks apart: 10 means only the living context was called, 11
        // would mean both.
        clock.singleShot(10, &alive, [&] { calls += 10; });
        delete context;
        clock.advance(20);
        QCOMPARE(calls, 10);
    }

    void wallTimeJumpsDoNotMoveTimers()
    {
        ManualClock clock;
        auto t = clock.createTimer();
        t->setSingleShot(true);
        QSignalSpy spy(t.get(), &merrow::ClockTimer::timeout);
        t->start(1000);
        // Timers follow the monotonic time, so the new date neither fires this one nor shortens
        // its wait: it still needs the full 1000 ms.
        clock.setWallTime(QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        QCOMPARE(clock.now().date(), QDate(2026, 12, 15));
        QCOMPARE(spy.count(), 0);
        clock.advance(1000);
        QCOMPARE(spy.count(), 1);
    }
};
KDS_TEST_CLASS(ManualClockTest)

#include "manual_clock_test.moc"
