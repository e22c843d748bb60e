// The splash screen: its paced progress, the privacy consent and the first route.
#include "engine/ops/disk_alert.h"
#include "engine/session/kds_init_notifier.h"
#include "features/shell/kds_splash_controller.h"
#include "merrow/core/exception_text.h"
#include "shell_fakes/shell_rig.h"
#include "test_metatypes.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

const QString kPolicyTitle = u"Vazzik辅助收银用户隐私政策协议"_s;

// Valid while the splash is the current screen. After the first route is taken the cast gives
// null, so fetch the splash before that.
KdsSplashController *splashOf(kdstest::ShellRig &rig)
{
    return qobject_cast<KdsSplashController *>(rig.router->current()->controller());
}

// Starts the splash and runs its progress to the ready state.
void runToReady(kdstest::ShellRig &rig)
{
    // The order matters: starting the router brings up the splash, its start() begins the
    // initialisation, and 400 ms of the manual clock is what that takes. Afterwards the consent
    // dialog is open, or the first route has been taken if the consent was stored.
    rig.router->start();
    splashOf(rig)->start();
    rig.clock.advance(400);
}

} // namespace

// Covers the start of the application in two layers. The progress tests drive KdsInitNotifier
// alone with a manual clock; the others run the splash in a ShellRig up to the ready state and
// answer the consent dialogs that follow. Time passes only where a test moves the clock, so the
// progress values can be compared exactly.
class SplashTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void progress_stepsAndCreep()
    {
        kdstest::ManualClock clock;
        auto logs = kdstest::LogCapture::install();
        KdsConfig config;
        config.savedIp = u"10.0.0.5"_s;
        config.sysModelType = SysModelType::tv;
        KdsInitNotifier init(clock, [&] { return config; });
        QList<KdsInitState> seen;
        // Records every state, the creeping ones included, so the checks at the end can look at
        // values that were never current when the test asked.
        connect(&init, &KdsInitNotifier::changed, this, [&] { seen.append(init.state()); });

        auto task = init.initialize();
        // Steps 0 and 1 at once.
        QCOMPARE(init.state().status, KdsInitStatus::initializing);
        QCOMPARE(init.state().message, u"正在初始化本地存储..."_s);
        QCOMPARE(init.state().progress, 0.3);
        clock.advance(100);
        QCOMPARE(init.state().message, u"正在采集设备信息..."_s);
        QCOMPARE(init.state().progress, 0.45);
        clock.advance(100);
        QCOMPARE(init.state().progress, 0.65);
        // The bar creeps between steps: the first tick at 200 ms adds 0.015 to the last step.
        QCOMPARE(seen.at(seen.size() - 2).progress, 0.45 + 0.015);
        // 100 + 100 + 199 is 399 ms, one short of the end. The next millisecond must bring the
        // ready state, which fixes the whole length at 400 ms.
        clock.advance(199);
        QVERIFY(init.state().status != KdsInitStatus::ready);
        clock.advance(1);
        QVERIFY(task.isReady());
        QCOMPARE(init.state(), (KdsInitState{KdsInitStatus::ready, u"初始化完成"_s, 1.0}));
        QVERIFY(!init.isAnimating());

        // Never above 0.98 before the ready state; each step sets its own value.
        for (const KdsInitState &s : seen) {
            if (s.status == KdsInitStatus::initializing)
                QVERIFY(s.progress <= 0.98);
        }
        // Picks the real steps out of the recorded states. A creeping state has the message of its
        // step but another value, so both must match. The steps at 0.8 and 0.95 are checked only
        // here, as the test never stops the clock on them.
        QList<double> steps;
        for (const KdsInitState &s : seen) {
            for (const KdsInitNotifier::Step &step : KdsInitNotifier::steps()) {
                if (s.message == step.message && s.progress == step.progress && !steps.contains(step.progress))
                    steps.append(step.progress);
            }
        }
        QCOMPARE(steps, (QList<double>{0.15, 0.3, 0.45, 0.65, 0.8, 0.95}));

        QVERIFY(logs->contains(u"[INIT] 开始初始化"_s));
        const auto loaded = logs->matching(u"[INIT] 配置加载完成"_s);
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(merrow::jsonDump(*loaded.first().data), u"{\"savedIP\":\"10.0.0.5\",\"sysModelType\":\"TV\"}"_s);
        const auto done = logs->matching(u"[INIT] 初始化完成"_s);
        // The manual clock makes the logged duration exact; with real time it could not be
        // compared with 400.
        QCOMPARE(merrow::jsonDump(*done.first().data), u"{\"耗时(ms)\":400}"_s);
    }

    // An empty address is logged as a visible placeholder, so it cannot be mistaken for a lost
    // value. The default configuration also shows that the mode is logged by its code, KDS.
    void progress_logsAnEmptyAddressAsEmpty()
    {
        kdstest::ManualClock clock;
        auto logs = kdstest::LogCapture::install();
        KdsInitNotifier init(clock, [] { return KdsConfig(); });
        auto task = init.initialize();
        clock.advance(400);
        QVERIFY(task.isReady());
        const auto loaded = logs->matching(u"[INIT] 配置加载完成"_s);
        QCOMPARE(merrow::jsonDump(*loaded.first().data), u"{\"savedIP\":\"(空)\",\"sysModelType\":\"KDS\"}"_s);
    }

    void progress_failureEndsInError_andRetryRunsAgain()
    {
        kdstest::ManualClock clock;
        auto logs = kdstest::LogCapture::install();
        bool fail = true;
        // The flag is captured by reference, so the same notifier fails first and succeeds later,
        // as a retry on the splash would.
        KdsInitNotifier init(clock, [&]() -> KdsConfig {
            if (fail)
                throw std::runtime_error("配置不可读");
            return KdsConfig();
        });
        auto first = init.initialize();
        // Finished without moving the clock: the throwing loader ends the run at once. The task
        // itself completes normally, and the failure is told by the state and the log.
        QVERIFY(first.isReady());
        QCOMPARE(init.state(), (KdsInitState{KdsInitStatus::error, u"初始化失败: 配置不可读"_s, 0}));
        QVERIFY(!init.isAnimating());
        const auto failed = logs->matching(u"[INIT] 初始化失败"_s);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(merrow::jsonDump(*failed.first().data), u"{\"error\":\"配置不可读\"}"_s);

        fail = false;
        // The retry starts over and takes the full 400 ms again.
        auto retry = init.reconnect();
        QCOMPARE(init.state().status, KdsInitStatus::initializing);
        clock.advance(400);
        QVERIFY(retry.isReady());
        QCOMPARE(init.state().status, KdsInitStatus::ready);
    }

    void splashView_followsTheState()
    {
        kdstest::ShellRig rig;
        rig.router->start();
        KdsSplashController *splash = splashOf(rig);
        QVERIFY(splash);
        QCOMPARE(splash->title(), u"KDS 厨房显示系统"_s);
        QVERIFY(!splash->showProgress());
        QCOMPARE(splash->progressMessage(), u"正在初始化..."_s);
        // Before any error there is still a text to show; the state's own message takes its place
        // once there is one.
        QCOMPARE(splash->errorText(), u"初始化失败"_s);
        QCOMPARE(splash->retryText(), u"重试"_s);
        splash->start();
        QVERIFY(splash->showProgress());
        QCOMPARE(splash->progress(), 0.3);
        // Set straight on the notifier, so the splash is tested with an error without making a
        // real initialisation fail.
        rig.init->setState(KdsInitState{KdsInitStatus::error, u"初始化失败: x"_s, 0});
        QVERIFY(splash->showError());
        QVERIFY(!splash->showProgress());
        QCOMPARE(splash->errorText(), u"初始化失败: x"_s);
        rig.texts.setLangset(u"en-GB"_s);
        QCOMPARE(splash->retryText(), u"Retry"_s);
    }

    // The first route: (mode, mode key, consent) -> where the splash goes.
    void firstRoute_data()
    {
        // Only kds without a key leads to the mode selection; kds with a key and the other modes
        // go to the login, with or without a key. The consent does not change the target, only
        // whether the policy is asked first, so the first two rows end at the same route.
        QTest::addColumn<SysModelType>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("consented");
        QTest::addColumn<QString>("route");
        QTest::newRow("fresh kitchen display") << SysModelType::kds << QString() << false << u"/kds/select-model"_s;
        QTest::newRow("kitchen, consented") << SysModelType::kds << QString() << true << u"/kds/select-model"_s;
        QTest::newRow("kitchen with key") << SysModelType::kds << u"KDS"_s << true << u"/kds/login"_s;
        QTest::newRow("kitchen with key, asks first") << SysModelType::kds << u"KDS"_s << false << u"/kds/login"_s;
        QTest::newRow("TV without key") << SysModelType::tv << QString() << true << u"/kds/login"_s;
        QTest::newRow("TN without key") << SysModelType::tn << QString() << false << u"/kds/login"_s;
        QTest::newRow("KQD with key") << SysModelType::kqd << u"KQD"_s << true << u"/kds/login"_s;
        QTest::newRow("KDM without key") << SysModelType::kdm << QString() << true << u"/kds/login"_s;
        QTest::newRow("KSM with key") << SysModelType::ksm << u"KSM"_s << false << u"/kds/login"_s;
    }
    void firstRoute()
    {
        QFETCH(SysModelType, mode);
        QFETCH(QString, key);
        QFETCH(bool, consented);
        QFETCH(QString, route);
        kdstest::ShellRig rig;
        // Mode and consent are in place before the splash runs, as they would be from an earlier
        // start of the application.
        rig.setMode(mode, key);
        if (consented)
            rig.prefs.setBool(u"privacy_policy_agreed"_s, true);
        runToReady(rig);
        if (!consented) {
            QCOMPARE(rig.currentDialogTitle(), kPolicyTitle);
            // While the question is open the splash must stay; the route is taken only after the
            // consent.
            QCOMPARE(rig.router->currentLocation(), u"/"_s);
            QVERIFY(rig.answer(u"同意"_s));
        }
        QCOMPARE(rig.dialogs.openCount(), 0);
        QCOMPARE(rig.router->currentLocation(), route);
        QCOMPARE(rig.router->depth(), 1); // the splash was replaced
        // Holds in both cases: the value set beforehand is still there, or the answer has stored
        // it.
        QCOMPARE(rig.prefs.getBool(u"privacy_policy_agreed"_s), std::optional<bool>(true));
        QVERIFY(rig.assembly.diskAlert().state().checked);
        QVERIFY(rig.uncaught.isEmpty());
    }

    void consent_policyDialog()
    {
        kdstest::ShellRig rig;
        runToReady(rig);
        DialogRequest *policy = rig.dialogs.current();
        QVERIFY(policy);
        QVERIFY(!policy->dismissible());
        QVERIFY(policy->titleBold());
        QVERIFY(policy->titleCentered());
        QVERIFY(policy->scrollable());
        QCOMPARE(policy->buttonTexts(), (QStringList{u"不同意"_s, u"同意"_s}));
        QCOMPARE(policy->options().buttons.at(0).style, DialogButtonStyle::grey);
        QCOMPARE(policy->options().buttons.at(1).style, DialogButtonStyle::filledOrange);
        // The asset with the application's name in place of the placeholder.
        QVERIFY(policy->text().contains(u"欢迎使用Vazzik辅助收银"_s));
        QVERIFY(!policy->text().contains(u"{appName}"_s));
        // A tap outside does nothing.
        policy->dismiss();
        // Compares the pointer, so it has to be the same request that is still open and not a new
        // one opened in its place.
        QCOMPARE(rig.dialogs.current(), policy);
    }

    void consent_refusedOnce_thenAgreed()
    {
        kdstest::ShellRig rig;
        runToReady(rig);
        QVERIFY(rig.answer(u"不同意"_s));
        DialogRequest *reminder = rig.dialogs.current();
        QVERIFY(reminder);
        QCOMPARE(reminder->title(), u"温馨提示"_s);
        QVERIFY(reminder->hasTitleColor());
        QVERIFY(reminder->text().startsWith(u"亲，您的信任对我们非常重要。\n\n我们深知"_s));
        QVERIFY(reminder->text().endsWith(u"很遗憾我们将无法为您提供服务。"_s));
        QCOMPARE(reminder->buttonTexts(), (QStringList{u"仍不同意"_s, u"同意"_s}));
        // The first refusal stores nothing, neither true nor false. Agreeing in the reminder then
        // counts just as much as agreeing at once.
        QVERIFY(!rig.prefs.contains(u"privacy_policy_agreed"_s));
        QVERIFY(rig.answer(u"同意"_s));
        QCOMPARE(rig.prefs.getBool(u"privacy_policy_agreed"_s), std::optional<bool>(true));
        QCOMPARE(rig.router->currentLocation(), u"/kds/select-model"_s);
    }

    void consent_refusedTwice_endsWithTheExitNotice()
    {
        kdstest::ShellRig rig;
        runToReady(rig);
        QVERIFY(rig.answer(u"不同意"_s));
        QVERIFY(rig.answer(u"仍不同意"_s));
        DialogRequest *notice = rig.dialogs.current();
        QVERIFY(notice);
        QCOMPARE(notice->title(), u"温馨提示"_s);
        QCOMPARE(notice->text(),
                 u"当前设备无法直接退出应用，若不同意本隐私政策，可直接关闭该系统进程。不足之处敬请谅解！"_s);
        QCOMPARE(notice->buttonTexts(), QStringList{u"我知道了"_s});
        QVERIFY(!notice->dismissible());
        QVERIFY(rig.answer(u"我知道了"_s));
        // The platform is asked to end the application (the orderly exit of the window utilities).
        rig.clock.advance(150);
        rig.settle();
        QCOMPARE(rig.channel.calls, QStringList{u"exitProcess"_s});
        // Nothing else: the splash stays, nothing is stored, no second check runs.
        QCOMPARE(rig.router->currentLocation(), u"/"_s);
        QCOMPARE(rig.dialogs.openCount(), 0);
        QVERIFY(!rig.prefs.contains(u"privacy_policy_agreed"_s));
        // Takes the state through initialising to ready once more. If the consent had not been
        // settled for good, this second ready state would open the policy again.
        rig.init->setState(KdsInitState{KdsInitStatus::initializing, std::nullopt, 0.5});
        rig.init->setState(KdsInitState{KdsInitStatus::ready, u"初始化完成"_s, 1.0});
        QCOMPARE(rig.dialogs.openCount(), 0);
        // In firstRoute the disk check has run by the time the route is taken. Without consent it
        // must not run.
        QVERIFY(!rig.assembly.diskAlert().state().checked);
    }

    // A consent that cannot be stored is not lost in silence: the failure is shown with a retry and an
    // exit. Retrying once the store works carries on to the first screen.
    void consent_failedStore_offersRetryThatCarriesOn()
    {
        kdstest::ShellRig rig;
        runToReady(rig);
        // Writes fail only from here on, so the initialisation is not touched and the failure hits
        // the storing of the consent.
        rig.prefs.setFailWrites(true);
        QVERIFY(rig.answer(u"同意"_s));
        rig.settle();
        QCOMPARE(rig.router->currentLocation(), u"/"_s);
        QCOMPARE(rig.currentDialogTitle(), u"操作失败"_s);
        QVERIFY(rig.dialogs.current()->text().contains(u"隐私政策同意状态保存失败: writes refused"_s));
        QCOMPARE(rig.dialogs.current()->buttonTexts(), (QStringList{u"退出程序"_s, u"重试"_s}));

        // Still failing: asked again.
        QVERIFY(rig.answer(u"重试"_s));
        rig.settle();
        QCOMPARE(rig.currentDialogTitle(), u"操作失败"_s);

        rig.prefs.setFailWrites(false);
        QVERIFY(rig.answer(u"重试"_s));
        rig.settle();
        QCOMPARE(rig.prefs.getBool(u"privacy_policy_agreed"_s), std::optional<bool>(true));
        // Asks only that the splash was left; which screen follows is fixed by firstRoute.
        QVERIFY(rig.router->currentLocation() != u"/"_s);
        QVERIFY(rig.uncaught.isEmpty());
        QVERIFY(rig.channel.calls.isEmpty());
    }

    void consent_failedStore_exitEndsTheApplication()
    {
        kdstest::ShellRig rig;
        runToReady(rig);
        rig.prefs.setFailWrites(true);
        // Prepares a successful answer to the exit call, so the exit is not left with a failed
        // one.
        rig.channel.replies.insert(u"exitProcess"_s, merrow::ChannelReply::success(true));
        QVERIFY(rig.answer(u"同意"_s));
        rig.settle();
        QVERIFY(rig.answer(u"退出程序"_s));
        // The exit's own shutdown steps, then the host is asked to end the process.
        QVERIFY(QTest::qWaitFor(
            [&rig] {
                rig.clock.advance(50);
                return rig.channel.calls == QStringList{u"exitProcess"_s};
            },
            5000));
        QCOMPARE(rig.router->currentLocation(), u"/"_s);
        QVERIFY(rig.uncaught.isEmpty());
    }

    void consent_unreadablePolicy_reportsAndStops()
    {
        kdstest::ShellRig rig;
        // Built by hand instead of through the router, because this is the way to pass in a policy
        // loader that throws.
        KdsSplashController splash(rig.assembly.context().tools, *rig.init, rig.prefs, *rig.config,
                                   rig.container.windowUtils(), rig.assembly.diskAlert(),
                                   []() -> QString { throw std::runtime_error("asset missing"); });
        splash.start();
        rig.clock.advance(400);
        // Unlike a failed store, which gets a dialog with a retry, an unreadable policy goes to
        // the handler for uncaught errors and no dialog opens.
        QCOMPARE(rig.uncaught, QStringList{u"asset missing"_s});
        QCOMPARE(rig.dialogs.openCount(), 0);
        // The flag is already set although no screen follows: it marks that the way out of the
        // splash has begun, not that it has succeeded.
        QVERIFY(splash.navigationStarted());
    }

    void consent_splashGoneWhileAsking_doesNothingMore()
    {
        kdstest::ShellRig rig;
        runToReady(rig);
        QVERIFY(rig.dialogs.current());
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s); // the splash leaves (a test only)
        rig.settle();
        // The dialog is still open after the splash has gone. Agreeing now must neither store the
        // consent nor move the router away from the home screen.
        QVERIFY(rig.answer(u"同意"_s));
        QVERIFY(!rig.prefs.contains(u"privacy_policy_agreed"_s));
        QCOMPARE(rig.router->currentLocation(), u"/kds/home"_s);
    }

    void policyText_replacesEveryPlaceholder()
    {
        // Two placeholders in one text, so replacing just the first would fail.
        QCOMPARE(KdsSplashController::policyWithName(u"{appName} 与 {appName}"_s),
                 u"Vazzik辅助收银 与 Vazzik辅助收银"_s);
        const QString asset = KdsSplashController::defaultPolicyLoader()();
        // An asset that came back empty would pass the placeholder check below without proving
        // anything; the length rules that out.
        QVERIFY(asset.size() > 200);
        QVERIFY(!asset.contains(u"{appName}"_s));
    }
};

KDS_TEST_CLASS(SplashTest)
#include "splash_test.moc"
