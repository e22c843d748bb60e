// Mode selection, home, side drawer and about: their controllers without a window.
#include "core/l10n/kds_text_keys.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/orders/kds_order_writes.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/shell/kds_about_controller.h"
#include "features/shell/kds_home_controller.h"
#include "features/shell/kds_select_model_controller.h"
#include "golden/golden.h"
#include "kds_lines.h"
#include "records/sys_model_type_l10n.h"
#include "shell_fakes/shell_rig.h"
#include "test_metatypes.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

// Qt can build the meta-type of a QList from that of its element, so with this line a whole
// QList<SalesDetail> can be a data column in badgeCount_data and be read back with QFETCH.
Q_DECLARE_METATYPE(kds::SalesDetail)

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The cast gives null when the current screen has a controller of another type, so a wrong route
// shows up as a null pointer. The result belongs to the screen that is current at the moment of
// the call; fetch it again after a navigation, as tabs_navigate does.
template <typename T> T *controllerOf(kdstest::ShellRig &rig)
{
    return qobject_cast<T *>(rig.router->current()->controller());
}

// Four doubles in a row compile in any order, so a swapped pair goes unnoticed. The order is
// salesQty, returnQty, crossoutNum, outNum: line(3, 1, 2, 1) sells 3, returns 1, crosses out 2 and
// has an outNum of 1.
SalesDetail line(double salesQty, double returnQty, double crossoutNum, double outNum)
{
    SalesDetail d;
    d.salesQty = salesQty;
    d.returnQty = returnQty;
    d.crossoutNum = crossoutNum;
    d.outNum = outNum;
    return d;
}

// An entry without a "route" key adds an empty string instead of being skipped. The result
// therefore keeps the length and order of the entries, and a comparison with an expected list also
// catches missing, extra or moved ones.
QStringList routesOf(const QVariantList &entries)
{
    QStringList routes;
    for (const QVariant &e : entries)
        routes.append(e.toMap().value(u"route"_s).toString());
    return routes;
}

// Serves the drawer entries and the rows of the about screen alike, since both are lists of maps
// with a "label" key. A missing label stays visible as an empty string.
QStringList labelsOf(const QVariantList &entries)
{
    QStringList labels;
    for (const QVariant &e : entries)
        labels.append(e.toMap().value(u"label"_s).toString());
    return labels;
}

} // namespace

// Covers the mode selection: the column count by width, the cards, and the two dialogs the screen
// opens. Apart from the column test, each case builds its own ShellRig, goes to the route, acts on
// the controller and answers the dialog by the text of its button, so no state passes from one
// case to the next.
class SelectModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows stand on both sides of each limit. 899 gives 2 columns and 900 gives 3, 1199 still
    // gives 3 and 1200 gives 4, so a limit belongs to the wider layout. 400 and 1920 show that the
    // count stays at 2 and 4 further out.
    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("899") << 899.0 << 2;
        QTest::newRow("900") << 900.0 << 3;
        QTest::newRow("1199") << 1199.0 << 3;
        QTest::newRow("1200") << 1200.0 << 4;
        QTest::newRow("narrow") << 400.0 << 2;
        QTest::newRow("full hd") << 1920.0 << 4;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(KdsSelectModelController::layoutFor(width).columns, columns);
    }

    // Pins the order of the cards and shows that the texts are made anew after a change of
    // language, on the same controller.
    void cards_inTableOrder_localised()
    {
        kdstest::ShellRig rig;
        rig.router->go(u"/kds/select-model"_s);
        auto *screen = controllerOf<KdsSelectModelController>(rig);
        QVERIFY(screen);
        QCOMPARE(screen->title(), u"选择系统模式"_s);
        QCOMPARE(screen->exitTooltip(), u"退出程序"_s);
        const QVariantList cards = screen->cards();
        QStringList codes;
        for (const QVariant &c : cards)
            codes.append(c.toMap().value(u"code"_s).toString());
        // The order is more than looks, because choose() takes a position in this list. The rows
        // of the confirmation test rely on it: 0 is KDS, 2 is TV and 5 is KSM. A new card in the
        // middle shifts those indexes.
        QCOMPARE(codes, (QStringList{u"KDS"_s, u"TN"_s, u"TV"_s, u"KQD"_s, u"KDM"_s, u"KSM"_s}));
        QCOMPARE(cards.first().toMap().value(u"title"_s).toString(), u"出品模式(KDS)"_s);
        QCOMPARE(cards.at(2).toMap().value(u"title"_s).toString(), u"排队取号(TV)"_s);
        QSignalSpy changed(screen, &KdsSelectModelController::textsChanged);
        // One change of language must give one signal, not one per card. Afterwards the title is
        // still expected to end in "(KDS)" but to differ from the Chinese one; the English wording
        // itself is left open, so a better translation does not break the test.
        rig.texts.setLangset(u"en-GB"_s);
        QCOMPARE(changed.count(), 1);
        QVERIFY(screen->cards().first().toMap().value(u"title"_s).toString().endsWith(u"(KDS)"_s));
        QVERIFY(screen->cards().first().toMap().value(u"title"_s).toString() != u"出品模式(KDS)"_s);
    }

    // Compares the controller's snapshot with the stored reference "select_model". An intended
    // change to what the snapshot holds needs a new reference as well.
    void viewModel_matchesItsSnapshot()
    {
        kdstest::ShellRig rig;
        rig.router->go(u"/kds/select-model"_s);
        KDS_VERIFY_GOLDEN(u"select_model"_s, kdstest::snapshot(controllerOf<KdsSelectModelController>(rig)));
    }

    // "KDS again" picks the mode that is already set, since the test starts from KDS. It expects
    // the same dialog, the same single write and the same way to the login as a real change, so
    // there is no shortcut for choosing the current mode.
    void choose_confirmed_storesModeAndGoesToLogin_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<SysModelType>("mode");
        QTest::addColumn<QString>("key");
        QTest::newRow("KDS again") << 0 << SysModelType::kds << u"KDS"_s;
        QTest::newRow("TV") << 2 << SysModelType::tv << u"TV"_s;
        QTest::newRow("KSM") << 5 << SysModelType::ksm << u"KSM"_s;
    }
    void choose_confirmed_storesModeAndGoesToLogin()
    {
        QFETCH(int, index);
        QFETCH(SysModelType, mode);
        QFETCH(QString, key);
        kdstest::ShellRig rig;
        // Gives every row the same starting point, whatever mode the rig begins with. It comes
        // before the write count is taken, so a write made by this setup is not counted.
        rig.setMode(SysModelType::kds, u"KDS"_s);
        rig.router->go(u"/kds/select-model"_s);
        controllerOf<KdsSelectModelController>(rig)->choose(index);
        DialogRequest *confirm = rig.dialogs.current();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), u"确认切换"_s);
        // The expected name comes from the same lookup the application has for mode names. The
        // test thus fixes the sentence around the name and that the name fits the chosen mode, not
        // the wording of the name.
        QCOMPARE(confirm->text(),
                 u"确认切换到「%1」模式？"_s.arg(SysModelTypeL10n::displayNameOf(mode, rig.texts.current())));
        QCOMPARE(confirm->buttonTexts(), (QStringList{u"取消"_s, u"确认"_s}));
        // Taken while the dialog is open and before the answer, so the difference covers the
        // confirmation alone. Type and key have to reach the store in one write; two separate
        // writes would give writesBefore + 2.
        const int writesBefore = rig.prefs.writeCount();
        QVERIFY(rig.answer(u"确认"_s));
        QCOMPARE(rig.config->state().sysModelType, mode);
        QCOMPARE(rig.config->state().sysModelKey, key);
        QCOMPARE(rig.prefs.writeCount(), writesBefore + 1);
        QVERIFY(rig.prefs.getString(u"kds_config"_s)->contains(u"\"SYS_MODEL_KEY\":\"%1\""_s.arg(key)));
        QCOMPARE(rig.router->currentLocation(), u"/kds/login"_s);
        // A depth of 1 means the login took the place of the selection screen instead of lying on
        // top of it, so going back cannot lead to the mode cards.
        QCOMPARE(rig.router->depth(), 1);
    }

    // Tries both ways of declining in turn, the button and a dismissal. Index 3 is the KQD card.
    void choose_cancelledOrDismissed_changesNothing()
    {
        kdstest::ShellRig rig;
        rig.router->go(u"/kds/select-model"_s);
        auto *screen = controllerOf<KdsSelectModelController>(rig);
        // A copy and not a reference: a reference could end up comparing the state with itself at
        // the end. The comparison covers the whole configuration, not just mode and key.
        const KdsConfig before = rig.config->state();
        screen->choose(3);
        QVERIFY(rig.answer(u"取消"_s));
        screen->choose(3);
        rig.dialogs.current()->dismiss(); // a tap outside
        QCOMPARE(rig.dialogs.openCount(), 0);
        QCOMPARE(rig.config->state(), before);
        QCOMPARE(rig.router->currentLocation(), u"/kds/select-model"_s);
    }

    void choose_failedWrite_stillGoesOn_andIsReported()
    {
        kdstest::ShellRig rig;
        rig.router->go(u"/kds/select-model"_s);
        // The refusal starts after the screen is open and the log is cleared after that, so the
        // messages checked below come from the choice and not from the setup.
        rig.prefs.setFailWrites(true);
        rig.logs->clear();
        controllerOf<KdsSelectModelController>(rig)->choose(1);
        QVERIFY(rig.answer(u"确认"_s));
        rig.settle();
        // The configuration in memory holds the new mode and the login screen follows; the refused write is told
        // in red over it, and the store's error is in the log.
        QCOMPARE(rig.config->state().sysModelType, SysModelType::tn);
        QCOMPARE(rig.router->currentLocation(), u"/kds/login"_s);
        QVERIFY(rig.dialogs.isNoticeShown());
        QCOMPARE(rig.dialogs.noticeText(), rig.texts.current().text(tk::config_save_failed));
        QVERIFY(rig.dialogs.noticeIsError());
        QVERIFY2(rig.logs->contains(u"writes refused"_s), qPrintable(rig.logs->messages().join(u'\n')));
        // The refused write has to be handled on the way. Had the exception escaped, it would be
        // listed here, even with the right notice on the screen.
        QVERIFY(rig.uncaught.isEmpty());
    }

    // Asks twice on the same controller, so it also shows that a cancelled exit leaves the screen
    // able to ask again.
    void exit_confirmedEndsTheProgram_cancelledDoesNot()
    {
        kdstest::ShellRig rig;
        rig.router->go(u"/kds/select-model"_s);
        auto *screen = controllerOf<KdsSelectModelController>(rig);
        screen->exitProgram();
        QCOMPARE(rig.currentDialogTitle(), u"退出程序"_s);
        QCOMPARE(rig.dialogs.current()->text(), u"确定要退出 KDS 程序吗？"_s);
        QCOMPARE(rig.dialogs.current()->buttonTexts(), (QStringList{u"取消"_s, u"退出"_s}));
        QVERIFY(rig.answer(u"取消"_s));
        // A confirmed exit reaches the channel only after some clock time, so an empty call list
        // right after the answer would prove little. Moving the clock by 1000 ms gives a wrongly
        // planned exit the chance to show.
        rig.clock.advance(1000);
        QVERIFY(rig.channel.calls.isEmpty());

        screen->exitProgram();
        QVERIFY(rig.answer(u"退出"_s));
        // The call is looked for after 150 ms of the rig's clock, not straight after the answer. A
        // longer delay before the exit needs a larger step here.
        rig.clock.advance(150);
        QCOMPARE(rig.channel.calls, QStringList{u"exitProcess"_s});
    }

    // The dialog outlives the screen that opened it: after the move to the login it can still be
    // answered. The answer must then have no effect, because the controller that asked is no
    // longer there to act on it.
    void exit_screenGoneBeforeTheAnswer_staysRunning()
    {
        kdstest::ShellRig rig;
        rig.router->go(u"/kds/select-model"_s);
        controllerOf<KdsSelectModelController>(rig)->exitProgram();
        rig.router->go(u"/kds/login"_s);
        rig.settle();
        QVERIFY(rig.answer(u"退出"_s));
        // Far beyond the 150 ms after which a confirmed exit shows up elsewhere, so a late exit
        // would be caught too.
        rig.clock.advance(6000);
        QVERIFY(rig.channel.calls.isEmpty());
        QVERIFY(rig.endedWith.isEmpty());
    }
};

// Covers the home screen: the badge over the open lines, the board chosen by the modes, the tabs,
// and notices that come from services. The static helpers are tested without a rig; the other
// cases change the rig's state or configuration and watch how the live controller follows.
class HomeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Speech that the voice service dropped is said on whatever screen is shown, once, in red.
    void speechDropped_isANoticeOnTheScreenShown()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        rig.settle();
        QVERIFY(rig.dialogs.noticeText().isEmpty());
        // The signal is raised by hand, so the test covers the way from the service to the notice,
        // not the decision to drop speech.
        Q_EMIT rig.container.audio().speechDropped();
        QCOMPARE(rig.dialogs.noticeText(), rig.texts.current().text(tk::speech_dropped));
        QVERIFY(rig.dialogs.noticeIsError());
    }

    // The expected counts follow from two conditions. Something must be left after returns and
    // cross-outs, and outNum must be above zero. 3 - 1 - 2 leaves 0 and is served, 3 - 1 - 1
    // leaves 1 and counts, while 3 - 0 - 0 with an outNum of 0 does not count although 3 are left.
    void badgeCount_data()
    {
        QTest::addColumn<QList<SalesDetail>>("lines");
        QTest::addColumn<int>("count");
        QTest::newRow("fully served") << QList<SalesDetail>{line(3, 1, 2, 1)} << 0;
        QTest::newRow("one left") << QList<SalesDetail>{line(3, 1, 1, 1)} << 1;
        QTest::newRow("nothing sent out") << QList<SalesDetail>{line(3, 0, 0, 0)} << 0;
        QTest::newRow("all returned") << QList<SalesDetail>{line(2, 2, 0, 1)} << 0;
        // The first line has 3 - 1 - 1 = 1 left and the second 1 - 0 - 0 = 1, both with an outNum
        // of 1, so both count. The third has 2 - 0 - 2 = 0 left, and the fourth has 4 left but an
        // outNum of 0. That makes 2.
        QTest::newRow("mixed") << QList<SalesDetail>{line(3, 1, 1, 1), line(1, 0, 0, 1), line(2, 0, 2, 2),
                                                     line(4, 0, 0, 0)}
                               << 2;
    }
    void badgeCount()
    {
        QFETCH(QList<SalesDetail>, lines);
        QFETCH(int, count);
        QCOMPARE(KdsHomeController::countUnserved(kdstest::toLines(lines)), count);
    }

    // Zero gives an empty text, not "0". The limit lies between 99, which is still written out,
    // and 100, which already becomes "99+".
    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << u"1"_s;
        QTest::newRow("99") << 99 << u"99"_s;
        QTest::newRow("100") << 100 << u"99+"_s;
        QTest::newRow("1000") << 1000 << u"99+"_s;
    }
    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(KdsHomeController::badgeTextFor(count), text);
    }

    void badge_followsTheDisplayState()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        auto *home = controllerOf<KdsHomeController>(rig);
        QVERIFY(!home->badgeVisible());
        // The spy starts after the first check and before the first lines, so it counts just the
        // changes made below.
        QSignalSpy badge(home, &KdsHomeController::badgeChanged);
        rig.setLines(QList<SalesDetail>(100, line(2, 0, 0, 1)));
        QVERIFY(home->badgeVisible());
        QCOMPARE(home->badgeText(), u"99+"_s);
        // Each line has 2 left, yet 99 lines give "99". The badge counts lines and not quantities;
        // a sum of quantities would be 198 and show "99+".
        rig.setLines(QList<SalesDetail>(99, line(2, 0, 0, 1)));
        QCOMPARE(home->badgeText(), u"99"_s);
        rig.setStaff(u"1001"_s, u"alice"_s); // another change of the state, same count: no change
        // The two signals belong to the change to 100 lines and the one to 99. The new staff
        // changes the same state object but not the count, so it must not add a third.
        QCOMPARE(badge.count(), 2);
    }

    // For kds, ksm and tv the board comes from the out mode. The kqd and kdm rows lead to boards
    // of their own and hide the navigation: kqd is given split here and still gets fast-foods.
    void body_followsTheModes_data()
    {
        QTest::addColumn<SysModelType>("mode");
        QTest::addColumn<OutModelType>("out");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("navigation");
        QTest::newRow("kds normal") << SysModelType::kds << OutModelType::normal << u"/kds/normal"_s << true;
        QTest::newRow("kds split") << SysModelType::kds << OutModelType::split << u"/kds/split"_s << true;
        QTest::newRow("ksm") << SysModelType::ksm << OutModelType::normal << u"/kds/normal"_s << true;
        QTest::newRow("tv split") << SysModelType::tv << OutModelType::split << u"/kds/split"_s << true;
        QTest::newRow("kqd") << SysModelType::kqd << OutModelType::split << u"/kds/fast-foods"_s << false;
        QTest::newRow("kdm") << SysModelType::kdm << OutModelType::normal << u"/kds/screen-menus"_s << false;
    }
    void body_followsTheModes()
    {
        QFETCH(SysModelType, mode);
        QFETCH(OutModelType, out);
        QFETCH(QString, body);
        QFETCH(bool, navigation);
        kdstest::ShellRig rig;
        KdsConfig config = rig.config->state();
        config.sysModelType = mode;
        config.outModelType = out;
        // Set before the route is opened, so this test covers the board a new home screen starts
        // with. Switching on a live screen is the subject of the next test.
        rig.config->setState(config);
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        auto *home = controllerOf<KdsHomeController>(rig);
        QCOMPARE(home->body()->location(), body);
        QCOMPARE(home->showNavigation(), navigation);
    }

    // The board is a page inside the home screen. Its own location moves from /kds/normal to
    // /kds/split while the router stays on /kds/home, and the same controller lives on.
    void switchingTheBoardLayout_replacesTheBodyInPlace()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        auto *home = controllerOf<KdsHomeController>(rig);
        QCOMPARE(home->body()->location(), u"/kds/normal"_s);
        QSignalSpy bodyChanged(home, &KdsHomeController::bodyChanged);
        KdsConfig config = rig.config->state();
        config.outModelType = OutModelType::split;
        rig.config->setState(config);
        QCOMPARE(bodyChanged.count(), 1);
        QCOMPARE(home->body()->location(), u"/kds/split"_s);
        QCOMPARE(rig.router->currentLocation(), u"/kds/home"_s);
        config.bgBlack = !config.bgBlack; // another setting: same board
        rig.config->setState(config);
        // Still 1 although the configuration was set a second time. The body is replaced only when
        // its location changes; replacing it on every setting would rebuild the board for a mere
        // change of colour.
        QCOMPARE(bodyChanged.count(), 1);
    }

    void tabs_navigate()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        auto *home = controllerOf<KdsHomeController>(rig);
        QStringList labels;
        for (const QVariant &t : KdsHomeController::tabs())
            labels.append(t.toMap().value(u"label"_s).toString());
        QCOMPARE(labels, (QStringList{u"厨房"_s, u"历史出品"_s, u"仪表盘"_s, u"设置"_s}));
        // Label and page title may differ: the last tab is labelled 设置 while its page is titled
        // 系统设置. mid(1) leaves out the title of the first page, which this test does not fix.
        QCOMPARE(home->pageTitles().mid(1), (QStringList{u"历史出品"_s, u"仪表盘"_s, u"系统设置"_s}));

        // Settings is pushed over the home screen, hence a depth of 2 and a pop() that leads back.
        // The selected tab stays 0, because the home screen is still there underneath.
        home->selectTab(3);
        QCOMPARE(rig.router->depth(), 2);
        QCOMPARE(rig.router->currentLocation(), u"/kds/settings"_s);
        QCOMPARE(home->selectedTab(), 0);
        rig.router->pop();
        QCOMPARE(rig.router->currentLocation(), u"/kds/home"_s);
        // The tab that is already selected leads nowhere.
        home->selectTab(0);
        QCOMPARE(rig.router->currentLocation(), u"/kds/home"_s);
        // Dashboard, and history further down, take the place of the home screen instead of lying
        // on it: the depth stays 1.
        home->selectTab(2);
        QCOMPARE(rig.router->currentLocation(), u"/kds/dashboard"_s);
        QCOMPARE(rig.router->depth(), 1);
        // The dashboard replaced the home screen, so the pointer in home must not be used any
        // more. The test opens the screen anew and fetches the new controller.
        rig.router->go(u"/kds/home"_s);
        controllerOf<KdsHomeController>(rig)->selectTab(1);
        QCOMPARE(rig.router->currentLocation(), u"/kds/history-out"_s);
        QCOMPARE(rig.router->depth(), 1);
    }

    // The test calls start() itself, twice. A count of exactly 2 also shows that opening the route
    // does not start the refresh on its own.
    void start_startsTheRefreshEveryTime()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        controllerOf<KdsHomeController>(rig)->start();
        rig.router->go(u"/kds/dashboard"_s);
        rig.router->go(u"/kds/home"_s);
        controllerOf<KdsHomeController>(rig)->start();
        // The refresh service restarts its one timer; the screen asks each time it is shown.
        QCOMPARE(rig.refreshStarts, 2);
    }

    // A number called on the cashier PC answers the cook on the screen shown: "呼叫:失败" in red when the
    // call did not get through (here the link is down), "呼叫:成功" plainly; nothing while no screen is shown.
    void callOnTheCashierPc_resultShowsAsANotice()
    {
        kdstest::ShellRig rig;
        kds::KdsConfig c = rig.config->state();
        c.playtopc = true;
        rig.config->setState(c);
        KdsOrderWrites &engine = rig.container.orderWrites();
        QSignalSpy results(&engine, &KdsOrderWrites::callResult);
        engine.sendCallNum(u"A01"_s);
        // Waits in real time with the event loop running, since the result does not come back
        // within the call. The signal has to arrive first; only then does the missing notice mean
        // that no screen was there to show it.
        QVERIFY(QTest::qWaitFor([&] { return results.count() == 1; }, 3000));
        QVERIFY(!rig.dialogs.isNoticeShown());

        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        engine.sendCallNum(u"A02"_s);
        QVERIFY(QTest::qWaitFor([&] { return results.count() == 2; }, 3000));
        QCOMPARE(rig.dialogs.noticeText(), u"呼叫:失败"_s);
        QVERIFY(rig.dialogs.noticeIsError());
        // With the link down a success cannot come by itself, so it is raised by hand. It has to
        // replace the red notice that is still shown, in text and in colour.
        Q_EMIT engine.callResult(true);
        QCOMPARE(rig.dialogs.noticeText(), u"呼叫:成功"_s);
        QVERIFY(!rig.dialogs.noticeIsError());
        // The notice leaves by the rig's clock and not by real time; 2000 ms is enough for it to
        // go.
        rig.clock.advance(2000);
        QVERIFY(!rig.dialogs.isNoticeShown());
    }
};

// Covers the side drawer: its entries by mode, the head with staff and addresses, and its actions.
// createDrawer hands over a drawer that the test owns through a unique_ptr. It is declared after
// the rig and so destroyed before it, while what it works with still exists.
class DrawerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three common entries lead in every mode. tn and kdm have nothing more, tv and kqd add one,
    // ksm two and kds seven. The lists are compared in order, so the position of an entry is fixed
    // too.
    void entries_perMode_data()
    {
        QTest::addColumn<SysModelType>("mode");
        QTest::addColumn<QStringList>("routes");
        const QStringList common{u"/kds/settings"_s, u"/kds/ops"_s, u"/kds/remote-assist"_s};
        QTest::newRow("kds") << SysModelType::kds
                             << common
                + QStringList{u"/kds/printer-device"_s, u"/kds/category-set"_s, u"/kds/commodity-stock"_s,
                              u"/kds/table-slab-set"_s, u"/kds/sku-item-set"_s, u"/kds/print-job-list"_s,
                              u"/kds/about"_s};
        QTest::newRow("ksm") << SysModelType::ksm
                             << common + QStringList{u"/kds/fast-setting"_s, u"/kds/category-set"_s};
        QTest::newRow("kqd") << SysModelType::kqd << common + QStringList{u"/kds/fast-setting"_s};
        QTest::newRow("tv") << SysModelType::tv << common + QStringList{u"/kds/call-settings"_s};
        QTest::newRow("tn") << SysModelType::tn << common;
        QTest::newRow("kdm") << SysModelType::kdm << common;
    }
    void entries_perMode()
    {
        QFETCH(SysModelType, mode);
        QFETCH(QStringList, routes);
        kdstest::ShellRig rig;
        rig.setMode(mode, toCode(mode));
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        QCOMPARE(routesOf(drawer->entries()), routes);
    }

    void entries_labels()
    {
        kdstest::ShellRig rig;
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        // These ten labels run parallel to the ten routes of the "kds" row above, so the rig has
        // to start in that mode. A new entry needs a change in both lists.
        QCOMPARE(labelsOf(drawer->entries()),
                 (QStringList{u"系统设置"_s, u"运维助手"_s, u"远程协助"_s, u"打印机管理"_s, u"分类定位"_s,
                              u"商品沽清"_s, u"桌台定位"_s, u"菜品设置"_s, u"打印任务"_s, u"关于我们"_s}));
        // The same drawer is asked again after the change of mode, so the entries must follow the
        // mode and not be fixed when the drawer is built.
        rig.setMode(SysModelType::kqd, u"KQD"_s);
        QCOMPARE(labelsOf(drawer->entries()).last(), u"取餐排队设置"_s);
        QCOMPARE(drawer->logoutText(), u"退出登录"_s);
        QCOMPARE(drawer->backToDesktopText(), u"返回桌面"_s);
        QCOMPARE(drawer->exitAppText(), u"退出程序"_s);
    }

    // Goes from the placeholders of a drawer without staff or server to the filled head, on one
    // drawer object, so each line has to follow its source while the drawer lives.
    void head_showsWhoAndWhere()
    {
        kdstest::ShellRig rig;
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        QCOMPARE(drawer->avatarText(), u"?"_s);
        QCOMPARE(drawer->staffName(), u"未登录"_s);
        QCOMPARE(drawer->staffCodeLine(), u"员工编号: -"_s);
        QCOMPARE(drawer->serverLine(), u"服务器信息: -"_s);
        // The device id settled by the configuration holder.
        QCOMPARE(drawer->uniqueIdLine(), u"唯一标识: "_s + rig.config->state().deviceId);
        QVERIFY(!rig.config->state().deviceId.isEmpty());
        // The local address arrives after the lookup.
        QCOMPARE(drawer->localIpLine(), u"本机IP: 192.168.1.23"_s);

        QSignalSpy changed(drawer.get(), &AppDrawerController::changed);
        rig.setStaff(u"1001"_s, u"alice"_s);
        KdsConfig config = rig.config->state();
        config.savedIp = u"10.0.0.5"_s;
        rig.config->setState(config);
        // Staff and configuration each have to signal, but a source may signal more than once,
        // hence at least 2. The exact check further down starts from a fresh count.
        QVERIFY(changed.count() >= 2);
        QCOMPARE(drawer->avatarText(), u"A"_s);
        QCOMPARE(drawer->staffName(), u"alice"_s);
        QCOMPARE(drawer->staffCodeLine(), u"员工编号: 1001"_s);
        QCOMPARE(drawer->serverLine(), u"服务器信息: 10.0.0.5"_s);
        const int before = int(changed.count());
        // A new server url gives one signal, and the line shows it with its port where the saved
        // IP stood before.
        rig.setServerUrl(u"10.0.0.9:10002"_s);
        QCOMPARE(changed.count(), before + 1);
        QCOMPARE(drawer->serverLine(), u"服务器信息: 10.0.0.9:10002"_s);
        // The avatar is the first character of the name in upper case: "alice" gives "A" and 王师傅
        // gives 王. With an empty name it falls back to "?", even though a staff code is there.
        rig.setStaff(u"7"_s, QString());
        QCOMPARE(drawer->avatarText(), u"?"_s);
        rig.setStaff(u"7"_s, u"王师傅"_s);
        QCOMPARE(drawer->avatarText(), u"王"_s);
    }

    // Both halves run without network interfaces. The second also lets the ipconfig command fail
    // to start, which must end in the same dash and not in an uncaught error.
    void head_withoutAnAddress_keepsTheDash()
    {
        kdstest::ShellRig rig;
        rig.environment.interfaces.clear();
        std::unique_ptr<AppDrawerController> none(rig.createDrawer(nullptr));
        QCOMPARE(none->localIpLine(), u"本机IP: -"_s);
        // A lookup whose system command fails is no error of the screen.
        rig.environment.commands.failToStart(u"ipconfig"_s);
        std::unique_ptr<AppDrawerController> failing(rig.createDrawer(nullptr));
        rig.settle();
        QCOMPARE(failing->localIpLine(), u"本机IP: -"_s);
        QVERIFY(rig.uncaught.isEmpty());
    }

    void entry_closesAndPushes()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        // A screen that has just appeared holds back taps for a while. Waiting that out first
        // makes sure that the refused taps below come from opening the drawer and not from opening
        // the home screen.
        rig.waitForTaps();
        drawer->openDrawer();
        QVERIFY(drawer->isOpen());
        // The drawer comes over the screen as a screen does: the tap that opened it, repeated, reaches nothing.
        QVERIFY(!rig.router->taps().takesTaps());
        // Index 9 is the tenth entry in kds mode, the about screen. It is pushed, so the home
        // screen stays beneath it and the depth becomes 2.
        drawer->activate(9);
        QVERIFY(!drawer->isOpen());
        QCOMPARE(rig.router->currentLocation(), u"/kds/about"_s);
        QCOMPARE(rig.router->depth(), 2);
    }

    void logout_confirmed_resetsAndGoesToLogin()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.setStaff(u"1001"_s, u"alice"_s);
        KdsConfig config = rig.config->state();
        config.savedStaffCode = u"1001"_s;
        config.savedPassword = u"123456"_s;
        rig.config->setState(config);
        rig.router->go(u"/kds/home"_s);
        // Makes the stack two deep, so the depth of 1 at the end proves that the logout cleared it
        // and did not merely replace the top screen.
        rig.router->push(u"/kds/settings"_s);
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        drawer->openDrawer();
        drawer->logout();
        // The drawer closes before the question is answered, so the dialog does not stand over an
        // open drawer.
        QVERIFY(!drawer->isOpen());
        QCOMPARE(rig.currentDialogTitle(), u"确认退出"_s);
        QCOMPARE(rig.dialogs.current()->text(), u"确定要退出登录吗？"_s);
        QCOMPARE(rig.dialogs.current()->buttonTexts(), (QStringList{u"取消"_s, u"退出"_s}));
        QCOMPARE(rig.dialogs.current()->options().buttons.at(1).style, DialogButtonStyle::danger);
        QVERIFY(rig.answer(u"退出"_s));
        // The display state is back to its initial value: logged out, nobody's staff.
        QVERIFY(!rig.state.state().isAuthenticated);
        QVERIFY(!rig.state.state().staff);
        QCOMPARE(rig.router->currentLocation(), u"/kds/login"_s);
        QCOMPARE(rig.router->depth(), 1);
        // The saved credentials stay for the login screen.
        QCOMPARE(rig.config->state().savedStaffCode, u"1001"_s);
        QCOMPARE(rig.config->state().savedPassword, u"123456"_s);
    }

    // The drawer is never opened here, so logout() must also work on a closed one.
    void logout_cancelled_changesNothing()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        drawer->logout();
        QVERIFY(rig.answer(u"取消"_s));
        QVERIFY(rig.state.state().isAuthenticated);
        QCOMPARE(rig.router->currentLocation(), u"/kds/home"_s);
    }

    // Unlike the exit, minimising asks no question and the channel call is there without moving
    // the clock.
    void backToDesktop_minimises()
    {
        kdstest::ShellRig rig;
        rig.channel.replies.insert(u"minimizeWindow"_s, merrow::ChannelReply::success(true));
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        drawer->openDrawer();
        drawer->backToDesktop();
        QVERIFY(!drawer->isOpen());
        QCOMPARE(rig.channel.calls, QStringList{u"minimizeWindow"_s});
    }

    // As with the mode selection, the clock moves on after the cancellation to catch a delayed
    // exit. The drawer stays closed afterwards, and the second exitApp() has to ask again all the
    // same.
    void exit_cancelledKeepsRunning_confirmedEnds()
    {
        kdstest::ShellRig rig;
        std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
        drawer->openDrawer();
        drawer->exitApp();
        QVERIFY(!drawer->isOpen());
        QCOMPARE(rig.currentDialogTitle(), u"退出程序"_s);
        QCOMPARE(rig.dialogs.current()->text(), u"确定要退出 KDS 程序吗？"_s);
        QVERIFY(rig.answer(u"取消"_s));
        rig.clock.advance(6000);
        QVERIFY(rig.channel.calls.isEmpty());
        drawer->exitApp();
        QVERIFY(rig.answer(u"退出"_s));
        rig.clock.advance(150);
        QCOMPARE(rig.channel.calls, QStringList{u"exitProcess"_s});
    }
};

// Covers the about screen: labels that follow the language, values that do not, and the background
// that follows the configuration. The first case goes through the router, the others build the
// controller straight from the rig's configuration and texts.
class AboutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void shows_localisedLabels_fixedValues()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/about"_s);
        auto *about = controllerOf<KdsAboutController>(rig);
        QCOMPARE(about->title(), u"关于我们"_s);
        QCOMPARE(about->systemName(), u"智能厨房管理系统"_s);
        QCOMPARE(about->versionText(), u"V1.0.3"_s);
        const QVariantList zh = about->rows();
        QCOMPARE(labelsOf(zh), (QStringList{u"公司网站"_s, u"公司地址"_s, u"联系电话"_s, u"客服QQ"_s}));
        // Kept from the Chinese state, because the notice must read the same after the change of
        // language.
        const QString rights = about->rightsNotice();

        rig.texts.setLangset(u"en-GB"_s);
        const QVariantList en = about->rows();
        QVERIFY(about->title() != u"关于我们"_s);
        QVERIFY(about->systemName() != u"智能厨房管理系统"_s);
        QVERIFY(labelsOf(en).first() != u"公司网站"_s);
        // Labels may change with the language, the values behind them must not. The four rows are
        // the ones whose labels were checked above.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(en.at(i).toMap().value(u"value"_s), zh.at(i).toMap().value(u"value"_s));
        QCOMPARE(about->versionText(), u"V1.0.3"_s);
        QCOMPARE(about->rightsNotice(), rights);
    }

    void viewModel_matchesItsSnapshots()
    {
        kdstest::ShellRig rig;
        KdsAboutController about(*rig.config, rig.texts);
        KDS_VERIFY_GOLDEN(u"about_light"_s, kdstest::snapshot(&about));
        KdsConfig config = rig.config->state();
        config.bgBlack = true;
        // The same controller serves both snapshots, so the second also shows that a live screen
        // picks up the change.
        rig.config->setState(config);
        KDS_VERIFY_GOLDEN(u"about_black"_s, kdstest::snapshot(&about));
    }

    void background_followsBgBlack()
    {
        kdstest::ShellRig rig;
        KdsAboutController about(*rig.config, rig.texts);
        QCOMPARE(about.backgroundColor(), QColor(0xFA, 0xFA, 0xFA));
        QSignalSpy changed(&about, &KdsAboutController::changed);
        KdsConfig config = rig.config->state();
        config.bgBlack = true;
        rig.config->setState(config);
        // One change of the setting gives one signal; the colour is then read anew from the
        // controller.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(about.backgroundColor(), QColor(Qt::black));
    }
};

// The classes above carry Q_OBJECT inside a source file, so moc's output is included after them.
// Without it their meta objects would be missing when linking.
KDS_TEST_CLASS(SelectModelTest)
KDS_TEST_CLASS(HomeTest)
KDS_TEST_CLASS(DrawerTest)
KDS_TEST_CLASS(AboutTest)
#include "screens_test.moc"
