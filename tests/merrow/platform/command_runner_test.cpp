#include "await.h"
#include "manual_clock.h"
#include "merrow/platform/command_runner.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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
            kdstest::awaitTask(runner.run({u"sh"_s, {u"-c"_s, u"printf '默认网关 : 192.168.1.1'; exit 3"_s}, 0}));
        QVERIFY(r.started);
        QVERIFY(!r.timedOut);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.output, u"默认网关 : 192.168.1.1"_s);
        QVERIFY(!r.succeeded());
    }

    void argumentsAreNeverParsedByAShell()
    {
        kdstest::ManualClock clock;
        merrow::ProcessCommandRunner runner(clock);
        const merrow::CommandResult r = kdstest::awaitTask(runner.run({u"echo"_s, {u"a; touch /tmp/x $(id)"_s}, 0}));
        QVERIFY(r.succeeded());
        QCOMPARE(r.output.trimmed(), u"a; touch /tmp/x $(id)"_s);
    }

    void missingProgram_doesNotStart()
    {
        kdstest::ManualClock clock;
        merrow::ProcessCommandRunner runner(clock);
        const merrow::CommandResult r = kdstest::awaitTask(runner.run({u"no-such-program-kds"_s, {}, 1000}));
        QVERIFY(!r.started);
        QVERIFY(!r.error.isEmpty());
    }

    void programThatNeverEnds_isLeftAtTheLimit()
    {
        kdstest::ManualClock clock;
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(u"pid"_s);
        merrow::ProcessCommandRunner runner(clock);
        auto task = runner.run({u"sh"_s, {u"-c"_s, u"echo $$ > '%1'; exec sleep 3"_s.arg(pidFile)}, 8000});
        // Running for real before any virtual time passes.
        QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
        QVERIFY(!task.isReady());
        clock.advance(7999);
        QVERIFY(!task.isReady());
        clock.advance(1);
        QVERIFY(task.isReady());
        const merrow::CommandResult r = kdstest::awaitTask(std::move(task));
        QVERIFY(r.started);
        QVERIFY(r.timedOut);
        QVERIFY(!r.succeeded());
    }

    // The owner of a runner goes while a program runs: the program is killed and the caller that
    // waited (the owner's own code) is not resumed, neither by the program's end nor by the limit.
    void runnerThatGoes_killsItsProgramsAndResumesNoCaller()
    {
        kdstest::ManualClock clock;
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(u"pid"_s);
        auto runner = std::make_unique<merrow::ProcessCommandRunner>(clock);
        bool resumed = false;
        auto caller = [](merrow::CommandRunner &r, merrow::CommandRequest request, bool &flag) -> merrow::Task<void> {
            co_await r.run(std::move(request));
            flag = true;
        };
        merrow::CommandRequest request{u"sh"_s, {u"-c"_s, u"echo $$ > '%1'; exec sleep 30"_s.arg(pidFile)}, 8000};
        auto task = caller(*runner, std::move(request), resumed);
        QTRY_VERIFY(QFileInfo(pidFile).size() > 0);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString pid = QString::fromLatin1(file.readAll()).trimmed();
        QVERIFY(QFileInfo::exists(u"/proc/"_s + pid));

        runner.reset();
        // Gone from /proc once reaped, so the end of the program has been handled by then.
        QTRY_VERIFY(!QFileInfo::exists(u"/proc/"_s + pid));
        clock.advance(8000);
        QVERIFY(!resumed);
        QVERIFY(!task.isReady());
    }
#endif
};

KDS_TEST_CLASS(CommandRunnerTest)
#include "command_runner_test.moc"
