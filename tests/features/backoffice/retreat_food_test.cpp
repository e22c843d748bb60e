// The return page against a fake cashier through the real order engine: the permission and reason gates, a
// return with a reason and a decimal quantity, the keypad, and a table's lines returned one after another.
#include "await.h"
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/retreat/kds_retreat_food_controller.h"
#include "link/cashier_messages.h"
#include "link/kds_ws_service.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

SalesDetail line(const QString &id, double sold, double served = 0, double making = 0, const QString &measure = {})
{
    SalesDetail d;
    d.id = id;
    d.salesId = u"O1"_s;
    d.itemName = u"鲈鱼"_s;
    d.salesQty = sold;
    d.crossoutNum = served;
    d.productionNum = making;
    if (!measure.isEmpty())
        d.measureFlag = measure;
    return d;
}

struct RetreatStage
{
    ShellRig rig;
    FakeCashier cashier{rig.clock};
    FakeRestaurant restaurant{rig.clock, 0};
    KdsRetreatFoodController *page = nullptr;

    explicit RetreatStage(bool permitted = true)
    {
        QVERIFY(cashier.listen());
        restaurant.install(cashier);
        KdsConfig c = rig.config->state();
        c.sysModelType = SysModelType::kds;
        c.sysModelKey = u"KDS"_s;
        c.isRetreat = permitted;
        rig.config->setState(c);
        awaitTask(rig.container.ws().connect(cashier.host(), cashier.port()), 5000);
        rig.setAuthenticated(true);
        rig.setStaff(FakeRestaurant::staffCode, u"张师傅"_s);
        rig.router->push(routes::kdsRetreatFood);
        page = qobject_cast<KdsRetreatFoodController *>(rig.router->current()->controller());
        QVERIFY(page);
    }
    void run(merrow::Task<void> task)
    {
        auto done = shot(std::move(task));
        driveUntil([&] { return done.isCompleted(); }, [this] { rig.clock.advance(50); }, 400, 5);
    }
    QList<FakeFrame> returns() const { return cashier.requests(u"RETURNDETAIL"_s); }
};

} // namespace

class RetreatFoodTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Without the permission, or without a reason, nothing is sent and a notice says why.
    void gates_permissionThenReason()
    {
        {
            RetreatStage stage(false);
            stage.page->chooseReason(0);
            stage.run(stage.page->handleRetreat(line(u"L1"_s, 1)));
            QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::no_retreat_permission));
            QVERIFY(stage.returns().isEmpty());
        }
        RetreatStage stage;
        stage.run(stage.page->handleRetreat(line(u"L1"_s, 1)));
        QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::select_retreat_reason_first));
        QVERIFY(stage.returns().isEmpty());
    }

    // A grouping tab writes the grouping the boards share, and the page shows it at once, told once: the
    // engine's table and order pages in the grid's columns and rows of that grouping. The search typed here
    // is written once, and the lists the page shows follow it.
    void grouping_andSearch_showAtOnce()
    {
        RetreatStage stage;
        FakeRestaurant orders(stage.rig.clock, 4);
        stage.rig.container.orderLoads().updateLocalData(decodeSalesUpdate(orders.salesData()));
        KdsRetreatFoodController &page = *stage.page;
        const KdsStateNotifier &state = stage.rig.state;
        const KdsConfig &c = stage.rig.config->state();
        QCOMPARE(state.state().showSalesTableList.value(0).size(), 4);
        auto kindsOf = [&page] {
            QStringList kinds;
            for (const QVariant &card : page.cards())
                kinds.append(card.toMap().value(u"kind"_s).toString());
            return kinds;
        };

        struct Case
        {
            DisplayItemMode mode;
            QString kind;
            qint64 columns;
            qint64 rows;
        };
        for (const Case &g : {Case{DisplayItemMode::byTable, u"table"_s, c.columnNum, c.rowNum},
                              Case{DisplayItemMode::byOrder, u"order"_s, c.columnNum, c.rowNum}}) {
            QSignalSpy changed(&page, &KdsRetreatFoodController::changed);
            page.chooseGrouping(int(g.mode));
            QCOMPARE(changed.size(), 1);
            QCOMPARE(state.state().showItemMode, g.mode);
            QCOMPARE(page.groupingIndex(), int(g.mode));
            QCOMPARE(kindsOf(), QStringList(4, g.kind));
            QCOMPARE(page.columns(), int(g.columns));
            QCOMPARE(page.rows(), int(g.rows));
        }

        page.chooseGrouping(int(DisplayItemMode::byTable));
        const QString table = state.state().showSalesTableList.first().first().showTableName;
        QSignalSpy published(&stage.rig.state, &KdsStateNotifier::changed);
        page.editSearch(table);
        QCOMPARE(published.size(), 1);
        QCOMPARE(page.searchText(), table);
        const QVariantList cards = page.cards();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().toMap().value(u"title"_s).toString(), table);
    }

    // A weighed dish returns all that remains at once, its decimal quantity and the reason text as stored.
    void weighedDish_returnsItsDecimalRemainder()
    {
        RetreatStage stage;
        stage.page->chooseReason(4);
        stage.run(stage.page->handleRetreat(line(u"L1"_s, 0.5, 0, 0, u"Z"_s)));
        QCOMPARE(stage.returns().size(), 1);
        const Json sent = stage.returns().first().content;
        QCOMPARE(sent["salesDetailId"].get<QString>(), u"L1"_s);
        QCOMPARE(sent["returnQty"].get<double>(), 0.5);
        QCOMPARE(sent["retreatReason"].get<QString>(), u"客人退菜"_s);
        QCOMPARE(stage.rig.dialogs.noticeText(),
                 stage.rig.texts.current().format(tk::retreat_item_summary, u"鲈鱼"_s, u"0.5"_s));
    }

    // Remaining 1 returns at once; remaining 0 (the rest in making) sends nothing.
    void remainder_decidesTheDialog()
    {
        RetreatStage stage;
        stage.page->chooseReason(0);
        stage.run(stage.page->handleRetreat(line(u"L1"_s, 3, 2)));
        QCOMPARE(stage.returns().size(), 1);
        QCOMPARE(stage.rig.dialogs.openCount(), 0);
        stage.run(stage.page->handleRetreat(line(u"L2"_s, 2, 0, 2)));
        QCOMPARE(stage.returns().size(), 1);
        QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::retreat_nothing_available));
    }

    // The keypad starts at the maximum: 3 after 5 is ignored, C then 3 gives 3, OK returns 3; OK at 0 does nothing.
    void keypad_limitsToTheWholeMaximum()
    {
        KdsRetreatKeypadController pad(u"鲈鱼"_s, 5);
        QSignalSpy closed(&pad, &DialogContentController::closeRequested);
        QCOMPARE(pad.quantityText(), u"5"_s);
        pad.press(3);
        QCOMPARE(pad.quantityText(), u"5"_s);
        pad.clear();
        pad.ok();
        QCOMPARE(closed.size(), 0);
        pad.press(3);
        QCOMPARE(pad.quantity(), 3.0);
        pad.ok();
        QCOMPARE(closed.size(), 1);

        RetreatStage stage;
        stage.page->chooseReason(1);
        auto done = shot(stage.page->handleRetreat(line(u"L1"_s, 5)));
        auto *keypad = qobject_cast<KdsRetreatKeypadController *>(stage.rig.dialogs.current()->controller());
        QVERIFY(keypad);
        keypad->clear();
        keypad->press(2);
        keypad->ok();
        driveUntil([&] { return done.isCompleted(); }, [&] { stage.rig.clock.advance(50); }, 400, 5);
        QCOMPARE(stage.returns().size(), 1);
        QCOMPARE(stage.returns().first().content["returnQty"].get<double>(), 2.0);
    }

    // A table's returnable lines go one after another; the refused one is reported after the summary.
    void batch_returnsTheRestAfterARefusal()
    {
        RetreatStage stage;
        stage.page->chooseReason(0);
        stage.cashier.setResponder(u"RETURNDETAIL"_s, [](const FakeFrame &f) {
            return f.content["salesDetailId"] == "L2" ? FakeReply::refuse(u"已结账"_s) : FakeReply::ok();
        });
        stage.run(stage.page->executeBatchRetreat(
            {line(u"L1"_s, 1), line(u"L2"_s, 1), line(u"L3"_s, 2), line(u"L4"_s, 1, 1)}, u"A01"_s));
        QStringList sent;
        for (const FakeFrame &f : stage.returns())
            sent.append(f.content["salesDetailId"].get<QString>());
        QCOMPARE(sent, (QStringList{u"L1"_s, u"L2"_s, u"L3"_s}));
        QVERIFY(stage.rig.dialogs.noticeIsError());
        QVERIFY(stage.rig.dialogs.noticeText().contains(u"已结账"_s));
    }
};

KDS_TEST_CLASS(RetreatFoodTest)
#include "retreat_food_test.moc"
