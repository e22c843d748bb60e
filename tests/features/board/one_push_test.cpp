// What one pushed order costs the screens: the cashier pushes an order over the link while a kitchen board is
// shown; the display state publishes once, the board rebuilds once, and the controllers around it (top bar,
// side drawer, connection guard) tell QML only of values that changed.
#include "await.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/board_kit/connection_guard/kds_connection_guard_controller.h"
#include "features/board_kit/topbar/kds_top_bar_controller.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/split/kds_split_board_controller.h"
#include "link/cashier_messages.h"
#include "link/kds_ws_service.h"
#include "shell_fakes/shell_rig.h"
#include "state_publishes.h"
#include "test_registry.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Every signal a controller declares itself (not QObject's), counted by name.
class EmissionCounter
{
public:
    explicit EmissionCounter(QObject *object)
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal)
                m_spies.emplace_back(std::make_unique<QSignalSpy>(object, method));
        }
    }
    // "changed×1" for each signal that fired, in declaration order.
    QStringList fired() const
    {
        QStringList out;
        for (const auto &spy : m_spies) {
            if (!spy->isEmpty())
                out.append(u"%1×%2"_s.arg(QString::fromLatin1(spy->signal()), QString::number(spy->size())));
        }
        return out;
    }
    int most() const
    {
        qsizetype n = 0;
        for (const auto &spy : m_spies)
            n = std::max(n, spy->size());
        return int(n);
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace

class OnePushTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onePushedOrder_onePublish_oneRebuild_data()
    {
        QTest::addColumn<bool>("split");
        QTest::newRow("normal board") << false;
        QTest::newRow("split board") << true;
    }
    void onePushedOrder_onePublish_oneRebuild()
    {
        QFETCH(bool, split);
        ShellRig rig;
        FakeCashier cashier(rig.clock);
        QVERIFY(cashier.listen());
        FakeRestaurant restaurant(rig.clock, 3);
        restaurant.install(cashier);

        KdsConfig config = rig.config->state();
        config.sysModelType = SysModelType::kds;
        config.sysModelKey = u"KDS"_s;
        config.outModelType = split ? OutModelType::split : OutModelType::normal;
        config.isStand = true;
        config.isProduction = true;
        rig.config->setState(config);

        // Linked and logged in, the sales loaded, the board shown and settled.
        kdstest::awaitTask(rig.container.ws().connect(cashier.host(), cashier.port()), 5000);
        rig.setAuthenticated(true);
        rig.setConnected(true);
        rig.setStaff(FakeRestaurant::staffCode, u"张师傅"_s);
        rig.container.orderLoads().markSalesDataUnsynced();
        rig.container.orderLoads().updateLocalData(decodeSalesUpdate(restaurant.salesData()));
        rig.router->go(split ? u"/kds/split"_s : u"/kds/normal"_s);
        QObject *board = rig.router->current()->controller();
        QVERIFY(split ? qobject_cast<KdsSplitBoardController *>(board) != nullptr
                      : qobject_cast<KdsNormalBoardController *>(board) != nullptr);
        rig.container.orderDisplay().getShowData();
        rig.settle();
        const qsizetype linesBefore = rig.state.state().salesDetailList.size();
        QVERIFY(linesBefore > 0);

        auto *topBar = board->property("topBar").value<KdsTopBarController *>();
        auto *drawer = board->property("drawer").value<AppDrawerController *>();
        auto *guard = board->property("guard").value<KdsConnectionGuardController *>();
        QVERIFY(topBar && drawer && guard);
        QSignalSpy published(&rig.state, &KdsStateNotifier::changed);
        EmissionCounter boardSignals(board);
        EmissionCounter topBarSignals(topBar);
        EmissionCounter drawerSignals(drawer);
        EmissionCounter guardSignals(guard);

        cashier.pushSalesUpdate(restaurant.newOrder());
        QVERIFY(QTest::qWaitFor([&] { return rig.state.state().salesDetailList.size() > linesBefore; }, 5000));
        rig.settle();

        // One publish carries the merged orders and their pages together.
        QStringList slices;
        for (const QList<QVariant> &arguments : published)
            slices.append(QString::number(arguments.at(0).toUInt()));
        QVERIFY2(published.size() == 1, qPrintable(slices.join(u", "_s)));
        QVERIFY(publishesOf(published, KdsStateSlice::orders) == 1);
        QVERIFY(publishesOf(published, KdsStateSlice::pages) == 1);
        // The board shows the new order: told once, each of its signals at most once.
        QVERIFY2(!boardSignals.fired().isEmpty(), "the board did not show the pushed order");
        QVERIFY2(boardSignals.most() == 1, qPrintable(boardSignals.fired().join(u", "_s)));
        // The top bar's counts may change with the order, once; nothing the drawer or guard shows changed.
        QVERIFY2(topBarSignals.most() <= 1, qPrintable(topBarSignals.fired().join(u", "_s)));
        QVERIFY2(drawerSignals.fired().isEmpty(), qPrintable(drawerSignals.fired().join(u", "_s)));
        QVERIFY2(guardSignals.fired().isEmpty(), qPrintable(guardSignals.fired().join(u", "_s)));
        QVERIFY(rig.uncaught.isEmpty());
    }
};

KDS_TEST_CLASS(OnePushTest)
#include "one_push_test.moc"
