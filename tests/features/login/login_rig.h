#pragma once

#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/session/kds_login_session.h"
#include "engine/state/kds_state_notifier.h"
#include "features/login/kds_login_controller.h"
#include "link/link_rig.h"
#include "log_capture.h"
#include "mdns_fakes/fake_mdns_transport.h"
#include "merrow/core/exception_text.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/exe_launcher.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/window_utils.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"

#include <QTemporaryDir>
#include <deque>

namespace kdstest {

// A device that describes itself at once.
class LoginDeviceInfo final : public merrow::DeviceInfoSource
{
public:
    merrow::Task<merrow::DeviceInfo> collectAll() override
    {
        merrow::DeviceInfo info;
        info.deviceId = QStringLiteral("a1b2c3d4e5f60718");
        co_return info;
    }
};

// The login screen's dialogs answered from a script; every call is recorded.
class ScriptedLoginDialogs final : public kds::KdsLoginDialogs
{
public:
    QStringList calls;
    std::deque<std::optional<bool>> reconnectAnswers; // nothing left: dismissed
    std::deque<bool> switchAnswers; // nothing left: no
    std::deque<std::optional<int>> pickAnswers; // nothing left: cancelled
    QList<QStringList> troubleshoots; // {address, cause}
    QList<QStringList> timeSkews; // {skew, time}
    QList<QList<kds::mdns::MdnsService>> picks;
    bool exitAnswer = false;
    bool connectingOpen = false;
    int connectingOpened = 0;
    std::function<void()> cancelConnecting;

    merrow::Task<std::optional<bool>> showReconnectDialog(QString current, QString target) override
    {
        calls.append(u"reconnect " + current + u" -> " + target);
        std::optional<bool> answer;
        if (!reconnectAnswers.empty()) {
            answer = reconnectAnswers.front();
            reconnectAnswers.pop_front();
        }
        co_return answer;
    }
    merrow::Task<bool> confirmSwitchIp(QString address) override
    {
        calls.append(u"switch " + address);
        bool answer = false;
        if (!switchAnswers.empty()) {
            answer = switchAnswers.front();
            switchAnswers.pop_front();
        }
        co_return answer;
    }
    merrow::Task<void> showConnectionTroubleshoot(QString address, QString cause) override
    {
        calls.append(u"troubleshoot " + address);
        troubleshoots.append({address, cause});
        co_return;
    }
    void openConnecting(QString address, std::function<void()> onCancel) override
    {
        calls.append(u"connecting " + address);
        connectingOpen = true;
        ++connectingOpened;
        cancelConnecting = std::move(onCancel);
    }
    void closeConnecting() override
    {
        calls.append(QStringLiteral("connecting closed"));
        connectingOpen = false;
    }
    merrow::Task<void> showTimeSkew(QString skewText, QString timeText) override
    {
        calls.append(u"time skew " + skewText);
        timeSkews.append({skewText, timeText});
        co_return;
    }
    merrow::Task<bool> confirmExitApp() override
    {
        calls.append(QStringLiteral("exit"));
        co_return exitAnswer;
    }
    merrow::Task<std::optional<int>> pickServer(QList<kds::mdns::MdnsService> servers) override
    {
        calls.append(QStringLiteral("pick"));
        picks.append(servers);
        std::optional<int> answer;
        if (!pickAnswers.empty()) {
            answer = pickAnswers.front();
            pickAnswers.pop_front();
        }
        co_return answer;
    }
};

// The login screen's controller over the real link, configuration and display state, against the fake
// cashier on loopback, with time on the manual clock; the LAN is a scripted datagram transport and the
// version service an HTTP peer that offers no update unless told.
struct LoginRig : LinkRig
{
    std::shared_ptr<LogCapture> logs = LogCapture::install();
    merrow::MemoryPreferencesStore prefs;
    FakeProtectedStore protection;
    LoginDeviceInfo deviceInfo;
    std::unique_ptr<kds::KdsConfigNotifier> configHolder;
    kds::KdsStateNotifier state;
    kds::KdsConnectionNotifier connection{service, clock, port()};
    std::unique_ptr<kds::KdsLoginSession> session;
    kds::KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    kds::Router router{clock, [this] { return state.state().isAuthenticated; }};
    std::shared_ptr<ScriptedLoginDialogs> scripted = std::make_shared<ScriptedLoginDialogs>();
    ScriptedLoginDialogs &dialogs = *scripted;
    kds::DialogService dialogService{clock};
    FakeWindowChannel channel;
    FakeWindowControl control;
    FakeProcessStarter starter;
    QList<int> endedWith;
    merrow::WindowUtils windowUtils{channel, control, starter, clock, [this](int code) { endedWith.append(code); }};
    FakeMdnsTransport::Shared lan;
    kds::mdns::MdnsScanner scanner{clock, [this] { return std::make_unique<FakeMdnsTransport>(lan); },
                                   [] { return QList<merrow::NetInterface>{}; }};
    HttpPeer peer;
    QTemporaryDir temp;
    merrow::DownloadService downloads{clock, temp.path()};
    FakeSignatureVerifier verifier;
    merrow::ExeLauncher launcher{starter, verifier};
    merrow::AppUpdater updater{merrow::AppUpdaterSettings{peer.baseUrl(), QStringLiteral("brolt")},
                               clock,
                               downloads,
                               launcher,
                               verifier,
                               starter};
    // The login's side of the display, scripted: the device's address, the loads and printer checks counted.
    struct Services final : kds::KdsLoginServices
    {
        std::optional<QString> mainIp_ = QStringLiteral("192.168.1.23");
        int loadDataCalls = 0;
        std::function<void()> onLoadData;
        int printerChecks = 0;
        merrow::Task<std::optional<QString>> mainIp() override
        {
            const std::optional<QString> ip = mainIp_;
            co_return ip;
        }
        merrow::Task<void> loadAfterLogin() override
        {
            ++loadDataCalls;
            if (onLoadData)
                onLoadData();
            co_return;
        }
        void checkPrintersAfterLogin() override { ++printerChecks; }
    };
    std::shared_ptr<Services> services = std::make_shared<Services>();
    std::optional<QString> &mainIp = services->mainIp_;
    int &loadDataCalls = services->loadDataCalls;
    std::function<void()> &onLoadData = services->onLoadData;
    int &printerChecks = services->printerChecks;
    QStringList uncaught;
    std::unique_ptr<kds::KdsLoginController> controller;

    LoginRig()
    {
        kds::KdsConfigNotifier::Hooks hooks;
        hooks.screenSize = [] { return std::optional<QSizeF>(QSizeF(1920, 1080)); };
        configHolder = std::make_unique<kds::KdsConfigNotifier>(prefs, protection, clock, deviceInfo, hooks);
        session = std::make_unique<kds::KdsLoginSession>(state, *configHolder, connection);
        // The link reads the holders as the application's link does.
        QObject::connect(configHolder.get(), &kds::KdsConfigNotifier::changed, configHolder.get(), [this] {
            config = configHolder->state();
            texts.setLangset(config.langset);
        });
        QObject::connect(&state, &kds::KdsStateNotifier::changed, &state, [this] {
            staff = state.state().staff ? state.state().staff->toMap() : Json(nullptr);
            cashierVersion = state.state().pcDeviceVersion;
        });
        config = configHolder->state();
        updater.setVersionSource([] { return QStringLiteral("1.0.3"); });
        peer.replyJson(QStringLiteral("/ucenter/TavuVerMgr/versions"), 200, "{\"data\":{\"versionNum\":\"1.0.3\"}}");
        router.registerScreen(QStringLiteral("/kds/login"), QStringLiteral("kdsLogin"),
                              QUrl(QStringLiteral("qrc:/login.qml")));
    }

    kds::KdsConfigNotifier &configNotifier() { return *configHolder; }

    kds::KdsLoginDeps deps()
    {
        kds::KdsLoginDeps d{
            kds::ScreenTools{router, dialogService, texts,
                             [this](std::exception_ptr e) { uncaught.append(merrow::exceptionText(e)); }},
            scripted,
            *configHolder,
            state,
            connection,
            *session,
            service,
            prefs,
            clock,
            windowUtils,
            scanner,
            updater,
            services,
            QStringLiteral("1.0.3")};
        return d;
    }

    // Makes the screen's controller and runs its start, as the router does when the login screen opens.
    kds::KdsLoginController &open()
    {
        controller = std::make_unique<kds::KdsLoginController>(deps());
        controller->start();
        settleUi();
        return *controller;
    }

    // Lets queued work (the connected flag's update, the HTTP peer) run without moving virtual time.
    void settleUi()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Saves settings as a previous login would have.
    void saveSettings(std::function<void(kds::KdsConfig &)> change)
    {
        QVERIFY(kdstest::awaitTask(configHolder->edit(std::move(change))).ok());
    }

    // Moves virtual time on (at most maxMs) until cond holds, letting the network answer in real time
    // before each step.
    bool runUntil(const std::function<bool()> &cond, qint64 maxMs = 60'000)
    {
        const qint64 until = clock.monotonicMs() + maxMs;
        for (;;) {
            settle();
            if (QTest::qWaitFor(cond, 20))
                return true;
            if (clock.monotonicMs() >= until)
                return false;
            const qint64 due = clock.nextDueMs();
            // A loopback answer is real I/O: before jumping to a far timer (a request's time limit) give it
            // real time to arrive, so that a loaded machine does not read as a cashier that never answered.
            if ((due < 0 || due - clock.monotonicMs() > 1000)
                && QTest::qWaitFor([&] { return cond() || clock.nextDueMs() != due; }, 300))
                continue;
            const qint64 step = due < 0 ? 100 : qMax<qint64>(0, due - clock.monotonicMs());
            clock.advance(qMin(step, until - clock.monotonicMs()));
        }
    }

    // Runs a task of the controller to its end, moving virtual time while it waits on the clock.
    template <typename T> bool finish(merrow::Task<T> task, qint64 maxMs = 60'000)
    {
        auto done = shot(std::move(task));
        const bool ended = runUntil([&done] { return done.isCompleted(); }, maxMs);
        settle();
        return ended;
    }

    bool connectLink(const QString &host = QStringLiteral("127.0.0.1"))
    {
        auto r = shot(connection.connect(host));
        return finished(r) && r.value();
    }

    Json loginContent() const
    {
        const auto frame = cashier.lastRequest(QStringLiteral("LOGIN"));
        return frame ? frame->content : Json();
    }
};

} // namespace kdstest
