// The cooks' writes against the fake cashier: each command's content, the write guard (700 ms, in
// flight), the reloads after a refusal, print types and out printer, local tickets after a write, the
// item trace, returns, table clearing, pickup and calls.
#include "engine/orders/kds_line_texts.h"
#include "engine_rig.h"
#include "log_capture.h"
#include "orders_turn.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Builds a line with 3 sold whose currCrossoutNum is the amount this write serves. A negative
// fromMaking marks the portion taken out of making: serving(id, 2, -2) serves 2 that were being
// made, and the trace then records the stage "make" instead of the queue.
SalesDetail serving(const QString &id, double qty, double fromMaking = 0)
{
    SalesDetail d = dish(id, u"O1"_s, 3);
    d.currCrossoutNum = qty;
    d.productionNum = fromMaking;
    return d;
}

// Sets productionNum alone, which is the quantity a write into making carries. The undo tests use
// the same shape for a line that already has that much in making.
SalesDetail making(const QString &id, double qty)
{
    SalesDetail d = dish(id, u"O1"_s, 3);
    d.productionNum = qty;
    return d;
}

// Id and name are the same text, so a ticket log entry or a failure can be matched directly to the
// printer that a test set up. The purposes decide which tickets reach it: the tests below use
// "production", "label" and "kitchen".
Printer printer(const QString &name, const QStringList &purposes, bool enabled = true, bool isDefault = false)
{
    Printer p;
    p.id = name;
    p.name = name;
    p.printerTypes = purposes;
    p.isEnabled = enabled;
    p.isDefault = isDefault;
    p.linkType = PrinterLinkType::network;
    return p;
}

// Starts a write and waits (real time) for its reply; the virtual clock does not move.
std::optional<KdsWsMessage> serve(EngineRig &rig, QList<SalesDetail> lines, bool stand = false, bool doPrint = true)
{
    // The result is empty when the write was dropped before sending. A refusal by the cashier
    // still gives a message, with success false, so a test has to check the optional first and
    // then the flag.
    return kdstest::awaitTask(rig.writes->crossoutItem(doPrint, {.items = std::move(lines), .stand = stand}));
}

} // namespace

// The slots share one rig that is rebuilt around every test function and data row. Tests that read
// the item trace build their own EngineRig(3, true) and use its database; such a rig needs its own
// connectLink() and, where the operator matters, its own staff.
class WritesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // requests, settings or guard state from the row before. A failed check here skips the row.
    // The staff entry is needed because returns are refused without one.
    void init()
    {
        m_rig = std::make_unique<EngineRig>();
        QVERIFY(m_rig->connectLink());
        m_rig->state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s});
    }
    // Runs after a failed row too, so a broken test doesn't leave its link or a pending write to
    // the next one.
    void cleanup() { m_rig.reset(); }

    // The print type by make mode and stand flag, and the content of UPDATECROSSITEM.
    void makeAndServe_data()
    {
        QTest::addColumn<bool>("makeMode");
        QTest::addColumn<bool>("stand");
        QTest::addColumn<int>("printType");
        QTest::newRow("make mode, into making") << true << true << 2;
        QTest::newRow("make mode, serve") << true << false << 1;
        QTest::newRow("no make mode, serve") << false << false << 3;
        // With make mode off the stand flag has no influence on the print type: both directions
        // send 3. With it on, 2 goes with writes into making and 1 with serving.
        QTest::newRow("no make mode, into making") << false << true << 3;
    }
    void makeAndServe()
    {
        QFETCH(bool, makeMode);
        QFETCH(bool, stand);
        QFETCH(int, printType);
        EngineRig &rig = *m_rig;
        rig.configure([makeMode](KdsConfig &c) {
            // Both stage switches follow the one column, so "no make mode" means that neither the
            // queue stage nor the making stage is on.
            c.isStand = makeMode;
            c.isProduction = makeMode;
            c.outPtinter = u"000"_s; // the fixed "none" entry still travels
        });
        // The configured id "000" has to be found in this list, otherwise the "printer" key is
        // left out of the request, as outPrinter_absentWhenUnknownOrSwitchedOff checks.
        rig.state.updatePosPrinterList({StorePrinter::none()});
        // The quantity must sit in the field that fits the direction, productionNum into making
        // and currCrossoutNum when serving. A line with 0 there is discarded and no request would
        // go out.
        const SalesDetail line = stand ? making(u"L1"_s, 2) : serving(u"L1"_s, 1);
        const std::optional<KdsWsMessage> reply = serve(rig, {line}, stand);
        QVERIFY(reply && reply->success);
        const FakeFrame frame = *rig.cashier.lastRequest(u"UPDATECROSSITEM"_s);
        // crossoutItem sends the caller's line unchanged. Working out quantities and stamping the
        // time belong to writeLine and writeCard.
        QCOMPARE(frame.content["salesDetail"], Json::array({line.toMap()}));
        // The title follows the stand flag: the kitchen ticket's text into making, the production ticket's else.
        QCOMPARE(frame.content["title"], Json(stand ? "制作单" : "出品单"));
        QCOMPARE(frame.content["printType"], Json(printType));
        const Json &out = frame.content["printer"];
        QCOMPARE(out["id"], Json("000"));
        QCOMPARE(out["name"], Json("无"));
        QCOMPARE(out["printerTypes"], Json::array());
        QCOMPARE(out["printMode"], Json("command"));
        // Number calls use this same command with a callInfo object, so an ordinary write has to
        // leave the key out altogether.
        QVERIFY(!frame.content.contains("callInfo"));
        // The reply's lines are merged into the state.
        QCOMPARE(*rig.s().salesDetailList.first()->id, u"L1"_s);
    }

    // A board hands the engine the line, the step and the quantity: the engine makes the copy (the other
    // fields as they are), stamps it with the cashier's clock and sends the step's stand flag and the ticket
    // title of the print-type table, with no title written anywhere first.
    void writeLine_derivesTheCopyAndTheTitle_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("qty"); // below 0: none, all that the step takes
        QTest::addColumn<bool>("showByProduction");
        QTest::addColumn<double>("curr");
        QTest::addColumn<double>("production");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("printType");
        // The step goes through the table as an int and is cast back to KdsWriteStep in the call
        // of writeLine.
        const int serve = int(KdsWriteStep::serve);
        const int make = int(KdsWriteStep::startMaking);
        const int fromMaking = int(KdsWriteStep::serveFromMaking);
        // The line: 6 sold, 1 served, 3 in making, so 2 remain.
        QTest::newRow("serve 1.5") << serve << 1.5 << false << 1.5 << 3.0 << u"出品单"_s << 1;
        // The remaining quantity is 6 sold - 1 served - 3 in making = 2. Serving from the queue
        // doesn't touch the 3 in making, so productionNum goes out as it was.
        QTest::newRow("serve what remains") << serve << -1.0 << false << 2.0 << 3.0 << u"出品单"_s << 1;
        // For this step productionNum is the amount being moved, not the new total: moving 1 sends
        // 1, although 3 are in making already and 4 will be afterwards.
        QTest::newRow("into making 1") << make << 1.0 << false << 0.0 << 1.0 << u"制作单"_s << 2;
        QTest::newRow("into making what remains") << make << -1.0 << false << 0.0 << 2.0 << u"制作单"_s << 2;
        // Serving out of making sends the served amount twice with opposite signs: currCrossoutNum
        // 2 and productionNum -2. The second is a change to the making quantity, not what is left
        // there (3 - 2 = 1).
        QTest::newRow("out of making 2") << fromMaking << 2.0 << false << 2.0 << -2.0 << u"出品单"_s << 1;
        QTest::newRow("out of making, all") << fromMaking << -1.0 << false << 3.0 << -3.0 << u"出品单"_s << 1;
        // With isShowByProduction on, the same step still serves all 3 but sends productionNum 0
        // in place of -3.
        QTest::newRow("out of making, all, by production")
            << fromMaking << -1.0 << true << 3.0 << 0.0 << u"出品单"_s << 1;
    }
    void writeLine_derivesTheCopyAndTheTitle()
    {
        QFETCH(int, step);
        QFETCH(double, qty);
        QFETCH(bool, showByProduction);
        QFETCH(double, curr);
        QFETCH(double, production);
        QFETCH(QString, title);
        QFETCH(int, printType);
        EngineRig &rig = *m_rig;
        rig.configure([showByProduction](KdsConfig &c) {
            c.isStand = true;
            c.isProduction = true;
            c.isShowByProduction = showByProduction;
        });
        // Puts the cashier's clock 90 s ahead of the virtual one. A write stamped with local time
        // would then differ from the expected text: at 12:00:00 here the stamp has to read
        // 12:01:30.
        rig.state.updateDifferenceTime(90'000);
        SalesDetail line = dish(u"L1"_s, u"O1"_s, 6);
        line.crossoutNum = 1;
        line.productionNum = 3;
        const KdsWriteResult result = kdstest::awaitTask(
            rig.writes->writeLine(KdsWriteStep(step), line, qty < 0 ? std::nullopt : std::optional<double>(qty)));
        // Both are checked because they are not opposites: a write that was dropped is neither
        // succeeded nor failed.
        QVERIFY(result.succeeded());
        QVERIFY(!result.failed());
        // The expectation starts from the full map of the original line and replaces three fields,
        // so a change to any other field in the copy fails the comparison.
        Json expected = line.toMap();
        expected["currCrossoutNum"] = curr;
        expected["productionNum"] = production;
        // Forward writes are stamped to the second. The history's undo uses milliseconds, see
        // undoServe.
        expected["lastUpdateTime"] = rig.clock.now().addMSecs(90'000).toString(u"yyyy-MM-ddTHH:mm:ss"_s);
        const FakeFrame frame = *rig.cashier.lastRequest(u"UPDATECROSSITEM"_s);
        QCOMPARE(frame.content["salesDetail"], Json::array({expected}));
        QCOMPARE(frame.content["title"], Json(title));
        QCOMPARE(frame.content["printType"], Json(printType));
        // The result names the copy written, for the boards' notices.
        QCOMPARE(result.lines.size(), 1);
        QCOMPARE(result.lines.first().toMap(), expected);
    }

    // A whole card: the current copy of each line, only those the step finds pending, each whole, one
    // write with one cashier time; nothing pending sends nothing.
    void writeCard_currentPendingLinesInOneWrite()
    {
        EngineRig &rig = *m_rig;
        rig.configure([](KdsConfig &c) {
            c.isStand = true;
            c.isProduction = true;
        });
        // This stale copy has nothing in making. If writeCard trusted it, L1 would not count as
        // pending for serveFromMaking and would be missing from the request.
        SalesDetail shown = dish(u"L1"_s, u"O1"_s, 3); // as the card showed it, before making started
        SalesDetail current = shown;
        current.productionNum = 2;
        // L2 has nothing in making, so serving from making must pass over it although 2 of it are
        // still unserved.
        SalesDetail waiting = dish(u"L2"_s, u"O1"_s, 2);
        SalesDetail making = dish(u"L3"_s, u"O1"_s, 2);
        making.productionNum = 1;
        // The state has to hold the current copies before the write, because writeCard looks up
        // the lines of the card there.
        kdstest::inOrdersTurn(rig.state, [&] {
            rig.state.updateSalesDetailList({KdsLine(current), KdsLine(waiting), KdsLine(making)});
        });
        const KdsWriteResult result =
            kdstest::awaitTask(rig.writes->writeCard(KdsWriteStep::serveFromMaking, {shown, waiting, making}));
        QVERIFY(result.succeeded());
        // Two lines qualify, yet one request carries them both. Separate requests would run into
        // the guard, which drops a second write while the first is in flight.
        QCOMPARE(rig.cashier.requests(u"UPDATECROSSITEM"_s).size(), 1);
        const Json sent = rig.cashier.lastRequest(u"UPDATECROSSITEM"_s)->content;
        QCOMPARE(sent["title"], Json("出品单"));
        QCOMPARE(sent["salesDetail"].size(), 2u);
        QCOMPARE(sent["salesDetail"][0]["id"], Json("L1"));
        // The 2 comes from the state's copy of L1: that much is in making, out of 3 sold. Line L3
        // goes out with its 1 in the same way, in the order of the card.
        QCOMPARE(sent["salesDetail"][0]["currCrossoutNum"], Json(2.0));
        QCOMPARE(sent["salesDetail"][0]["productionNum"], Json(-2.0));
        QCOMPARE(sent["salesDetail"][1]["id"], Json("L3"));
        QCOMPARE(sent["salesDetail"][1]["currCrossoutNum"], Json(1.0));
        QCOMPARE(sent["salesDetail"][0]["lastUpdateTime"], sent["salesDetail"][1]["lastUpdateTime"]);
        QCOMPARE(result.lines.size(), 2);

        // Into making: every line with something left, whole, under the making title.
        rig.clock.advance(1000);
        // 1 sold and 1 served leaves nothing, so L4 is skipped in the write into making, and on
        // its own it makes the later serve write empty.
        SalesDetail done = dish(u"L4"_s, u"O1"_s, 1);
        done.crossoutNum = 1;
        const KdsWriteResult made =
            kdstest::awaitTask(rig.writes->writeCard(KdsWriteStep::startMaking, {waiting, done}));
        QVERIFY(made.succeeded());
        const Json madeSent = rig.cashier.lastRequest(u"UPDATECROSSITEM"_s)->content;
        QCOMPARE(madeSent["title"], Json("制作单"));
        QCOMPARE(madeSent["printType"], Json(2));
        QCOMPARE(madeSent["salesDetail"].size(), 1u);
        // L2 goes into making whole: 2 sold, none served and none in making gives 2.
        QCOMPARE(madeSent["salesDetail"][0]["productionNum"], Json(2.0));

        // Nothing pending: no request, no reply, no lines.
        const KdsWriteResult none = kdstest::awaitTask(rig.writes->writeCard(KdsWriteStep::serve, {done}));
        // An empty card write gives a result without lines and without a reply, so a board must
        // not read the reply before checking that there is one. The request count stays at 2.
        QVERIFY(none.lines.isEmpty());
        QVERIFY(!none.reply && !none.failed());
        QCOMPARE(rig.cashier.requests(u"UPDATECROSSITEM"_s).size(), 2);
    }

    // A refusal comes back in the result, which names the copy for the board's notice; a write the guard
    // drops is neither a success nor a failure.
    void writeLine_refusedOrDropped()
    {
        EngineRig &rig = *m_rig;
        // The refusal text must reach the result word for word, since the board shows it to the
        // cook.
        rig.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::refuse(u"已出品"_s));
        const KdsWriteResult refused =
            kdstest::awaitTask(rig.writes->writeLine(KdsWriteStep::serve, dish(u"L1"_s, u"O1"_s, 3), 2));
        QVERIFY(refused.failed());
        QCOMPARE(refused.reply->msg, u"已出品"_s);
        // The copy in the result keeps the quantity that was asked for, 2 of the 3 sold, even
        // though the cashier did not accept it.
        QCOMPARE(refused.lines.first().currCrossoutNum, 2.0);
        rig.settle();
        // A quantity of 0 is not the same as no quantity: std::nullopt takes all that the step
        // allows, while 0 leaves nothing valid to write. The result is then neither a success nor
        // a failure.
        const KdsWriteResult nothing =
            kdstest::awaitTask(rig.writes->writeLine(KdsWriteStep::serve, dish(u"L2"_s, u"O1"_s, 3), 0));
        QVERIFY(!nothing.succeeded() && !nothing.failed());
    }

    // The "printer" key is missing in two separate cases: the configured id matches no entry in
    // the list, or both dyCpd and dyCpdL are off. A missing key replaces a null or empty object
    // here.
    void outPrinter_absentWhenUnknownOrSwitchedOff()
    {
        EngineRig &rig = *m_rig;
        rig.configure([](KdsConfig &c) { c.outPtinter = u"P404"_s; });
        serve(rig, {serving(u"L1"_s, 1)});
        QVERIFY(!rig.cashier.lastRequest(u"UPDATECROSSITEM"_s)->content.contains("printer"));
        // From here on the id can be resolved, so the two switches are the only remaining reason
        // for the key to be missing.
        rig.state.updatePosPrinterList({StorePrinter::none()});
        rig.configure([](KdsConfig &c) {
            c.outPtinter = u"000"_s;
            c.dyCpd = false;
            c.dyCpdL = false;
        });
        rig.clock.advance(1000);
        serve(rig, {serving(u"L2"_s, 1)});
        QVERIFY(!rig.cashier.lastRequest(u"UPDATECROSSITEM"_s)->content.contains("printer"));
    }

    // Validation happens before anything is sent, and the field checked depends on the direction:
    // currCrossoutNum when serving, productionNum into making. Such a write returns an empty
    // optional, as one dropped by the guard does.
    void invalidLines_sendNothing()
    {
        EngineRig &rig = *m_rig;
        const auto logs = LogCapture::attach();
        QVERIFY(!serve(rig, {serving(u"L1"_s, 0)}));
        QVERIFY(!serve(rig, {making(u"L2"_s, 0)}, true));
        QVERIFY(!kdstest::awaitTask(rig.writes->resumeCrossoutItems({making(u"L3"_s, 0)}, 2)));
        QVERIFY(rig.cashier.requests().isEmpty());
        // One message covers the dropped request and another names each discarded line, so the log
        // tells which dish had no quantity.
        QCOMPARE(logs->starting(u"[KDS] 划菜请求已丢弃：无有效数量明细 stand=false"_s).size(), 1);
        QCOMPARE(logs->starting(u"[KDS] 丢弃无效写明细 id=L2"_s).size(), 1);
        // Passing neither an item nor a list is an error of the caller: the task fails with this
        // text instead of returning an empty result.
        QVERIFY(kdstest::failureOf(rig.writes->crossoutItem(true, {})).contains(u"必须提供 item 或 items 参数"_s));
        // An empty items list falls back to the single item.
        QVERIFY(kdstest::awaitTask(rig.writes->crossoutItem(true, {.item = serving(u"L4"_s, 1), .items = {}})));
        QCOMPARE(rig.cashier.lastRequest()->content["salesDetail"][0]["id"], Json("L4"));
    }

    // 699 ms after the same write started it is dropped, at 700 ms it is sent.
    void repeatWindow()
    {
        EngineRig &rig = *m_rig;
        const auto logs = LogCapture::attach();
        QVERIFY(serve(rig, {serving(u"L1"_s, 1)}));
        rig.clock.advance(699);
        // The drop at 699 ms must not restart the window. The next attempt comes 1 ms later, 700
        // ms after the first write but 1 ms after this one, and it has to go through.
        QVERIFY(!serve(rig, {serving(u"L1"_s, 1)}));
        QCOMPARE(logs->starting(u"[KDS] 划菜请求已丢弃：重复提交(700ms 内指纹相同) 商品=菜L1"_s).size(), 1);
        rig.clock.advance(1);
        QVERIFY(serve(rig, {serving(u"L1"_s, 1)}));
        QCOMPARE(rig.cashier.requests(u"UPDATECROSSITEM"_s).size(), 2);
        // An undo of the dish just served is another write.
        SalesDetail undo = serving(u"L1"_s, 1);
        // The undo is sent without moving the clock, so it falls inside the window of the write
        // just made. It passes because the undo process is part of the fingerprint.
        undo.crossoutNum = 1;
        QVERIFY(kdstest::awaitTask(rig.writes->resumeCrossoutItems({undo}, 1)));
    }

    // The same ids and the same quantities given to other lines make another write (the guard compares
    // each line with its own quantities).
    void fingerprint_keepsQuantitiesWithTheirLines()
    {
        // a and b hold the same ids and the same set of quantities {1, 2}, but paired differently.
        // c is a in reverse order.
        const QList<SalesDetail> a{serving(u"L1"_s, 1), serving(u"L2"_s, 2)};
        const QList<SalesDetail> b{serving(u"L1"_s, 2), serving(u"L2"_s, 1)};
        const QList<SalesDetail> c{serving(u"L2"_s, 2), serving(u"L1"_s, 1)};
        QVERIFY(writeFingerprint(a, false, std::nullopt) != writeFingerprint(b, false, std::nullopt));
        // The order of the lines doesn't count: a card that lists the same dishes in another order
        // is still a repeat.
        QCOMPARE(writeFingerprint(a, false, std::nullopt), writeFingerprint(c, false, std::nullopt));
        QVERIFY(writeFingerprint(a, false, std::nullopt) != writeFingerprint(a, true, std::nullopt));
        // The last argument is the undo process, absent for a forward write. It keeps serving a
        // dish and taking it back apart even when their lines are equal.
        QVERIFY(writeFingerprint(a, false, std::nullopt) != writeFingerprint(a, false, 1));
        EngineRig &rig = *m_rig;
        // Both writes start at the same virtual time, so the window is open for the second one and
        // a differing fingerprint is what lets it pass.
        QVERIFY(serve(rig, a));
        QVERIFY(serve(rig, b)); // not a repeat
    }

    // While one write waits for its reply, every further write or undo is refused, whatever lines
    // it has. This check comes on top of the repeat window, which compares contents.
    void writeInFlight_dropsAnyOtherWrite()
    {
        EngineRig &rig = *m_rig;
        FakeReply slow = FakeReply::ok(Json{{"pos_salesdetail", Json::array()}});
        // The delay runs on the rig's virtual clock, so the reply stays back until runFor(1000)
        // below, however long the real waits in between take.
        slow.delayMs = 1000;
        rig.cashier.setReply(u"UPDATECROSSITEM"_s, slow);
        // Starts the write without waiting for its end. Awaiting it here would hang, because the
        // reply needs the clock to move.
        OneShot<std::optional<KdsWsMessage>> first =
            kdstest::shot(rig.writes->crossoutItem(true, {.items = {serving(u"L1"_s, 1)}}));
        // Wait until the cashier has the request, so that the next writes meet one that is really
        // under way.
        QVERIFY(QTest::qWaitFor([&] { return rig.cashier.requests(u"UPDATECROSSITEM"_s).size() == 1; }, 3000));
        const auto logs = LogCapture::attach();
        // L2 and L3 differ from L1, which rules out the repeat check as the cause of the drop. The
        // two log texts tell a write and an undo apart.
        QVERIFY(!serve(rig, {serving(u"L2"_s, 1)}));
        QVERIFY(!kdstest::awaitTask(rig.writes->resumeCrossoutItems({serving(u"L3"_s, 1)}, 1)));
        QCOMPARE(logs->starting(u"[KDS] 划菜请求已丢弃：已有写请求在途"_s).size(), 1);
        QCOMPARE(logs->starting(u"[KDS] 回退请求已丢弃：已有写请求在途"_s).size(), 1);
        // Returns and table clearing do not take part in the guard.
        QVERIFY(kdstest::awaitTask(rig.writes->cancelTable(u"O1"_s)).success);
        rig.runFor(1000);
        QVERIFY(QTest::qWaitFor([&] { return first.isCompleted(); }, 3000));
        // The guard has to be released once the reply is in, otherwise the board could not write
        // again. The dropped writes are not queued either: the count stays at 1.
        QVERIFY(!rig.writes->writeInFlight());
        QCOMPARE(rig.cashier.requests(u"UPDATECROSSITEM"_s).size(), 1);
    }

    // A refused write clears the search and reloads three times, 1 s and then 2 s apart, holding the
    // guard, before the refusal goes back.
    void refusedWrite_reloadsThreeTimes()
    {
        EngineRig &rig = *m_rig;
        // A search text is set so that the test can see it go: the reloaded board should not stay
        // filtered after a refusal.
        rig.state.updateSearchText(u"宫保"_s);
        rig.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::refuse(u"已出品"_s));
        // The reloads are refused as well, so the test goes through the full run of three attempts
        // with both pauses.
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::refuse(u"忙"_s));
        OneShot<std::optional<KdsWsMessage>> write =
            kdstest::shot(rig.writes->crossoutItem(true, {.items = {serving(u"L1"_s, 1)}}));
        QVERIFY(QTest::qWaitFor([&] { return rig.cashier.requests(u"LOADDATA"_s).size() == 1; }, 3000));
        QVERIFY(rig.s().searchText.isEmpty());
        // The guard is still held although the cashier has answered the write: a cook cannot send
        // another one while the board is being brought up to date.
        QVERIFY(rig.writes->writeInFlight());
        // 999 ms is still inside the first pause of 1000 ms; the single millisecond that follows
        // ends it and sends the second load.
        rig.runFor(999);
        QCOMPARE(rig.cashier.requests(u"LOADDATA"_s).size(), 1);
        rig.runFor(1);
        QVERIFY(QTest::qWaitFor([&] { return rig.cashier.requests(u"LOADDATA"_s).size() == 2; }, 3000));
        rig.runFor(2000);
        QVERIFY(QTest::qWaitFor([&] { return write.isCompleted(); }, 3000));
        const QList<FakeFrame> loads = rig.cashier.requests(u"LOADDATA"_s);
        QCOMPARE(loads.size(), 3);
        // Measured by the cashier's receipt times in virtual milliseconds, the pauses are exact:
        // 1000, then 2000.
        QCOMPARE(loads[1].receivedAtMs - loads[0].receivedAtMs, 1000);
        QCOMPARE(loads[2].receivedAtMs - loads[1].receivedAtMs, 2000);
        QCOMPARE(loads[0].content, Json::array({"pos_salesh", "pos_staff", "pos_salestable"}));
        QVERIFY(!write.value()->success);
        // The reloads were refused with another text. The caller must get the refusal of the
        // write, not that of the last reload.
        QCOMPARE(write.value()->msg, u"已出品"_s);
        QVERIFY(!rig.writes->writeInFlight());
        // Tickets depend on an accepted write; a refused one prints nothing.
        QVERIFY(rig.printing.tickets().isEmpty());
    }

    void undoCommands_data()
    {
        QTest::addColumn<int>("optProcess");
        QTest::addColumn<QString>("stage");
        // The stage in the trace tells where the dish was taken from: "out" for one already served
        // (processes 1 and 3), "make" for one in making (process 2).
        QTest::newRow("served back to the queue") << 1 << u"out"_s;
        QTest::newRow("making back to the queue") << 2 << u"make"_s;
        QTest::newRow("served back into making") << 3 << u"out"_s;
    }
    void undoCommands()
    {
        QFETCH(int, optProcess);
        QFETCH(QString, stage);
        EngineRig rig(3, true);
        QVERIFY(rig.connectLink());
        // Process 3 needs productionNum -1, which marks the dish as one that had come from making.
        // For process 1 it stays 0, and for process 2 it is set to 2 below.
        SalesDetail line = serving(u"L1"_s, 1, optProcess == 3 ? -1 : 0);
        line.crossoutNum = 1;
        if (optProcess == 2)
            line.productionNum = 2;
        const std::optional<KdsWsMessage> reply =
            kdstest::awaitTask(rig.writes->resumeCrossoutItems({line}, optProcess));
        QVERIFY(reply && reply->success);
        const FakeFrame frame = *rig.cashier.lastRequest(u"RESUMECROSSITEM"_s);
        // The whole content is compared, so a title, print type or printer added to an undo would
        // fail here. Undoing carries the lines and the process number alone.
        QCOMPARE(frame.content, (Json{{"salesDetail", Json::array({line.toMap()})}, {"optProcess", optProcess}}));
        // Let the outstanding work finish before the trace is read; the rows are not part of the
        // reply.
        rig.settle();
        const QList<ItemTraceLog> rows =
            kdstest::awaitTask(rig.database->searchItemTraces(u"L1"_s, std::nullopt, {}, {}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].eventType, u"resume"_s);
        QCOMPARE(rows[0].stage, stage);
    }

    // The history's undo: all that was served comes back, into making when the queue or making stage is on,
    // stamped with the cashier's clock to the millisecond.
    void undoServe_data()
    {
        QTest::addColumn<bool>("stand");
        QTest::addColumn<bool>("production");
        QTest::addColumn<double>("productionNum");
        QTest::addColumn<int>("optProcess");
        // Either stage switch alone is enough to send the dishes back into making with process 3.
        // With both off there is no making stage to return to, so process 1 puts them back in the
        // queue with productionNum 0.
        QTest::newRow("queue stage") << true << false << -2.0 << 3;
        QTest::newRow("making stage") << false << true << -2.0 << 3;
        QTest::newRow("no stage") << false << false << 0.0 << 1;
    }
    void undoServe()
    {
        QFETCH(bool, stand);
        QFETCH(bool, production);
        QFETCH(double, productionNum);
        QFETCH(int, optProcess);
        EngineRig &rig = *m_rig;
        rig.configure([&](KdsConfig &c) {
            c.isStand = stand;
            c.isProduction = production;
        });
        rig.state.updateDifferenceTime(90'000);
        // 3 sold and 2 served: the undo takes back the 2 that were served, not the 3 that were
        // sold.
        SalesDetail a = dish(u"A"_s, u"O1"_s, 3);
        a.crossoutNum = 2;
        SalesDetail b = dish(u"B"_s, u"O1"_s, 3);
        b.crossoutNum = 2;
        const std::optional<KdsWsMessage> reply = kdstest::awaitTask(rig.writes->undoServe({a, b}));
        QVERIFY(reply && reply->success);
        const FakeFrame frame = *rig.cashier.lastRequest(u"RESUMECROSSITEM"_s);
        QCOMPARE(frame.content["optProcess"].get<int>(), optProcess);
        QCOMPARE(frame.content["salesDetail"].size(), 2u);
        // The stamp is the virtual time plus the 90 s difference, here with milliseconds. The
        // comparison below uses startsWith, so digits after the milliseconds are allowed.
        const QString cashierNow = rig.clock.now().addMSecs(90'000).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
        for (const Json &sent : frame.content["salesDetail"]) {
            QCOMPARE(sent["currCrossoutNum"].get<double>(), 2.0);
            // crossoutNum goes out as it stood before the undo. The amount to take back is in
            // currCrossoutNum, and the engine does not subtract it beforehand.
            QCOMPARE(sent["crossoutNum"].get<double>(), 2.0);
            QCOMPARE(sent["productionNum"].get<double>(), productionNum);
            QVERIFY(sent["lastUpdateTime"].get<QString>().startsWith(cashierNow));
        }
    }

    // Asking for 5 when 3 are in making sends currCrossoutNum 0, while 2 of 3 sends 2. A change
    // here has to keep both forms, since the request holds no other trace of the quantity asked
    // for.
    void makingBackToTheQueue_quantity()
    {
        EngineRig &rig = *m_rig;
        QVERIFY(kdstest::awaitTask(rig.writes->resumeMakeToStand(making(u"L1"_s, 3), 5)));
        QCOMPARE(rig.cashier.lastRequest()->content["salesDetail"][0]["currCrossoutNum"], Json(0.0));
        // The second undo concerns the same line, so the clock is moved beyond the 700 ms window
        // first.
        rig.clock.advance(1000);
        QVERIFY(kdstest::awaitTask(rig.writes->resumeMakeToStand(making(u"L1"_s, 3), 2)));
        QCOMPARE(rig.cashier.lastRequest()->content["salesDetail"][0]["currCrossoutNum"], Json(2.0));
        QCOMPARE(rig.cashier.lastRequest()->content["optProcess"], Json(2));
    }

    // Serving 3 lines in make mode prints on the label printers only, one ticket per line, after the
    // reply went back; a failing printer gives one failure per line and one dialog, not another within 8 s.
    void printingAfterServing()
    {
        EngineRig rig(3, true);
        QVERIFY(rig.connectLink());
        // Of the four printers two should print: the production printer has the wrong purpose for
        // serving in this mode and one label printer is disabled. The failing one is enabled and
        // must not hold up the good one.
        rig.state.updateLocalPrinterList({printer(u"成品机"_s, {u"production"_s}), printer(u"标签机"_s, {u"label"_s}),
                                          printer(u"停用标签机"_s, {u"label"_s}, false),
                                          printer(u"坏标签机"_s, {u"label"_s}, true, true)});
        // Each ticket takes 100 virtual ms, so three in a row on one printer need 300 ms. Without
        // the delay the check that the reply comes before the rest of the printing would prove
        // nothing.
        rig.printing.setDelayMs(100);
        rig.printing.failPrinter(u"坏标签机"_s, u"缺纸"_s);
        QSignalSpy failed(rig.writes.get(), &KdsOrderWrites::printFailed);
        QVERIFY(serve(rig, {serving(u"A"_s, 1), serving(u"B"_s, 1), serving(u"C"_s, 1)}));
        // Both printers started their first ticket at once; nothing more has printed yet.
        QCOMPARE(rig.printing.ticketLog(), (QStringList{u"坏标签机:菜A"_s, u"标签机:菜A"_s}));
        rig.runFor(1000);
        // 3 lines on 2 printers make 6 tickets; attempts on the failing printer count too.
        QCOMPARE(rig.printing.tickets().size(), 6);
        for (const auto &t : rig.printing.tickets()) {
            QCOMPARE(t.title, u"出品单"_s);
            QCOMPARE(t.type, KdsPrintType::label);
            QCOMPARE(t.lines.size(), 1);
            QVERIFY(t.printer.printerTypes.contains(u"label"_s));
        }
        // Three failed tickets end in one signal that carries the list of them. One signal per
        // ticket would open three dialogs over the board.
        QCOMPARE(failed.count(), 1);
        const auto failures = failed.first().at(0).value<QList<KdsPrintFailure>>();
        QCOMPARE(failures.size(), 3);
        QCOMPARE(failures.first(), (KdsPrintFailure{u"坏标签机"_s, u"菜A"_s, u"缺纸"_s}));
        QCOMPARE(failed.first().at(1).toString(), u"出品单"_s);
        // The notice puts the ticket title in brackets and joins "printer: reason" for each
        // failure. It does not merge equal ones, so two failures of one printer appear twice.
        QCOMPARE(KdsOrderWrites::printFailedNoticeText(failures.mid(0, 2), u"出品单"_s),
                 u"打印失败（出品单）：坏标签机：缺纸；坏标签机：缺纸"_s);

        rig.clock.advance(1000);
        QVERIFY(serve(rig, {serving(u"D"_s, 1)}));
        rig.runFor(1000);
        QCOMPARE(failed.count(), 1); // within 8 s of the last dialog
        // The failure of D was still recorded, 3 + 1 = 4. The 8 s limit holds back the dialog, not
        // the printing attempt.
        QCOMPARE(rig.printing.failures().size(), 4);

        rig.settle();
        const QList<ItemTraceLog> rows =
            kdstest::awaitTask(rig.database->searchItemTraces(u"A"_s, std::nullopt, {}, {}));
        QStringList events;
        for (const ItemTraceLog &r : rows)
            events.append(r.eventType + u'/' + r.result.value_or(QString()) + u'/' + r.printerName.value_or(QString()));
        // The two printers work independently, so the order of their rows is not something to rely
        // on; sorting makes the comparison stable. The serving row has no printer name and so ends
        // with a slash.
        events.sort();
        QCOMPARE(events, (QStringList{u"crossout/success/"_s, u"print/failed/坏标签机"_s, u"print/success/标签机"_s}));
    }

    // A ticket needs two things: the caller asks for it with doPrint and the print switches allow
    // it. If either is missing the write still succeeds and no ticket is made.
    void printing_onlyWhenAskedAndSwitchedOn_data()
    {
        QTest::addColumn<bool>("doPrint");
        QTest::addColumn<bool>("switches");
        QTest::addColumn<int>("tickets");
        QTest::newRow("asked and on") << true << true << 1;
        QTest::newRow("not asked") << false << true << 0;
        QTest::newRow("switched off") << true << false << 0;
    }
    void printing_onlyWhenAskedAndSwitchedOn()
    {
        QFETCH(bool, doPrint);
        QFETCH(bool, switches);
        QFETCH(int, tickets);
        EngineRig &rig = *m_rig;
        rig.configure([switches](KdsConfig &c) {
            c.dyCpd = switches;
            // dyCpdL is off in all rows, so dyCpd alone decides between the rows.
            c.dyCpdL = false;
        });
        // Writes into making print the kitchen ticket, so a printer with the "kitchen" purpose is
        // needed to receive it.
        rig.state.updateLocalPrinterList({printer(u"厨房机"_s, {u"kitchen"_s})});
        QVERIFY(serve(rig, {making(u"L1"_s, 1)}, true, doPrint));
        rig.runFor(100);
        QCOMPARE(rig.printing.tickets().size(), tickets);
        if (tickets)
            QCOMPARE(rig.printing.tickets().first().title, u"制作单"_s);
    }

    void writeTrace_stages()
    {
        EngineRig rig(3, true);
        QVERIFY(rig.connectLink());
        kdstest::inOrdersTurn(rig.state, [&] {
            // The line knows its order id and no table. The table sale ST1 links order O1 to table
            // A1, and the trace gets its table code and id from there.
            rig.state.updateSalesTableList(
                {Shared<SalesTable>(SalesTable::fromMap(tableMap(u"ST1"_s, u"O1"_s, u"A1"_s)))});
        });
        rig.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s});
        QVERIFY(serve(rig, {making(u"M"_s, 3)}, true));
        rig.clock.advance(1000);
        // Two lines with different quantities in one write: each gets its own trace row with its
        // own amount, so F2 has to show 2 and not the total of 3.
        QVERIFY(serve(rig, {serving(u"F1"_s, 1, -1), serving(u"F2"_s, 2, -2)}));
        rig.settle();
        auto rowsOf = [&rig](const QString &id) {
            return kdstest::awaitTask(rig.database->searchItemTraces(id, std::nullopt, {}, {}));
        };
        const ItemTraceLog made = rowsOf(u"M"_s).first();
        QCOMPARE(made.eventType, u"make"_s);
        // The stage is the one the dish leaves, not the one it enters: a dish going into making is
        // recorded with "queue".
        QCOMPARE(made.stage, u"queue"_s);
        QCOMPARE(made.qty, 3.0);
        QCOMPARE(made.tableCode, u"A1"_s);
        QCOMPARE(made.salesTableId, u"ST1"_s);
        QCOMPARE(made.operatorName, u"张师傅"_s);
        QCOMPARE(made.displayMode, u"byDish"_s);
        QCOMPARE(made.outModel, toCode(OutModelType::normal));
        const ItemTraceLog served = rowsOf(u"F2"_s).first();
        QCOMPARE(served.eventType, u"crossout"_s);
        QCOMPARE(served.stage, u"make"_s); // from making, in make mode
        QCOMPARE(served.qty, 2.0);
    }

    // A return names the order, the line, the quantity and the reason. A fractional quantity such
    // as 1.5 has to arrive unrounded both at the cashier and in the trace.
    void returns()
    {
        EngineRig rig(3, true);
        QVERIFY(rig.connectLink());
        rig.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s});
        const KdsWsMessage reply = kdstest::awaitTask(rig.writes->retreatFood(dish(u"L1"_s), u"客人退菜"_s, 1.5));
        QVERIFY(reply.success);
        const FakeFrame frame = *rig.cashier.lastRequest(u"RETURNDETAIL"_s);
        QCOMPARE(frame.content["salesId"], Json("O1"));
        QCOMPARE(frame.content["salesDetailId"], Json("L1"));
        // The cashier gets the staff code "1001" here, not the staff id "E1".
        QCOMPARE(frame.content["lastUpdateBy"], Json("1001"));
        QCOMPARE(frame.content["returnQty"], Json(1.5));
        QCOMPARE(frame.content["retreatReason"], Json("客人退菜"));
        rig.settle();
        const ItemTraceLog row =
            kdstest::awaitTask(rig.database->searchItemTraces(u"L1"_s, std::nullopt, {}, {})).first();
        QCOMPARE(row.eventType, u"retreat"_s);
        QCOMPARE(row.qty, 1.5);
        // Returns are traced without a stage, unlike serving, making and undoing.
        QVERIFY(!row.stage);
    }

    void returnWithoutStaff_isRefusedHere()
    {
        // A separate rig is used because init() gives the shared one a staff entry, and the case
        // under test is its absence.
        EngineRig rig;
        QVERIFY(rig.connectLink());
        const auto logs = LogCapture::attach();
        const KdsWsMessage reply = kdstest::awaitTask(rig.writes->retreatFood(dish(u"L1"_s), u"其他"_s, 1));
        // The refusal has the form of a cashier reply, with the same command name and a message,
        // so callers handle it like one that came over the link. No request goes out.
        QVERIFY(!reply.success);
        QCOMPARE(reply.bizType, u"RETURNDETAIL"_s);
        QCOMPARE(reply.msg, u"员工信息未加载，无法退菜"_s);
        QVERIFY(rig.cashier.requests().isEmpty());
        QCOMPARE(logs->starting(u"[KDS] 退菜请求已丢弃：员工信息未加载（staff == null）"_s).size(), 1);
    }

    // Lines are returned one request at a time, and neither a line that can't be returned nor a
    // refusal stops the batch. Here S is skipped, L1 succeeds, L2 is refused and L3 succeeds: 3
    // requests, 2 successes.
    void batchReturn()
    {
        EngineRig &rig = *m_rig;
        int n = 0;
        rig.cashier.setResponder(u"RETURNDETAIL"_s, [&n](const FakeFrame &) {
            // The second request is refused without any message, which makes the batch fall back
            // to its own text for the reason.
            return ++n == 2 ? FakeReply::refuse(QString(), FakeReply::MessageAt::nowhere) : FakeReply::ok();
        });
        SalesDetail servedOut = dish(u"S"_s, u"O1"_s, 2);
        servedOut.crossoutNum = 2;
        // Without a name the skip text has to use its placeholder, followed by the reason in
        // brackets.
        servedOut.itemName.reset();
        const RetreatBatchResult r = kdstest::awaitTask(rig.writes->retreatFoodBatch(
            {dish(u"L1"_s, u"O1"_s, 2), servedOut, dish(u"L2"_s, u"O1"_s, 1), dish(u"L3"_s, u"O1"_s, 1)}, u"下错单"_s));
        QCOMPARE(rig.cashier.requests(u"RETURNDETAIL"_s).size(), 3);
        // The batch takes no quantity from the caller; it returns all that is left of each line,
        // here the 2 sold.
        QCOMPARE(rig.cashier.requests(u"RETURNDETAIL"_s)[0].content["returnQty"], Json(2.0));
        QCOMPARE(r.successCount, 2);
        QCOMPARE(r.firstFailReason, u"（服务端未返回原因）"_s);
        // The reply itself is kept next to the text: the cashier did answer, although it gave no
        // reason.
        QVERIFY(r.firstFailReply);
        QCOMPARE(r.firstSkipText, u"(未命名)（已全部出品）"_s);
    }

    void skipReasons_data()
    {
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("returned");
        QTest::addColumn<double>("served");
        QTest::addColumn<double>("inMaking");
        QTest::addColumn<QString>("reason");
        QTest::newRow("all returned") << 2.0 << 2.0 << 0.0 << 0.0 << u"已全部退菜"_s;
        // Returned and served quantities together use up the sale, 1 + 1 = 2. Since part of it was
        // served, the reason is "all served" and not "all returned".
        QTest::newRow("all served") << 2.0 << 1.0 << 1.0 << 0.0 << u"已全部出品"_s;
        QTest::newRow("in making") << 2.0 << 0.0 << 0.0 << 2.0 << u"制作中，不可退"_s;
        // Quantities that fit none of the three reasons above end in the general text, so a
        // skipped line is not left without a reason.
        QTest::newRow("nothing left") << 0.0 << -1.0 << -2.0 << 0.0 << u"无可退数量"_s;
    }
    void skipReasons()
    {
        QFETCH(double, sold);
        QFETCH(double, returned);
        QFETCH(double, served);
        QFETCH(double, inMaking);
        QFETCH(QString, reason);
        SalesDetail d = dish(u"x"_s, u"O1"_s, sold);
        d.returnQty = returned;
        d.crossoutNum = served;
        d.productionNum = inMaking;
        QCOMPARE(kdsRetreatSkipReason(d), reason);
    }

    void clearTable_andPickup()
    {
        EngineRig &rig = *m_rig;
        // The call is set beforehand so that the check after cancelTable can see it being cleared
        // from the state.
        CallInfo call;
        call.queueNo = u"A12"_s;
        rig.state.updateCallInfo(call);
        QVERIFY(kdstest::awaitTask(rig.writes->cancelTable(u"O1"_s)).success);
        QCOMPARE(rig.cashier.lastRequest()->content, (Json{{"salesId", "O1"}}));
        QVERIFY(!rig.s().callInfo);

        SalesDetail line = dish(u"L1"_s);
        // The number called is the serial and the meal number joined by a dash, "A" and "12"
        // giving "A-12". Without a serial it is the meal number alone, with no leading dash.
        line.serialNum = u"A"_s;
        line.mealNo = u"12"_s;
        QVERIFY(kdstest::awaitTask(rig.writes->completePickup(line)).success);
        // Finishing a pickup sends no lines: the cashier identifies it by the call number, and
        // salesDetail stays an empty array.
        QCOMPARE(rig.cashier.lastRequest()->content,
                 (Json{{"salesDetail", Json::array()}, {"optStatus", 3}, {"callInfo", {{"callNo", "A-12"}}}}));
        line.serialNum.reset();
        kdstest::awaitTask(rig.writes->completePickup(line));
        QCOMPARE(rig.cashier.lastRequest()->content["callInfo"]["callNo"], Json("12"));
    }

    // With playtopc not set, a call goes to the cashier as an UPDATECROSSITEM without lines. The
    // check that drops writes without a valid quantity must not apply to it.
    void calls_local()
    {
        EngineRig &rig = *m_rig;
        // Both input fields are filled so that the test can see the call clear them.
        rig.state.updateSearchText(u"x"_s);
        rig.state.updateBarcodeValue(u"y"_s);
        const auto logs = LogCapture::attach();
        // sendCallNum gives nothing to await, so the request is waited for through the cashier.
        rig.writes->sendCallNum(u"A018"_s, {.tableName = u"A1"_s});
        QVERIFY(QTest::qWaitFor([&] { return rig.cashier.lastRequest(u"UPDATECROSSITEM"_s).has_value(); }, 3000));
        const Json content = rig.cashier.lastRequest(u"UPDATECROSSITEM"_s)->content;
        QCOMPARE(content,
                 (Json{{"salesDetail", Json::array()},
                       {"title", ""},
                       {"printType", 3},
                       {"callInfo",
                        {{"content", "请A018号顾客取餐"},
                         {"queueNo", "A018"},
                         {"queueName", nullptr},
                         {"personNum", nullptr},
                         {"isPlayToPC", false}}}}));
        QVERIFY(rig.audio.calls().isEmpty()); // IS_CALL off: the cashier is only told
        QCOMPARE(logs->starting(u"[KDS] 叫号仅通知服务端：本机播报已关闭(isCall=false)"_s).size(), 1);
        QVERIFY(rig.s().searchText.isEmpty());
        QVERIFY(rig.s().normalHomeBarcodeValue.isEmpty());

        rig.configure([](KdsConfig &c) { c.isCall = true; });
        rig.writes->sendCallNum(u"A019"_s, {.tableName = u"A1"_s});
        // Checked straight after the call without waiting: the local announcement doesn't depend
        // on the cashier's reply.
        QCOMPARE(rig.audio.kinds(), QStringList{u"callNumber"_s});
        QCOMPARE(rig.audio.calls().first().label, u"A019"_s);
        // An empty number is logged and ignored.
        rig.writes->sendCallNum(QString());
        QCOMPARE(logs->starting(u"[KDS] 叫号被忽略：号码为空"_s).size(), 1);
    }

    // On the cashier PC: PLAYCALLNO with the line's detail, each add-on line in its plain map form.
    void calls_onTheCashierPc()
    {
        EngineRig &rig = *m_rig;
        rig.configure([](KdsConfig &c) { c.playtopc = true; });
        // The order head O1 has to be in the state, because the request takes its salesH from
        // there by the order of the sample line.
        kdstest::inOrdersTurn(rig.state,
                              [&] { rig.state.updateSaleshList({Shared<Salesh>(Salesh::fromMap(headMap(u"O1"_s)))}); });
        SalesDetail sample = dish(u"L1"_s);
        SalesDetail addOn = dish(u"a1"_s);
        addOn.relatedType = u"A"_s;
        // The channel is set just to check that it does not appear in the map of the add-on line.
        addOn.channel = u"MT"_s;
        sample.addList = {addOn};
        sample.tmpAddText = u"加饭*1.0|"_s;
        QSignalSpy result(rig.writes.get(), &KdsOrderWrites::callResult);
        rig.writes->sendCallNum(u"A020"_s, {.isOut = true, .sample = sample});
        QVERIFY(QTest::qWaitFor([&] { return result.count() == 1; }, 3000));
        QVERIFY(result.first().first().toBool());
        const Json content = rig.cashier.lastRequest(u"PLAYCALLNO"_s)->content;
        QCOMPARE(content["callNo"], Json("A020"));
        QCOMPARE(content["isOut"], Json(true));
        QCOMPARE(content["salesH"]["id"], Json("O1"));
        const Json &detail = content["detail"];
        // The sample's detail has 66 fields, while an add-on line in its plain toMap() form has
        // 59. A field added to either map changes these counts and has to be agreed with what the
        // cashier reads.
        QCOMPARE(detail.size(), size_t(66));
        QCOMPARE(detail["tmpAddText"], Json("加饭*1.0|"));
        QCOMPARE(detail["addList"].size(), size_t(1));
        QCOMPARE(detail["addList"][0], addOn.toMap());
        QCOMPARE(detail["addList"][0].size(), size_t(59));
        QVERIFY(!detail["addList"][0].contains("channel"));
        QCOMPARE(detail, kdsCallDetailPayloadOf(sample));

        rig.cashier.setReply(u"PLAYCALLNO"_s, FakeReply::refuse(u"离线"_s));
        // The second call has no sample line. The refusal still has to produce a callResult, now
        // with false, because the signal is how a screen learns the outcome.
        rig.writes->sendCallNum(u"A021"_s);
        QVERIFY(QTest::qWaitFor([&] { return result.count() == 2; }, 3000));
        QVERIFY(!result.last().first().toBool());
    }

private:
    // Owned through a pointer so that init() can build a new rig and cleanup() can destroy it at a
    // fixed point, before the next row begins.
    std::unique_ptr<EngineRig> m_rig;
};

// The moc file has to be included after the class, since a class with Q_OBJECT that is defined in
// a .cpp file needs its meta-object code in the same translation unit.
KDS_TEST_CLASS(WritesTest)
#include "writes_test.moc"
