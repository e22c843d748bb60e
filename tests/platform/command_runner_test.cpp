/*
 * Runs small Unix programs through ProcessCommandRunner and checks the result it gives back:
 * started or not, exit code, output, and whether the time limit ended the wait. The slots are
 * compiled only off Windows, where these programs exist.
 */
#include "manual_clock.h"
#include "merrow/platform/command_runner.h"
#include "test_registry.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

// The real runner over child processes, with its time limit on a manual clock.
class CommandRunnerTest : public QObject
{
    Q_OBJECT
#ifndef Q_OS_WIN
private Q_SLOTS:
    void run_givesExitCodeAndOutput()
    {
        kdstest::ManualClock clock;
        merrow::ProcessCommandRunner runner(clock);
        const merrow::CommandResult r =
            QCoro::waitFor(runner.run({u"sh"_s, {u"-c"_s, u"printf '默认网关 : 192.168.1.1'; exit 3"_s}, 0}));
        QVERIFY(r.started);
        QVERIFY(!r.timedOut);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.output, u"默认网关 : 192.168.1.1"_s);
        // A program that ran to its end with a code other than 0 has started but not succeeded.
        QVERIFY(!r.succeeded());
    }

    void argumentsAreNeverParsedByAShell()
    {
        kdstest::ManualClock clock;
        merrow::ProcessCommandRunner runner(clock);
        // A shell would split this at the semicolon and replace $(id); the text must come back
        // unchanged as one argument. The output is trimmed because echo adds a line end.
        const merrow::CommandResult r = QCoro::waitFor(runner.run({u"echo"_s, {u"a; touch /tmp/x $(id)"_s}, 0}));
        QVERIFY(r.succeeded());
        QCOMPARE(r.output.trimmed(), u"a; touch /tmp/x $(id)"_s);
    }

    void missingProgram_doesNotStart()
    {
        kdstest::ManualClock clock;
        merrow::ProcessCommandRunner runner(clock);
        const merrow::CommandResult r = QCoro::waitFor(runner.run({u"no-such-program-kds"_s, {}, 1000}));
        QVERIFY(!r.started);
        QVERIFY(!r.error.isEmpty());
    }

    void programThatNeverEnds_isLeftAtTheLimit()
    {
        kdstest::ManualClock clock;
        merrow::ProcessCommandRunner runner(clock);
        // The limit runs on the manual clock while the child sleeps 3 real seconds, so the 8000 ms
        // are stepped over long before the child could end by itself.
        auto task = runner.run({u"sleep"_s, {u"3"_s}, 8000});
        QTest::qWait(50);
        QVERIFY(!task.isReady());
        clock.advance(7999);
        QVERIFY(!task.isReady());
        clock.advance(1);
        QVERIFY(task.isReady());
        const merrow::CommandResult r = QCoro::waitFor(std::move(task));
        QVERIFY(r.started);
        QVERIFY(r.timedOut);
        QVERIFY(!r.succeeded());
    }
#endif
};

KDS_TEST_CLASS(CommandRunnerTest)
#include "command_runner_test.moc"
