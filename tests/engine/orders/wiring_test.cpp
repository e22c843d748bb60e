// The engine in the running program's container: after a login (driven here as the login flow does it)
// the base data and the sales are loaded, pushes reach the board, the 10 s refresh recomputes, a lost
// link makes the next batch a baseline again.
#include "audio_fakes/fake_tts_engine.h"
#include "await.h"
#include "composition/app_container.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine_rig.h"
#include "log_capture.h"
#include "merrow/platform/preferences_store.h"
#include "platform_fakes/fake_device_environment.h"
#include "platform_fakes/fake_system.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

class WiringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void afterLogin_theBoardIsLoadedAndFollowsPushes()
    {
        ManualClock clock;
        FakeCashier cashier(clock);
        QVERIFY(cashier.listen());
        FakeRestaurant restaurant(clock, 3);
        restaurant.install(cashier);
        WebSocketManager transport(clock);

        AppContainer::Platform platform;
        platform.clock = &clock;
        platform.preferences = [] { return std::make_unique<merrow::MemoryPreferencesStore>(); };
        platform.protectedStore = [] { return std::make_unique<FakeProtectedStore>(); };
        platform.deviceEnvironment = [&clock](merrow::Clock &) {
            return std::make_unique<FakeDeviceEnvironment>(clock, merrow::DevicePlatform::posix);
        };
        platform.cloud = CloudSettings{};
        platform.transport = &transport;
        // Announcements go to a silent engine: the test is about data, not speech.
        platform.audio.ttsEngine = [&clock] { return std::make_unique<FakeTtsEngine>(clock); };
        platform.audio.alarmPlayer = [&clock] { return std::make_unique<FakeAlarmPlayer>(clock); };
        AppContainer container(platform);

        // The login flow: connect, LOGIN, fill the session, then the base-data load.
        KdsWsService &ws = container.ws();
        kdstest::awaitTask(ws.connect(cashier.host(), cashier.port()), 5000);
        OneShot<KdsWsMessage> login = kdstest::shot(ws.sendKdsMessage(
            u"LOGIN"_s, Json{{"staffCode", FakeRestaurant::staffCode}, {"password", FakeRestaurant::password}}));
        QVERIFY(QTest::qWaitFor([&] { return login.isCompleted(); }, 5000));
        QVERIFY(login.value().success);
        const Json reply = login.value().content();
        KdsStateNotifier &state = container.state();
        state.updateStaff(Staff::fromMap(reply["staff"]));
        state.updatePcDeviceVersion(merrow::jsonTextForm(reply["version"]));
        state.setAuthenticated();
        KdsOrderLoads &engine = container.orderLoads();
        kdstest::awaitTask(engine.loginLoadData(), 5000);
        QCOMPARE(state.state().categoryList.size(), 5); // the all-dishes entry and four categories

        // The board opens: one sales load and the periodic refresh.
        OneShot<bool> sales = kdstest::shot(engine.loadSalesData());
        QVERIFY(QTest::qWaitFor([&] { return sales.isCompleted(); }, 5000));
        QVERIFY(sales.value());
        container.refresh().startAutoRefresh();
        const qsizetype linesAfterLoad = state.state().salesDetailList.size();
        QVERIFY(linesAfterLoad > 0);
        QVERIFY(!state.state().showPagingCateList.isEmpty());

        // A pushed order reaches the state through the link.
        cashier.pushSalesUpdate(restaurant.newOrder());
        QVERIFY(QTest::qWaitFor([&] { return state.state().salesDetailList.size() > linesAfterLoad; }, 5000));

        const auto logs = LogCapture::attach();
        clock.advance(KdsRefreshService::kPeriodMs);
        QCOMPARE(logs->starting(u"[KDS] TIMER --> 出品模式:普通出品 getShowData 聚合完成"_s).size(), 1);

        // A requested disconnect makes the next batch a baseline.
        QVERIFY(engine.detailsSynced());
        container.connection().disconnect();
        QVERIFY(!engine.detailsSynced());
    }

    // Without a transport given, the container makes the cashier link's own, once, on the container's clock
    // (so its heartbeat and retries follow a test's manual time).
    void withoutAGivenTransport_theContainersOwnRunsOnItsClock()
    {
        ManualClock clock;
        AppContainer::Platform platform;
        platform.clock = &clock;
        platform.preferences = [] { return std::make_unique<merrow::MemoryPreferencesStore>(); };
        platform.protectedStore = [] { return std::make_unique<FakeProtectedStore>(); };
        platform.cloud = CloudSettings{};
        AppContainer container(platform);
        WebSocketManager &transport = container.wsApi().transport();
        QCOMPARE(&transport.clock(), static_cast<merrow::Clock *>(&clock));
        QCOMPARE(&container.wsApi().transport(), &transport);
    }

    // Every screen that opens starts the refresh; the last start wins and leaves one timer, whose period
    // begins again; closing a screen does not stop it, only the service's own stop does.
    void refresh_oneTimerRestartedByEachStart()
    {
        EngineRig rig;
        KdsRefreshService refresh(*rig.display, rig.clock);
        const auto logs = LogCapture::attach();
        auto ticks = [&logs] { return logs->starting(u"[KDS] TIMER --> "_s).size(); };
        refresh.startAutoRefresh();
        rig.clock.advance(6000);
        refresh.startAutoRefresh(); // a second screen opens
        rig.clock.advance(6000);
        QCOMPARE(ticks(), 0);
        rig.clock.advance(4000);
        QCOMPARE(ticks(), 1);
        QVERIFY(refresh.isRunning());
        rig.clock.advance(KdsRefreshService::kPeriodMs);
        QCOMPARE(ticks(), 2);
        refresh.stopAutoRefresh();
        rig.clock.advance(3 * KdsRefreshService::kPeriodMs);
        QCOMPARE(ticks(), 2);
        QVERIFY(!refresh.isRunning());

        // Outside the kitchen mode a tick recomputes nothing.
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::tv; });
        refresh.startAutoRefresh();
        rig.clock.advance(KdsRefreshService::kPeriodMs);
        QCOMPARE(ticks(), 2);
    }
};

KDS_TEST_CLASS(WiringTest)
#include "wiring_test.moc"
