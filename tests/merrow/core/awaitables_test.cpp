// The shared awaitables: a settled outcome reaches every waiter once, a time-limited wait, and detached
// tasks whose errors reach their sink.
#include "manual_clock.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "test_registry.h"

#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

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
};

KDS_TEST_CLASS(AwaitablesTest)
#include "awaitables_test.moc"
