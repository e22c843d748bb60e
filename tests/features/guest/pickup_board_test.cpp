// The pickup board: its columns and quantities, its 5 s reload against the fake cashier, calls on tap and
// on push, and the page itself offscreen.
#include "engine/orders/engine_rig.h"
#include "features/kqd/kqd_fast_foods_controller.h"
#include "log_capture.h"
#include "pickup_stage.h"
#include "test_registry.h"

#include <QTest>

Q_DECLARE_METATYPE(kds::Salesh)

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

using Stages = QList<KqdFastFoodsController::Stage>;
constexpr auto queuing = KqdFastFoodsController::queuing;
constexpr auto making = KqdFastFoodsController::making;
constexpr auto ready = KqdFastFoodsController::ready;

Salesh pickupHead(const QString &number, std::function<void(Salesh &)> edit = {})
{
    Salesh h;
    h.id = u"H"_s + number;
    h.salesNo = number;
    if (edit)
        edit(h);
    return h;
}

QStringList numbersOf(const QList<KqdCardRow> &cards)
{
    QStringList numbers;
    for (const KqdCardRow &c : cards)
        numbers.append(c.number);
    return numbers;
}

QStringList highlightedOf(const KqdFastFoodsController &board)
{
    QStringList numbers;
    for (const auto stage : {queuing, making, ready})
        for (const KqdCardRow &c : board.cardsOf(stage))
            if (c.highlighted)
                numbers.append(c.number);
    return numbers;
}

// The pickup board over the order engine, the fake cashier and a recording voice service, as the pickup
// board's route builds it.
struct PickupRig
{
    EngineRig engine;
    std::shared_ptr<kdstest::LogCapture> logs = kdstest::LogCapture::install();
    std::unique_ptr<KqdFastFoodsController> board;

    PickupRig()
    {
        engine.configure([](KdsConfig &c) { c.sysModelType = SysModelType::kqd; });
    }

    // Opened over the connected link, after its first load.
    bool openLoaded()
    {
        if (!engine.connectLink())
            return false;
        open();
        engine.runFor(KqdFastFoodsController::refreshMs);
        return QTest::qWaitFor([this] { return !board->cardsOf(KqdFastFoodsController::ready).isEmpty(); }, 5000);
    }

    void open()
    {
        board = std::make_unique<KqdFastFoodsController>(*engine.config, engine.kqd, engine.audio, engine.clock,
                                                         *engine.loads, nullptr);
        board->setAreaSize(1600, 900);
    }

    QStringList calls() const
    {
        QStringList numbers;
        for (const RecordingAnnouncements::Call &c : engine.audio.calls())
            if (c.kind == u"callNumber"_s)
                numbers.append(c.label);
        return numbers;
    }

    int pickupLoads() const
    {
        int n = 0;
        for (const FakeFrame &f : engine.cashier.frames())
            if (f.bizType == u"LOADDATA"_s && f.content == Json::array({"pos_salesh", "pos_storeparam"}))
                ++n;
        return n;
    }

    void showLists(QList<Salesh> queue, QList<Salesh> product, QList<Salesh> crossout)
    {
        engine.kqd.updateKqdList({std::move(queue), std::move(product), std::move(crossout)});
    }
};

} // namespace

class PickupBoardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columns_data()
    {
        QTest::addColumn<qint64>("wished");
        QTest::addColumn<bool>("stand");
        QTest::addColumn<bool>("production");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<Stages>("stages");
        const QSize landscape(1600, 900);
        const QSize portrait(900, 1600);
        QTest::newRow("auto, both stages, landscape")
            << qint64(0) << true << true << landscape << Stages{queuing, making, ready};
        QTest::newRow("auto, both stages, portrait") << qint64(0) << true << true << portrait << Stages{queuing, ready};
        QTest::newRow("auto, both stages, square")
            << qint64(0) << true << true << QSize(900, 900) << Stages{queuing, ready};
        QTest::newRow("auto, no making stage") << qint64(0) << true << false << landscape << Stages{queuing, ready};
        QTest::newRow("5 wished, no queuing stage")
            << qint64(5) << false << true << landscape << Stages{queuing, ready};
        QTest::newRow("5 wished, both stages")
            << qint64(5) << true << true << landscape << Stages{queuing, making, ready};
        QTest::newRow("1 wished shows two") << qint64(1) << true << true << landscape << Stages{queuing, ready};
        QTest::newRow("2 wished") << qint64(2) << true << true << landscape << Stages{queuing, ready};
        QTest::newRow("negative is automatic")
            << qint64(-1) << true << true << landscape << Stages{queuing, making, ready};
    }
    void columns()
    {
        QFETCH(qint64, wished);
        QFETCH(bool, stand);
        QFETCH(bool, production);
        QFETCH(QSize, area);
        QFETCH(Stages, stages);
        KdsConfig c;
        c.queueColumnsNum = wished;
        c.isStand = stand;
        c.isProduction = production;
        QCOMPARE(KqdFastFoodsController::stagesFor(c, area.width(), area.height()), stages);
    }

    void quantityText_data()
    {
        QTest::addColumn<bool>("bothStages");
        QTest::addColumn<int>("stage");
        QTest::addColumn<Salesh>("head");
        QTest::addColumn<QString>("text");
        const auto head = [](std::function<void(Salesh &)> edit) { return pickupHead(u"1"_s, std::move(edit)); };
        QTest::newRow("making 2.7") << true << int(making) << head([](Salesh &h) { h.tmpProductionQty = 2.7; })
                                    << u"2单"_s;
        QTest::newRow("queuing 1") << true << int(queuing) << head([](Salesh &h) { h.tmpQueueQty = 1; }) << u"1单"_s;
        QTest::newRow("ready reads its own") << true << int(ready) << head([](Salesh &h) {
            h.tmpQueueQty = 4;
            h.tmpCrossoutQty = 3;
        }) << u"3单"_s;
        QTest::newRow("quantity 0") << true << int(queuing) << head([](Salesh &h) { h.tmpQueueQty = 0; }) << QString();
        QTest::newRow("no quantity") << true << int(making) << head({}) << QString();
        QTest::newRow("one stage: outNum 2.7") << false << int(ready) << head([](Salesh &h) {
            h.outNum = 2.7;
            h.tmpCrossoutQty = 9;
        }) << u"2份"_s;
        QTest::newRow("one stage: outNum 0") << false << int(queuing) << head({}) << QString();
        QTest::newRow("negative") << true << int(ready) << head([](Salesh &h) { h.tmpCrossoutQty = -2; }) << QString();
    }
    void quantityText()
    {
        QFETCH(bool, bothStages);
        QFETCH(int, stage);
        QFETCH(Salesh, head);
        QFETCH(QString, text);
        KdsConfig c;
        c.isStand = true;
        c.isProduction = bothStages;
        QCOMPARE(KqdFastFoodsController::quantityTextOf(head, KqdFastFoodsController::Stage(stage), c), text);
    }

    void captionsFontAndFooter_fromTheSettings()
    {
        PickupRig rig;
        rig.open();
        KqdFastFoodsController &board = *rig.board;
        QCOMPARE(board.title(), u"快餐出品"_s);
        QCOMPARE(board.baseFontSize(), qreal(rig.engine.config->state().baseFz)); // QUEUE_BASE_FZ 0: BASE_FZ
        QStringList captions;
        for (const QVariant &column : board.columns())
            captions.append(column.toMap().value(u"caption"_s).toString());
        QCOMPARE(captions, (QStringList{u"排队"_s, u"制作"_s, u"取餐"_s}));
        QCOMPARE(board.footerText(), u"请留意您的点餐取餐号码"_s);

        rig.engine.configure([](KdsConfig &c) {
            c.queueBaseFz = 40;
            c.kdsQueueCalling = u"请取餐"_s;
            c.kdsQueueQueuing = QString();
            c.kdsQueueNotity = QString();
        });
        QCOMPARE(board.baseFontSize(), 40.0);
        QCOMPARE(board.columns().last().toMap().value(u"caption"_s).toString(), u"请取餐"_s);
        QCOMPARE(board.columns().first().toMap().value(u"caption"_s).toString(), u"排队"_s);
        QCOMPARE(board.footerText(), u"请留意您的点餐取餐号码"_s);
    }

    // The three stage lists as the state holds them, an empty list as "暂无数据", a short list of lists.
    void cards_followTheStageLists()
    {
        PickupRig rig;
        rig.open();
        KqdFastFoodsController &board = *rig.board;
        for (const QVariant &column : board.columns())
            QVERIFY(column.toMap().value(u"empty"_s).toBool());
        QCOMPARE(board.emptyText(), u"暂无数据"_s);

        rig.showLists({pickupHead(u"101"_s,
                                  [](Salesh &h) {
                                      h.tableName = u"A01"_s;
                                      h.tmpQueueQty = 2;
                                  }),
                       pickupHead(u"102"_s,
                                  [](Salesh &h) {
                                      h.showTableName = u"外带"_s;
                                      h.tableName = u"A02"_s;
                                  })},
                      {}, {pickupHead(u"099"_s)});
        QCOMPARE(numbersOf(board.cardsOf(queuing)), (QStringList{u"101"_s, u"102"_s}));
        QCOMPARE(board.cardsOf(queuing)[0].table, u"A01"_s);
        QCOMPARE(board.cardsOf(queuing)[0].quantity, u"2单"_s);
        QCOMPARE(board.cardsOf(queuing)[1].table, u"外带"_s);
        QCOMPARE(numbersOf(board.cardsOf(ready)), QStringList{u"099"_s});
        const QVariantList columns = board.columns();
        QCOMPARE(columns[1].toMap().value(u"empty"_s).toBool(), true);
        QCOMPARE(columns[2].toMap().value(u"empty"_s).toBool(), false);

        // Two lists only: the ready list is missing, so its column is empty.
        rig.engine.kqd.updateKqdList({{pickupHead(u"1"_s)}, {pickupHead(u"2"_s)}});
        QCOMPARE(numbersOf(board.cardsOf(making)), QStringList{u"2"_s});
        QVERIFY(board.cardsOf(ready).isEmpty());

        // In two columns the ready column still reads the ready list.
        rig.showLists({pickupHead(u"1"_s)}, {pickupHead(u"2"_s)}, {pickupHead(u"3"_s)});
        board.setAreaSize(900, 1600);
        const QVariantList two = board.columns();
        QCOMPARE(two.size(), 2);
        QCOMPARE(two[1].toMap().value(u"stage"_s).toInt(), int(ready));
        QCOMPARE(two[1].toMap().value(u"cards"_s).value<QAbstractItemModel *>()->rowCount(), 1);
    }

    // Nothing is asked on opening; every 5 s the engine's pickup load runs and the columns follow the fake
    // cashier's orders as they move from queuing to making to ready.
    void reload_everyFiveSeconds_movesTheOrders()
    {
        PickupRig rig;
        QVERIFY(rig.engine.connectLink());
        rig.open();
        rig.engine.runFor(4999);
        QTest::qWait(50);
        QCOMPARE(rig.pickupLoads(), 0);
        rig.engine.runFor(1);
        QTRY_COMPARE(rig.pickupLoads(), 1);
        QTRY_VERIFY(!rig.board->cardsOf(ready).isEmpty());
        KqdFastFoodsController &board = *rig.board;

        // What the counter holds now, stage by stage.
        const Json heads = rig.engine.restaurant.pickup().pickupData()["pos_salesh"];
        QStringList byStage[3];
        for (const Json &h : heads)
            byStage[h["optStatus"].get<int>()].append(h["salesNo"].get<QString>());
        QVERIFY(!byStage[0].isEmpty() && !byStage[1].isEmpty() && !byStage[2].isEmpty());
        QCOMPARE(numbersOf(board.cardsOf(queuing)), byStage[0]); // oldest first
        std::reverse(byStage[1].begin(), byStage[1].end());
        std::reverse(byStage[2].begin(), byStage[2].end());
        QCOMPARE(numbersOf(board.cardsOf(making)), byStage[1]); // newest first
        QCOMPARE(numbersOf(board.cardsOf(ready)), byStage[2]);

        // A minute on: twelve more loads, and the newest order has moved on from queuing to making.
        const QString newest = numbersOf(board.cardsOf(queuing)).last();
        rig.engine.runFor(60'000);
        QTRY_COMPARE(rig.pickupLoads(), 13);
        QTRY_VERIFY(numbersOf(board.cardsOf(making)).contains(newest));
        QVERIFY(!numbersOf(board.cardsOf(queuing)).contains(newest));
        QVERIFY(!rig.logs->contains(u"[KQD] getKqdSales"_s)); // no load failed

        // A closed board asks for nothing more.
        rig.board.reset();
        rig.engine.runFor(20'000);
        QTest::qWait(50);
        QCOMPARE(rig.pickupLoads(), 13);
    }

    // A refused load leaves the last lists on screen.
    void reload_refused_keepsTheLists()
    {
        PickupRig rig;
        QVERIFY(rig.openLoaded());
        const QStringList shown = numbersOf(rig.board->cardsOf(ready));
        rig.engine.cashier.setResponder(u"LOADDATA"_s, [](const FakeFrame &) { return FakeReply::refuse(u"忙"_s); });
        rig.engine.runFor(5000);
        QTRY_COMPARE(rig.pickupLoads(), 2);
        rig.engine.settle();
        QCOMPARE(numbersOf(rig.board->cardsOf(ready)), shown);
    }

    // A tap calls the number and highlights its card for 5 s; taps in that time are ignored.
    void tap_callsOnce_untilTheHighlightEnds()
    {
        PickupRig rig;
        rig.open();
        rig.showLists({pickupHead(u"101"_s), pickupHead(u"102"_s)}, {}, {pickupHead(u"101"_s)});
        KqdFastFoodsController &board = *rig.board;
        board.tapCard(u"101"_s);
        QCOMPARE(rig.calls(), QStringList{u"101"_s});
        // Both cards of the number are green, wherever they stand.
        QCOMPARE(highlightedOf(board), (QStringList{u"101"_s, u"101"_s}));
        QVERIFY(!board.callReady());

        rig.engine.clock.advance(2000);
        board.tapCard(u"102"_s);
        QCOMPARE(rig.calls(), QStringList{u"101"_s});
        rig.engine.clock.advance(2999);
        QCOMPARE(highlightedOf(board).size(), 2);
        rig.engine.clock.advance(1);
        QVERIFY(highlightedOf(board).isEmpty());
        QVERIFY(board.callReady());

        board.tapCard(u"102"_s);
        QCOMPARE(rig.calls(), (QStringList{u"101"_s, u"102"_s}));
        QCOMPARE(highlightedOf(board), QStringList{u"102"_s});
    }

    // A pushed call while a tap's highlight runs: called and highlighted, and the 5 s start again.
    void push_duringATapHighlight_restartsTheHighlight()
    {
        PickupRig rig;
        rig.open();
        rig.showLists({pickupHead(u"101"_s), pickupHead(u"12"_s)}, {}, {});
        KqdFastFoodsController &board = *rig.board;
        board.tapCard(u"101"_s);
        rig.engine.clock.advance(3000);
        // A number: its text form.
        rig.engine.kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", 12}, {"queueName", "取餐"}}));
        QCOMPARE(rig.calls(), (QStringList{u"101"_s, u"12"_s}));
        QCOMPARE(board.highlightedNo(), u"12"_s);
        QCOMPARE(highlightedOf(board), QStringList{u"12"_s});
        rig.engine.clock.advance(4999);
        QVERIFY(board.highlighted());
        QVERIFY(!board.callReady()); // a push neither opens nor closes the tap gate
        rig.engine.clock.advance(1);
        QVERIFY(!board.highlighted());
        QVERIFY(board.callReady());
    }

    void pushedCalls_whatIsAnnounced()
    {
        PickupRig rig;
        // A call from before the board opened is not called again.
        rig.engine.kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", "7"}}));
        rig.open();
        rig.showLists({pickupHead(u"1"_s)}, {}, {});
        QVERIFY(rig.calls().isEmpty());

        // The same number twice: two calls.
        rig.engine.kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", "1008"}}));
        rig.engine.kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", "1008"}}));
        QCOMPARE(rig.calls(), (QStringList{u"1008"_s, u"1008"_s}));

        // No number, or an empty one: nothing called, nothing highlighted anew.
        rig.engine.clock.advance(5000);
        rig.engine.kqd.notifyCall(QueueCall::fromMap(Json{{"queueName", "取餐"}}));
        rig.engine.kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", ""}}));
        rig.engine.kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", nullptr}}));
        QCOMPARE(rig.calls().size(), 2);
        QVERIFY(!rig.board->highlighted());

        // Other changes of the state call nothing.
        rig.engine.kqd.updateKqdSalesh({pickupHead(u"5"_s)});
        rig.showLists({}, {}, {pickupHead(u"5"_s)});
        QCOMPARE(rig.calls().size(), 2);
    }

    // The cashier's push as it arrives on the link: the pickup head moves to ready and its number is called.
    void cashierPush_callsTheReadyOrder()
    {
        PickupRig rig;
        QVERIFY(rig.openLoaded());
        rig.engine.clock.advance(FakeRestaurantPickup::orderEveryMs);
        const std::optional<Json> call = rig.engine.restaurant.pickup().nextCall();
        QVERIFY(call);
        QVERIFY(!rig.engine.restaurant.pickup().nextCall()); // once per order
        rig.engine.push(u"PUSHSALESUPDATE"_s, *call, u"MobileKqd"_s);
        const QString number = (*call)["callInfo"]["queueNo"].get<QString>();
        QCOMPARE(rig.calls(), QStringList{number});
        QCOMPARE(rig.board->highlightedNo(), number);
    }

    // The page offscreen at the wall's sizes, with orders in every column and one called: no QML warning,
    // every column drawn; the pictures go to the build folder for review.
    void page_rendersWithOrders_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 3;
        QTest::newRow("1280x720") << QSize(1280, 720) << 3;
        QTest::newRow("1080x1920") << QSize(1080, 1920) << 2;
    }
    void page_rendersWithOrders()
    {
        QFETCH(QSize, size);
        QFETCH(int, columns);
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        ShellRig rig;
        ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const QList<Salesh> heads = showPickupBoard(rig);
        stage.grab();
        KqdFastFoodsController *board = pickupBoardOf(rig);
        QVERIFY(board);
        board->tapCard(*heads.last().salesNo);
        QTRY_COMPARE(stage.find(u"pickupColumn"_s).size(), columns);
        QCOMPARE(stage.visibleTexts(u"pickupTitle"_s), QStringList{u"快餐出品"_s});
        QCOMPARE(stage.visibleTexts(u"pickupCaption"_s).size(), columns);
        QVERIFY(stage.visibleTexts(u"pickupNumber"_s).contains(*heads.last().salesNo));
        QVERIFY(stage.visibleTexts(u"pickupQuantity"_s).join(u' ').contains(u"单"_s));
        QVERIFY(!stage.visibleTexts(u"pickupTable"_s).isEmpty());
        QVERIFY(saveScreenshot(stage, u"pickup_board"_s, size));
        QVERIFY(rig.uncaught.isEmpty());
    }

    // The production wiring: the board's call reaches the voice service, which speaks the number.
    void productionBoard_speaksTheCall()
    {
        ShellRig rig;
        ShellStage stage(rig, QSize(1920, 1080));
        showPickupBoard(rig);
        stage.grab();
        auto *board = pickupBoardOf(rig);
        QVERIFY(board);
        rig.settle(); // the voice service's deferred start
        board->tapCard(u"1031"_s);
        for (int i = 0; i < 40 && !(rig.tts && rig.tts->spokenTexts().join(u'|').contains(u"一〇三一"_s)); ++i) {
            rig.clock.advance(100);
            rig.settle();
        }
        QVERIFY(rig.tts);
        QVERIFY2(rig.tts->spokenTexts().join(u'|').contains(u"请一〇三一号"_s),
                 qPrintable(rig.tts->spokenTexts().join(u'|')));
    }
};

KDS_TEST_CLASS(PickupBoardTest)
#include "pickup_board_test.moc"
