// The served-dish history through the application's own wiring against a fake cashier and the real order
// engine: undoing a served dish (one or a ticked selection) brings it back to the board, the undo copy per
// stage setting, the IS_PRODUCTS bar, a second undo while one runs, pickup without a number, the time filter on
// the cashier's clock, and a reprint to a loopback printer.
#include "await.h"
#include "core/l10n/kds_locale_helper.h"
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "features/history/kds_history_controller.h"
#include "link/cashier_messages.h"
#include "link/kds_ws_service.h"
#include "shell_fakes/shell_rig.h"
#include "shell_fakes/shell_stage.h"
#include "state_publishes.h"
#include "test_registry.h"

#include "engine/printing/printing_rig.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// A dish line of order H1 ("NO1", table A01), stamped a minute ago.
Json dishLine(const QDateTime &now, const char *id, const char *name, double sold, double served)
{
    const QString minuteAgo = now.addSecs(-60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return Json{{"id", id},
                {"salesId", "H1"},
                {"spuId", std::string("S") + id},
                {"cateId", "C1"},
                {"itemName", name},
                {"itemCode", "RC01"},
                {"salesQty", sold},
                {"returnQty", 0.0},
                {"crossoutNum", served},
                {"productionNum", 0.0},
                {"salesNo", "NO1"},
                {"tableName", "A01"},
                {"mealNo", "18"},
                {"serialNum", "7"},
                {"createdTime", minuteAgo},
                {"lastUpdateTime", minuteAgo},
                {"isDelete", 0},
                {"status", "1"},
                {"itemType", "N"},
                {"orderType", "N"},
                {"unitName", "份"}};
}

// An order of three dishes, two of them served (crossoutNum 2 and 1) a minute ago, one waiting.
void addServedOrder(FakeRestaurant &restaurant, const QDateTime &now)
{
    const QString minuteAgo = now.addSecs(-60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const Json head{{"id", "H1"},    {"salesNo", "NO1"}, {"mealNo", "18"},           {"serialNum", "7"},
                    {"status", "1"}, {"orderType", "N"}, {"createdTime", minuteAgo}, {"tableName", "A01"},
                    {"optStatus", 0}};
    const Json lines{dishLine(now, "L1", "宫保鸡丁", 2, 2), dishLine(now, "L2", "米饭", 1, 1),
                     dishLine(now, "L3", "豆浆", 1, 0)};
    restaurant.addOpenOrder(head, lines);
}

// The display's clock, counting its reads: the history reads it once per rebuild for its time range and once
// for each card's waiting time, so that two equal counts stand for the same work.
class CountingClock final : public merrow::Clock
{
public:
    explicit CountingClock(merrow::Clock &inner)
        : m_inner(inner)
    { }
    qint64 nowMicros() const override
    {
        ++reads;
        return m_inner.nowMicros();
    }
    qint64 monotonicMs() const override { return m_inner.monotonicMs(); }
    std::unique_ptr<merrow::ClockTimer> createTimer(QObject *parent) override { return m_inner.createTimer(parent); }

    mutable int reads = 0;

private:
    merrow::Clock &m_inner;
};

// The delegate a view shows for a row of its model, null when none.
QQuickItem *delegateAt(QQuickItem *view, int row)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    return item;
}

// Every card the current grid draws against the controller's rows, place by place: a line card's line, a full
// card's title and each of its rows. What is wrong, empty when the grid shows the rows.
QString gridMismatch(const ShellStage &window, const KdsHistoryController &history)
{
    QQuickItem *grid = nullptr;
    for (QObject *found : window.find(u"historyGrid_"_s + history.cardKind())) {
        if (auto *item = qobject_cast<QQuickItem *>(found); item && item->isVisible())
            grid = item;
    }
    if (!grid)
        return u"no grid of kind "_s + history.cardKind();
    const QList<KdsHistoryCardView> &cards = history.cardViews();
    if (grid->property("count").toInt() != cards.size())
        return u"the grid counts %1 cards, the model %2"_s.arg(grid->property("count").toInt()).arg(cards.size());
    const auto sameLine = [](const QQuickItem *item, const KdsHistoryLineView &line) -> QString {
        const QString id = item->property("lineId").toString();
        const QString name = item->property("name").toString();
        return id == line.id && name == line.name ? QString()
                                                  : u"shows %1 %2 for %3 %4"_s.arg(id, name, line.id, line.name);
    };
    for (int i = 0; i < cards.size(); ++i) {
        QQuickItem *card = delegateAt(grid, i);
        if (!card)
            return u"no card at %1"_s.arg(i);
        if (history.cardKind() == u"line"_s) {
            if (const QString wrong = sameLine(card, cards.at(i).line); !wrong.isEmpty())
                return u"card %1 "_s.arg(i) + wrong;
            continue;
        }
        if (card->property("title").toString() != cards.at(i).title)
            return u"card %1 is titled %2 for %3"_s.arg(i).arg(card->property("title").toString(), cards.at(i).title);
        if (history.cardKind() != u"full"_s)
            continue;
        auto *rows = card->findChild<QQuickItem *>(u"cardLines"_s);
        if (!rows || rows->property("count").toInt() != cards.at(i).lines.size())
            return u"card %1 draws another number of rows"_s.arg(i);
        for (int j = 0; j < cards.at(i).lines.size(); ++j) {
            QQuickItem *row = delegateAt(rows, j);
            if (!row)
                return u"card %1 has no row %2"_s.arg(i).arg(j);
            if (const QString wrong = sameLine(row, cards.at(i).lines.at(j)); !wrong.isEmpty())
                return u"card %1 row %2 "_s.arg(i).arg(j) + wrong;
        }
    }
    return {};
}

// The cashier applies an undo as it would: the served quantity written back comes off crossoutNum.
FakeReply applyUndo(FakeRestaurant &restaurant, const FakeFrame &frame)
{
    Json lines = Json::array();
    for (Json line : frame.content["salesDetail"]) {
        line["crossoutNum"] = line["crossoutNum"].get<double>() - line["currCrossoutNum"].get<double>();
        line["productionNum"] = 0.0;
        line["currCrossoutNum"] = 0.0;
        lines.push_back(line);
    }
    restaurant.applyLines(lines);
    return FakeReply::ok(Json{{"pos_salesdetail", lines}});
}

struct HistoryStage
{
    ShellRig rig;
    FakeCashier cashier{rig.clock};
    FakeRestaurant restaurant{rig.clock, 0};
    KdsHistoryController *history = nullptr;
    // The root window, when the stage is drawn.
    std::unique_ptr<ShellStage> window;

    // routed: the history is opened on the router (else the test makes its own).
    explicit HistoryStage(const std::function<void(KdsConfig &)> &configure = {}, bool drawn = false,
                          bool routed = true)
    {
        if (drawn)
            window = std::make_unique<ShellStage>(rig, QSize(1280, 720));
        QVERIFY(cashier.listen());
        rig.clock.setWallTime(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
        addServedOrder(restaurant, rig.clock.now());
        restaurant.install(cashier);
        cashier.setResponder(u"RESUMECROSSITEM"_s, [this](const FakeFrame &f) { return applyUndo(restaurant, f); });
        KdsConfig c = rig.config->state();
        c.sysModelType = SysModelType::kds;
        c.sysModelKey = u"KDS"_s;
        if (configure)
            configure(c);
        rig.config->setState(c);
        awaitTask(rig.container.ws().connect(cashier.host(), cashier.port()), 5000);
        rig.setAuthenticated(true);
        rig.setConnected(true);
        rig.setStaff(FakeRestaurant::staffCode, u"张师傅"_s);
        rig.container.orderLoads().updateLocalData(decodeSalesUpdate(restaurant.salesData()));
        if (!routed)
            return;
        rig.router->push(routes::kdsHistoryOut);
        history = qobject_cast<KdsHistoryController *>(rig.router->current()->controller());
        QVERIFY(history);
        rig.settle();
    }

    QStringList shownIds() const
    {
        QStringList ids;
        for (const KdsHistoryRow &row : history->filteredRows())
            ids.append(kdsHistoryRowKey(row));
        return ids;
    }
    SalesDetail shown(const QString &id) const
    {
        for (const KdsLine &line : history->groupLines())
            if (line->id == id)
                return *line;
        // A table's or order's card holds its lines.
        for (const KdsHistoryRow &row : history->filteredRows())
            for (const KdsLine &line : kdsHistoryServedLines(row))
                if (line->id == id)
                    return *line;
        return {};
    }
    // The ids of the waiting lines on the kitchen board ("全部" category pages).
    QStringList boardIds() const
    {
        QStringList ids;
        const KdsState &s = rig.state.state();
        if (s.showPagingCateList.isEmpty())
            return ids;
        for (const QList<KdsLine> &page : s.showPagingCateList.first().spuList)
            for (const KdsLine &line : page)
                ids.append(line->id.value_or(QString()));
        return ids;
    }
    // Runs a controller action to its end while the link answers, the confirmation answered with confirm.
    void run(merrow::Task<void> task, bool confirm = true)
    {
        auto done = shot(std::move(task));
        if (confirm)
            QVERIFY(rig.answer(rig.texts.current().text(tk::confirm)));
        driveUntil([&] { return done.isCompleted(); }, [this] { rig.clock.advance(50); }, 400, 5);
        rig.settle();
    }
};

} // namespace

class HistoryScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void servedLinesAreListed_newestWithinTheDefaultRange()
    {
        HistoryStage stage;
        QCOMPARE(stage.history->range(), std::optional(15));
        QCOMPARE(stage.shownIds(), (QStringList{u"L1"_s, u"L2"_s}));
        QVERIFY(!stage.boardIds().contains(u"L1"_s));
        QVERIFY(stage.history->showBatchBar());
        QVERIFY(!stage.history->batchEnabled());
    }

    // The stamps are the cashier's: with its clock 20 minutes behind the display's, the dishes it stamped a minute
    // ago by its own clock are listed under the 15-minute range, not dropped as 21 minutes old.
    void rangeFilter_readsTheCashierClock()
    {
        HistoryStage stage;
        stage.rig.clock.setWallTime(stage.rig.clock.now().addSecs(20 * 60));
        stage.history->chooseRange(1);
        QVERIFY(stage.shownIds().isEmpty());
        stage.rig.state.updateDifferenceTime(-20 * 60'000);
        stage.rig.settle();
        QCOMPARE(stage.shownIds(), (QStringList{u"L1"_s, u"L2"_s}));
    }

    // One served line undone: the copy per stage setting goes to the cashier and the dish is back on the board.
    void undoOne_sendsTheCopy_andTheDishIsBackOnTheBoard_data()
    {
        QTest::addColumn<bool>("stand");
        QTest::addColumn<bool>("production");
        QTest::addColumn<double>("productionNum");
        QTest::addColumn<int>("process");
        QTest::newRow("making stage only") << false << true << -2.0 << 3;
        QTest::newRow("no stage") << false << false << 0.0 << 1;
    }
    void undoOne_sendsTheCopy_andTheDishIsBackOnTheBoard()
    {
        QFETCH(bool, stand);
        QFETCH(bool, production);
        QFETCH(double, productionNum);
        QFETCH(int, process);
        HistoryStage stage([&](KdsConfig &c) {
            c.isStand = stand;
            c.isProduction = production;
        });
        stage.run(stage.history->undo(stage.shown(u"L1"_s)));
        const QList<FakeFrame> frames = stage.cashier.requests(u"RESUMECROSSITEM"_s);
        QCOMPARE(frames.size(), 1);
        const Json sent = frames.first().content["salesDetail"][0];
        QCOMPARE(sent["id"].get<QString>(), u"L1"_s);
        QCOMPARE(sent["currCrossoutNum"].get<double>(), 2.0);
        QCOMPARE(sent["productionNum"].get<double>(), productionNum);
        QCOMPARE(frames.first().content["optProcess"].get<int>(), process);
        QVERIFY(sent["lastUpdateTime"].get<QString>().startsWith(u"2024-05-01T12:00:00.000"_s));
        QCOMPARE(stage.shownIds(), QStringList{u"L2"_s});
        QVERIFY(stage.boardIds().contains(u"L1"_s));
        QVERIFY(!stage.history->busy());
    }

    void batchUndo_sendsTheTickedLinesInOneWrite()
    {
        HistoryStage stage;
        stage.history->toggleSelectAll();
        QVERIFY(stage.history->batchEnabled());
        stage.history->batchUndo();
        QCOMPARE(stage.rig.currentDialogTitle(), stage.rig.texts.current().text(tk::batch_resume_title));
        QVERIFY(stage.rig.answer(stage.rig.texts.current().text(tk::confirm)));
        driveUntil([&] { return !stage.history->busy(); }, [&] { stage.rig.clock.advance(50); }, 400, 5);
        const QList<FakeFrame> frames = stage.cashier.requests(u"RESUMECROSSITEM"_s);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().content["salesDetail"].size(), 2u);
        QVERIFY(stage.boardIds().contains(u"L1"_s));
        QVERIFY(stage.boardIds().contains(u"L2"_s));
        QVERIFY(stage.shownIds().isEmpty());
        QVERIFY(stage.history->selection().tickedIds.isEmpty());
        QVERIFY(!stage.history->showBatchBar());
    }

    // IS_PRODUCTS bars undo on this display: neither a line's button nor the ticked selection asks or sends.
    void isProducts_barsSingleAndBatchUndo()
    {
        HistoryStage stage([](KdsConfig &c) { c.isProducts = true; });
        stage.run(stage.history->undo(stage.shown(u"L1"_s)), false);
        stage.history->toggleSelectAll();
        stage.run(stage.history->undoBatch({stage.shown(u"L1"_s), stage.shown(u"L2"_s)}), false);
        QCOMPARE(stage.rig.dialogs.openCount(), 0);
        QVERIFY(stage.cashier.requests(u"RESUMECROSSITEM"_s).isEmpty());
    }

    // A second confirmed undo while the first waits for the cashier is ignored.
    void secondUndoWhileBusy_isIgnored()
    {
        HistoryStage stage;
        stage.cashier.setResponder(u"RESUMECROSSITEM"_s, [](const FakeFrame &) {
            FakeReply r = FakeReply::ok();
            r.delayMs = 2000;
            return r;
        });
        auto first = shot(stage.history->undo(stage.shown(u"L1"_s)));
        QVERIFY(stage.rig.answer(stage.rig.texts.current().text(tk::confirm)));
        QVERIFY(stage.history->busy());
        auto second = shot(stage.history->undo(stage.shown(u"L2"_s)));
        QVERIFY(stage.rig.answer(stage.rig.texts.current().text(tk::confirm)));
        QVERIFY(second.isCompleted());
        driveUntil([&] { return first.isCompleted(); }, [&] { stage.rig.clock.advance(100); }, 400, 5);
        QCOMPARE(stage.cashier.requests(u"RESUMECROSSITEM"_s).size(), 1);
        QVERIFY(!stage.history->busy());
    }

    // A line without a meal number or serial is not closed with a made-up number; one with a number is.
    void pickup_needsANumber()
    {
        HistoryStage stage;
        SalesDetail line = stage.shown(u"L2"_s);
        SalesDetail numberless = line;
        numberless.mealNo.reset();
        numberless.showMealNo.reset();
        numberless.showSerial.reset();
        numberless.printSerial.reset();
        stage.run(stage.history->complete(numberless), false);
        QCOMPARE(stage.rig.dialogs.noticeText(), stage.rig.texts.current().text(tk::pickup_no_number));
        QVERIFY(stage.cashier.requests(u"UPDATECROSSITEM"_s).isEmpty());
        stage.run(stage.history->complete(line), false);
        const QList<FakeFrame> frames = stage.cashier.requests(u"UPDATECROSSITEM"_s);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().content["optStatus"].get<int>(), 3);
        QCOMPARE(frames.first().content["callInfo"]["callNo"].get<QString>(), u"7-18"_s);
    }

    // The dialog starts with the remembered purposes; confirming reprints each in order on its loopback printer
    // and remembers the choice; a purpose without a printer gives its notice and the next one still prints.
    void reprint_printsEachChosenPurpose_andRemembersTheChoice()
    {
        HistoryStage stage([](KdsConfig &c) {
            c.dyCpdL = true;
            c.dyCpd = true;
        });
        PrintingRig printing;
        FakeNetworkPrinter production;
        QVERIFY(production.listen());
        printing.setPrinters({networkPrinter(u"P"_s, production, {u"production"_s})});
        KdsHistoryController history(KdsHistoryController::Deps{
            ScreenTools{*stage.rig.router, stage.rig.dialogs, stage.rig.texts, {}}, *stage.rig.config, stage.rig.state,
            stage.rig.container.orderDisplay(), stage.rig.container.orderLoads(), stage.rig.container.orderWrites(),
            *printing.service, stage.rig.prefs, stage.rig.clock});
        QCOMPARE(history.startingReprintTypes(), (QList<KdsPrintType>{KdsPrintType::label, KdsPrintType::production}));
        auto done = shot(history.reprint(stage.shown(u"L1"_s)));
        QVERIFY(stage.rig.answer(stage.rig.texts.current().text(tk::confirm)));
        driveUntil([&] { return done.isCompleted(); }, [&] { printing.clock.advance(100); }, 400, 15);
        QCOMPARE(stage.rig.prefs.getString(u"kds_reprint_types"_s), std::optional(u"label,production"_s));
        QTRY_COMPARE(production.tickets().size(), 1);
        QVERIFY(production.tickets().first().texts().join(u'\n').contains(u"宫保鸡丁"_s));
        QCOMPARE(stage.rig.dialogs.noticeText(),
                 stage.rig.texts.current().text(tk::printer_purpose_label) + u": "_s
                     + stage.rig.texts.current().text(tk::operation_failed));

        // A remembered kitchen has no row: both rows start unticked and kitchen stays in the choice.
        stage.rig.prefs.setString(u"kds_reprint_types"_s, u" kitchen, nonsense"_s);
        QCOMPARE(history.startingReprintTypes(), QList<KdsPrintType>{KdsPrintType::kitchen});
        stage.rig.prefs.setString(u"kds_reprint_types"_s, u"nonsense"_s);
        QVERIFY(history.startingReprintTypes().isEmpty());
    }

    // The cards are a keyed model that changes in place: a tick changes one role of one card, a keystroke
    // takes out the cards it filters away and keeps the others, and a full card keeps its rows' model while
    // a row of it changes.
    // A push in which another display served a dish publishes new orders, board pages and served pages at once
    // (the engine brings the served pages up to date itself), and the history rebuilds once, showing the served
    // dish. A publish of the printers, which it does not show, rebuilds nothing, nor does the board's redisplay
    // over the same orders; a change of grouping rebuilds once.
    void onePublish_rebuildsOnce_andAPublishOfNothingShownNone()
    {
        HistoryStage stage({}, false, false);
        CountingClock clock(stage.rig.clock);
        AppContainer &app = stage.rig.container;
        KdsHistoryController history(
            KdsHistoryController::Deps{ScreenTools{*stage.rig.router, stage.rig.dialogs, stage.rig.texts, {}},
                                       app.config(), app.state(), app.orderDisplay(), app.orderLoads(),
                                       app.orderWrites(), app.deferredTicketPrinting(), app.preferences(), clock});
        stage.rig.settle();
        QCOMPARE(history.filteredRows().size(), 2);
        QSignalSpy published(&stage.rig.state, &KdsStateNotifier::changed);

        const Json served = dishLine(stage.rig.clock.now(), "L3", "豆浆", 1, 1);
        stage.restaurant.applyLines(Json{served});
        clock.reads = 0;
        stage.cashier.pushSalesUpdate(Json{{"pos_salesdetail", Json{served}}});
        QVERIFY(QTest::qWaitFor([&] { return history.filteredRows().size() == 3; }, 5000));
        stage.rig.settle();
        const int pushReads = clock.reads;
        QCOMPARE(published.size(), 1);
        QCOMPARE(publishesOf(published, KdsStateSlice::orders), 1);
        QCOMPARE(publishesOf(published, KdsStateSlice::pages), 1);

        // One rebuild of the same rows, for comparison: a change of the refresh flag.
        clock.reads = 0;
        stage.rig.state.updateRefreshing(true);
        QVERIFY(clock.reads > 0);
        QCOMPARE(pushReads, clock.reads);

        clock.reads = 0;
        published.clear();
        stage.rig.state.updateLocalPrinterList({Printer()});
        QCOMPARE(published.size(), 1);
        QCOMPARE(clock.reads, 0);
        QCOMPARE(history.filteredRows().size(), 3);

        // The board's periodic redisplay over the same orders: the served pages are the same, and the history
        // is not rebuilt for it.
        app.orderDisplay().getShowData({.source = u"TIMER"_s});
        stage.rig.settle();
        QCOMPARE(publishesOf(published, KdsStateSlice::pages), 0);
        QCOMPARE(clock.reads, 0);

        // A change of grouping rebuilds once, as one publish does.
        clock.reads = 0;
        history.chooseGrouping(int(DisplayItemMode::byTable));
        const int switchReads = clock.reads;
        QCOMPARE(history.cardKind(), u"full"_s);
        clock.reads = 0;
        stage.rig.state.updateRefreshing(false);
        QVERIFY(clock.reads > 0);
        QCOMPARE(switchReads, clock.reads);
        history.chooseGrouping(int(DisplayItemMode::byDish));

        // A keystroke filters the rows as the last publish left them: the pushed dish is among them.
        history.setKeyword(u"豆浆"_s);
        QCOMPARE(history.filteredRows().size(), 1);
        QCOMPARE(kdsHistoryServedLines(history.filteredRows().first()).first()->id, std::optional(u"L3"_s));
    }

    void cards_changeInPlace()
    {
        HistoryStage stage;
        QAbstractItemModel *cards = stage.history->cards();
        const auto role = [cards](const char *name) { return cards->roleNames().key(name, -1); };
        const auto at = [&](int row, const char *name) { return cards->index(row, 0).data(role(name)); };
        QSignalSpy reset(cards, &QAbstractItemModel::modelReset);
        QSignalSpy removed(cards, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(cards, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(cards, &QAbstractItemModel::dataChanged);
        QCOMPARE(cards->rowCount(), 2);

        stage.history->toggleLine(u"L2"_s);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{role("ticked")});
        QVERIFY(at(1, "ticked").toBool());
        QVERIFY(!at(0, "ticked").toBool());

        stage.history->setKeyword(u"米饭"_s);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(cards->rowCount(), 1);
        QCOMPARE(at(0, "lineId").toString(), u"L2"_s);
        QVERIFY(at(0, "ticked").toBool());

        stage.history->clearKeyword();
        stage.history->chooseGrouping(int(DisplayItemMode::byOrder));
        QCOMPARE(stage.history->cardKind(), u"full"_s);
        QCOMPARE(cards->rowCount(), 1);
        QCOMPARE(at(0, "lineCount").toInt(), 2);
        auto *rows = at(0, "lines").value<QAbstractItemModel *>();
        QVERIFY(rows);
        QCOMPARE(rows->rowCount(), 2);
        QSignalSpy rowChanged(rows, &QAbstractItemModel::dataChanged);
        changed.clear();
        stage.history->toggleLine(u"L1"_s);
        QCOMPARE(at(0, "lines").value<QAbstractItemModel *>(), rows);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(rowChanged.size(), 1);
        QVERIFY(rows->index(0, 0).data(rows->roleNames().key("ticked")).toBool());
        QCOMPARE(reset.size(), 0);
    }

    // A count of one dish reads in the singular, any other count in the plural ("1 dish", "2 dishes").
    void dishCount_isSingularForOne()
    {
        HistoryStage stage([](KdsConfig &c) { c.langset = KdsLocaleHelper::toLangset(u"en"_s); });
        QCOMPARE(stage.history->sideHeader(), u"2 dishes"_s);
        stage.history->setKeyword(u"米饭"_s);
        QCOMPARE(stage.history->sideHeader(), u"1 dish"_s);
        stage.history->clearKeyword();
        stage.history->chooseGrouping(int(DisplayItemMode::byOrder));
        QCOMPARE(stage.history->cardViews().first().countText, u"2 dishes"_s);
    }

    // The grid as drawn through an undo and switches of grouping: every card shows the row the model holds at its
    // place, by dish and, row by row, in full order cards. (Cards kept while a grid's model was away
    // came back with their old rows: after an undo and a switch to 按桌 and back, the undone dish was the first
    // card, its buttons did nothing, and 米饭 was gone.)
    void grid_showsTheModelsRows_throughUndoAndGroupingSwitches_data()
    {
        QTest::addColumn<int>("undoneIn");
        QTest::newRow("undone by dish") << int(DisplayItemMode::byDish);
        QTest::newRow("undone in an order card") << int(DisplayItemMode::byOrder);
    }
    void grid_showsTheModelsRows_throughUndoAndGroupingSwitches()
    {
        QFETCH(int, undoneIn);
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        HistoryStage stage({}, true);
        QVERIFY2(stage.window->error().isEmpty(), qPrintable(stage.window->error()));
        using V = DisplayItemMode;
        const auto show = [&](V grouping) {
            stage.history->chooseGrouping(int(grouping));
            stage.rig.settle();
            stage.window->grab();
            const QString wrong = gridMismatch(*stage.window, *stage.history);
            return wrong.isEmpty() ? wrong : u"grouping %1: "_s.arg(int(grouping)) + wrong;
        };
        QString wrong = show(V(undoneIn));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

        stage.run(stage.history->undo(stage.shown(u"L1"_s)));
        QCOMPARE(stage.cashier.requests(u"RESUMECROSSITEM"_s).size(), 1);
        stage.window->grab();
        for (const V grouping : {V(undoneIn), V::byTable, V::byDish, V::byOrder, V::byTable, V::byDish}) {
            wrong = show(grouping);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        QCOMPARE(stage.history->cardViews().size(), 1);
        QCOMPARE(stage.history->cardViews().first().line.name, u"米饭"_s);
        QVERIFY(stage.rig.uncaught.isEmpty());
    }

    // Full order cards of which one leaves the grid (a keystroke filters it away) and comes back: each card draws
    // its own order's rows, and the card that came back draws none of the rows it had before.
    void fullCards_filteredAwayAndBack_drawTheirOwnRows()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        HistoryStage stage({}, true);
        QVERIFY2(stage.window->error().isEmpty(), qPrintable(stage.window->error()));
        const QDateTime now = stage.rig.clock.now();
        const QString minuteAgo = now.addSecs(-60).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        const auto ofSecondOrder = [](Json line) {
            line["salesId"] = "H2";
            line["salesNo"] = "NO2";
            line["tableName"] = "B02";
            return line;
        };
        const Json head{{"id", "H2"},    {"salesNo", "NO2"}, {"mealNo", "19"},           {"serialNum", "8"},
                        {"status", "1"}, {"orderType", "N"}, {"createdTime", minuteAgo}, {"tableName", "B02"},
                        {"optStatus", 0}};
        stage.restaurant.addOpenOrder(
            head,
            Json{ofSecondOrder(dishLine(now, "M1", "酸辣汤", 1, 1)), ofSecondOrder(dishLine(now, "M2", "馒头", 2, 2))});
        stage.rig.container.orderLoads().updateLocalData(decodeSalesUpdate(stage.restaurant.salesData()));
        stage.rig.settle();
        const auto drawn = [&](const QString &keyword) {
            stage.history->setKeyword(keyword);
            stage.rig.settle();
            stage.window->grab();
            const QString wrong = gridMismatch(*stage.window, *stage.history);
            return wrong.isEmpty() ? wrong : u"keyword '%1': "_s.arg(keyword) + wrong;
        };
        stage.history->chooseGrouping(int(DisplayItemMode::byOrder));
        QString wrong = drawn(QString());
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(stage.history->cardViews().size(), 2);
        // Away and back, each order in turn, twice.
        for (const QString &keyword : {u"NO1"_s, u""_s, u"NO2"_s, u""_s, u"NO1"_s, u""_s, u"NO2"_s, u""_s}) {
            wrong = drawn(keyword);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        QCOMPARE(stage.history->cardViews().size(), 2);
        QVERIFY(stage.rig.uncaught.isEmpty());
    }

    void pagesAndSelection_followTheRows()
    {
        HistoryStage stage([](KdsConfig &c) {
            c.orderCloumnsNum = 1;
            c.orderRowsNum = 1;
        });
        QCOMPARE(stage.history->pageText(), u"1 / 2"_s);
        QVERIFY(stage.history->canNext() && !stage.history->canPrevious());
        stage.history->nextPage();
        QCOMPARE(stage.history->cardViews().size(), 1);
        stage.history->setKeyword(u"  米饭 "_s);
        QCOMPARE(stage.history->page(), 0);
        QVERIFY(!stage.history->showPageBar());
    }
};

KDS_TEST_CLASS(HistoryScreenTest)
#include "history_screen_test.moc"
