// The normal board's actions through the real engine against the fake cashier: the three write forms,
// the quantity dialog, whole-card writes, all out, returns with their notices, table clearing, back to
// the queue and calls; and the board controller's pages, clamp, area bar and redisplay on reconnect.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/orders/engine_rig.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "features/board/kds_normal_board_controller.h"
#include "features/board_kit/board/kds_board_actions.h"
#include "features/board_kit/board/kds_board_dialogs.h"
#include "features/board_kit/board/kds_sales_detail.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "golden/golden.h"
#include "link/frame_limits.h"
#include "log_capture.h"
#include "merrow/utils/format_quantity.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The board's world: the engine rig, the dialogs and texts the screens get, and the actions.
struct BoardRig
{
    EngineRig engine;
    DialogService dialogs{engine.clock};
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    KdsBoardActions actions{
        {*engine.writes, *engine.loads, *engine.display, engine.state, *engine.config, dialogs, texts, engine.clock}};

    BoardRig() { engine.state.updateStaff(Staff{u"E1"_s, u"1001"_s, u"张师傅"_s}); }

    // Runs a task while answering nothing, moving virtual time on so reloads after a refusal finish.
    void run(merrow::Task<void> task)
    {
        kdstest::driveTask(
            std::move(task), [this] { engine.runFor(500); }, 200, 5);
    }

    // Starts a task that opens a dialog; the dialog on top once it is open.
    merrow::OneShot<bool> start(merrow::Task<void> task) { return kdstest::shot(std::move(task)); }
    void finish(merrow::OneShot<bool> &done)
    {
        kdstest::driveUntil([&done] { return done.isCompleted(); }, [this] { engine.runFor(500); }, 200, 5);
    }

    QList<Json> sent(const QString &bizType = u"UPDATECROSSITEM"_s) const
    {
        QList<Json> out;
        for (const FakeFrame &f : engine.cashier.requests(bizType))
            out.append(f.content);
        return out;
    }
};

SalesDetail lineOf(const QString &id, double qty, double out = 0, double making = 0)
{
    SalesDetail d = dish(id, u"O1"_s, qty);
    d.crossoutNum = out;
    d.productionNum = making;
    return d;
}

} // namespace

class BoardActionsTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<BoardRig> m_rig;

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<BoardRig>();
        QVERIFY(m_rig->engine.connectLink());
    }
    void cleanup() { m_rig.reset(); }

    void writeForms()
    {
        const QString t = u"2024-05-01T12:00:00"_s;
        const SalesDetail l = lineOf(u"L1"_s, 5, 1, 3);
        SalesDetail c = kdsWriteCopy(l, KdsWriteStep::serve, 2, false, t);
        QCOMPARE(c.currCrossoutNum, 2.0);
        QCOMPARE(c.productionNum, 3.0);
        QCOMPARE(*c.lastUpdateTime, t);
        QCOMPARE(kdsWriteCopy(l, KdsWriteStep::serve, std::nullopt, false, t).currCrossoutNum, 1.0); // what remains
        c = kdsWriteCopy(l, KdsWriteStep::startMaking, 1, false, t);
        QCOMPARE(c.currCrossoutNum, 0.0);
        QCOMPARE(c.productionNum, 1.0);
        c = kdsWriteCopy(l, KdsWriteStep::serveFromMaking, std::nullopt, false, t);
        QCOMPARE(c.currCrossoutNum, 3.0);
        QCOMPARE(c.productionNum, -3.0);
        QCOMPARE(kdsWriteCopy(l, KdsWriteStep::serveFromMaking, std::nullopt, true, t).productionNum, 0.0);
        c = kdsWriteCopy(l, KdsWriteStep::serveFromMaking, 2, false, t);
        QCOMPARE(c.currCrossoutNum, 2.0);
        QCOMPARE(c.productionNum, -2.0);
        // The titles come from the print-type table.
        QCOMPARE(kdsTicketTitle(true), u"制作单"_s);
        QCOMPARE(kdsTicketTitle(false), u"出品单"_s);
        // The cashier's clock: local time plus its offset.
        QCOMPARE(kdsCashierTime(QDateTime(QDate(2024, 5, 1), QTime(12, 0)).toMSecsSinceEpoch(), 90'000),
                 u"2024-05-01T12:01:30"_s);
    }

    // Each dish-card action on the wire: the copy, the stand flag and the ticket title.
    void dishCardWrites_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("showByProduction");
        QTest::addColumn<double>("curr");
        QTest::addColumn<double>("production");
        QTest::addColumn<QString>("title");
        const int serve = int(KdsWriteStep::serve);
        const int make = int(KdsWriteStep::startMaking);
        const int fromMaking = int(KdsWriteStep::serveFromMaking);
        QTest::newRow("plain out") << serve << false << 1.0 << 0.0 << u"出品单"_s;
        QTest::newRow("into making") << make << false << 0.0 << 1.0 << u"制作单"_s;
        QTest::newRow("out from making") << fromMaking << false << 3.0 << -3.0 << u"出品单"_s;
        QTest::newRow("out from making, by production") << fromMaking << true << 3.0 << 0.0 << u"出品单"_s;
    }
    void dishCardWrites()
    {
        QFETCH(int, step);
        QFETCH(bool, showByProduction);
        QFETCH(double, curr);
        QFETCH(double, production);
        QFETCH(QString, title);
        BoardRig &rig = *m_rig;
        rig.engine.configure([&](KdsConfig &c) { c.isShowByProduction = showByProduction; });
        const bool fromMaking = KdsWriteStep(step) == KdsWriteStep::serveFromMaking;
        const SalesDetail line = fromMaking ? lineOf(u"L1"_s, 4, 1, 3) : lineOf(u"L1"_s, 1);
        rig.run(rig.actions.crossout(line, KdsWriteStep(step)));
        QCOMPARE(rig.sent().size(), 1);
        const Json sent = rig.sent().first();
        QCOMPARE(sent["salesDetail"][0]["currCrossoutNum"], Json(curr));
        QCOMPARE(sent["salesDetail"][0]["productionNum"], Json(production));
        QCOMPARE(sent["title"], Json(title.toStdString()));
        QCOMPARE(rig.dialogs.openCount(), 0);
    }

    // Above 1 remaining the dialog asks; its value keeps the maximum's fraction and is what is sent.
    void quantityDialog_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QStringList>("steps"); // shown after each step: -, -, +, +
        QTest::addColumn<double>("sentQty");
        QTest::newRow("2") << 2.0 << QStringList{u"1"_s, u"1"_s, u"2"_s, u"2"_s} << 2.0;
        QTest::newRow("2.5") << 2.5 << QStringList{u"1.5"_s, u"0.5"_s, u"1.5"_s, u"2.5"_s} << 2.5;
    }
    void quantityDialog()
    {
        QFETCH(double, qty);
        QFETCH(QStringList, steps);
        QFETCH(double, sentQty);
        BoardRig &rig = *m_rig;
        auto done = rig.start(rig.actions.crossout(lineOf(u"L1"_s, qty), KdsWriteStep::serve));
        QCOMPARE(rig.dialogs.openCount(), 1);
        DialogRequest *d = rig.dialogs.current();
        QCOMPARE(d->kind(), u"出品数量弹窗"_s);
        QCOMPARE(d->title(), u"出品数量"_s);
        auto *c = qobject_cast<KdsQuantityDialogController *>(d->controller());
        QVERIFY(c);
        QCOMPARE(c->maxText(), u"最大: 2"_s);
        QCOMPARE(c->valueText(), merrow::formatQuantity(qty));
        c->decrease();
        QCOMPARE(c->valueText(), steps[0]);
        c->decrease();
        QCOMPARE(c->valueText(), steps[1]);
        c->increase();
        QCOMPARE(c->valueText(), steps[2]);
        c->increase();
        QCOMPARE(c->valueText(), steps[3]);
        c->confirm();
        rig.finish(done);
        QCOMPARE(rig.sent().size(), 1);
        QCOMPARE(rig.sent().first()["salesDetail"][0]["currCrossoutNum"], Json(sentQty));
    }

    void quantityRules()
    {
        BoardRig &rig = *m_rig;
        // A weighed line goes out whole without a dialog.
        SalesDetail weighed = lineOf(u"W1"_s, 2.5);
        weighed.measureFlag = u"Z"_s;
        rig.run(rig.actions.crossout(weighed, KdsWriteStep::serve));
        QCOMPARE(rig.sent().last()["salesDetail"][0]["currCrossoutNum"], Json(2.5));
        // Cancel sends nothing.
        auto done = rig.start(rig.actions.crossout(lineOf(u"L2"_s, 3), KdsWriteStep::serve));
        qobject_cast<KdsQuantityDialogController *>(rig.dialogs.current()->controller())->cancel();
        rig.finish(done);
        QCOMPARE(rig.sent().size(), 1);
    }

    // The line button: out from making whenever something is in making, else by the stage.
    void itemCrossoutChoice_data()
    {
        QTest::addColumn<bool>("stand");
        QTest::addColumn<bool>("production");
        QTest::addColumn<int>("makeStatus");
        QTest::addColumn<double>("making");
        QTest::addColumn<int>("choice");
        QTest::newRow("in making on the queue tab") << true << true << 0 << 2.0 << int(KdsWriteStep::serveFromMaking);
        QTest::newRow("queue tab") << true << true << 0 << 0.0 << int(KdsWriteStep::startMaking);
        QTest::newRow("one stage") << false << true << 0 << 0.0 << int(KdsWriteStep::serve);
        QTest::newRow("making tab") << true << true << 1 << 0.0 << int(KdsWriteStep::serve);
    }
    void itemCrossoutChoice()
    {
        QFETCH(bool, stand);
        QFETCH(bool, production);
        QFETCH(int, makeStatus);
        QFETCH(double, making);
        QFETCH(int, choice);
        KdsConfig c;
        c.isStand = stand;
        c.isProduction = production;
        QCOMPARE(int(kdsLineStep(c, lineOf(u"L1"_s, 3, 0, making), makeStatus)), choice);
    }

    // An order out sends one request per pending line, each after the previous reply, with one failure
    // notice per refused line.
    void orderOut_sequentialWithOneNoticePerFailure()
    {
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
        });
        int n = 0;
        rig.engine.cashier.setResponder(u"UPDATECROSSITEM"_s, [&n](const FakeFrame &) {
            return ++n == 2 ? FakeReply::refuse(u"已出品"_s) : FakeReply::ok(Json{{"pos_salesdetail", Json::array()}});
        });
        const auto logs = LogCapture::attach();
        rig.run(rig.actions.orderCrossout(
            {lineOf(u"L1"_s, 1), lineOf(u"L2"_s, 2), lineOf(u"L3"_s, 2, 2), lineOf(u"L4"_s, 1)}, 0));
        const QList<Json> sent = rig.sent();
        QCOMPARE(sent.size(), 3); // L3 has nothing left
        QCOMPARE(sent[0]["salesDetail"][0]["id"], Json("L1"));
        QCOMPARE(sent[1]["salesDetail"][0]["id"], Json("L2"));
        QCOMPARE(sent[1]["salesDetail"][0]["currCrossoutNum"], Json(2.0));
        QCOMPARE(sent[2]["salesDetail"][0]["id"], Json("L4"));
        QCOMPARE(logs->starting(u"[KDS-操作失败] "_s).size(), 1);
    }

    // A failure of the link (here a write the cashier never answers) ends an order's lines there, with one
    // notice in the display's own words that says how many lines were not sent (the transport's English only
    // in the log); nothing more goes out afterwards.
    void orderOut_stopsAtTheFirstLinkFailure()
    {
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
        });
        int n = 0;
        // The first write is answered, the second never.
        rig.engine.cashier.setResponder(u"UPDATECROSSITEM"_s, [&n](const FakeFrame &) {
            return ++n == 2 ? FakeReply::silent() : FakeReply::ok(Json{{"pos_salesdetail", Json::array()}});
        });
        const auto logs = LogCapture::attach();
        rig.run(rig.actions.orderCrossout({lineOf(u"L1"_s, 1), lineOf(u"L2"_s, 2), lineOf(u"L3"_s, 1)}, 0));
        const QString notice = rig.dialogs.noticeText();
        rig.engine.runFor(30'000);
        QCOMPARE(n, 2);
        QVERIFY2(notice.startsWith(u"操作失败："_s) && notice.endsWith(u"，2 条菜品未发送"_s), qPrintable(notice));
        QVERIFY2(notice.contains(u"连接超时"_s) || notice.contains(u"服务器连接断开"_s), qPrintable(notice));
        const auto failures = logs->starting(u"[KDS-操作失败] "_s);
        QCOMPARE(failures.size(), 1);
        QVERIFY(QString::fromStdString((*failures.first().data)["msg"].get<std::string>()).startsWith(u"连接异常("_s));
    }

    // A write whose reply comes past a frame limit fails at once (no time passes), and the notice tells the cook so in
    // the display's own words, with the lines not sent.
    void orderOut_replyPastALimit_saysSoAtOnce()
    {
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
        });
        FrameLimits limits;
        limits.listEntries = 40;
        rig.engine.transport.setFrameLimits(limits);
        Json returned = Json::array();
        for (int i = 0; i < 41; ++i)
            returned.push_back(Json{{"id", u"R%1"_s.arg(i)}});
        rig.engine.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::ok(Json{{"pos_salesdetail", returned}}));
        const qint64 sentAt = rig.engine.clock.monotonicMs();
        auto done = rig.start(rig.actions.orderCrossout({lineOf(u"L1"_s, 1), lineOf(u"L2"_s, 1)}, 0));
        QTRY_VERIFY(!rig.dialogs.noticeText().isEmpty());
        QCOMPARE(rig.engine.clock.monotonicMs(), sentAt);
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：服务器返回的数据过大，无法读取，2 条菜品未发送"_s);
        QCOMPARE(rig.sent().size(), 1);
        rig.finish(done);
    }

    // Table out and all out: one request with every pending copy.
    void tableOut_makingTabSendsOnlyLinesInMaking()
    {
        BoardRig &rig = *m_rig;
        SalesTable t;
        t.salesId = u"O1"_s;
        t.showTableName = u"A1"_s;
        t.salesDetailList = toLines({lineOf(u"L1"_s, 2, 0, 2), lineOf(u"L2"_s, 2), lineOf(u"L3"_s, 3, 0, 1)});
        rig.run(rig.actions.tableCrossout(t, 1));
        QCOMPARE(rig.sent().size(), 1);
        const Json lines = rig.sent().first()["salesDetail"];
        QCOMPARE(lines.size(), 2u);
        QCOMPARE(lines[0]["id"], Json("L1"));
        QCOMPARE(lines[1]["currCrossoutNum"], Json(1.0));
        QCOMPARE(lines[1]["productionNum"], Json(-1.0));
    }

    void allOut_asksThenSendsOneRequest()
    {
        BoardRig &rig = *m_rig; // both stages on (the defaults), queue tab: into making
        auto done = rig.start(rig.actions.allOut({lineOf(u"L1"_s, 2), lineOf(u"L2"_s, 1)}, 0));
        DialogRequest *d = rig.dialogs.current();
        QVERIFY(d);
        QCOMPARE(d->kind(), u"批量全出确认弹窗"_s);
        QCOMPARE(d->text(), u"确认将【2】个菜品全部制作？"_s);
        d->answer(1);
        rig.finish(done);
        QCOMPARE(rig.sent().size(), 1);
        QCOMPARE(rig.sent().first()["salesDetail"].size(), 2u);
        QCOMPARE(rig.sent().first()["salesDetail"][0]["productionNum"], Json(2.0));
        QCOMPARE(rig.sent().first()["title"], Json("制作单"));
        // A no sends nothing.
        done = rig.start(rig.actions.allOut({lineOf(u"L3"_s, 1)}, 0));
        rig.dialogs.current()->answer(0);
        rig.finish(done);
        QCOMPARE(rig.sent().size(), 1);
    }

    // Returns: permission, local refusal, dialog, success and failure notices.
    void returns()
    {
        BoardRig &rig = *m_rig;
        const auto logs = LogCapture::attach();
        rig.engine.configure([](KdsConfig &c) { c.isRetreat = false; });
        rig.run(rig.actions.itemRetreat(lineOf(u"L1"_s, 2)));
        QCOMPARE(rig.dialogs.noticeText(), u"无退菜权限"_s);
        QCOMPARE(rig.dialogs.openCount(), 0);
        rig.engine.configure([](KdsConfig &c) { c.isRetreat = true; });
        // Nothing returnable: logged, nothing shown.
        rig.run(rig.actions.orderRetreat(Salesh{}, {lineOf(u"L1"_s, 2, 2)}));
        QCOMPARE(logs->starting(u"[KDS-操作失败] 退菜被本地拦截(按单) - "_s).size(), 1);
        QCOMPARE(rig.dialogs.openCount(), 0);
        // A line return with a reason and a quantity.
        auto done = rig.start(rig.actions.itemRetreat(lineOf(u"L1"_s, 3)));
        auto *c = qobject_cast<KdsRetreatDialogController *>(rig.dialogs.current()->controller());
        QVERIFY(c);
        c->increase();
        c->toggleReason(u"客人退菜"_s);
        c->confirm();
        rig.finish(done);
        const Json ret = rig.sent(u"RETURNDETAIL"_s).last();
        QCOMPARE(ret["returnQty"], Json(2.0));
        QCOMPARE(ret["retreatReason"], Json("客人退菜"));
        QCOMPARE(rig.dialogs.noticeText(), u"退菜：菜L1 x2"_s);
        // A refused return: the red notice with the cashier's reason.
        rig.engine.cashier.setReply(u"RETURNDETAIL"_s, FakeReply::refuse(u"已结账"_s));
        done = rig.start(rig.actions.itemRetreat(lineOf(u"L1"_s, 3)));
        qobject_cast<KdsRetreatDialogController *>(rig.dialogs.current()->controller())->confirm();
        rig.finish(done);
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：已结账"_s);
    }

    void batchReturn_notices()
    {
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) { c.isRetreat = true; });
        rig.engine.cashier.setReply(u"RETURNDETAIL"_s, FakeReply::refuse(u"不可退"_s));
        SalesTable t;
        t.salesId = u"O1"_s;
        t.showTableName = u"A1"_s;
        t.salesDetailList = toLines({lineOf(u"L1"_s, 1), lineOf(u"L2"_s, 1)});
        auto done = rig.start(rig.actions.tableRetreat(t));
        DialogRequest *d = rig.dialogs.current();
        QCOMPARE(d->kind(), u"退菜弹窗(按桌)"_s);
        auto *c = qobject_cast<KdsRetreatDialogController *>(d->controller());
        QVERIFY(!c->showQuantity());
        QCOMPARE(c->itemName(), u"菜L1、菜L2"_s);
        c->confirm(); // batch mode is never blocked
        rig.finish(done);
        QCOMPARE(rig.sent(u"RETURNDETAIL"_s).size(), 2);
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：不可退"_s);
    }

    // An order's return names every dish it returns (a served one is neither named nor sent), one that is
    // alone is named as it is.
    void orderReturn_namesEveryReturnedDish()
    {
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) { c.isRetreat = true; });
        SalesDetail unnamed = lineOf(u"L4"_s, 1);
        unnamed.itemName.reset();
        const int before = int(rig.sent(u"RETURNDETAIL"_s).size());
        auto done = rig.start(rig.actions.orderRetreat(
            Salesh{}, {lineOf(u"L1"_s, 2), lineOf(u"L2"_s, 1, 1), lineOf(u"L3"_s, 1), unnamed}));
        DialogRequest *d = rig.dialogs.current();
        QCOMPARE(d->kind(), u"退菜弹窗(按单)"_s);
        auto *c = qobject_cast<KdsRetreatDialogController *>(d->controller());
        QCOMPARE(c->itemName(), u"菜L1、菜L3、(未命名)"_s);
        c->confirm();
        rig.finish(done);
        QStringList sent;
        const QList<Json> returns = rig.sent(u"RETURNDETAIL"_s);
        for (qsizetype i = before; i < returns.size(); ++i)
            sent.append(merrow::qs(returns[i]["salesDetailId"].get<std::string>()));
        QCOMPARE(sent, (QStringList{u"L1"_s, u"L3"_s, u"L4"_s}));

        done = rig.start(rig.actions.orderRetreat(Salesh{}, {lineOf(u"L5"_s, 1), lineOf(u"L6"_s, 1, 1)}));
        c = qobject_cast<KdsRetreatDialogController *>(rig.dialogs.current()->controller());
        QCOMPARE(c->itemName(), u"菜L5"_s);
        c->cancel();
        rig.finish(done);
    }

    // The return dialog on its own: stepper bounds, reasons, "其他" with free text, local checks.
    void retreatDialog()
    {
        BoardRig &rig = *m_rig;
        SalesDetail l = lineOf(u"L1"_s, 3, 1);
        l.returnQty = 1;
        KdsRetreatDialogController c(rig.texts.current(), rig.dialogs, l, true);
        QCOMPARE(c.availableText(), u"可退数量: 1"_s);
        c.increase();
        c.decrease();
        QCOMPARE(c.valueText(), u"1"_s);
        c.toggleReason(u"下错单"_s);
        QCOMPARE(c.reason(), u"下错单"_s);
        c.toggleReason(u"下错单"_s);
        QCOMPARE(c.reason(), QString());
        c.toggleReason(u"其他"_s);
        QVERIFY(c.otherChosen());
        QCOMPARE(c.reason(), u"其他"_s);
        c.setFreeText(u"太咸"_s);
        c.increase();
        QVERIFY(c.otherChosen());
        QCOMPARE(c.reason(), u"太咸"_s);
        // Nothing returnable: blocked with the notice, dialog left open.
        KdsRetreatDialogController none(rig.texts.current(), rig.dialogs, lineOf(u"L2"_s, 1, 1), true);
        QSignalSpy closes(&none, &DialogContentController::closeRequested);
        none.confirm();
        QCOMPARE(closes.size(), 0);
        QCOMPARE(rig.dialogs.noticeText(), u"退菜数量超过可退数量"_s);
        // A weighed line may be partly returned.
        SalesDetail w = lineOf(u"W1"_s, 0.5);
        w.measureFlag = u"Z"_s;
        KdsRetreatDialogController weighed(rig.texts.current(), rig.dialogs, w, true);
        QCOMPARE(weighed.valueText(), u"0.5"_s);
        QSignalSpy wCloses(&weighed, &DialogContentController::closeRequested);
        weighed.confirm();
        QCOMPARE(wCloses.size(), 1);
    }

    // Clearing a table asks, sends, and reports a refusal like every other write.
    void cancelTable_reportsFailure()
    {
        BoardRig &rig = *m_rig;
        rig.engine.cashier.setReply(u"CANCELTABLE"_s, FakeReply::refuse(u"已结账"_s));
        SalesTable t;
        t.salesId = u"O1"_s;
        t.showTableName = u"A1"_s;
        auto done = rig.start(rig.actions.cancelTable(t));
        QCOMPARE(rig.dialogs.current()->kind(), u"撤台确认弹窗"_s);
        QCOMPARE(rig.dialogs.current()->text(), u"确定要撤台「O1」吗？该操作将清空整单。"_s);
        rig.dialogs.current()->answer(1);
        rig.finish(done);
        QVERIFY(!rig.engine.cashier.requests().isEmpty());
        QVERIFY(rig.dialogs.noticeIsError());
    }

    void callNumber()
    {
        SalesDetail l = lineOf(u"L1"_s, 1);
        QVERIFY(!kdsCallNumberOf(l));
        l.printSerial = u"88"_s;
        QCOMPARE(kdsCallNumberOf(l), u"88"_s);
        l.mealNo = u""_s; // present but empty: counts as the number, which is empty
        QVERIFY(!kdsCallNumberOf(l));
        l.showMealNo = u"12"_s;
        QCOMPARE(kdsCallNumberOf(l), u"12"_s);
    }

    void failureNotifier()
    {
        Json nested = {{"content", {{"errMsg", "  库存不足 "}}}};
        QCOMPARE(reasonIn(nested), u"库存不足"_s);
        const auto logs = LogCapture::attach();
        BoardRig &rig = *m_rig;
        KdsWsMessage blank = KdsWsMessage::failure(u"X"_s, u"   "_s);
        blank.data = nested;
        KdsFailureNotifier::show(rig.dialogs, rig.texts.current(), u"撤销出品"_s, u"操作失败"_s, blank);
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：库存不足"_s);
        // The log line holds the reason the link found in the reply's data, and that data in brief.
        const QList<merrow::LogRecord> logged = logs->starting(u"[KDS-操作失败] 撤销出品"_s);
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.first().data->at("reason"), Json("库存不足"));
        QCOMPARE(logged.first().data->at("data"), Json(R"({"content":{"errMsg":"  库存不足 "}})"));
        // A caller's own reason is logged; the notice shows the fallback.
        KdsFailureNotifier::show(rig.dialogs, rig.texts.current(), u"退菜"_s, u"无可退菜品"_s, std::nullopt,
                                 std::nullopt, u"已全部出品"_s);
        QCOMPARE(rig.dialogs.noticeText(), u"无可退菜品"_s);
        QCOMPARE(logs->starting(u"[KDS-操作失败] "_s).size(), 2);
    }

    // The board over the engine's pages: views, clamp after the pages shrink, the area bar, the layout
    // line, the redisplay after a reconnect, and a snapshot of the by-order view.
    void boardController()
    {
        BoardRig &rig = *m_rig;
        Router router(rig.engine.clock, [] { return true; });
        KdsConnectionNotifier connection(rig.engine.ws, rig.engine.clock);
        KdsRefreshService refresh(*rig.engine.display, rig.engine.clock);
        QSignalSpy refreshStarts(&refresh, &KdsRefreshService::started);
        QStringList errors;
        const merrow::ErrorSink sink = [&errors](std::exception_ptr) { errors.append(u"error"_s); };
        KdsNormalBoardController board(BoardSession{{router, rig.dialogs, rig.texts, sink},
                                                    *rig.engine.config,
                                                    rig.engine.state,
                                                    *rig.engine.display,
                                                    *rig.engine.loads,
                                                    *rig.engine.writes,
                                                    connection,
                                                    refresh,
                                                    rig.engine.clock});
        board.start();
        QCOMPARE(refreshStarts.count(), 1);
        QVERIFY(QTest::qWaitFor([&] { return !rig.engine.s().salesDetailList.isEmpty(); }, 5000));
        rig.engine.settle();
        QVERIFY(errors.isEmpty());
        QCOMPARE(board.viewMode(), int(DisplayItemMode::byDish));
        QVERIFY(board.dishCardModel().rowCount() > 0);

        board.setViewMode(int(DisplayItemMode::byOrder));
        QVERIFY(board.groupCardModel().rowCount() > 0);
        QCOMPARE(board.dishCardModel().rowCount(), 0);
        KDS_VERIFY_GOLDEN(u"normal_board_by_order"_s, snapshot(&board));

        // A minute later the refresh changes the rows' wait texts in place: each card keeps its rows
        // model, the card list reports no change of rows, and a row model reports only changed roles.
        const KeyedListModel<KdsGroupCardView> &cards = board.groupCardModel();
        const int rowsRole = cards.roleOf("rows");
        auto *rows = qobject_cast<QAbstractItemModel *>(cards.index(0).data(rowsRole).value<QObject *>());
        QVERIFY(rows && rows->rowCount() > 0);
        const QString waitBefore = rows->index(0, 0).data(rows->roleNames().key("waitText")).toString();
        QSignalSpy cardChanges(&cards, &QAbstractItemModel::dataChanged);
        QSignalSpy cardResets(&cards, &QAbstractItemModel::modelReset);
        QSignalSpy cardInserts(&cards, &QAbstractItemModel::rowsInserted);
        QSignalSpy rowChanges(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy rowInserts(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy chipChanges(&board, &KdsNormalBoardController::chipsChanged);
        rig.engine.clock.advance(60'000);
        rig.engine.display->getShowData({.source = u"TIMER"_s});
        rig.engine.settle();
        QCOMPARE(cards.index(0).data(rowsRole).value<QObject *>(), rows);
        QVERIFY(cardResets.isEmpty() && cardInserts.isEmpty() && rowInserts.isEmpty());
        for (const QList<QVariant> &change : cardChanges)
            QVERIFY(!change.at(2).value<QList<int>>().contains(rowsRole));
        const QString waitAfter = rows->index(0, 0).data(rows->roleNames().key("waitText")).toString();
        QVERIFY(waitAfter != waitBefore);
        // The chips were left alone, so QML is not asked to read them again; and a row's roles are plain
        // values, none a map that QML would turn into a new script object on each change.
        QVERIFY(chipChanges.isEmpty());
        for (int role : rows->roleNames().keys())
            QVERIFY(rows->index(0, 0).data(role).metaType() != QMetaType::fromType<QVariantMap>());
        QVERIFY(!rowChanges.isEmpty());
        const QList<int> kept = {rows->roleNames().key("key"), rows->roleNames().key("name"),
                                 rows->roleNames().key("buttons"), rows->roleNames().key("qtyText")};
        for (const QList<QVariant> &change : rowChanges) {
            for (int role : change.at(2).value<QList<int>>())
                QVERIFY(!kept.contains(role));
        }

        // Three pages, on the last; the pages shrink to one: the board shows the new last page.
        Pages<Salesh> pages = rig.engine.s().showSalesOrderList;
        QVERIFY(!pages.isEmpty());
        const QList<Salesh> first = pages.first();
        rig.engine.state.updateShowData({.showSalesOrderList = Pages<Salesh>{first, first, first}});
        board.nextPage();
        board.nextPage();
        QCOMPARE(board.pageIndex(), 2);
        QVERIFY(!board.canNext());
        rig.engine.state.updateShowData({.showSalesOrderList = Pages<Salesh>{first}});
        QCOMPARE(board.pageIndex(), 0);
        QVERIFY(!board.showPagination());

        // A reconnect reloads the sales data once (what the cashier took meanwhile), then redisplays; a change
        // of the error message alone does neither.
        rig.engine.state.updateShowData({.showSalesOrderList = Pages<Salesh>{}});
        QVERIFY(board.isEmpty());
        const qsizetype loadsBefore = rig.engine.cashier.requests(u"LOADDATA"_s).size();
        KdsConnectionState s = connection.state();
        s.errorMessage = u"x"_s;
        connection.setState(s);
        rig.engine.settle();
        QVERIFY(board.isEmpty());
        QCOMPARE(rig.engine.cashier.requests(u"LOADDATA"_s).size(), loadsBefore);
        s.reconnectNonce += 1;
        s.connectionState = WsConnectionState::connected;
        connection.setState(s);
        QTRY_COMPARE(rig.engine.cashier.requests(u"LOADDATA"_s).size(), loadsBefore + 1);
        QTRY_VERIFY(!board.isEmpty());
        rig.engine.settle();
        QCOMPARE(rig.engine.cashier.requests(u"LOADDATA"_s).size(), loadsBefore + 1);

        // A tapped card is busy at once and takes no second tap until its answer, here the time limit of a
        // cashier that says nothing.
        board.setViewMode(int(DisplayItemMode::byOrder));
        QVERIFY(board.groupCardModel().rowCount() > 0);
        const QString orderKey = board.groupCardModel().rows().first().key;
        const qsizetype writesBefore = rig.engine.cashier.requests(u"UPDATECROSSITEM"_s).size();
        rig.engine.cashier.setResponder(u"UPDATECROSSITEM"_s, [](const FakeFrame &) { return FakeReply::silent(); });
        QSignalSpy busyChanges(&board, &KdsNormalBoardController::busyChanged);
        board.cardAction(orderKey, u"primary"_s);
        QCOMPARE(board.busyKeys(), QStringList{orderKey});
        QCOMPARE(busyChanges.count(), 1);
        board.cardAction(orderKey, u"primary"_s);
        QTest::qWait(200);
        QCOMPARE(rig.engine.cashier.requests(u"UPDATECROSSITEM"_s).size(), writesBefore + 1);
        for (int i = 0; i < 60 && !board.busyKeys().isEmpty(); ++i)
            rig.engine.runFor(2'000);
        QVERIFY(board.busyKeys().isEmpty());
        QCOMPARE(busyChanges.count(), 2);

        // The layout line only when it changes.
        rig.engine.configure([](KdsConfig &c) { c.debugMode = true; });
        const auto logs = LogCapture::attach();
        board.setGridSize(800, 600);
        board.setGridSize(800, 600);
        board.prevPage();
        QCOMPARE(logs->starting(u"[KDS布局] normal 网格区=800x600"_s).size(), 1);
        board.setGridSize(900, 600);
        QCOMPARE(logs->starting(u"[KDS布局] normal "_s).size(), 2);
    }

    // A refused write after the board has gone is logged only; while it is shown, the red notice.
    void failure_afterTheBoardHasGone_isOnlyLogged()
    {
        BoardRig &rig = *m_rig;
        const auto logs = LogCapture::attach();
        bool shown = false;
        rig.actions.setShownCheck([&shown] { return shown; });
        rig.engine.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::refuse(u"已出品"_s));
        rig.run(rig.actions.crossout(lineOf(u"L1"_s, 1), KdsWriteStep::serve));
        QCOMPARE(logs->starting(u"[KDS-操作失败] "_s).size(), 1);
        QVERIFY(rig.dialogs.noticeText().isEmpty());
        shown = true;
        // Past the guard against a double tap, which drops the same write within 700 ms.
        rig.engine.clock.advance(1000);
        rig.run(rig.actions.crossout(lineOf(u"L1"_s, 1), KdsWriteStep::serve));
        QCOMPARE(logs->starting(u"[KDS-操作失败] "_s).size(), 2);
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：已出品"_s);
    }

    // The filter row's chips, the footer pills' tips, the drawer hook and the long presses.
    void boardChrome()
    {
        BoardRig &rig = *m_rig;
        Router router(rig.engine.clock, [] { return true; });
        KdsConnectionNotifier connection(rig.engine.ws, rig.engine.clock);
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = true;
            c.isProduction = true;
            c.isSalesTypeFilter = true;
            c.isDishStatusFilter = false;
        });
        KdsRefreshService refresh(*rig.engine.display, rig.engine.clock);
        KdsNormalBoardController board(BoardSession{{router, rig.dialogs, rig.texts, {}},
                                                    *rig.engine.config,
                                                    rig.engine.state,
                                                    *rig.engine.display,
                                                    *rig.engine.loads,
                                                    *rig.engine.writes,
                                                    connection,
                                                    refresh,
                                                    rig.engine.clock});
        QVERIFY(board.guard());
        QVERIFY(!board.drawer());
        board.openDrawer(); // no drawer: nothing happens
        QVERIFY(board.showTakeoutChips());
        QVERIFY(!board.showDishStatusChips());
        QCOMPARE(board.takeoutChips().size(), 4);
        QCOMPARE(board.takeoutChips()[2].toMap()[u"label"_s], u"外卖"_s);
        board.selectTakeout(2);
        QCOMPARE(rig.engine.s().selectedTakeoutFilter, TakeoutFilter::takeout);
        QVERIFY(board.takeoutChips()[2].toMap()[u"selected"_s].toBool());

        rig.engine.configure([](KdsConfig &c) { c.isDishStatusFilter = true; });
        QVERIFY(board.showDishStatusChips());
        QCOMPARE(board.dishStatusChips().size(), 6);
        // A dish status resets the positions; tapping the chosen one changes nothing.
        rig.engine.state.updateShowItemMode(DisplayItemMode::byOrder);
        const QList<Salesh> one = {Salesh{}};
        rig.engine.state.updateShowData({.showSalesOrderList = Pages<Salesh>{one, one}});
        board.nextPage();
        QCOMPARE(board.pageIndex(), 1);
        board.selectDishStatus(0);
        QCOMPARE(board.pageIndex(), 1);
        board.selectDishStatus(1);
        QCOMPARE(rig.engine.s().selectedDishStatusFilter, DishStatusFilter::overdue);
        QCOMPARE(board.pageIndex(), 0);

        // Without two stages the top bar shows the chips: the board's row has none.
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
        });
        QVERIFY(!board.showTakeoutChips());
        QVERIFY(!board.showDishStatusChips());

        board.showBadgeTip(u"out"_s, u"3"_s);
        QCOMPARE(rig.dialogs.noticeText(), u"待出品数量：3"_s);
        board.showBadgeTip(u"make"_s, u"2"_s);
        QCOMPARE(rig.dialogs.noticeText(), u"待制作数量：2"_s);

        // Long presses open the inspector only in debug mode, with the record and the board's context.
        rig.engine.state.updateShowItemMode(DisplayItemMode::byDish);
        KdsCategoryPages cat;
        cat.category = Category::fromMap(Json{{"name", "热菜"}});
        cat.spuList = Pages<KdsLine>{{KdsLine(lineOf(u"L9"_s, 2))}};
        rig.engine.state.updatePagingCateList({cat});
        QCOMPARE(board.dishCardModel().rowCount(), 1);
        QSignalSpy inspected(&board, &KdsNormalBoardController::inspectorRequested);
        board.dishLongPress(u"L9"_s);
        QCOMPARE(inspected.size(), 0);
        // Outside debug mode: the dish detail dialog of that line.
        QCOMPARE(rig.dialogs.current()->kind(), u"明细详情弹窗"_s);
        QCOMPARE(qobject_cast<KdsSalesDetailController *>(rig.dialogs.current()->controller())->line().id,
                 std::optional<QString>(u"L9"_s));
        rig.dialogs.current()->dismiss();
        rig.engine.configure([](KdsConfig &c) { c.debugMode = true; });
        // The change redisplayed the pages from the state, which holds no L9: the card is planted again.
        rig.engine.state.updatePagingCateList({cat});
        board.dishLongPress(u"L9"_s);
        QCOMPARE(inspected.size(), 1);
        const auto target = inspected.first().first().value<KdsInspectTarget>();
        QCOMPARE(target.kind, u"dish"_s);
        QVERIFY(target.line);
        QCOMPARE(target.line->id, std::optional<QString>(u"L9"_s));
        QCOMPARE(target.viewMode, int(DisplayItemMode::byDish));
        board.dishLongPress(u"unknown"_s);
        QCOMPARE(inspected.size(), 1);
    }

    // The dish detail's serve: at once when one or less remains or the line is weighed, else through the
    // quantity dialog, which shows and serves the very value it holds (2.5 of 2.5, not 2).
    void detailServe_data()
    {
        QTest::addColumn<double>("sold");
        QTest::addColumn<QString>("measureFlag");
        QTest::addColumn<int>("minusPresses");
        QTest::addColumn<QString>("shown"); // the quantity dialog's value and maximum, "" without the dialog
        QTest::addColumn<double>("served");
        QTest::newRow("1 remaining") << 1.0 << u""_s << 0 << u""_s << 1.0;
        QTest::newRow("3 remaining") << 3.0 << u""_s << 0 << u"3 最大: 3"_s << 3.0;
        QTest::newRow("3 remaining, one minus") << 3.0 << u""_s << 1 << u"3 最大: 3"_s << 2.0;
        QTest::newRow("3 remaining, minus stops at 1") << 3.0 << u""_s << 4 << u"3 最大: 3"_s << 1.0;
        QTest::newRow("weighed 2.5") << 2.5 << u"Z"_s << 0 << u""_s << 2.5;
        QTest::newRow("2.5 by the piece") << 2.5 << u""_s << 0 << u"2.5 最大: 2.5"_s << 2.5;
    }
    void detailServe()
    {
        QFETCH(double, sold);
        QFETCH(QString, measureFlag);
        QFETCH(int, minusPresses);
        QFETCH(QString, shown);
        QFETCH(double, served);
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
        });
        SalesDetail line = lineOf(u"L1"_s, sold);
        if (!measureFlag.isEmpty())
            line.measureFlag = measureFlag;
        auto done = rig.start(rig.actions.showDetail(line));
        QCOMPARE(rig.dialogs.current()->kind(), u"明细详情弹窗"_s);
        auto *detail = qobject_cast<KdsSalesDetailController *>(rig.dialogs.current()->controller());
        QVERIFY(detail && detail->showServe());
        detail->serve();
        if (!shown.isEmpty()) {
            QCOMPARE(rig.dialogs.openCount(), 2); // over the detail
            QCOMPARE(rig.dialogs.current()->title(), u"出品数量"_s);
            auto *qty = qobject_cast<KdsQuantityDialogController *>(rig.dialogs.current()->controller());
            QCOMPARE(qty->valueText() + u' ' + qty->maxText(), shown);
            qty->increase(); // already at the maximum
            for (int i = 0; i < minusPresses; ++i)
                qty->decrease();
            qty->confirm();
        }
        QCOMPARE(rig.dialogs.openCount(), 0); // closed before the reply
        rig.finish(done);
        const QList<Json> sent = rig.sent();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first()["salesDetail"][0]["currCrossoutNum"], Json(served));
        QVERIFY(!rig.dialogs.noticeIsError());
    }

    void detailServe_cancelledQuantityKeepsTheDetail_refusalNoticedAfterwards()
    {
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
        });
        auto done = rig.start(rig.actions.showDetail(lineOf(u"L1"_s, 3)));
        auto *detail = qobject_cast<KdsSalesDetailController *>(rig.dialogs.current()->controller());
        detail->serve();
        qobject_cast<KdsQuantityDialogController *>(rig.dialogs.current()->controller())->cancel();
        QCOMPARE(rig.dialogs.openCount(), 1);
        QCOMPARE(rig.dialogs.current()->kind(), u"明细详情弹窗"_s);
        QVERIFY(rig.sent().isEmpty());

        rig.engine.cashier.setReply(u"UPDATECROSSITEM"_s, FakeReply::refuse(u"已结账"_s));
        detail->serve();
        qobject_cast<KdsQuantityDialogController *>(rig.dialogs.current()->controller())->confirm();
        QCOMPARE(rig.dialogs.openCount(), 0);
        rig.finish(done);
        QVERIFY(rig.dialogs.noticeIsError());
        QCOMPARE(rig.dialogs.noticeText(), u"操作失败：已结账"_s);

        // Closed without serving: nothing is sent.
        done = rig.start(rig.actions.showDetail(lineOf(u"L2"_s, 1)));
        qobject_cast<KdsSalesDetailController *>(rig.dialogs.current()->controller())->close();
        rig.finish(done);
        QCOMPARE(rig.sent().size(), 1);
    }

    void detailView_followsTheSwitches()
    {
        BoardRig &rig = *m_rig;
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = true;
            c.noRemark = true;
        });
        SalesDetail line = lineOf(u"L1"_s, 4, 1, 2);
        line.outNum = 1;
        line.remark = u"少辣"_s;
        line.allRemark = u"快点上"_s;
        line.itemAttr = u"{\"辣度\":\"微辣\"}"_s;
        SalesDetail add = dish(u"A1"_s, u"O1"_s, 2);
        add.itemName = u"加蛋"_s;
        line.addList = {add};
        KdsSalesDetailController c(rig.texts, *rig.engine.config, *rig.engine.display, rig.dialogs, line);
        QCOMPARE(c.itemName(), u"菜L1"_s);
        QCOMPARE(c.soldText(), u"x4"_s);
        QStringList chips;
        for (const QVariant &chip : c.chips())
            chips.append(chip.toMap().value(u"label"_s).toString() + u": "_s
                         + chip.toMap().value(u"value"_s).toString());
        QCOMPARE(chips, (QStringList{u"已出品: 1"_s, u"待出品: 1"_s, u"制作中: 2"_s}));
        QVERIFY(!c.showServe()); // make mode
        QCOMPARE(c.remarkText(), QString()); // hidden by the remark switch
        QCOMPARE(c.orderRemarkText(), u"整单备注: 快点上"_s);
        QVERIFY(!c.attrText().isEmpty());
        QCOMPARE(c.addOns(), QStringList{u"加蛋 x2"_s});

        // The switches redraw it; the make mode stays as it was at opening.
        QSignalSpy changed(&c, &KdsSalesDetailController::changed);
        rig.engine.configure([](KdsConfig &cfg) {
            cfg.noRemark = false;
            cfg.isStand = false;
            cfg.isProduction = false;
        });
        QCOMPARE(changed.size(), 1);
        QCOMPARE(c.remarkText(), u"备注: 少辣"_s);
        QVERIFY(!c.showServe());
        QCOMPARE(c.chips().size(), 3);
    }

    void areaBar()
    {
        BoardRig &rig = *m_rig;
        Router router(rig.engine.clock, [] { return true; });
        KdsConnectionNotifier connection(rig.engine.ws, rig.engine.clock);
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = false;
        });
        KdsRefreshService refresh(*rig.engine.display, rig.engine.clock);
        KdsNormalBoardController board(BoardSession{{router, rig.dialogs, rig.texts, {}},
                                                    *rig.engine.config,
                                                    rig.engine.state,
                                                    *rig.engine.display,
                                                    *rig.engine.loads,
                                                    *rig.engine.writes,
                                                    connection,
                                                    refresh,
                                                    rig.engine.clock});
        rig.engine.state.updateShowItemMode(DisplayItemMode::byTable);
        const auto table = [](const QString &id, const QString &area, double out) {
            SalesTable t;
            t.salesId = id;
            t.showTableName = id;
            if (!area.isNull())
                t.areaName = area;
            t.outNum = out;
            return t;
        };
        rig.engine.state.updateShowData(
            {.showSalesTableList = Pages<SalesTable>{{table(u"T1"_s, u"B区"_s, 2), table(u"T2"_s, u"A区"_s, 1)},
                                                     {table(u"T3"_s, QString(), 4), table(u"T4"_s, u"B区"_s, 1)}}});
        QCOMPARE(board.areaChips().size(), 3);
        QCOMPARE(board.areaChips()[0].toMap()[u"countText"_s], u"8"_s); // tables without an area count in all
        QCOMPARE(board.areaChips()[1].toMap()[u"label"_s], u"A区"_s);
        QCOMPARE(board.areaChips()[2].toMap()[u"countText"_s], u"3"_s);
        board.selectArea(2);
        // Only the current page is narrowed.
        QCOMPARE(board.groupCardModel().rowCount(), 1);
        QCOMPARE(board.totalPages(), 2);
        // Switching the view keeps the area.
        board.setViewMode(int(DisplayItemMode::byOrder));
        board.setViewMode(int(DisplayItemMode::byTable));
        rig.engine.state.updateShowData(
            {.showSalesTableList = Pages<SalesTable>{{table(u"T1"_s, u"B区"_s, 2), table(u"T2"_s, u"A区"_s, 1)}}});
        QCOMPARE(board.areaIndex(), 2);
        QCOMPARE(board.groupCardModel().rowCount(), 1);
    }
};

KDS_TEST_CLASS(BoardActionsTest)
#include "board_actions_test.moc"
