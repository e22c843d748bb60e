// The customer boards' data (queue board, pickup board, dish monitor, menu board) and their holders.
#include "engine/boards/kds_customer_boards.h"
#include "engine_rig.h"
#include "orders_turn.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Queue ids run from 1, so row q belongs to the tickets whose queueId is "Q" plus the same q.
Json queueRows(int count)
{
    Json rows = Json::array();
    for (int q = 1; q <= count; ++q)
        rows.push_back(
            Json{{"id", u"Q%1"_s.arg(q)}, {"queueName", u"队%1"_s.arg(q)}, {"queueNum", "A"}, {"beginNo", "1"}});
    return rows;
}

Json ticket(const QString &queue, const QString &number, qint64 callNum, const QString &updated = QString())
{
    return Json{{"queueId", queue}, {"queueNo", number}, {"callNum", callNum}, {"lastUpdateTime", updated}};
}

} // namespace

// Each test that needs engine state builds its own rig or notifiers, so replies and board state do
// not carry over from one test to the next.
class CustomerBoardsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Thirteen queues with waiting tickets: pages of 6, 6 and 1; a queue with only called tickets is out.
    void queueData()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        Json tickets = Json::array();
        for (int q = 1; q <= 13; ++q)
            tickets.push_back(ticket(u"Q%1"_s.arg(q), u"A%1"_s.arg(q), 0));
        // B1 is called twice, at 09:10 and 09:20, with B2 between them at 09:15. The board is
        // expected to list B1 once, ahead of B2.
        tickets.push_back(ticket(u"Q14"_s, u"B1"_s, 1, u"2026-12-14 09:10:00"_s));
        tickets.push_back(ticket(u"Q14"_s, u"B1"_s, 2, u"2026-12-14 09:20:00"_s));
        tickets.push_back(ticket(u"Q14"_s, u"B2"_s, 1, u"2026-12-14 09:15:00"_s));
        // With callNum 1, Z would join the called numbers; the delete mark keeps it out, so the
        // expected list holds B1 and B2 alone.
        tickets.push_back(Json{{"queueId", "Q1"}, {"queueNo", "Z"}, {"callNum", 1}, {"isDelete", 1}});
        tickets.push_back(Json(7)); // not a map: skipped
        rig.cashier.setReply(u"LOADDATA"_s,
                             FakeReply::ok(Json{{"pos_queueOrder", queueRows(14)}, {"pos_queueOrderDetail", tickets}}));
        kdstest::awaitTask(rig.loads->getQueueData());
        const KqdState &k = rig.kqd.state();
        // Q1 to Q13 fill 6 + 6 + 1 places. The reply also has a row for Q14, which would make the
        // last page 2 long if it were let in.
        QCOMPARE(k.showQueueOrderList.size(), 3);
        QCOMPARE(k.showQueueOrderList[0].size(), 6);
        QCOMPARE(k.showQueueOrderList[2].size(), 1);
        QCOMPARE(k.showQueueOrderList[0][0].queueName, u"队1"_s);
        QCOMPARE(k.callNumberList, (QList<CalledNumber>{{u"B1"_s, u""_s}, {u"B2"_s, u""_s}}));
        QCOMPARE(rig.cashier.lastRequest()->content, Json::array({"pos_queueOrder"}));

        // A refused reply keeps what the board shows.
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::refuse(u"忙"_s));
        kdstest::awaitTask(rig.loads->getQueueData());
        QCOMPARE(rig.kqd.state().showQueueOrderList.size(), 3);
    }

    void pickupLists_data()
    {
        QTest::addColumn<Json>("head");
        QTest::addColumn<QList<bool>>("inLists"); // queue, making, ready
        // Without an optStatus the order is in the queue list. In the rows below, status 1 means
        // making and status 2 ready, and a positive tmp quantity puts the order into a second list
        // as well.
        QTest::newRow("queue by status") << Json{{"id", "1"}} << QList<bool>{true, false, false};
        QTest::newRow("making and ready")
            << Json{{"id", "1"}, {"optStatus", 1}, {"tmpCrossoutQty", 2.0}} << QList<bool>{false, true, true};
        QTest::newRow("ready and making")
            << Json{{"id", "1"}, {"optStatus", 2}, {"tmpProductionQty", 1.0}} << QList<bool>{false, true, true};
        // Status 3 overrides the quantity: the same 2.0 that put the order into ready at status 1
        // has no effect here.
        QTest::newRow("picked up is not ready")
            << Json{{"id", "1"}, {"optStatus", 3}, {"tmpCrossoutQty", 2.0}} << QList<bool>{false, false, false};
        QTest::newRow("queue quantity") << Json{{"id", "1"}, {"optStatus", 1}, {"tmpQueueQty", 1.0}}
                                        << QList<bool>{true, true, false};
    }
    void pickupLists()
    {
        QFETCH(Json, head);
        QFETCH(QList<bool>, inLists);
        const KqdDisplayLists lists = kqdDisplayListsOf({Salesh::fromMap(head)});
        // One head goes in, so a list that is not empty must hold that head. The flags follow the
        // column's order: product is the making list, crossout the ready list.
        QCOMPARE((QList<bool>{!lists.queue.isEmpty(), !lists.product.isEmpty(), !lists.crossout.isEmpty()}), inLists);
    }

    void pickupLoad()
    {
        EngineRig rig;
        QVERIFY(rig.connectLink());
        rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::kqd; });
        // P2 is the later order but comes first in the reply, so a load that kept the reply's
        // order would fail the check on P1 below.
        Json late = headMap(u"P2"_s, u"2026-12-14 09:05:00"_s);
        late["personNum"] = 3;
        rig.cashier.setReply(
            u"LOADDATA"_s,
            FakeReply::ok(Json{{"pos_salesh", Json::array({late, headMap(u"P1"_s)})},
                               {"pos_digital_menu", Json::array({{{"id", 5}}})},
                               {"pos_queueOrder",
                                Json::array({{{"id", "P1"}, {"optStatus", 2}}, {{"id", "P3"}, {"optStatus", 0}}})}}));
        kdstest::awaitTask(rig.loads->getKqdSales());
        const KqdState &k = rig.kqd.state();
        QCOMPARE(rig.cashier.lastRequest()->content, Json::array({"pos_salesh", "pos_storeparam"}));
        // P1 and P2 come from the sales table; P3 exists only as a queue row and is added. P1 is
        // in both, stays one entry and takes status 2 from its queue row.
        QCOMPARE(k.kqdSalesh.size(), 3);
        QCOMPARE(*k.kqdSalesh[0].id, u"P1"_s); // sorted by creation time, then the queue stage appended
        QCOMPARE(k.kqdSalesh[0].optStatus, 2);
        QCOMPARE(k.kqdCrossout.size(), 1);
        QCOMPARE(k.kqdList.size(), 3);
        QCOMPARE(k.callNumberList.size(), 2); // P1 and P2 have serial numbers; P3 none
        QCOMPARE(k.callNumberList[1], (CalledNumber{u"SP2"_s, u"3"_s}));
        // The saved menu id names none of the menus: the first becomes current and is saved.
        QCOMPARE(rig.kdm.state().currentId, u"5"_s);
        rig.settle();
        QCOMPARE(rig.config->state().kdmCurrentId, u"5"_s);
    }

    // D 15, S 5, T 5: 15 minutes level 0, 16 level 1, 21 level 3, 26 level 4. With S and T 1 the early
    // warning (within 3 minutes of D+S+T) already shows at 14 minutes, before D, and gives way to level 1
    // once D is passed; with larger steps it never shows before D.
    void monitorLevels_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("s");
        QTest::addColumn<qint64>("level");
        QTest::newRow("15") << qint64(15) << qint64(5) << qint64(0);
        QTest::newRow("16") << qint64(16) << qint64(5) << qint64(1);
        // Past D + S = 20 but not past D + S + T = 25. A limit counts once it is passed, not when
        // it is reached: 15 above is still level 0.
        QTest::newRow("21") << qint64(21) << qint64(5) << qint64(3);
        QTest::newRow("26") << qint64(26) << qint64(5) << qint64(4);
        QTest::newRow("0, steps 5") << qint64(0) << qint64(5) << qint64(0);
        QTest::newRow("13 far, steps 1") << qint64(13) << qint64(1) << qint64(0);
        // D + S + T is 17, and 17 - 14 = 3 is just inside the warning; the row before has 17 - 13
        // = 4 and stays at level 0.
        QTest::newRow("14 close, before D") << qint64(14) << qint64(1) << qint64(2);
        QTest::newRow("15 close, at D") << qint64(15) << qint64(1) << qint64(2);
        QTest::newRow("16 past D") << qint64(16) << qint64(1) << qint64(1);
        QTest::newRow("17 past D+S") << qint64(17) << qint64(1) << qint64(3);
        QTest::newRow("18 past D+S+T") << qint64(18) << qint64(1) << qint64(4);
        QTest::newRow("0 with no steps") << qint64(0) << qint64(0) << qint64(0);
        // With S and T 0 the three limits fall together at 15. Here 15 - 12 = 3 gives the warning,
        // while 16 passes all three at once and goes straight to level 4.
        QTest::newRow("12 with no steps") << qint64(12) << qint64(0) << qint64(2);
        QTest::newRow("16 with no steps") << qint64(16) << qint64(0) << qint64(4);
    }
    void monitorLevels()
    {
        QFETCH(qint64, minutes);
        QFETCH(qint64, s);
        QFETCH(qint64, level);
        QCOMPARE(ksmLevel(minutes, 15, s, s), level);
        // A D of 0 switches the level off, whatever the minutes and steps of the row.
        QCOMPARE(ksmLevel(minutes, 0, s, s), 0);
    }

    void monitorRows()
    {
        EngineRig rig;
        rig.configure([](KdsConfig &c) { c.dwCategoryIsshowMap = uR"({"C9":1,"C8":0})"_s; });
        auto line = [&rig](const char *id, double minutes, auto edit) {
            SalesDetail d = dish(QString::fromLatin1(id), u"O1"_s, 2);
            d.itemId = u"I1"_s;
            d.spuId = u"S1"_s;
            // The time is written with milliseconds, 23 characters, so that the last check can see
            // it cut to 19, down to the second.
            d.createdTime = rig.clock.now().addSecs(qint64(-minutes * 60)).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
            edit(d);
            return d;
        };
        const auto same = [](SalesDetail &) {};
        kdstest::inOrdersTurn(rig.state, [&] {
            // Four of the seven lines must drop out: the hidden category, the waiting dish, the
            // add-on, and the served one with 2 of 2 crossed out. "old" has 1 of 2 crossed out and
            // stays with 1 left.
            rig.state.updateSalesDetailList(toLines({
                line("young", 1, same),
                line("old", 31, [](SalesDetail &d) { d.crossoutNum = 1; }),
                line("hiddenCat", 5, [](SalesDetail &d) { d.cateId = u"C9"_s; }),
                line("shownCat", 5, [](SalesDetail &d) { d.cateId = u"C8"_s; }),
                line("waiting", 5, [](SalesDetail &d) { d.isWaitingDish = u"Y"_s; }),
                line("addOn", 5, [](SalesDetail &d) { d.relatedType = u"A"_s; }),
                line("served", 5, [](SalesDetail &d) { d.crossoutNum = 2; }),
            }));
        });
        Json head = headMap(u"O1"_s);
        head["rushNum"] = 2;
        kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSaleshList({Shared<Salesh>(Salesh::fromMap(head))}); });
        // Rows find their unit name by spuId and their printer name by itemId, so S1 and I1 must
        // match the ids set in line().
        rig.state.updateComSpuList({ItemSpu{u"S1"_s, u"碗"_s}});
        rig.state.updateKdsDeviceItems({KdsDeviceItem{u"I1"_s, std::nullopt, u"热菜档口"_s}});
        rig.display->getKsmList();
        const QList<SalesDetail> &rows = rig.ksm.state().kdhList;
        QStringList ids;
        for (const SalesDetail &r : rows)
            ids.append(*r.id);
        QCOMPARE(ids, (QStringList{u"old"_s, u"shownCat"_s, u"young"_s}));
        QCOMPARE(rows[0].outNum, 1.0);
        QCOMPARE(rows[0].outMinutes, 31);
        QCOMPARE(rows[0].outTimeFlag, 4);
        QCOMPARE(rows[0].ktPrinterName, u"热菜档口"_s);
        QCOMPARE(rows[0].unitName, u"碗"_s);
        QCOMPARE(rows[0].urgeCount, 2);
        QCOMPARE(rows[0].createdTime->size(), 19);
    }

    void menuItems_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<qint64>("interval");
        // Halves round up: 12.5 gives 13, and 2.5 in the last row gives 3. A 5 in the rows below
        // is the fallback.
        QTest::newRow("brace text 12.5") << Json{{"settings", R"({"time": 12.5})"}} << qint64(13);
        QTest::newRow("words with 8") << Json{{"settings", "every 8 seconds"}} << qint64(8);
        // Plain text is searched for a number and the minus is not part of it; in JSON text the
        // same -3 counts as negative and gives way to 5.
        QTest::newRow("minus in plain text") << Json{{"settings", "-3"}} << qint64(3);
        QTest::newRow("brace negative") << Json{{"settings", R"({"time": -3})"}} << qint64(5);
        QTest::newRow("empty text") << Json{{"settings", ""}} << qint64(5);
        QTest::newRow("map integer 0") << Json{{"settings", {{"time", 0}}}} << qint64(5);
        // An integer 0 falls back to 5, but 0.4 is accepted as a time and then rounds to 0.
        QTest::newRow("map real 0.4") << Json{{"settings", {{"time", 0.4}}}} << qint64(0);
        QTest::newRow("map text") << Json{{"settings", {{"time", "10"}}}} << qint64(5);
        QTest::newRow("brace without time") << Json{{"settings", R"({"speed": 3})"}} << qint64(5);
        QTest::newRow("map 2.5") << Json{{"settings", {{"time", 2.5}}}} << qint64(3);
    }
    void menuItems()
    {
        QFETCH(Json, row);
        QFETCH(qint64, interval);
        QCOMPARE(KdmMenuItem::fromMap(row).intervalSeconds, interval);
    }

    void menuItem_fields()
    {
        const KdmMenuItem item =
            KdmMenuItem::fromMap(Json{{"urls", Json::array({" ", "", nullptr, "http://a/1.png"})}});
        // The empty text is dropped, a blank one is kept, and a null entry becomes the text
        // "null". A missing id turns into "null" the same way.
        QCOMPARE(item.urls, (QStringList{u" "_s, u"null"_s, u"http://a/1.png"_s}));
        QCOMPARE(item.menuMode, u"SP"_s);
        QCOMPARE(item.menuName, u""_s);
        QCOMPARE(item.id, u"null"_s);
        QVERIFY(KdmMenuItem::fromMap(Json{{"urls", "http://a"}}).urls.isEmpty());
    }

    void holders()
    {
        KqdStateNotifier kqd;
        QSignalSpy changed(&kqd, &KqdStateNotifier::changed);
        // The same number is called twice on purpose. The nonce goes up and changed is emitted
        // both times, so a listener can tell a repeated call from no call.
        kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", "A1"}}));
        kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", "A1"}}));
        QCOMPARE(kqd.state().callEventNonce, 2);
        QCOMPARE(changed.count(), 2);
        kqd.updateCallNumberList({});
        QCOMPARE(changed.count(), 2); // nothing changed
        kqd.reset();
        QCOMPARE(kqd.state().callEventNonce, 0);
        QVERIFY(!kqd.state().lastCall);

        KdmStateNotifier kdm;
        QVERIFY(!kdm.state().currentItem());
        KdmMenuItem a, b;
        a.id = u"a"_s;
        b.id = u"b"_s;
        kdm.updateHisKdm({a, b});
        QCOMPARE(kdm.state().currentItem()->id, u"a"_s);
        kdm.selectCurrent(u"b"_s);
        kdm.selectCurrent(std::nullopt);
        QCOMPARE(kdm.state().currentItem()->id, u"b"_s);
        // An unknown id is stored as it is, and currentItem() falls back to the first item. The
        // stored id even survives the emptied list below.
        kdm.selectCurrent(u"gone"_s);
        QCOMPARE(kdm.state().currentItem()->id, u"a"_s);
        kdm.updateHisKdm({});
        QCOMPARE(kdm.state().currentId, u"gone"_s);
        QVERIFY(!kdm.state().currentItem());

        KsmStateNotifier ksm;
        ksm.updateKdhList({dish(u"1"_s)});
        ksm.reset();
        QVERIFY(ksm.state().kdhList.isEmpty());
    }
};

KDS_TEST_CLASS(CustomerBoardsTest)
#include "customer_boards_test.moc"
