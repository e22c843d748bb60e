// The fake restaurant as the demo runs it: the cooks' writes stay in its books (a display that logs in again
// sees them), and each push reaches only the displays that act on it.
#include "fake_cashier/fake_restaurant.h"
#include "manual_clock.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using kdstest::FakeCashier;
using kdstest::FakeFrame;
using kdstest::FakeRestaurant;

namespace {

// One write as the display sends it, made from the line as the cashier last answered it.
struct Write
{
    const char *bizType;
    // Called only when the write is sent, so a later write in a row is built on the line as the
    // earlier ones left it.
    std::function<Json(const Json &line)> content;
};

// currCrossoutNum is the amount of this one write, not a total. Without making, productionNum goes
// out as the line already holds it.
Json lineWith(Json line, double served, std::optional<double> making = std::nullopt)
{
    line["currCrossoutNum"] = served;
    if (making)
        line["productionNum"] = *making;
    return line;
}

Write make(double qty)
{
    return {"UPDATECROSSITEM", [qty](const Json &l) { return Json{{"salesDetail", {lineWith(l, 0, qty)}}}; }};
}
Write serve(double qty)
{
    return {"UPDATECROSSITEM", [qty](const Json &l) { return Json{{"salesDetail", {lineWith(l, qty)}}}; }};
}
// The amount leaves making as it is served, hence the minus: with 2 in making, serving 1 sends
// currCrossoutNum 1 and productionNum -1, and the books end at 1 making, 1 served.
Write serveFromMaking(double qty)
{
    return {"UPDATECROSSITEM", [qty](const Json &l) { return Json{{"salesDetail", {lineWith(l, qty, -qty)}}}; }};
}
// Undo kinds: 1 served back to the queue, 2 making back to the queue (0: all of it), 3 served back into making.
Write undo(int process, double qty = 0)
{
    return {"RESUMECROSSITEM", [process, qty](const Json &l) {
                const double served = process == 2 ? qty : l.value("crossoutNum", 0.0);
                Json line = process == 3 ? lineWith(l, served, -served) : lineWith(l, served);
                return Json{{"salesDetail", {line}}, {"optProcess", process}};
            }};
}
Write giveBack(double qty)
{
    // Names the line by its ids alone, unlike the writes that send the whole line back.
    return {"RETURNDETAIL", [qty](const Json &l) {
                return Json{{"salesId", l["salesId"]}, {"salesDetailId", l["id"]}, {"returnQty", qty}};
            }};
}
Write call()
{
    return {"PLAYCALLNO", [](const Json &l) { return Json{{"callNo", "1"}, {"detail", l}}; }};
}
Write clearTable()
{
    return {"CANCELTABLE", [](const Json &l) { return Json{{"salesId", l["salesId"]}}; }};
}

FakeFrame frame(const QString &bizType, const Json &content)
{
    FakeFrame f;
    f.bizType = bizType;
    f.content = content;
    f.query = u"sysModel=KDS"_s;
    return f;
}

// The open lines a display gets when it logs in again.
Json loadedLines(FakeRestaurant &restaurant)
{
    // Asks the restaurant directly, with no socket or listening cashier between, so the answer is
    // there at once. Since it is a fresh load each time, it shows what the books hold now.
    const kdstest::FakeReply reply = restaurant.reply(
        frame(u"LOADDATA"_s, Json::array({"pos_salesTable", "pos_salesdetail", "pos_salesh", "pos_staff"})));
    return reply.content["pos_salesdetail"];
}

// Returns a copy, so callers may pass a temporary list and keep the line. Nothing comes back when
// the id is absent, which is how the tests see that an order is gone.
std::optional<Json> lineOf(const Json &lines, const char *id)
{
    for (const Json &l : lines)
        if (l["id"] == id)
            return l;
    return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(QList<Write>)

class FakeRestaurantTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Line D2 of the first order: 2 dishes, none made, served or returned.
    void writes_showInTheNextLoad_data()
    {
        QTest::addColumn<QList<Write>>("writes");
        QTest::addColumn<double>("making");
        QTest::addColumn<double>("served");
        QTest::addColumn<double>("returned");
        QTest::newRow("make") << QList<Write>{make(2)} << 2.0 << 0.0 << 0.0;
        QTest::newRow("serve from the queue") << QList<Write>{serve(1)} << 0.0 << 1.0 << 0.0;
        QTest::newRow("make, then serve one") << QList<Write>{make(2), serveFromMaking(1)} << 1.0 << 1.0 << 0.0;
        QTest::newRow("serve, undo to the queue") << QList<Write>{serve(2), undo(1)} << 0.0 << 0.0 << 0.0;
        QTest::newRow("serve, undo into making") << QList<Write>{serve(2), undo(3)} << 2.0 << 0.0 << 0.0;
        // Here qty counts: 2 in making less 1 put back leaves 1, while the 0 in the next row puts
        // back both.
        QTest::newRow("make, one back to the queue") << QList<Write>{make(2), undo(2, 1)} << 1.0 << 0.0 << 0.0;
        QTest::newRow("make, all back to the queue") << QList<Write>{make(2), undo(2)} << 0.0 << 0.0 << 0.0;
        QTest::newRow("return one") << QList<Write>{giveBack(1)} << 0.0 << 0.0 << 1.0;
        // The line has 2 dishes. The first return takes 1 and leaves 1 open, so of the 5 asked for
        // next only 1 is taken, and the total stops at 2.
        QTest::newRow("return more than is open") << QList<Write>{giveBack(1), giveBack(5)} << 0.0 << 0.0 << 2.0;
    }
    void writes_showInTheNextLoad()
    {
        QFETCH(QList<Write>, writes);
        kdstest::ManualClock clock;
        FakeRestaurant restaurant(clock);
        for (const Write &w : writes) {
            // Loaded anew for each write: undo, for one, reads the served amount from the line,
            // and the line as it was before the first write would give it 0.
            const Json held = *lineOf(loadedLines(restaurant), "D2");
            const kdstest::FakeReply reply = restaurant.reply(frame(QString::fromLatin1(w.bizType), w.content(held)));
            QVERIFY(reply.kind == kdstest::FakeReply::Kind::success);
            // The display merges the answered line: it is the line as the books now hold it.
            QCOMPARE(lineOf(reply.content["pos_salesdetail"], "D2"), lineOf(loadedLines(restaurant), "D2"));
        }
        const std::optional<Json> line = lineOf(loadedLines(restaurant), "D2");
        QVERIFY(line);
        // The default of -1 is never an expected value, so a missing field fails instead of
        // passing for 0.
        QTEST(line->value("productionNum", -1.0), "making");
        QTEST(line->value("crossoutNum", -1.0), "served");
        QTEST(line->value("returnQty", -1.0), "returned");
        // What was ordered stays at 2 even when dishes are returned; returns are counted in a
        // field of their own.
        QCOMPARE(line->value("salesQty", 0.0), 2.0);
        // The order's other line is untouched.
        QCOMPARE(lineOf(loadedLines(restaurant), "D1")->value("productionNum", -1.0), 0.0);
    }

    void callAndClear_showInTheNextLoad()
    {
        kdstest::ManualClock clock;
        FakeRestaurant restaurant(clock);
        const Json d2 = *lineOf(loadedLines(restaurant), "D2");
        restaurant.reply(frame(u"PLAYCALLNO"_s, call().content(d2)));
        QCOMPARE(lineOf(loadedLines(restaurant), "D2")->value("isCalledDish", std::string()), std::string("1"));

        // The line was taken before the call, which does no harm: clearing reads only its salesId.
        // It concerns the whole order, so D1 must go along with D2.
        const kdstest::FakeReply cleared = restaurant.reply(frame(u"CANCELTABLE"_s, clearTable().content(d2)));
        // The display drops the answered lines; a later load no longer has the order.
        QCOMPARE(cleared.content["pos_salesdetail"].size(), 2u);
        for (const Json &l : cleared.content["pos_salesdetail"])
            QCOMPARE(l.value("isDelete", 0), 1);
        QVERIFY(!lineOf(loadedLines(restaurant), "D1"));
        QVERIFY(!lineOf(loadedLines(restaurant), "D2"));
        QVERIFY(lineOf(loadedLines(restaurant), "D3")); // the next order stays
        const Json sales = restaurant.salesData();
        // The two tables name the order differently, one by id and the other by salesId. A field
        // that a row lacks reads as an empty string, so one condition serves both.
        for (const char *table : {"pos_salesh", "pos_salesTable"})
            for (const Json &row : sales[table])
                QVERIFY(row.value("id", std::string()) != "O1" && row.value("salesId", std::string()) != "O1");
    }

    // The goods carry what the sold-out list and the dish settings read (names, codes, categories, the
    // cashier's all-dishes category first), and the sold-out list is kept: loaded, saved, deleted, searched.
    void soldOutList_andGoods_asTheScreensReadThem()
    {
        kdstest::ManualClock clock;
        FakeRestaurant restaurant(clock);
        const Json base = restaurant.reply(frame(u"LOADDATA"_s, Json("*"))).content;
        QCOMPARE(base["pos_category"][0]["id"].get<QString>(), u"999999"_s);
        QCOMPARE(base["pos_item_sku"].size(), 10u);
        // Reads the rows afresh on each call, so the checks after a save or a delete see its
        // effect. An unknown id gives null.
        const auto goods = [&restaurant](const char *spuId) {
            for (const Json &row : restaurant.goodsRows())
                if (row["spuId"] == spuId)
                    return row;
            return Json();
        };
        for (const Json &row : base["pos_item_sku"])
            for (const char *key : {"spuId", "itemId", "itemName", "itemCode", "cateId", "cateName"})
                QVERIFY2(!row[key].get<QString>().isEmpty(), key);
        // S04 is on the sold-out list with 0 left, and status 2 goes with that. S09, with 5 left,
        // gets it further down once its number is saved as 0, and S04 falls to 0 when it leaves
        // the list.
        QCOMPARE(goods("S04")["soldoutStatus"].get<int>(), 2);

        // One "name number" text per entry, in the order of the answer, so the comparisons below
        // check the order as well.
        const auto loaded = [&restaurant] {
            QStringList rows;
            for (const Json &row : restaurant.reply(frame(u"LOADSELECTOUT"_s, Json{{"isNumPerDay", "0"}})).content)
                rows.append(u"%1 %2"_s.arg(row["itemName"].get<QString>()).arg(row["currentNum"].get<int>()));
            return rows;
        };
        QCOMPARE(loaded(), (QStringList{u"回锅肉 0"_s, u"酸梅汤 5"_s}));
        const auto entry = [](const char *spuId, const char *name, int num) {
            return Json{{"spuId", spuId}, {"itemName", name}, {"currentNum", num}, {"isNumPerDay", "0"}};
        };
        restaurant.reply(
            frame(u"SAVESELECTOUT"_s, Json{{"content", {entry("S01", "宫保鸡丁", 3), entry("S09", "酸梅汤", 0)}}}));
        // S09 was listed already, so it keeps its place and only its number changes from 5 to 0.
        // S01 is new and goes to the end.
        QCOMPARE(loaded(), (QStringList{u"回锅肉 0"_s, u"酸梅汤 0"_s, u"宫保鸡丁 3"_s}));
        QCOMPARE(goods("S09")["soldoutStatus"].get<int>(), 2);
        QCOMPARE(goods("S01")["currentNum"].get<int>(), 3);
        restaurant.reply(frame(u"DELECTSELECTOUT"_s, Json{{"content", {{{"spuId", "S04"}, {"itemName", "回锅肉"}}}}}));
        QCOMPARE(loaded(), (QStringList{u"酸梅汤 0"_s, u"宫保鸡丁 3"_s}));
        QCOMPARE(goods("S04")["soldoutStatus"].get<int>(), 0);

        const auto found = [&restaurant](const char *key) {
            QStringList names;
            for (const Json &row : restaurant.reply(frame(u"SEARCHSELECTOUT"_s, Json{{"key", key}})).content)
                names.append(row["itemName"].get<QString>());
            return names;
        };
        // Neither this key nor the next occurs in the names it finds, so the search must look at
        // more than the name. The last key is the beginning of a name.
        QCOMPARE(found("凉菜"), (QStringList{u"拍黄瓜"_s, u"凉拌木耳"_s}));
        QCOMPARE(found("zs02"), QStringList{u"炸酱面"_s});
        QCOMPARE(found("麻婆"), QStringList{u"麻婆豆腐"_s});
        QVERIFY(restaurant.reply(frame(u"UPDATESYSSETTING"_s, Json::object())).kind
                == kdstest::FakeReply::Kind::success);
    }

    // Each display connects with its mode; the demo's three pushes go out once each.
    void pushes_reachOnlyTheModesThatTakeThem()
    {
        kdstest::ManualClock clock;
        FakeCashier cashier(clock);
        FakeRestaurant restaurant(clock);
        restaurant.install(cashier);
        QVERIFY(cashier.listen());
        const QStringList modes = {u"KDS"_s, u"TV"_s, u"TN"_s, u"KQD"_s, u"KSM"_s, u"KDM"_s};
        QHash<QString, QStringList> received; // mode -> "bizType/msgType" of each frame
        // Declared after received, so the sockets are destroyed first and no handler can write to
        // a hash that is gone.
        std::vector<std::unique_ptr<QWebSocket>> displays;
        for (const QString &mode : modes) {
            auto socket = std::make_unique<QWebSocket>();
            QSignalSpy connected(socket.get(), &QWebSocket::connected);
            connect(socket.get(), &QWebSocket::textMessageReceived, this, [&received, mode](const QString &text) {
                const Json f = merrow::jsonParse(text).value_or(Json());
                received[mode].append(merrow::qs(f.value("bizType", std::string())) + u'/'
                                      + merrow::qs(f.value("msgType", std::string())));
            });
            // The mode fills both places marked %2, so each display gives the same value as
            // sysModel and sysModelKey.
            socket->open(QUrl(u"ws://127.0.0.1:%1/?sysModel=%2&sysModelKey=%2"_s.arg(cashier.port()).arg(mode)));
            QVERIFY(connected.wait(5000));
            displays.push_back(std::move(socket));
        }
        // The sync comes before the clearing, so that frames sent on connecting do not arrive
        // later and get counted among the pushes.
        QVERIFY(cashier.sync());
        received.clear(); // what a kiosk gets as it connects is not one of these pushes

        restaurant.pushNewOrder(cashier);
        QVERIFY(restaurant.pushQueueCall(cashier, 2));
        // Moves the manual clock one order interval on before the pickup call is asked for,
        // without any real waiting.
        clock.advance(kdstest::FakeRestaurantPickup::orderEveryMs);
        QVERIFY(restaurant.pushPickupCall(cashier));
        // The lists are compared only after this: an empty one proves nothing while frames may
        // still be on their way.
        QVERIFY(cashier.sync());

        QCOMPARE(received.value(u"KDS"_s), QStringList{u"PUSHSALESUPDATE/MobileKds"_s});
        // Whole lists are compared, so a push that came twice, or the update ahead of the call,
        // would fail too.
        const QStringList queue = {u"UPDATEQUEUECALLNO/MobileKqd"_s, u"UPDATEQUEUE/MobileKqd"_s};
        QCOMPARE(received.value(u"TV"_s), queue);
        QCOMPARE(received.value(u"TN"_s), queue);
        // The pickup board hears its own calls only, never a table queue's number.
        QCOMPARE(received.value(u"KQD"_s), QStringList{u"PUSHSALESUPDATE/MobileKqd"_s});
        // A mode that received nothing has no entry in the hash, and value() then gives an empty
        // list.
        QCOMPARE(received.value(u"KSM"_s), QStringList());
        QCOMPARE(received.value(u"KDM"_s), QStringList());
    }
};

KDS_TEST_CLASS(FakeRestaurantTest)
#include "fake_restaurant_test.moc"
