// The operations assistant and remote assistance through the application's own wiring: reached from the
// drawer, filled by the status collection, and the settings screen's diagnostics buttons opening their dialogs.
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "features/ops/ops_assistant_controller.h"
#include "features/ops/remote_assist_controller.h"
#include "features/settings/kds_settings_controller.h"
#include "features/shared/diagnostics/diagnostics_dialogs.h"
#include "kds_lines.h"
#include "ops_fakes/ops_scenes.h"
#include "orders_turn.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Looks for the drawer entry by its visible label, activates it by its index and returns the
// controller of the screen the router then shows. The result is null when no entry has the label
// or when the screen's controller is not a C, so callers check it before use.
template <typename C> C *openedBy(kdstest::ShellRig &rig, const QString &label)
{
    // The drawer has no parent, so the unique_ptr alone owns it and it is gone when the function
    // returns. The screen's controller is reached through the router and not through the drawer.
    std::unique_ptr<AppDrawerController> drawer(rig.createDrawer(nullptr));
    const QVariantList entries = drawer->entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).toMap().value(u"label"_s).toString() == label) {
            drawer->activate(i);
            rig.settle();
            return qobject_cast<C *>(rig.router->current()->controller());
        }
    }
    return nullptr;
}

// The screen opened by its route, logged in.
OpsAssistantController *openOps(kdstest::ShellRig &rig)
{
    // The login is set before the navigation. If the router ends on another screen, the cast gives
    // null and the caller's QVERIFY reports it.
    rig.setAuthenticated(true);
    rig.router->go(routes::kdsOps);
    rig.settle();
    return qobject_cast<OpsAssistantController *>(rig.router->current()->controller());
}

} // namespace

// Each test builds its own ShellRig, so routes, dialogs and display state start afresh.
class OpsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Quick takes its graphics API before the first window sets up its scene graph, so this
    // runs once ahead of all tests. The software renderer lets the layout test draw without a GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void theDrawerEntry_opensTheScreen_whichCollectsOnceShown()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        // The home screen goes first so that the drawer opens the operations screen on top of it:
        // this gives the depth of 2 and the way back checked at the end.
        rig.router->go(routes::kdsHome);
        rig.settle();
        OpsAssistantController *ops = openedBy<OpsAssistantController>(rig, u"运维助手"_s);
        QVERIFY(ops);
        QCOMPARE(rig.router->current()->location(), routes::kdsOps);
        // The collection finishes some time after the screen is shown, so the check keeps running
        // the event loop until the content is there. The sections below are read only after that.
        QTRY_COMPARE(ops->body(), u"content"_s);
        QVERIFY(ops->updatedText().startsWith(u"更新: "_s));
        QCOMPARE(ops->deviceLeft().size(), 6);
        QCOMPARE(ops->deviceRight().size(), 6); // padded to the left column's length
        QCOMPARE(ops->deviceLeft().first().toMap().value(u"label"_s), u"设备型号"_s);
        // Nobody has published a store in this rig, so the top bar shows the placeholder with
        // empty brackets.
        QCOMPARE(ops->topItems().first().toMap().value(u"value"_s), u"未登录门店()"_s);
        QCOMPARE(ops->resourceCardList().size(), 2);
        QCOMPARE(ops->networkCardList().size(), 4);
        // The back action returns to the screen underneath.
        QVERIFY(rig.router->current()->canGoBack());
        QCOMPARE(rig.router->depth(), 2);
    }

    // The screen shows the store and the staff of the display state: a publish that changes them with other
    // things tells the top bar once, and a publish of nothing it shows (a push of orders, a call, the printers)
    // tells it nothing and leaves the device sections alone.
    void theDisplayState_tellsTheScreenOnlyOfTheStoreAndStaff_oncePerPublish_data()
    {
        using Writes = std::function<void(KdsStateNotifier &)>;
        // A row carries its writes as a function, so the one test body can apply them to a rig it
        // has just built.
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<int>("topBarTold");
        QTest::addColumn<QString>("top");
        QTest::newRow("a login: store, staff and orders together") << Writes([](KdsStateNotifier &s) {
            // The batch holds the publish back until it goes out of scope at the end of the
            // function, so the store, the staff and the orders reach the listeners as one change.
            const KdsStateNotifier::Batch batch(s);
            s.updateStore(StoreInfo::fromMap(Json{{"storeNameAlias", "南京路"}, {"userName", "li"}}));
            Staff staff;
            staff.staffCode = u"007"_s;
            staff.staffName = u"张师傅"_s;
            s.updateStaff(staff);
            kdstest::inOrdersTurn(s, [&] { s.updateSalesDetailList(kdstest::toLines({SalesDetail()})); });
        }) << 1 << u"南京路(li) 张师傅 (007)"_s;
        // Two list writes in a batch make one publish, and the top bar shows neither of them.
        QTest::newRow("a push of orders and pages") << Writes([](KdsStateNotifier &s) {
            const KdsStateNotifier::Batch batch(s);
            kdstest::inOrdersTurn(s, [&] { s.updateSalesDetailList(kdstest::toLines({SalesDetail()})); });
            s.updateShowOutSalesDetailList({kdstest::toLines({SalesDetail()})});
        }) << 0 << u"未登录门店() -"_s;
        // A single write needs no batch: it is one publish by itself.
        QTest::newRow("a call") << Writes([](KdsStateNotifier &s) {
            CallInfo call;
            call.queueNo = u"18"_s;
            s.updateCallInfo(call);
        }) << 0 << u"未登录门店() -"_s;
        QTest::newRow("the printers") << Writes([](KdsStateNotifier &s) { s.updateLocalPrinterList({Printer()}); }) << 0
                                      << u"未登录门店() -"_s;
    }
    void theDisplayState_tellsTheScreenOnlyOfTheStoreAndStaff_oncePerPublish()
    {
        using Writes = std::function<void(KdsStateNotifier &)>;
        QFETCH(Writes, writes);
        QFETCH(int, topBarTold);
        QFETCH(QString, top);
        kdstest::ShellRig rig;
        OpsAssistantController *ops = openOps(rig);
        QVERIFY(ops);
        // Opening the screen sends signals of its own. The spies are created only after the
        // content has arrived and the event loop has run, so they count nothing but the row's
        // writes.
        QTRY_COMPARE(ops->body(), u"content"_s);
        rig.settle();
        QSignalSpy published(&rig.state, &KdsStateNotifier::changed);
        QSignalSpy topBar(ops, &OpsAssistantController::topItemsChanged);
        QSignalSpy sections(ops, &OpsAssistantController::changed);

        writes(rig.state);
        rig.settle();

        // Exactly one publish must have gone out. Without this check a row expecting no signal
        // would also pass if its writes had published nothing.
        QCOMPARE(published.size(), 1);
        QCOMPARE(topBar.size(), topBarTold);
        QCOMPARE(sections.size(), 0);
        const QVariantList items = ops->topItems();
        // The first two items, store and staff, are joined by a space. With neither known this
        // gives 未登录门店() followed by the dash for the staff.
        QCOMPARE(items.at(0).toMap().value(u"value"_s).toString() + u' '
                     + items.at(1).toMap().value(u"value"_s).toString(),
                 top);
    }

    // The card rows share their width among their cards only (a Repeater among the children is no card): the
    // two resource cards take half each and the network cards stand two to a row in two rows, at both sizes;
    // the history's four figures take a quarter each.
    void cardRows_shareTheirWidthAmongTheirCards_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1280x720") << QSize(1280, 720);
    }
    void cardRows_shareTheirWidthAmongTheirCards()
    {
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        const kdstest::ShellScene *scene = nullptr;
        for (const kdstest::ShellScene &s : kdstest::opsScenes())
            if (s.name == u"ops_assistant_zh"_s)
                scene = &s;
        QVERIFY(scene);
        scene->act(rig, stage);
        // Qt Quick places items in positioners and layouts during polish, ahead of rendering a
        // frame, so positions and widths are read only after a grab.
        stage.grab();
        // A Repeater is itself an item among the children it creates, and it is recognised by its
        // class name because Qt keeps that class private. Invisible children take no share of the
        // width and are left out too.
        const auto cardsOf = [](QQuickItem *wrap) {
            QList<QQuickItem *> cards;
            for (QQuickItem *child : wrap->childItems())
                if (child->isVisible() && !child->inherits("QQuickRepeater"))
                    cards.append(child);
            return cards;
        };
        // Checks every item found under the name as one row of cards, then the number of rows. It
        // returns nothing because the check macros leave with a plain return, which ends this
        // lambda and not the test function.
        const auto rowOf = [&](const QString &name, int expectedRows) {
            QList<QList<QQuickItem *>> rows;
            for (QObject *found : stage.find(name)) {
                auto *wrap = qobject_cast<QQuickItem *>(found);
                QVERIFY(wrap && wrap->isVisible());
                const QList<QQuickItem *> cards = cardsOf(wrap);
                QVERIFY(!cards.isEmpty());
                const qreal spacing = wrap->property("spacing").toReal();
                // The gaps come off first, one fewer than there are cards: two cards in a width of
                // 1000 with a spacing of 16 get (1000 - 16) / 2 = 492 each.
                const qreal share = (wrap->width() - spacing * (cards.size() - 1)) / cards.size();
                for (QQuickItem *card : cards) {
                    QCOMPARE(card->y(), 0.0); // one row each
                    // Half a pixel is allowed for fractional widths. The y check above is exact,
                    // since a card that wrapped to a second line would have the right width and
                    // the wrong place.
                    QVERIFY2(qAbs(card->width() - share) < 0.5,
                             qPrintable(u"%1: %2 of %3"_s.arg(name).arg(card->width()).arg(wrap->width())));
                }
                rows.append(cards);
            }
            QCOMPARE(rows.size(), expectedRows);
        };
        rowOf(u"opsResources"_s, 1);
        rowOf(u"opsNetwork"_s, 2);
        // The share is worked out from the cards present, so rowOf passes for any number of them;
        // the count of two needs its own check here and for both network rows.
        QCOMPARE(cardsOf(qobject_cast<QQuickItem *>(stage.find(u"opsResources"_s).first())).size(), 2);
        for (QObject *row : stage.find(u"opsNetwork"_s))
            QCOMPARE(cardsOf(qobject_cast<QQuickItem *>(row)).size(), 2);
        // The history's four figures share their row too.
        const QList<QObject *> stats = stage.find(u"historyStat"_s);
        QCOMPARE(stats.size(), 4);
        const qreal width = qobject_cast<QQuickItem *>(stats.first())->width();
        // Four figures squeezed to nothing would also be equal in width, so a least width is
        // checked before they are compared with the first.
        QVERIFY(width > 100);
        for (QObject *stat : stats)
            QVERIFY(qAbs(qobject_cast<QQuickItem *>(stat)->width() - width) < 1);
    }

    void theUploadButton_opensTheChoiceDialog()
    {
        kdstest::ShellRig rig;
        OpsAssistantController *ops = openOps(rig);
        QVERIFY(ops);
        ops->uploadLogs();
        rig.settle();
        QCOMPARE(rig.currentDialogTitle(), u"上传日志"_s);
        QCOMPARE(rig.dialogs.current()->buttonTexts(), (QStringList{u"取消"_s, u"上传"_s}));
        auto *choice = qobject_cast<UploadChoiceController *>(rig.dialogs.current()->controller());
        QVERIFY(choice);
        // The dialog starts with one day and the database included. The choice is read while the
        // dialog is still open, before the answer closes it.
        QCOMPARE(choice->days(), 1);
        QVERIFY(choice->includeDb());
        // Cancelling must close the dialog and open no other in its place.
        QVERIFY(rig.answer(u"取消"_s));
        QCOMPARE(rig.dialogs.openCount(), 0);
    }

    void theSettingsDiagnosticsButtons_areEnabled_andOpenTheirDialogs()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsSettings);
        rig.settle();
        auto *settings = qobject_cast<KdsSettingsController *>(rig.router->current()->controller());
        QVERIFY(settings);
        // upload and clear point into this list, so it has to stay alive and unchanged until both
        // buttons have been pressed.
        const QList<SettingGroup> groups = settings->buildGroups();
        const SettingItem *upload = nullptr;
        const SettingItem *clear = nullptr;
        for (const SettingGroup &g : groups)
            for (const SettingSection &s : g.sections)
                for (const SettingItem &item : s.items) {
                    // The buttons are found by their text key, so the search does not depend on
                    // the language or on where a row stands.
                    if (item.kind == SettingRowKind::button && item.text.key == tk::settings_upload_log.index)
                        upload = &item;
                    if (item.kind == SettingRowKind::button && item.text.key == tk::settings_clear_cache.index)
                        clear = &item;
                }
        // Each row must have been found and must carry a handler, which is called directly below.
        QVERIFY(upload && upload->onPressed);
        QVERIFY(clear && clear->onPressed);
        upload->onPressed();
        rig.settle();
        QCOMPARE(rig.currentDialogTitle(), u"上传日志"_s);
        // The first dialog is closed before the second is opened, so the title read next can only
        // be that of the second.
        QVERIFY(rig.answer(u"取消"_s));
        clear->onPressed();
        rig.settle();
        QCOMPARE(rig.currentDialogTitle(), u"清除缓存"_s);
        QVERIFY(rig.answer(u"取消"_s));
    }

    // After the preferences are cleared, the running holders would write the old settings back with their
    // next change: the only way on is the restart.
    void clearCache_clearsThePreferences_andOffersOnlyTheRestart()
    {
        kdstest::ShellRig rig;
        // A preference is stored beforehand, so that its absence after the confirmation shows that
        // the clearing took place.
        rig.prefs.setString(u"some_key"_s, u"v"_s);
        QObject context;
        // The flow is started but not awaited, because it stops at dialogs the test has to deal
        // with. Each settle lets it run on to the next one.
        auto done = kdstest::shot(rig.assembly.diagnostics().handleClearCacheWithDialog(QPointer<QObject>(&context)));
        rig.settle();
        QVERIFY(rig.answer(u"确认"_s));
        rig.settle();
        QVERIFY(!rig.prefs.contains(u"some_key"_s));
        QCOMPARE(rig.currentDialogTitle(), u"清除缓存"_s);
        // The second dialog has the same title as the first, so its single button is what tells
        // them apart.
        QCOMPARE(rig.dialogs.current()->buttonTexts(), QStringList{u"立即重启"_s});
        QVERIFY(!rig.dialogs.current()->dismissible());
    }

    void remoteAssistance_saysThisPlatformCannotRunIt()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsHome);
        rig.settle();
        RemoteAssistController *assist = openedBy<RemoteAssistController>(rig, u"远程协助"_s);
        QVERIFY(assist);
        // The texts are read only after the check has ended, so that they are the result and not
        // what is shown while it runs.
        QTRY_VERIFY(!assist->checking());
        QCOMPARE(assist->statusText(), u"当前平台暂不支持远程协助"_s);
        // On a platform that is not supported the screen keeps its explanation but offers no tool
        // area at all.
        QCOMPARE(assist->toolArea(), u"none"_s);
        QCOMPARE(assist->icon(), u"desktop_access_disabled"_s);
    }
};

KDS_TEST_CLASS(OpsScreenTest)
#include "ops_screen_test.moc"
