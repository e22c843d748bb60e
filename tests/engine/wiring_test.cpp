// The engine in the running program's container: after a login (driven here as the login flow does it)
// the base data and the sales are loaded, pushes reach the board, the 10 s refresh recomputes, a lost
// link makes the next batch a baseline again.
#include "core/di/app_container.h"
#include "engine_rig.h"
#include "fake_cashier/log_capture.h"
#include "features/kds/state/kds_connection_notifier.h"
#include "features/kds/state/kds_refresh_service.h"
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
        WsApiService api(transport);

        AppContainer::Platform platform;
        platform.clock = &clock;
        platform.preferences = [] { return std::make_unique<merrow::MemoryPreferencesStore>(); };
        platform.protectedStore = [] { return std::make_unique<FakeProtectedStore>(); };
        platform.deviceEnvironment = [&clock](merrow::Clock &) {
            return std::make_unique<FakeDeviceEnvironment>(clock, merrow::DevicePlatform::posix);
        };
        platform.cloud = CloudSettings{};
        AppContainer container(platform);
        container.locator().registerExisting<WsApiService>(api);

        // The login flow: connect, LOGIN, fill the session, then the base-data load.
        KdsWsService &ws = container.ws();
        OneShot<bool> connected;
        [](KdsWsService &ws, QString host, int port, OneShot<bool> done) -> QCoro::Task<void> {
            co_await ws.connect(host, port);
            done.complete(true);
        }(ws, cashier.host(), cashier.port(), connected);
        QVERIFY(QTest::qWaitFor([&] { return connected.isCompleted(); }, 5000));
        OneShot<KdsWsMessage> login = shotOf(
            ws.sendKdsMessage(u"LOGIN"_s, Json{{"staffCode", FakeRestaurant::staffCode}, {"password", FakeRestaurant::password}}));
        QVERIFY(QTest::qWaitFor([&] { return login.isCompleted(); }, 5000));
        QVERIFY(login.value().success);
        const Json reply = login.value().content();
        KdsStateNotifier &state = container.state();
        state.updateStaff(Staff::fromMap(reply["staff"]));
        state.updatePcDeviceVersion(merrow::jsonTextForm(reply["version"]));
        state.setAuthenticated();
        KdsShoppingService &engine = container.shopping();
        OneShot<bool> base;
        [](KdsShoppingService &engine, OneShot<bool> done) -> QCoro::Task<void> {
            co_await engine.loginLoadData();
            done.complete(true);
        }(engine, base);
        QVERIFY(QTest::qWaitFor([&] { return base.isCompleted(); }, 5000));
        QCOMPARE(state.state().categoryList.size(), 4);

        // The board opens: one sales load and the periodic refresh.
        OneShot<bool> sales = shotOf(engine.loadSalesData());
        QVERIFY(QTest::qWaitFor([&] { return sales.isCompleted(); }, 5000));
        QVERIFY(sales.value());
        container.refresh().startAutoRefresh();
        const qsizetype linesAfterLoad = state.state().salesDetailList.size();
        QVERIFY(linesAfterLoad > 0);
        QVERIFY(!state.state().showPagingCateList.isEmpty());

        // A pushed order reaches the state through the link.
        cashier.pushSalesUpdate(restaurant.newOrder());
        QVERIFY(QTest::qWaitFor([&] { return state.state().salesDetailList.size() > linesAfterLoad; }, 5000));

        LogCapture logs;
        clock.advance(KdsRefreshService::kPeriodMs);
        QCOMPARE(logs.starting(u"[KDS] TIMER --> 出品模式:普通出品 getShowData 聚合完成"_s).size(), 1);

        // A requested disconnect makes the next batch a baseline.
        QVERIFY(engine.detailsSynced());
        container.connection().disconnect();
        QVERIFY(!engine.detailsSynced());

    }
};

KDS_TEST_CLASS(WiringTest)
#include "wiring_test.moc"
