/*
 * Drives WindowUtils through exit, minimize and restart against fakes, on a manual clock that lets
 * a test stand one millisecond before a delay ends and then step over it. A test scripts the
 * fakes, makes the object, starts a task and advances the clock, then checks the calls made, the
 * exit codes recorded and the log. The last two tests leave WindowUtils aside: one covers how a
 * new instance finds and waits for the old process, the other runs the Qt channel and control over
 * a real QWindow. The fakes are rebuilt before each test, so what one test scripts does not reach
 * the next.
 */
#include "await.h"
#include "log_capture.h"
#include "merrow/platform/window_channel.h"
#include "merrow/platform/window_utils.h"
#include "platform_fakes/fake_system.h"
#include "test_registry.h"

#include <QDir>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;
using kdstest::ManualClock;
using merrow::ChannelReply;

class WindowUtilsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<kdstest::FakeWindowChannel> channel;
    std::unique_ptr<kdstest::FakeWindowControl> control;
    std::unique_ptr<kdstest::FakeProcessStarter> starter;
    std::shared_ptr<kdstest::LogCapture> logs;
    // Codes handed to the exit callback, in order. Comparing the whole list with {0} proves the
    // exit came exactly once, not merely that it came.
    QList<int> exits;

    // Builds the object over the current fakes, so it must be called after init. The callback
    // records the code instead of ending the process, which lets a test go on after an exit. A
    // test may still act on the fakes afterwards, as the ones that call bringBack do.
    std::unique_ptr<merrow::WindowUtils> makeUtils()
    {
        return std::make_unique<merrow::WindowUtils>(*channel, *control, *starter, *clock,
                                                     [this](int code) { exits.append(code); });
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<ManualClock>();
        channel = std::make_unique<kdstest::FakeWindowChannel>();
        control = std::make_unique<kdstest::FakeWindowControl>();
        starter = std::make_unique<kdstest::FakeProcessStarter>();
        logs = kdstest::LogCapture::install();
        // Qt Test runs all slots on one instance of the class, so codes left by an earlier test
        // would still be in the list here.
        exits.clear();
    }

    // No reply is scripted for exitProcess, which stands for a silent host. The task is ready at
    // 150 ms all the same: the wait for the host goes on behind it, and the forced exit comes from
    // that wait.
    void exit_whenTheHostDoesNotAnswer_endsTheProcess5sLater()
    {
        auto utils = makeUtils();
        auto task = utils->exitApp();
        // The native call is made 150 ms after the request, so the channel has seen nothing yet.
        QVERIFY(channel->calls.isEmpty());
        clock->advance(150);
        QVERIFY(task.isReady());
        QCOMPARE(channel->calls, QStringList({u"exitProcess"_s}));
        QVERIFY(logs->contains(u"[WindowUtils] 调用原生 exitProcess, 耗时=150ms"_s));
        // The 5000 ms count from the native call, not from exitApp: the exit falls at 150 + 5000 =
        // 5150 ms. Stopping at 4999 and adding 1 pins the limit from both sides.
        clock->advance(4999);
        QVERIFY(exits.isEmpty());
        clock->advance(1);
        QCOMPARE(exits, QList<int>({0}));
        QVERIFY(logs->contains(u"[WindowUtils] exitProcess 未生效 5000ms，强制 exit(0)"_s));
        QVERIFY(logs->contains(u"[WindowUtils] 执行退出收尾…"_s));
    }

    // A channel that reports the method as not implemented will not end the process later, so the
    // fallback exit comes in the same 150 ms step as the call, without the 5000 ms wait.
    void exit_whenTheChannelFails_endsAtOnce()
    {
        channel->replies.insert(u"exitProcess"_s, ChannelReply::notImplemented());
        auto utils = makeUtils();
        auto task = utils->exitApp();
        clock->advance(150);
        QCOMPARE(exits, QList<int>({0}));
        QVERIFY(
            logs->contains(u"原生 exitProcess 失败: MissingPluginException(No implementation found)，改用 exit(0)"_s));
    }

    void exit_whenTheHostAnswers_leavesTheEndToTheHost()
    {
        channel->replies.insert(u"exitProcess"_s, ChannelReply::success(true));
        auto utils = makeUtils();
        auto task = utils->exitApp();
        clock->advance(150);
        // A positive answer must not trigger the local exit as a failed call does; the host is
        // given its time first.
        QVERIFY(exits.isEmpty());
        // Only the watchdog remains, should the host not end the process after all.
        clock->advance(5000);
        QCOMPARE(exits, QList<int>({0}));
    }

    // The clock is not advanced in this test: the confirmed path finishes without any of the
    // fallback's delays.
    void minimize_confirmedByTheHost_needsNoFallback()
    {
        channel->replies.insert(u"minimizeWindow"_s, ChannelReply::success(true));
        auto utils = makeUtils();
        kdstest::awaitTask(utils->minimizeToDesktop());
        QCOMPARE(control->minimizeCalls, 0);
        QVERIFY(logs->contains(u"[WindowUtils] 返回桌面: platform="_s));
        QVERIFY(logs->contains(u"[WindowUtils] 原生 minimizeWindow 结果=true"_s));
    }

    void minimize_notConfirmed_fallsBackAndRestoresFullScreenOnReturn_data()
    {
        // Both a plain "false" and an error reply must lead to the same fallback, so one body runs
        // for the two kinds.
        QTest::addColumn<int>("kind");
        QTest::newRow("host answers false") << 0;
        QTest::newRow("host has no window") << 1;
    }
    void minimize_notConfirmed_fallsBackAndRestoresFullScreenOnReturn()
    {
        QFETCH(int, kind);
        channel->replies.insert(u"minimizeWindow"_s,
                                kind == 0 ? ChannelReply::success(false)
                                          : ChannelReply::error(u"NO_WINDOW"_s, u"Native window handle is null"_s));
        auto utils = makeUtils();
        auto task = utils->minimizeToDesktop();
        // The fake window starts in full screen, as the log line checked below shows, so the
        // fallback first leaves full screen. That request is made before minimizeToDesktop returns
        // to the test.
        QCOMPARE(control->fullScreenRequests, QList<bool>({false}));
        QCOMPARE(control->minimizeCalls, 0); // waits 120 ms after leaving full screen
        clock->advance(120);
        QVERIFY(task.isReady());
        QCOMPARE(control->minimizeCalls, 1);
        // The object remembers that it took the window out of full screen. This mark decides
        // whether a later return restores it, and it must outlive the finished task.
        QVERIFY(utils->fullScreenToRestore());
        QVERIFY(logs->contains(u"回退方案: 当前全屏状态=true"_s));
        QVERIFY(logs->contains(u"回退方案: 已退出全屏"_s));
        QVERIFY(logs->contains(u"回退方案: minimize() 完成, isMinimized=true"_s));

        control->bringBack();
        // The restore comes 200 ms after the window returns: at 199 the list still holds just the
        // leaving request, at 200 the second one is added.
        clock->advance(199);
        QCOMPARE(control->fullScreenRequests, QList<bool>({false}));
        clock->advance(1);
        QCOMPARE(control->fullScreenRequests, QList<bool>({false, true}));
        QVERIFY(!utils->fullScreenToRestore());
        QVERIFY(logs->contains(u"窗口恢复：已还原全屏"_s));
        // A later return does not touch the window again.
        control->bringBack();
        // 500 ms is well past the 200 ms delay, so a mark that had not been cleared would show up
        // as a third request.
        clock->advance(500);
        QCOMPARE(control->fullScreenRequests.size(), 2);
    }

    // Restoring runs on its own after the return; what fails in it is logged, not lost.
    void restoreOnReturn_thatFails_isLogged()
    {
        channel->replies.insert(u"minimizeWindow"_s, ChannelReply::success(false));
        control->refuseFullScreen = true;
        auto utils = makeUtils();
        auto task = utils->minimizeToDesktop();
        clock->advance(120);
        QVERIFY(task.isReady());
        control->bringBack();
        clock->advance(200);
        // The request is recorded even though the control refuses it. This shows that the restore
        // was tried, and that the missing success line comes from the refusal rather than from a
        // restore that never ran.
        QCOMPARE(control->fullScreenRequests, QList<bool>({false, true}));
        const QList<merrow::LogRecord> failed = logs->matching(u"[WindowUtils] 还原全屏异常: full screen refused"_s);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().level, merrow::LogLevel::error);
        QVERIFY(!logs->contains(u"窗口恢复：已还原全屏"_s));
    }

    void minimize_thatDoesNotTakeAtFirst_isRetriedOnce()
    {
        channel->replies.insert(u"minimizeWindow"_s, ChannelReply::success(false));
        // A window that is not in full screen skips the 120 ms wait, so the first minimize call
        // happens before minimizeToDesktop returns, with the clock still at its start.
        control->fullScreen = false;
        // The first call leaves the window as it was and the second takes effect, which forces the
        // retry 150 ms later.
        control->minimizeWorksOnCall = 2;
        auto utils = makeUtils();
        auto task = utils->minimizeToDesktop();
        QCOMPARE(control->minimizeCalls, 1);
        // Nothing was taken out of full screen, so nothing may be put back when the window
        // returns.
        QVERIFY(!utils->fullScreenToRestore());
        clock->advance(150);
        QVERIFY(task.isReady());
        QCOMPARE(control->minimizeCalls, 2);
        QVERIFY(logs->contains(u"回退方案: minimize() 重试完成, isMinimized=true"_s));
    }

    // The new instance is started at once, with this process's id as an argument so that it can
    // wait for the old one to go. The rest is a chain of delays: 400 ms after the start, then the
    // normal exit with 150 ms to the native call and 5000 ms for the host that stays silent, 5550
    // ms in all.
    void restart_handsItsPidToTheNewInstanceThenExits()
    {
        auto utils = makeUtils();
        auto task = utils->restartApp();
        QCOMPARE(starter->directStarts.size(), 1);
        QCOMPARE(starter->directStarts[0].program, starter->appPath);
        QCOMPARE(starter->directStarts[0].arguments, QStringList({u"--restart-after-pid=4242"_s}));
        QCOMPARE(starter->directStarts[0].workingDir, QDir::currentPath());
        clock->advance(400);
        QVERIFY(logs->contains(u"新实例已拉起，退出当前进程以完成重启"_s));
        QVERIFY(logs->contains(u"开始退出程序"_s));
        clock->advance(150 + 5000);
        QCOMPARE(exits, QList<int>({0}));
    }

    void restart_thatCannotStart_stillExits()
    {
        starter->failDirect = true;
        auto utils = makeUtils();
        auto task = utils->restartApp();
        // The failure is logged without any advance of the clock, and the 400 ms meant for a
        // started instance are skipped: 150 + 5000 ms are enough for the exit.
        QVERIFY(logs->contains(u"拉起新实例失败: CreateProcess refused，退化为仅退出当前进程（需手动重开）"_s));
        clock->advance(150 + 5000);
        QCOMPARE(exits, QList<int>({0}));
    }

    void handover_readsThePidAndWaitsForTheOldProcess()
    {
        using namespace merrow::restart_handover;
        // The argument is built by argumentFor and read back by previousPid, so the two must agree
        // on the format. It is found behind the program name; text that is not a number, a
        // negative number and an empty list all give no pid.
        QCOMPARE(previousPid({u"app"_s, argumentFor(31337)}), std::optional<qint64>(31337));
        QCOMPARE(previousPid({u"--restart-after-pid=abc"_s}), std::nullopt);
        QCOMPARE(previousPid({u"--restart-after-pid=-5"_s}), std::nullopt);
        QCOMPARE(previousPid({}), std::nullopt);

        // The old process ends after a second of polls: the wait returns then.
        qint64 slept = 0;
        starter->running = {31337};
        // The sleep is passed in as a function, so no real time passes. With a poll of 100 ms the
        // process vanishes during the tenth sleep, and the wait must notice it at the next check,
        // with exactly 1000 ms slept.
        const auto endsAfterASecond = [&](qint64 ms) {
            slept += ms;
            if (slept >= 1000)
                starter->running.clear();
        };
        QCOMPARE(waitForExit(*starter, 31337, 15000, 100, endsAfterASecond), true);
        QCOMPARE(slept, 1000);

        // One that never ends is given up at the limit.
        slept = 0;
        starter->running = {99};
        // 2000 ms in steps of 100 make 20 sleeps; the false result tells the caller that the old
        // process is still there.
        QCOMPARE(waitForExit(*starter, 99, 2000, 100, [&](qint64 ms) { slept += ms; }), false);
        QCOMPARE(slept, 2000);

        // One that has already gone is not waited for.
        slept = 0;
        // The list still holds 99 but not 12345. The process is looked up before the first sleep,
        // so the result is true with nothing slept.
        QCOMPARE(waitForExit(*starter, 12345, 2000, 100, [&](qint64 ms) { slept += ms; }), true);
        QCOMPARE(slept, 0);
    }

    void qtChannel_answersLikeTheHost()
    {
        QList<int> ended;
        // The channel takes a function that finds the window, not the window itself, so a null
        // window is a case it has to answer: with the error NO_WINDOW for a known method, and with
        // notImplemented for an unknown one even then.
        merrow::QtWindowChannel noWindow([] { return static_cast<QWindow *>(nullptr); },
                                         [&ended](int code) { ended.append(code); });
        const ChannelReply missing = kdstest::awaitTask(noWindow.invokeMethod(u"minimizeWindow"_s));
        QCOMPARE(missing.kind, ChannelReply::Kind::error);
        QCOMPARE(missing.errorCode, u"NO_WINDOW"_s);
        QCOMPARE(missing.errorMessage, u"Native window handle is null"_s);
        QCOMPARE(kdstest::awaitTask(noWindow.invokeMethod(u"resize"_s)).kind, ChannelReply::Kind::notImplemented);

        QWindow window;
        window.resize(320, 200);
        window.show();
        merrow::QtWindowChannel channel([&window] { return &window; }, [&ended](int code) { ended.append(code); });
        const ChannelReply minimized = kdstest::awaitTask(channel.invokeMethod(u"minimizeWindow"_s));
        QVERIFY(minimized.isTrue());
        QVERIFY(window.windowStates() & Qt::WindowMinimized);

        const ChannelReply exit = kdstest::awaitTask(channel.invokeMethod(u"exitProcess"_s));
        QVERIFY(exit.isTrue());
        QVERIFY(ended.isEmpty()); // replies first
        // The exit is carried out through the event loop after the reply, so the test has to keep
        // processing events until the code arrives.
        QTRY_COMPARE(ended, QList<int>({0}));

        merrow::QtWindowControl control([&window] { return &window; });
        // The window is still minimized from the channel's call above, so this also covers going
        // from minimized straight to full screen.
        control.setFullScreen(true);
        QVERIFY(control.isFullScreen());
        control.minimize();
        QVERIFY(control.isMinimized());
    }
};

KDS_TEST_CLASS(WindowUtilsTest)
#include "window_utils_test.moc"
