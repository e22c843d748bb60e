// A frame read with a sales push's order lists straight into records, against the same frame parsed whole and read
// as the link reads a parsed frame: the typed push, the envelope and the rest of the frame must be the same, and any
// frame the text path does not read as the tree path would is left to the tree path.
#include "link/cashier_messages.h"
#include "link/kds_ws_service.h"
#include "link/streamed_push.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

const QHash<QString, CashierReplyReader> kNothingInFlight;

// The frame as the link reads it without the text path: parsed whole, then read by the frame step.
WsMessage treeRead(const std::string &text, const QHash<QString, CashierReplyReader> &inFlight = kNothingInFlight)
{
    WsMessage message = WsMessage::fromJson(Json::parse(text));
    readCashierFrame(message, inFlight);
    return message;
}

const CashierPush *pushOf(const WsMessage &message)
{
    const auto *push = std::any_cast<std::shared_ptr<const CashierPush>>(&message.typed);
    return push ? push->get() : nullptr;
}

std::string frameWith(const std::string &data, const std::string &head = R"("bizType":"PUSHSALESUPDATE","swapType":2)")
{
    return "{" + head + R"(,"msgType":"MobileKds","EVENT":"PUSHSALESUPDATE","uniqueSwapId":"p-1","data":)" + data + "}";
}

} // namespace

class StreamedPushTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsTheTree_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("how"); // "records": its lists read apart; "tree": read whole; "left": nothing
        auto row = [](const char *name, const std::string &frame, const char *how) {
            QTest::newRow(name) << QByteArray::fromStdString(frame) << QString::fromLatin1(how);
        };
        const std::string line =
            R"({"id":"L1","salesId":"O1","itemName":"宫保鸡丁","salesQty":2,"salesPrice":18.5,"crossoutNum":0,)"
            R"("isDelete":0,"timeout":"15","mealNo":12,"remark":null,"unitName":"份","lastUpdateTime":"2026-12-18 09:00:00"})";
        row("an order of two lines",
            frameWith(
                R"({"content":{"pos_salesTable":[{"id":"T1","salesId":"O1","tableName":"A01","virtualId":2,"status":1}],)"
                R"("pos_salesh":[{"id":"O1","salesNo":"NO1","itemQty":"3","personNum":2.7,"salesAmt":"12.5"}],)"
                R"("pos_salesdetail":[)"
                + line + R"(,{"id":"L2","salesId":"O1","salesQty":"1.5"}]}})"),
            "records");
        row("keys in another order in each row, keys the records do not read, nested values",
            frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1","extra":{"a":[1,{"b":null}]},"itemCode":"X"},)"
                      R"({"itemCode":"Y","id":"L2","addList":[{"id":"A1","itemName":"加辣"}],"packNum":"3"},)"
                      R"({"id":"L3","id":"L3b","salesQty":true,"outMinutes":"2.9","urgeCount":"4"}]}})"),
            "records");
        row("texts sent as numbers, texts and escapes",
            frameWith(
                R"({"content":{"pos_salesdetail":[{"id":7,"salesId":1e3,"itemName":"\u5bab\u0022\\\/\n\ud83c\udf5c",)"
                R"("remark":"","tableName":true,"serialNum":18446744073709551615,"mealNo":-4}]}})"),
            "records");
        row("the content's other parts, read from the tree",
            frameWith(R"({"msg":" 推送 ","content":{"pos_salesdetail":[{"id":"L1"}],"callInfo":{"queueNo":"A3"},)"
                      R"("pos_digital_menu":[{"id":"M1","status":1}],"pos_salesH":[{"id":"H1"},5],)"
                      R"("pos_queueOrder":[{"id":"Q1","queueName":"小桌"}],"pos_queueOrderDetail":[]}})"),
            "records");
        row("empty lists and a null one",
            frameWith(R"({"content":{"pos_salesTable":[],"pos_salesh":null,"pos_salesdetail":[]}})"), "records");
        row("data before the envelope",
            R"({"data":{"content":{"pos_salesdetail":[{"id":"L1"}]}},"bizType":"PUSHSALESUPDATE","swapType":2,)"
            R"("createTime":"2026-12-18 09:00:00"})",
            "records");
        row("lists in data itself, no content",
            frameWith(R"({"pos_salesdetail":[{"id":"L1"}],"pos_salesh":[{"id":"O1"}]})"), "tree");
        row("another push",
            frameWith(R"({"content":{"data":{"printer":"on"}}})", R"("bizType":"UPDATESYSSETTING","swapType":2)"),
            "tree");
        row("a heartbeat", R"({"bizType":"HEARTBEAT","swapType":1,"success":true})", "tree");
        row("a row that does not read",
            frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"},{"id":"L2","isDelete":"x"}]}})"), "left");
        row("a row that is not a map", frameWith(R"({"content":{"pos_salesh":[{"id":"O1"},7]}})"), "left");
        row("a list that is not a list", frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"}],"pos_salesh":"x"}})"),
            "left");
        row("a list sent twice", frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"}],"pos_salesdetail":[]}})"),
            "left");
        row("content sent twice", frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"}]},"content":{}})"), "left");
        row("the tables sent in their other list",
            frameWith(R"({"content":{"pos_salesTable":[],"optSalesTable":[{"id":"T1"}],"pos_salesdetail":[]}})"),
            "left");
        row("lists in a frame that is no push",
            frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"}]}})",
                      R"("bizType":"PUSHSALESUPDATE","swapType":1)"),
            "left");
        row("an envelope that does not read",
            frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"}]}})",
                      R"("bizType":"PUSHSALESUPDATE","swapType":"2")"),
            "left");
    }
    void sameAsTheTree()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, how);
        const std::string text = frame.toStdString();
        const std::optional<WsMessage> read = readFrameWithPushText(text);
        QCOMPARE(read.has_value(), how != u"left"_s);
        std::optional<WsMessage> tree;
        try {
            tree = treeRead(text);
        } catch (const WsDecodeError &) {
            QCOMPARE(how, u"left"_s); // the tree path refuses it, and tells why
            return;
        }
        if (how == u"left"_s)
            return;
        const CashierPush *push = pushOf(*read);
        QCOMPARE(push != nullptr, how == u"records"_s);
        if (push) {
            const CashierPush *whole = pushOf(*tree);
            QVERIFY(whole);
            QVERIFY(push->sales && whole->sales);
            QVERIFY(push->sales->sales.ok());
            QCOMPARE(push->sales->sales.get().lines.size(), whole->sales->sales.get().lines.size());
            QVERIFY(*push == *whole);
            QCOMPARE(read->data, tree->data); // the envelope without the data
        } else {
            QCOMPARE(read->data, Json::parse(text)); // the frame as the parser builds it
        }
        QCOMPARE(read->uniqueSwapId, tree->uniqueSwapId);
        QCOMPARE(read->isBroadcast, tree->isBroadcast);
        QCOMPARE(read->event, tree->event);
    }

    // As the frame step runs it: a frame the text path leaves is read the usual way, so either way the push the link
    // hands on is the tree path's, failures included.
    void theFrameStepReadsEveryPushAsBefore()
    {
        const std::string unreadable =
            frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"},{"id":"L2","isDelete":"x"}]}})");
        QVERIFY(!readCashierFrameText(unreadable, kNothingInFlight));
        const WsMessage tree = treeRead(unreadable);
        const CashierPush *failed = pushOf(tree);
        QVERIFY(failed && failed->sales);
        QVERIFY(!failed->sales->sales.ok());
        QVERIFY(QString::fromStdString(*failed->sales->sales.error()).contains(u"isDelete"_s));

        const std::string good = frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1","salesQty":2}]}})");
        const std::optional<WsMessage> read = readCashierFrameText(good, kNothingInFlight);
        QVERIFY(read && pushOf(*read));
        QCOMPARE(pushOf(*read)->sales->sentLines, 1);
        QCOMPARE(pushOf(*read)->sales->sales.get().lines.front()->salesQty, 2.0);
    }

    // A frame whose id names a command in flight is that command's reply, even when it says it is a push.
    void aCommandsReplyIsNoPush()
    {
        QHash<QString, CashierReplyReader> inFlight;
        inFlight.insert(u"p-1"_s, CashierReplyReader());
        const std::string frame = frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"}]}})");
        const std::optional<WsMessage> read = readCashierFrameText(frame, inFlight);
        QVERIFY(!read || !pushOf(*read));
        QVERIFY(!pushOf(treeRead(frame, inFlight)));
    }

    // Text that is not JSON, or nests past the parser's bound, is left to the tree path (which refuses it).
    void notJson()
    {
        QVERIFY(!readFrameWithPushText(frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"},]}})")));
        QVERIFY(!readFrameWithPushText(frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1"}]})")));
        QVERIFY(!readFrameWithPushText(R"([{"bizType":"PUSHSALESUPDATE"}])"));
        const std::string deep = std::string(62, '[') + std::string(62, ']');
        QVERIFY(
            !readFrameWithPushText(frameWith(R"({"content":{"pos_salesdetail":[{"id":"L1","extra":)" + deep + "}]}}")));
        QVERIFY(!readFrameWithPushText(R"({"a":)" + std::string(70, '[') + std::string(70, ']') + "}"));
    }
};

KDS_TEST_CLASS(StreamedPushTest)
#include "streamed_push_test.moc"
