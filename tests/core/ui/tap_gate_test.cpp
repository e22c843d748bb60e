// One tap, one action: the router's tap gate over a shown window (route changes and dialogs settle the screen for
// a double tap's length; a refused tap is refused whole), and screen actions (once at a time, busy
// while they run, the screen settled as they end, a failure handed to the sink).
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "core/ui/screen_action.h"
#include "core/ui/tap_gate.h"
#include "manual_clock.h"
#include "merrow/core/exception_text.h"
#include "test_registry.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A shown window whose taps go through a gate, with an item that counts the presses and releases it gets.
class Counter : public QQuickItem
{
public:
    Counter() { setAcceptedMouseButtons(Qt::LeftButton); }
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        ++presses;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        ++releases;
        e->accept();
    }
};

struct GatedWindow
{
    kdstest::ManualClock clock;
    TapGate gate{clock};
    QQuickWindow window;
    Counter counter;

    GatedWindow()
    {
        window.resize(200, 200);
        counter.setParentItem(window.contentItem());
        counter.setSize(QSizeF(200, 200));
        window.show();
        gate.watch(&window);
    }
    void click() { QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(100, 100)); }
};

// A task that ends when the test says so.
struct Pending
{
    merrow::OneShot<bool> shot;
    merrow::Task<void> wait(bool fail)
    {
        const bool value = co_await shot;
        Q_UNUSED(value);
        if (fail)
            throw std::runtime_error("打印机未响应");
    }
};

} // namespace

class TapGateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // A hold refuses taps for the settle time of the clock; a move refuses them until it ends, and the settle
    // time counts from its end.
    void hold_refusesTapsForTheSettleTime()
    {
        GatedWindow w;
        w.click();
        QCOMPARE(w.counter.presses, 1);
        w.gate.hold();
        QCOMPARE(w.gate.remainingMs(), TapGate::kSettleMs);
        w.clock.advance(80);
        w.click();
        QCOMPARE(w.counter.presses, 1);
        QCOMPARE(w.counter.releases, 1);
        w.clock.advance(TapGate::kSettleMs - 80);
        QVERIFY(w.gate.takesTaps());
        w.click();
        QCOMPARE(w.counter.presses, 2);

        w.gate.setMoving(true);
        w.clock.advance(5000);
        QCOMPARE(w.gate.remainingMs(), -1);
        w.click();
        QCOMPARE(w.counter.presses, 2);
        w.gate.setMoving(false);
        QCOMPARE(w.gate.remainingMs(), TapGate::kSettleMs);
    }

    // A tap whose press was refused is refused whole: its release does not reach the item even once the gate has
    // opened, so that nothing is left half pressed or clicked by a release alone; one pressed before the hold ends
    // normally.
    void refusedPress_refusesItsRelease_andAnAcceptedPressKeepsIt()
    {
        GatedWindow w;
        w.gate.hold();
        QTest::mousePress(&w.window, Qt::LeftButton, {}, QPoint(100, 100));
        w.clock.advance(TapGate::kSettleMs);
        QTest::mouseRelease(&w.window, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(w.counter.presses, 0);
        QCOMPARE(w.counter.releases, 0);

        QTest::mousePress(&w.window, Qt::LeftButton, {}, QPoint(100, 100));
        w.gate.hold();
        QTest::mouseRelease(&w.window, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(w.counter.presses, 1);
        QCOMPARE(w.counter.releases, 1);
    }

    // The router holds the gate as a route changes and as a dialog opens or closes, not for a notice.
    void router_holdsAtRoutesAndDialogs()
    {
        kdstest::ManualClock clock;
        Router router(clock, [] { return true; });
        DialogService dialogs(clock);
        router.observeDialogs(dialogs);
        QVERIFY(router.registerScreen(u"/a"_s, u"a"_s, QUrl(u"qrc:/a.qml"_s)));
        QVERIFY(router.registerScreen(u"/b"_s, u"b"_s, QUrl(u"qrc:/b.qml"_s)));
        const auto settled = [&] {
            clock.advance(TapGate::kSettleMs);
            return router.taps().takesTaps();
        };
        const QList<std::pair<const char *, std::function<void()>>> changes = {
            {"go", [&] { router.go(u"/a"_s); }},
            {"push", [&] { router.push(u"/b"_s); }},
            {"pop", [&] { router.pop(); }},
            {"dialog opened",
             [&] {
                 merrow::runDetached(dialogs.confirm(u"删除"_s, QString(), u"取消"_s, u"确认"_s),
                                     [](std::exception_ptr) {});
             }},
            {"dialog closed", [&] { dialogs.current()->answer(0); }},
        };
        for (const auto &[name, change] : changes) {
            QVERIFY2(settled(), name);
            change();
            QVERIFY2(!router.taps().takesTaps(), name);
        }
        // A notice is no change of screen: one that comes with a push leaves the cooks' taps alone (an action's
        // own outcome settles the screen as the action ends).
        QVERIFY(settled());
        dialogs.showNotice(Notice{u"语音播报失败"_s});
        QVERIFY(router.taps().takesTaps());
    }

    // An action runs once at a time and is busy meanwhile; a failure still ends it and reaches the sink; its end
    // settles the screen.
    void action_runsOnceAtATime_andSettlesTheScreenAsItEnds_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }
    void action_runsOnceAtATime_andSettlesTheScreenAsItEnds()
    {
        QFETCH(bool, fails);
        kdstest::ManualClock clock;
        TapGate gate(clock);
        QStringList errors;
        ScreenAction action(gate, [&errors](std::exception_ptr e) { errors.append(merrow::exceptionText(e)); });
        QSignalSpy busy(&action, &ScreenAction::busyChanged);
        Pending first;
        int made = 0;
        QVERIFY(action.run([&] {
            ++made;
            return first.wait(fails);
        }));
        QVERIFY(action.busy());
        QVERIFY(gate.takesTaps());
        Pending second;
        QVERIFY(!action.run([&] {
            ++made;
            return second.wait(false);
        }));
        QCOMPARE(made, 1);
        first.shot.complete(true);
        QVERIFY(!action.busy());
        QCOMPARE(busy.size(), 2);
        QCOMPARE(gate.remainingMs(), TapGate::kSettleMs);
        QCOMPARE(errors, fails ? QStringList{u"打印机未响应"_s} : QStringList());
        QVERIFY(action.run([&] {
            ++made;
            return second.wait(false);
        }));
        QCOMPARE(made, 2);
        second.shot.complete(true);
        QVERIFY(!action.busy());
    }
};

KDS_TEST_CLASS(TapGateTest)

#include "tap_gate_test.moc"
