// The customer displays' states are emptied by logout and by a change of the device's mode.
#include "engine/config/kds_config_notifier.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Something in each of the three states.
void fill(AppContainer &app)
{
    Salesh head;
    head.id = u"S1"_s;
    app.kqdState().updateKqdSalesh({head});
    app.kqdState().updateCallNumberList({{u"A001"_s, u"2"_s}});
    // One call moves callEventNonce off its initial 0, so the logout test can see it return there.
    app.kqdState().notifyCall(QueueCall::fromMap(Json{{"queueNo", "A001"}}));
    SalesDetail row;
    row.id = u"D1"_s;
    app.ksmState().updateKdhList({row});
    KdmMenuItem menu;
    menu.id = u"M1"_s;
    app.kdmState().updateHisKdm({menu});
    app.kdmState().selectCurrent(u"M1"_s);
}

// Compares whole records with default-built ones, so a single field left over in one of the three
// states makes this false. Negated, it says only that at least one state still holds something.
bool allEmpty(AppContainer &app)
{
    return app.kqdState().state() == KqdState() && app.ksmState().state() == KsmState()
        && app.kdmState().state() == KdmState();
}

} // namespace

class CustomerStatesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void logout_emptiesTheCustomerDisplays()
    {
        kdstest::ShellRig rig;
        rig.setMode(SysModelType::tv, u"TV"_s);
        rig.setAuthenticated(true);
        fill(rig.container);
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        drawer->logout();
        // logout() waits for the dialog's answer, so each attempt is answered by its button text
        // and then settled before the states are read.
        QVERIFY(rig.answer(u"取消"_s));
        rig.settle();
        QVERIFY(!allEmpty(rig.container)); // a cancelled logout changes nothing
        drawer->logout();
        QVERIFY(rig.answer(u"退出"_s));
        rig.settle();
        QVERIFY(allEmpty(rig.container));
        QCOMPARE(rig.container.kqdState().state().callEventNonce, 0);
        QCOMPARE(rig.router->currentLocation(), u"/kds/login"_s);
    }

    void modeChange_emptiesTheCustomerDisplays_otherChangesKeepThem()
    {
        kdstest::ShellRig rig;
        rig.setMode(SysModelType::kqd, u"KQD"_s);
        fill(rig.container);
        KdsConfig config = rig.config->state();
        // Flipping the current value makes the new config differ from the old one whatever the
        // default is, while the mode stays kqd.
        config.callnoTime = !config.callnoTime;
        rig.config->setState(config);
        QVERIFY(!allEmpty(rig.container));
        // The spies are attached after fill() and the unrelated config change, so a count of 1
        // means the mode change alone published each state exactly once.
        QSignalSpy kqd(&rig.container.kqdState(), &KqdStateNotifier::changed);
        QSignalSpy ksm(&rig.container.ksmState(), &KsmStateNotifier::changed);
        QSignalSpy kdm(&rig.container.kdmState(), &KdmStateNotifier::changed);
        rig.setMode(SysModelType::kdm, u"KDM"_s);
        QVERIFY(allEmpty(rig.container));
        QCOMPARE(kqd.count(), 1);
        QCOMPARE(ksm.count(), 1);
        QCOMPARE(kdm.count(), 1);
    }

    void setters_publishANewRecordEachTime()
    {
        KqdStateNotifier kqd;
        QSignalSpy changed(&kqd, &KqdStateNotifier::changed);
        // A copy taken before the first write, to compare with after it.
        const KqdState before = kqd.state();
        kqd.updateCallNumberList({{u"A1"_s, QString()}});
        QCOMPARE(changed.count(), 1);
        QVERIFY(before.callNumberList.isEmpty()); // the earlier record is untouched
        kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", "A1"}}));
        // The same number called again still counts as a new event: the nonce goes from 1 to 2 and
        // changed fires again, giving 1 list update + 2 calls = 3.
        kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", "A1"}}));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(kqd.state().callEventNonce, 2);
        QCOMPARE(kqd.state().callNumberList.size(), 1);
        kqd.reset();
        // The nonce and the list are both back at their defaults, and the whole reset is one
        // publish, the fourth.
        QCOMPARE(kqd.state(), KqdState());
        QCOMPARE(changed.count(), 4);
    }
};

KDS_TEST_CLASS(CustomerStatesTest)

#include "customer_states_test.moc"
