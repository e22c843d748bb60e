// The sales load read straight from its text, row by row, against the same load parsed whole: the records, the
// failures and the envelope's message text must be the same; and a compressed reply past a bound is still refused.
#include "../../bench/peak_orders.h"
#include "link/kds_ws_service.h"
#include "link/streamed_load.h"
#include "link_rig.h"
#include "test_registry.h"

#include <QTest>
#include <iterator>
#include <sstream>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The message text an envelope reads when its data is `data`.
std::optional<QString> messageTextWith(Json data)
{
    return KdsWsMessage::headOf(Json{{"swapType", 1}, {"data", std::move(data)}}).msg;
}

QString describeRows(const auto &rows)
{
    if (!rows)
        return u"none"_s;
    if (!rows->ok())
        return u"error "_s + QString::fromStdString(*rows->error());
    return QString::number(rows->get().size());
}

QString describe(const SalesLoad &l)
{
    return u"%1 | %2 | %3/%4/%5/%6 | %7 %8 %9 %10"_s.arg(l.dataKeys.join(u','), l.contentKeys.join(u','))
        .arg(l.sentHeads)
        .arg(l.sentTables)
        .arg(l.sentLines)
        .arg(l.sentStaff)
        .arg(describeRows(l.tables), describeRows(l.lines), describeRows(l.heads), describeRows(l.printers));
}

WsMessage packedLoadReply(const QString &id, const std::string &data)
{
    Json frame{{"bizType", "LOADDATA"},
               {"EVENT", "LOADDATA"},
               {"swapType", 1},
               {"uniqueSwapId", id},
               {"msgType", "MobileKds"},
               {"success", true},
               {"data", gzipCompress(QString::fromStdString(data))}};
    return WsMessage::fromJson(std::move(frame));
}

} // namespace

class StreamedLoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsTheTree_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("read"); // what both paths read
        QTest::newRow("lists under content")
            << R"({"content":{"pos_salesh":[{"id":"O1"}],"pos_salesTable":[{"id":"T1","salesId":"O1"}],
                  "pos_salesdetail":[{"id":"L1"},{"id":"L2"}],"pos_staff":[{},{}],"pos_printer":[{"id":"P1"}]}})"
            << "content | pos_salesh,pos_salesTable,pos_salesdetail,pos_staff,pos_printer | 1/1/2/2 | 1 2 1 1";
        QTest::newRow("empty lists") << R"({"pos_salesh":[],"pos_salesdetail":[],"pos_salesTable":[]})"
                                     << "pos_salesh,pos_salesdetail,pos_salesTable | "
                                        "pos_salesh,pos_salesdetail,pos_salesTable | 0/0/0/-1 | 0 0 0 none";
        QTest::newRow("missing and null keys")
            << R"({"pos_salesh":null,"other":{"pos_salesdetail":[{"id":"x"}]}})"
            << "pos_salesh,other | pos_salesh,other | -1/-1/-1/-1 | none none none none";
        QTest::newRow("content that is not a map") << R"({"content":[1,2],"pos_salesdetail":[{"id":"L1"}]})"
                                                   << "content,pos_salesdetail | content,pos_salesdetail | "
                                                      "-1/-1/1/-1 | none 1 none none";
        QTest::newRow("nested modifiers")
            << R"({"content":{"pos_salesdetail":[{"id":"L1","modifiers":[{"name":"加辣","items":[{"id":1,"price":1.5e0}]}],
                  "extra":{"a":{"b":[null,true,-3,18446744073709551615]}}},{"id":"L2","remark":"少盐"}]}})"
            << "content | pos_salesdetail | -1/-1/2/-1 | none 2 none none";
        QTest::newRow("a key sent twice: the second wins in the first's place")
            << R"({"pos_salesdetail":[{"id":"L1"}],"pos_salesh":[{"id":"O1"}],"pos_salesdetail":[{"id":"L2"},{"id":"L3"}]})"
            << "pos_salesdetail,pos_salesh | pos_salesdetail,pos_salesh | 1/-1/2/-1 | none 2 1 none";
        QTest::newRow("content sent twice, the second not a map")
            << R"({"content":{"pos_salesdetail":[{"id":"L1"}]},"content":5,"pos_salesh":[{"id":"O1"}]})"
            << "content,pos_salesh | content,pos_salesh | 1/-1/-1/-1 | none none 1 none";
        QTest::newRow("a list that is not a list") << R"({"pos_salesdetail":{"id":"L1"},"pos_salesh":"x"})"
                                                   << R"(pos_salesdetail,pos_salesh | pos_salesdetail,pos_salesh | )"
                                                      R"(-1/-1/-1/-1 | none error "pos_salesdetail" is not a list )"
                                                      R"(error "pos_salesh" is not a list none)";
        QTest::newRow("a row that is not a map after one that does not read")
            << R"({"pos_salesdetail":[{"id":"L1","isDelete":"x"},7,{"id":"L3"}]})"
            << R"(pos_salesdetail | pos_salesdetail | -1/-1/3/-1 | none error "pos_salesdetail" holds a row that is )"
               R"(not a map none none)";
        QTest::newRow("a row that does not read") << R"({"pos_salesdetail":[{"id":"L1"},{"id":"L2","isDelete":"x"}]})"
                                                  << "";
        QTest::newRow("message texts under content") << R"({"content":{"msg":"  今日数据  ","pos_salesh":[]}})"
                                                     << "content | msg,pos_salesh | 0/-1/-1/-1 | none none 0 none";
        QTest::newRow("message text in a nested content")
            << R"({"msg":"","content":{"content":{"message":{"errorMessage":"深处"}},"pos_salesh":[]}})"
            << "msg,content | content,pos_salesh | 0/-1/-1/-1 | none none 0 none";
        QTest::newRow("data that is a list") << R"([{"pos_salesh":[]}])"
                                             << " |  | -1/-1/-1/-1 | none none none none";
        QTest::newRow("data that is a text") << R"("加载完成")"
                                             << " |  | -1/-1/-1/-1 | none none none none";
    }
    void sameAsTheTree()
    {
        QFETCH(QString, data);
        QFETCH(QString, read);
        const std::string text = data.toStdString();
        const Json tree = Json::parse(text);
        const SalesLoad whole = decodeSalesLoad(tree);
        const std::optional<StreamedSalesLoad> streamed = decodeSalesLoadText(text);
        QVERIFY(streamed);
        if (!read.isEmpty())
            QCOMPARE(describe(whole), read);
        QCOMPARE(describe(streamed->load), describe(whole));
        QVERIFY(streamed->load == whole);
        QCOMPARE(messageTextWith(streamed->messageTexts), messageTextWith(tree));
        // Read as a stream (a compressed reply as it is inflated): the same.
        std::istringstream stream(text);
        const std::optional<StreamedSalesLoad> fromStream = decodeSalesLoadText(stream);
        QVERIFY(fromStream);
        QVERIFY(fromStream->load == whole);
        QCOMPARE(messageTextWith(fromStream->messageTexts), messageTextWith(tree));
    }

    // Text that is not JSON, or nests past the parser's bound, is left to the tree path (which refuses it).
    void notJson()
    {
        QVERIFY(!decodeSalesLoadText(R"({"pos_salesh":[{"id":"O1"},]})"));
        QVERIFY(!decodeSalesLoadText(R"({"pos_salesh":[{"id":"O1"}])"));
        QVERIFY(!decodeSalesLoadText(R"({"pos_salesh":[1e999]})"));
        QVERIFY(!decodeSalesLoadText(std::string(70, '[') + std::string(70, ']')));
        // A stream is not measured before it is read: the reader itself stops past the parser's depth.
        for (const std::string &text :
             {std::string(R"({"pos_salesh":[{"id":"O1"},]})"), std::string(R"({"pos_salesh":[{"id":"O1"}])"),
              R"({"pos_salesdetail":[)" + std::string(70, '[') + std::string(71, ']') + "}"}) {
            std::istringstream stream(text);
            QVERIFY(!decodeSalesLoadText(stream));
        }
        const std::string deepest = R"({"pos_printer":)" + std::string(63, '[') + std::string(63, ']') + "}";
        std::istringstream stream(deepest);
        QVERIFY(decodeSalesLoadText(stream));
    }

    // The largest real load, every field of a line, an order and a table filled: the same records either way.
    void peakDayIsTheSame()
    {
        const Json day = kdsbench::peakDay(QDateTime::fromString(u"2026-12-14T20:00:00"_s, Qt::ISODate));
        const std::string text = merrow::jsonDump(Json{{"content", day}}).toStdString();
        const SalesLoad whole = decodeSalesLoad(Json::parse(text));
        const std::optional<StreamedSalesLoad> streamed = decodeSalesLoadText(text);
        QVERIFY(streamed);
        QCOMPARE(streamed->load.lines->get().size(), 9164);
        QCOMPARE(streamed->load.heads->get().size(), 3052);
        QVERIFY(streamed->load == whole);
    }

    // Through the link's reading of a compressed reply: the load is read from its text into the same body, and one
    // past a bound is refused before any of it is read, whichever reader waits for it.
    void compressedReply()
    {
        const std::string data =
            R"({"content":{"pos_salesh":[{"id":"O1"},{"id":"O2"}],"pos_salesdetail":[{"id":"L1"},{"id":"L2"},{"id":"L3"}]}})";
        QHash<QString, CashierReplyReader> inFlight;
        inFlight.insert(u"7"_s, cashierReplyReader(decodeSalesLoad));
        QVERIFY(inFlight[u"7"_s].readText);
        FrameLimits limits;
        limits.listEntries = 3;

        WsMessage message = packedLoadReply(u"7"_s, data);
        readCashierPayload(message, true, limits, inFlight);
        QVERIFY(!message.data.contains("data"));
        QVERIFY(message.typed.has_value());
        // The tree path of the same frame, for the body to compare with.
        WsMessage parsed = packedLoadReply(u"7"_s, data);
        inflateCashierPayload(parsed, limits);
        QCOMPARE(describe(decodeSalesLoad(parsed.data["data"])), describe(decodeSalesLoad(Json::parse(data))));

        limits.listEntries = 2; // the dish lines are one past it
        inFlight[u"7"_s].textLimits = limits;
        WsMessage past = packedLoadReply(u"7"_s, data);
        try {
            readCashierPayload(past, true, limits, inFlight);
            QFAIL("not refused");
        } catch (const WsFrameOverLimits &e) {
            QCOMPARE(e.text(), u"compressed data: a list holds more than 2 entries"_s);
        }
        QVERIFY(!past.typed.has_value());

        // Nested past the parser's depth: refused as such, not left to the tree path.
        WsMessage deep = packedLoadReply(
            u"7"_s, R"({"content":{"pos_printer":)" + std::string(70, '[') + std::string(70, ']') + "}}");
        try {
            readCashierPayload(deep, true, FrameLimits(), inFlight);
            QFAIL("not refused");
        } catch (const WsFrameOverLimits &) {
            QFAIL("refused as past a bound");
        } catch (const WsDecodeError &e) {
            QCOMPARE(e.text(), u"compressed data nests deeper than 64 levels"_s);
        }
        QVERIFY(!deep.typed.has_value());
    }

    // An uncompressed reply read from the frame's text (the rest of the frame parsed apart): the body of the tree path,
    // the envelope without the data; any frame that is no such reply, or does not read so, is left to the tree path.
    void uncompressedReplyFromItsText_data()
    {
        const std::string data =
            R"({"content":{"pos_salesh":[{"id":"O1"},{"id":"O2"}],"pos_salesdetail":[{"id":"L1"},{"id":"L2"}]}})";
        const std::string head = R"("bizType":"LOADDATA","uniqueSwapId":"7","success":true,"msgType":"MobileKds")";
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QByteArray>("readData"); // the data the body is that of
        auto row = [](const char *name, const std::string &frame, bool read, const std::string &readData = {}) {
            QTest::newRow(name) << QByteArray::fromStdString(frame) << read << QByteArray::fromStdString(readData);
        };
        row("data last", "{" + head + R"(,"data":)" + data + "}", true, data);
        row("data first, blanks around", R"({ "data" :  )" + data + "\n ,\t" + head + " }", true, data);
        row("data given twice: the last", "{" + head + R"(,"data":{"content":{}},"data":)" + data + "}", true, data);
        row("no command waits for it",
            R"({"bizType":"LOADDATA","uniqueSwapId":"8","success":true,"data":)" + data + "}", false);
        row("a refused reply", R"({"bizType":"LOADDATA","uniqueSwapId":"7","success":false,"data":)" + data + "}",
            false);
        row("data that does not read", "{" + head + R"(,"data":{"content":{"pos_salesh":[{"id":"O1"},]}}})", false);
        row("no data", "{" + head + "}", false);
    }
    void uncompressedReplyFromItsText()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, read);
        QFETCH(QByteArray, readData);
        // The load's reader, as the link has it, telling what text it was given.
        CashierReplyReader reader = cashierReplyReader(decodeSalesLoad);
        std::string given;
        reader.readText = [&given, real = reader.readText](std::istream &text) {
            given.assign(std::istreambuf_iterator<char>(text), {});
            std::istringstream again(given);
            return real(again);
        };
        QHash<QString, CashierReplyReader> inFlight;
        inFlight.insert(u"7"_s, reader);
        std::optional<WsMessage> message = readCashierFrameText(frame.toStdString(), inFlight);
        QCOMPARE(message.has_value(), read);
        if (!read)
            return;
        QCOMPARE(QByteArray::fromStdString(given), readData);
        QVERIFY(message->typed.has_value());
        QVERIFY(!message->data.contains("data"));
        QCOMPARE(message->uniqueSwapId, u"7"_s);
        QCOMPARE(message->data["bizType"], "LOADDATA");
    }

    // The largest real load as a cashier older than V0.01.100 sends it, uncompressed, through the whole link: read from
    // the frame's text, its body is the tree's, record for record.
    void uncompressedPeakDay()
    {
        const Json day = kdsbench::peakDay(QDateTime::fromString(u"2026-12-14T20:00:00"_s, Qt::ISODate));
        kdstest::LinkRig rig;
        QVERIFY(rig.connectService());
        rig.cashier.setReply(u"LOADDATA"_s, kdstest::FakeReply::ok(day));
        const CashierReply<SalesLoad> read = kdstest::awaitTask(rig.service.loadSalesData());
        QVERIFY(read.envelope.success);
        QVERIFY(read.body);
        QCOMPARE(read.body->lines->get().size(), 9164);
        QVERIFY(*read.body == decodeSalesLoad(Json{{"content", day}}));
    }

    // The largest real load as a cashier of V0.01.100 sends it, through the whole link: read as it is inflated,
    // its body is the tree's, record for record.
    void compressedPeakDay()
    {
        const Json day = kdsbench::peakDay(QDateTime::fromString(u"2026-12-14T20:00:00"_s, Qt::ISODate));
        kdstest::LinkRig rig;
        rig.cashierVersion = u"V0.01.100"_s;
        QVERIFY(rig.connectService());
        kdstest::FakeReply reply = kdstest::FakeReply::ok(day);
        reply.compression = kdstest::FakeReply::Compression::latin1;
        rig.cashier.setReply(u"LOADDATA"_s, reply);
        const CashierReply<SalesLoad> read = kdstest::awaitTask(rig.service.loadSalesData());
        QVERIFY(read.envelope.success);
        QVERIFY(read.body);
        QCOMPARE(read.body->lines->get().size(), 9164);
        QVERIFY(*read.body == decodeSalesLoad(Json{{"content", day}}));
    }

    // A long real day, 10,000 orders with 30,000 dish lines, every field filled, passes every bound of the streamed
    // load (the whole of it is read as the peak day above is); parsed into a tree it would be past them.
    void longDay_passesTheStreamedBounds()
    {
        const Json day =
            kdsbench::peakDay(QDateTime::fromString(u"2026-12-14T20:00:00"_s, Qt::ISODate), 10'000, 30'000);
        QCOMPARE(day["pos_salesdetail"].size(), 30'000u);
        QCOMPARE(day["pos_salesh"].size(), 10'000u);
        const std::string text = merrow::jsonDump(Json{{"content", day}}).toStdString();
        QVERIFY(!frameOverLimits(text, kStreamedLoadLimits));
        QVERIFY(frameOverLimits(text, FrameLimits()));
    }
};

KDS_TEST_CLASS(StreamedLoadTest)
#include "streamed_load_test.moc"
