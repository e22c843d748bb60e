// The guest screens tapped twice 80 ms apart, as a wet or gloved finger does, in the application's window over the
// production assembly and the fake cashier on loopback: each primary action acts once and shows one outcome, and
// the second tap reaches nothing that the first one brought up.
#include "core/router/route_paths.h"
#include "fake_cashier/fake_cashier.h"
#include "features/tn/tn_take_number_controller.h"
#include "guest_fakes/tv_scenes.h"
#include "test_registry.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The application's window over a shell rig, with a fake cashier on the same clock. The order of
// the members matters: stage and cashier are built from rig, so rig comes first and is destroyed
// last.
struct Guest
{
    kdstest::ShellRig rig;
    kdstest::ShellStage stage{rig, QSize(1920, 1080)};
    kdstest::FakeCashier cashier{rig.clock};

    // Gives null while no page is open and when the page's controller is of another class, so a
    // caller can use it to ask whether its screen is the current one.
    template <typename C> C *screen() const
    {
        RoutePage *page = rig.router->current();
        return page ? qobject_cast<C *>(page->controller()) : nullptr;
    }
    QQuickItem *shown(const QString &name) const { return stage.shown(name); }
};

// A primary action of a guest screen: the screen made ready, its button, when its outcome shows, what it sends or
// stores (counted), and what one tap leaves: notices, and where the display is.
struct GuestTap
{
    QString name;
    // False means the screen was not reached, which fails the row before any tap.
    std::function<bool(Guest &)> open;
    QString button;
    std::function<bool(Guest &)> ended;
    // Read before and after the taps, and the difference must be 1. Null leaves the count out, as
    // in the save row, where the number of notices tells instead.
    std::function<qsizetype(Guest &)> done;
    int notices = 0;
    QString location;
    // What else one tap's outcome shows.
    std::function<void(Guest &)> check;
};

// Built on the first call and then kept, so an index stored by the data function names the same
// entry when the test runs.
const QList<GuestTap> &guestTaps()
{
    static const QList<GuestTap> taps = {
        {u"kiosk 取 号"_s,
         [](Guest &g) {
             g.rig.setMode(SysModelType::tn, u"TN"_s);
             g.rig.setAuthenticated(true);
             g.cashier.setReply(u"TAKEQUEUENUM"_s, kdstest::FakeReply::ok());
             if (!g.rig.connectCashier(g.cashier))
                 return false;
             g.rig.router->go(routes::kdsTakeNumber);
             g.rig.settle();
             auto *kiosk = g.screen<TnTakeNumberController>();
             if (!kiosk)
                 return false;
             kiosk->setPersons(u"2"_s);
             kiosk->setPhone(u"13812345678"_s);
             return true;
         },
         u"takeButton"_s,
         [](Guest &g) {
             // Loading is false before the tap too, so only the success text tells a finished
             // request from one that has not started.
             auto *kiosk = g.screen<TnTakeNumberController>();
             return kiosk && !kiosk->loading() && !kiosk->successText().isEmpty();
         },
         [](Guest &g) {
             // Without this wait a second request still on its way to the cashier would be missed
             // and the count would wrongly read 1.
             g.cashier.sync();
             return g.cashier.requests(u"TAKEQUEUENUM"_s).size();
         },
         0, routes::kdsTakeNumber,
         [](Guest &g) {
             auto *kiosk = g.screen<TnTakeNumberController>();
             QVERIFY(kiosk);
             QCOMPARE(kiosk->successText(), u"取号成功，请排队等待"_s);
             QCOMPARE(kiosk->errorText(), QString());
         }},
        {u"queue board settings icon"_s,
         [](Guest &g) {
             kdstest::showTvBoard(g.rig);
             return g.rig.router->currentLocation() == routes::kdsCallNumber;
         },
         u"tvSettingsButton"_s, [](Guest &g) { return g.rig.router->currentLocation() == routes::kdsCallSettings; },
         [](Guest &g) { return qsizetype(g.rig.router->depth() - 1); }, 0, routes::kdsCallSettings, nullptr},
        {u"queue board settings 保存"_s,
         [](Guest &g) {
             kdstest::showTvBoard(g.rig);
             g.rig.router->push(routes::kdsCallSettings);
             g.rig.settle();
             return g.rig.router->currentLocation() == routes::kdsCallSettings;
         },
         u"tvSettingsSave"_s, [](Guest &g) { return g.rig.dialogs.isNoticeShown(); }, nullptr, 1,
         routes::kdsCallSettings, nullptr},
    };
    return taps;
}

} // namespace

class GuestTapsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt takes the graphics API only before the first window is set up, so it is chosen once here,
    // ahead of the stages that the tests build.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    // Qt Test drops the pattern when a test function ends, so it has to be set again before each
    // one.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void doubleTap_actsOnce_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < guestTaps().size(); ++i)
            QTest::newRow(qPrintable(guestTaps().at(i).name)) << i;
    }
    void doubleTap_actsOnce()
    {
        QFETCH(int, row);
        const GuestTap &t = guestTaps().at(row);
        Guest g;
        QVERIFY2(g.stage.error().isEmpty(), qPrintable(g.stage.error()));
        QVERIFY2(t.open(g), "the screen could not be made ready");
        g.stage.grab();
        // Created after the screen is ready and before the taps, so it is in place for what both
        // of them bring up.
        const kdstest::ShownOutcomes shown(g.rig.dialogs);
        const qsizetype before = t.done ? t.done(g) : 0;
        g.rig.waitForTaps();
        QVERIFY2(g.stage.doubleTap(g.shown(t.button), [&] { return t.ended(g); }),
                 "the first tap's outcome never showed");
        // For the settings icon this counts pages: one push adds 1, while a second page pushed by
        // the second tap would add 2 and fail.
        if (t.done)
            QCOMPARE(t.done(g) - before, qsizetype(1));
        QCOMPARE(shown.dialogs(), 0);
        QCOMPARE(g.rig.dialogs.openCount(), 0);
        QCOMPARE(shown.notices(), t.notices);
        QCOMPARE(g.rig.router->currentLocation(), t.location);
        if (t.check)
            t.check(g);
        QVERIFY2(g.rig.uncaught.isEmpty(), qPrintable(g.rig.uncaught.join(u'\n')));
        g.rig.drain();
    }
};

KDS_TEST_CLASS(GuestTapsTest)

#include "guest_taps_test.moc"
