/*
 * Checks the readers and writers of an order line, an order and a table. Lenient fields turn odd
 * input into a value or into nothing, while strict ones throw TypeError and end the whole read.
 * For a line, toMap gives the shorter map for sending out and toFullMap the one that survives a
 * round trip, so tests that look at left-out fields go through toFullMap. The helpers compare text
 * storage by address, which shows whether ownTexts has really separated a copy from its source.
 */
#include "records/map_read.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>
#include <algorithm>

using kds::SalesDetail;
using namespace Qt::StringLiterals;
using kds::Salesh;
using kds::SalesTable;

namespace {
// Walks to the end and keeps the last key seen; an empty map gives an empty string. The result is
// meaningful because Json keeps its keys in the order they were written.
std::string lastKey(const Json &map)
{
    std::string key;
    for (auto it = map.begin(); it != map.end(); ++it)
        key = it.key();
    return key;
}

Json fullDetailMap()
{
    // Mixes the forms a field may arrive in: salesPrice, urgeCount and packNum are numbers sent as
    // text, salesQty is an integer for a real field, parentId is null and relatedType is empty.
    // Number fields all have a value, which salesDetail_eachFieldFromItsOwnKey needs to tell their
    // kind. Parsing anew on each call lets a test change its map freely.
    return Json::parse(R"({
        "id":"d1","salesId":"s1","spuId":"p1","skuId":"k1","cateId":"10","cateId2":"","itemName":"宫保鸡丁",
        "itemCode":"001","pyCode":"GBJD","salesQty":2,"salesPrice":"18.5","salesAmt":37.0,"retailPrice":18.5,
        "returnQty":0,"crossoutNum":1,"tmpCrossoutNum":0,"productionNum":1,"outNum":0,"currCrossoutNum":0,
        "measureFlag":"N","salesNo":"A001","tableName":"A1","showTableName":"A1","mealNo":"12","showMealNo":"12",
        "printSerial":"7","showSerial":"7","areaName":"大厅","remark":"少辣","allRemark":"少辣","serialNum":"7",
        "lastUpdateBy":"u","lastUpdateTime":"2026-12-14 10:00:00","createdTime":"2026-12-14 09:55:00",
        "createdBy":"u","isDelete":0,"parentId":null,"relatedType":"","imageUrl":"","orgSalesFlag":"0",
        "timeout":15,"outMinutes":5,"outTimeFlag":1,"isWaitingDish":"N","isCalledDish":"0","calledDishTime":"",
        "itemType":"1","spuCode":"P1","itemId":"i1","status":"0","orderType":"T","tableId":"t1",
        "addList":[{"id":"a1","itemName":"加饭","salesQty":1}],"tmpAddText":"加饭","retreatReason":"",
        "categoryName":"热菜","categoryCode":"RC","itemAttr":"中份","unitName":"份","ktPrinterName":"热菜打印机",
        "urgeCount":"1","specs1":"大","channel":"MT","campaignType":"2","isNeedMealBox":"2","packNum":"3"})");
}
// Where each non-empty text of a line (and of its add-on lines) keeps its characters.
QList<const QChar *> textData(const SalesDetail &d)
{
    // QString copies share their characters until one is changed, so equal addresses mean shared
    // storage. The field list calls KDS_TEST_TEXT for its fields and the kind picks the macro to
    // use; a new kind in the list needs its own macro here or this will not compile. Empty texts
    // are skipped because unrelated empty strings can point to the same static storage.
    QList<const QChar *> out;
#define KDS_TEST_TEXT(kind, name, written) KDS_TEST_TEXT_##kind(name)
#define KDS_TEST_TEXT_Text(name)                                                                                       \
    if (d.name && !d.name->isEmpty())                                                                                  \
        out.append(d.name->constData());
// Number kinds hold no characters and expand to nothing.
#define KDS_TEST_TEXT_Real(name)
#define KDS_TEST_TEXT_StrictInt(name)
#define KDS_TEST_TEXT_MinutesOpt(name)
#define KDS_TEST_TEXT_Minutes0(name)
#define KDS_TEST_TEXT_IntOpt(name)
#define KDS_TEST_TEXT_PackNum(name)
// Add-on lines are lines themselves, so the function calls itself for them and their texts join
// the same list.
#define KDS_TEST_TEXT_AddList(name)                                                                                    \
    for (const SalesDetail &entry : d.name)                                                                            \
        out += textData(entry);
    KDS_SALES_DETAIL_FIELDS(KDS_TEST_TEXT)
    return out;
}

QList<const QChar *> textData(const SalesTable &t)
{
    // The braces copy the strings, but such copies share their characters with t, so the addresses
    // stay valid for as long as t keeps its texts unchanged. Two loops are needed because some
    // fields are optional and others plain strings.
    QList<const QChar *> out;
    for (const std::optional<QString> &text :
         {t.id, t.salesId, t.tableId, t.tableCode, t.storeId, t.areaId, t.areaName, t.createdTime, t.lastUpdateTime})
        if (text && !text->isEmpty())
            out.append(text->constData());
    for (const QString &text : {t.tableName, t.virtualId, t.showTableName})
        if (!text.isEmpty())
            out.append(text.constData());
    return out;
}

bool sharesAny(const QList<const QChar *> &a, const QList<const QChar *> &b)
{
    // Compares the pointers, not the characters: equal texts stored apart do not count as shared.
    return std::any_of(a.cbegin(), a.cend(), [&b](const QChar *p) { return b.contains(p); });
}

} // namespace

// Most slots build a record from a small JSON map and look at the fields or at the map written
// back.
class OrderRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void salesDetail_lenientFields_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // JSON of the read value; null = nothing
        QTest::newRow("qty text") << R"({"salesQty":"2.5"})"
                                  << "salesQty"
                                  << "2.5";
        // A quantity falls back to 0.0 on garbage or absence, whereas urgeCount and timeout below
        // become nothing.
        QTest::newRow("qty garbage") << R"({"salesQty":"abc"})"
                                     << "salesQty"
                                     << "0.0";
        QTest::newRow("qty integer") << R"({"salesQty":3})"
                                     << "salesQty"
                                     << "3.0";
        QTest::newRow("qty absent") << R"({})"
                                    << "salesQty"
                                    << "0.0";
        // A count sent as the text of a real loses its fraction, 2.9 giving 2, just as the plain
        // real 3.7 gives 3.
        QTest::newRow("urge real text") << R"({"urgeCount":"2.9"})"
                                        << "urgeCount"
                                        << "2";
        QTest::newRow("urge empty") << R"({"urgeCount":""})"
                                    << "urgeCount"
                                    << "null";
        QTest::newRow("urge real") << R"({"urgeCount":3.7})"
                                   << "urgeCount"
                                   << "3";
        QTest::newRow("pack text") << R"({"packNum":"3"})"
                                   << "packNum"
                                   << "3";
        // packNum is narrower than urgeCount: the text 3 is read, but a real gives nothing even
        // when it is whole.
        QTest::newRow("pack whole real") << R"({"packNum":3.0})"
                                         << "packNum"
                                         << "null";
        QTest::newRow("delete int") << R"({"isDelete":0})"
                                    << "isDelete"
                                    << "0";
        // Surrounding spaces are dropped before the number is read and then cut to 12.
        QTest::newRow("timeout trimmed decimal") << R"({"timeout":" 12.9 "})"
                                                 << "timeout"
                                                 << "12";
        QTest::newRow("timeout garbage") << R"({"timeout":"x"})"
                                         << "timeout"
                                         << "null";
        // Both are minutes, but a missing outMinutes is 0 while an unreadable timeout is nothing.
        QTest::newRow("outMinutes absent") << R"({})"
                                           << "outMinutes"
                                           << "0";
        QTest::newRow("number as text") << R"({"itemName":12})"
                                        << "itemName"
                                        << R"("12")";
        QTest::newRow("text absent") << R"({})"
                                     << "itemName"
                                     << "null";
    }
    void salesDetail_lenientFields()
    {
        QFETCH(QString, map);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The full map is needed here since toMap leaves packNum out. Json treats 3 and 3.0 as
        // equal, so whether a field is written as a real or an integer is checked in
        // salesDetail_toMapKeysAndKinds instead.
        const Json written = SalesDetail::fromMap(Json::parse(map.toStdString())).toFullMap();
        QCOMPARE(written.at(field.toStdString()), Json::parse(expected.toStdString()));
    }

    // Numbers written as text: an optional sign, ASCII digits, for a real a decimal point and an exponent, space
    // around; anything else, or an integer past 64 bits, is no number.
    void textNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("integer"); // the integer read, "-" for none
        QTest::addColumn<QString>("real"); // the real read, "-" for none
        const QString none = QStringLiteral("-");
        QTest::newRow("empty") << QString() << none << none;
        QTest::newRow("spaces") << QStringLiteral("  ") << none << none;
        QTest::newRow("signs alone") << QStringLiteral("+") << none << none;
        QTest::newRow("digits") << QStringLiteral("007") << QStringLiteral("7") << QStringLiteral("7");
        QTest::newRow("plus, spaced") << QStringLiteral(" +12 ") << QStringLiteral("12") << QStringLiteral("12");
        QTest::newRow("minus") << QStringLiteral("-3") << QStringLiteral("-3") << QStringLiteral("-3");
        QTest::newRow("two signs") << QStringLiteral("+-3") << none << none;
        // Digits on one side of the point are enough for a real, so this and -.5 pass while a lone
        // point fails. Neither is an integer, even though 1. has a whole value.
        QTest::newRow("point at the end") << QStringLiteral("1.") << none << QStringLiteral("1");
        QTest::newRow("point first") << QStringLiteral("-.5") << none << QStringLiteral("-0.5");
        QTest::newRow("point alone") << QStringLiteral(".") << none << none;
        QTest::newRow("two points") << QStringLiteral("1..2") << none << none;
        QTest::newRow("exponent") << QStringLiteral("1.5E+2") << none << QStringLiteral("150");
        QTest::newRow("exponent without digits") << QStringLiteral("1e") << none << none;
        QTest::newRow("exponent alone") << QStringLiteral("e5") << none << none;
        QTest::newRow("trailing letter") << QStringLiteral("12a") << none << none;
        QTest::newRow("inner space") << QStringLiteral("1 2") << none << none;
        QTest::newRow("hex") << QStringLiteral("0x10") << none << none;
        QTest::newRow("words") << QStringLiteral("inf") << none << none;
        // These count as digits in Unicode, so a check by character class rather than by the ASCII
        // range would let them through.
        QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << none << none;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << none << none;
        // One above the largest qint64, so there is no integer, and it is not saturated as a JSON
        // number would be. The real still holds it, shown with the six significant digits
        // QString::number gives by default.
        QTest::newRow("past 64 bits") << QStringLiteral("9223372036854775808") << none << QStringLiteral("9.22337e+18");
        // The lowest qint64 has no positive counterpart, so reading the digits first and negating
        // afterwards would overflow.
        QTest::newRow("64 bits") << QStringLiteral("-9223372036854775808") << QStringLiteral("-9223372036854775808")
                                 << QStringLiteral("-9.22337e+18");
    }
    void textNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, integer);
        QFETCH(QString, real);
        const std::optional<qint64> i = kds::lenient::parseInt(text);
        // A lone minus stands for nothing read; no number is printed that way, so it cannot be
        // mistaken for a result.
        QCOMPARE(i ? QString::number(*i) : QStringLiteral("-"), integer);
        const std::optional<double> r = kds::lenient::parseReal(text);
        QCOMPARE(r ? QString::number(*r) : QStringLiteral("-"), real);
    }

    void salesDetail_strictFieldsFailTheRead_data()
    {
        QTest::addColumn<QString>("map");
        // isDelete takes integers alone: the text 0 fails here although the same text would do for
        // a lenient count.
        QTest::newRow("isDelete text") << R"({"isDelete":"0"})";
        QTest::newRow("isDelete real") << R"({"isDelete":0.5})";
        QTest::newRow("addList not a list") << R"({"addList":{"id":"a"}})";
        QTest::newRow("addList element not a map") << R"({"addList":[1]})";
        // The failure of an add-on line passes up through the outer read, so one bad entry costs
        // the whole line rather than being skipped.
        QTest::newRow("nested strict failure") << R"({"addList":[{"isDelete":"1"}]})";
    }
    void salesDetail_strictFieldsFailTheRead()
    {
        QFETCH(QString, map);
        QVERIFY_THROWS_EXCEPTION(kds::TypeError, SalesDetail::fromMap(Json::parse(map.toStdString())));
    }

    void salesDetail_toMapKeysAndKinds()
    {
        const SalesDetail d = SalesDetail::fromMap(fullDetailMap());
        const Json m = d.toMap();
        // A field added to or taken out of the send-out map changes this count and has to be
        // matched here.
        QCOMPARE(m.size(), size_t(59));
        for (const char *left :
             {"addList", "tmpAddText", "specs1", "channel", "campaignType", "isNeedMealBox", "packNum"})
            QVERIFY2(!m.contains(left), left);
        // Wire order is kept; quantities are reals, counts integers.
        QCOMPARE(m.begin().key(), std::string("id"));
        QCOMPARE(lastKey(m), std::string("urgeCount"));
        // The source map has the integer 2 for salesQty and texts for salesPrice and urgeCount;
        // the kind written follows the field, not the form that came in.
        QVERIFY(m.at("salesQty").is_number_float());
        QVERIFY(m.at("salesPrice").is_number_float());
        QCOMPARE(m.at("salesPrice").get<double>(), 18.5);
        QVERIFY(m.at("timeout").is_number_integer());
        QVERIFY(m.at("urgeCount").is_number_integer());
        QCOMPARE(m.at("urgeCount").get<int>(), 1);
        // A field without a value is written as null, so its key is still present.
        QVERIFY(m.at("parentId").is_null());

        // Reading the send-out map back leaves the seven keys it does not carry as nothing.
        const SalesDetail back = SalesDetail::fromMap(m);
        // Absent keys and null both read as nothing for these optional fields, and a missing
        // addList gives an empty list rather than an error.
        QVERIFY(!back.specs1 && !back.channel && !back.packNum);
        QVERIFY(back.addList.empty());
    }

    void salesDetail_roundTrip()
    {
        const SalesDetail d = SalesDetail::fromMap(fullDetailMap());
        QCOMPARE(d.addList.size(), size_t(1));
        QCOMPARE(d.addList.front().itemName, QString("加饭"));
        QCOMPARE(d.packNum, std::optional<qint64>(3));
        // Comparing records rather than maps leaves the source's texts for numbers out of it: they
        // became numbers in the first read.
        QCOMPARE(SalesDetail::fromMap(d.toFullMap()), d);
        // A default line writes nulls and zeros, which must read back as the same nothing and the
        // same defaults.
        QCOMPARE(SalesDetail::fromMap(SalesDetail().toFullMap()), SalesDetail());
    }

    // A line's values are found in one walk over its map: each field is read from its own key whatever the keys'
    // order, with keys the line does not know among them.
    void salesDetail_eachFieldFromItsOwnKey()
    {
        // Used as a guide to the kind of value each key takes. A number field that is null here
        // would be treated as text below, so the source map has to fill them all.
        const Json kinds = SalesDetail::fromMap(fullDetailMap()).toFullMap();
        Json sent = Json::object();
        int n = 0;
        // Going backwards gives the sent map the reverse of the written order, and n makes the
        // numbers differ, so a value taken from a neighbouring key is noticed. At n = 4 a real
        // field gets 4.5 and an integer field 4.
        for (auto it = kinds.rbegin(); it != kinds.rend(); ++it, ++n) {
            const std::string &key = it.key();
            sent["x-" + key] = n; // a key no field has, before each one
            // Sent unchanged: its entries were themselves written in full, so they come back
            // equal.
            if (key == "addList")
                sent[key] = it.value();
            else if (it.value().is_number_float())
                sent[key] = n + 0.5;
            else if (it.value().is_number_integer())
                sent[key] = n;
            else
                sent[key] = "v-" + key;
        }
        const Json read = SalesDetail::fromMap(sent).toFullMap();
        // With equal sizes and the comparison below, no field can be missing and no unknown key
        // can have slipped in.
        QCOMPARE(read.size(), kinds.size());
        for (auto it = read.begin(); it != read.end(); ++it)
            QVERIFY2(it.value() == sent.at(it.key()), it.key().c_str());

        // A map that is not a map reads as an empty line.
        QCOMPARE(SalesDetail::fromMap(Json::array({fullDetailMap()})), SalesDetail());
        QCOMPARE(SalesDetail::fromMap(Json("id")), SalesDetail());
    }

    // A copy given texts of its own equals the record it was copied from and shares none of its texts; the records
    // copied one after another share their equal texts' copies, and a null or empty text stays as it was.
    void ownTexts_copyApartFromTheRecordCopied()
    {
        const SalesDetail first = SalesDetail::fromMap(fullDetailMap());
        Json secondMap = fullDetailMap();
        // The two lines differ in id and itemName but keep the same salesId, which gives one text
        // to be shared and others that must not be.
        secondMap["id"] = "d2";
        secondMap["itemName"] = "鱼香肉丝";
        secondMap["remark"] = nullptr;
        const SalesDetail second = SalesDetail::fromMap(secondMap);
        // Guards the setup: remark is nothing and relatedType is empty but present, two states the
        // copy has to keep apart.
        QVERIFY(!second.remark && second.relatedType && second.relatedType->isEmpty());

        // One pool serves both lines and the table further down; sharing between the copies comes
        // from passing the same object.
        kds::TextCopies texts;
        SalesDetail firstCopy = first;
        SalesDetail secondCopy = second;
        QVERIFY(sharesAny(textData(firstCopy), textData(first))); // a plain copy shares them all
        firstCopy.ownTexts(texts);
        secondCopy.ownTexts(texts);
        QCOMPARE(firstCopy, first);
        QCOMPARE(secondCopy, second);
        // Equal sizes show that no text was lost, without which the checks for no sharing could
        // pass on an empty list.
        QCOMPARE(textData(firstCopy).size(), textData(first).size());
        QVERIFY(!sharesAny(textData(firstCopy), textData(first)));
        QVERIFY(!sharesAny(textData(secondCopy), textData(second)));
        QVERIFY(!sharesAny(textData(secondCopy), textData(first)));
        // Both lines hold s1, so the pool hands out one copy and the addresses match. The ids d1
        // and d2 differ and must not.
        QCOMPARE(secondCopy.salesId->constData(), firstCopy.salesId->constData());
        QVERIFY(secondCopy.id->constData() != firstCopy.id->constData());
        QCOMPARE(*secondCopy.itemName, u"鱼香肉丝"_s);
        QVERIFY(!secondCopy.remark);
        // An empty QString can also be null; equality does not tell the two apart, so this is
        // checked on its own.
        QVERIFY(!secondCopy.relatedType->isNull());

        const SalesTable table =
            SalesTable::fromMap(Json{{"id", "t1"}, {"salesId", "s1"}, {"tableName", "A1"}, {"virtualId", "2"}});
        SalesTable tableCopy = table;
        tableCopy.ownTexts(texts);
        QCOMPARE(tableCopy, table);
        // Four texts come from the map and the fifth is showTableName, built as A1-2 from
        // tableName and virtualId.
        QCOMPARE(textData(tableCopy).size(), 5);
        QVERIFY(!sharesAny(textData(tableCopy), textData(table)));
    }

    void salesDetail_effectiveCateId()
    {
        SalesDetail d;
        d.cateId = "10";
        // cateId2 wins when it has characters; empty and absent both fall back to cateId.
        d.cateId2 = "";
        QCOMPARE(d.effectiveCateId(), std::optional<QString>("10"));
        d.cateId2 = "20";
        QCOMPARE(d.effectiveCateId(), std::optional<QString>("20"));
        d.cateId2.reset();
        QCOMPARE(d.effectiveCateId(), std::optional<QString>("10"));
    }

    void salesh_readsAndWrites()
    {
        const Json map = Json::parse(R"({"id":"s1","salesNo":"A001","salesAmt":"12.5","retailAmt":"x",
            "itemQty":"3","personNum":2.9,"outNum":null,"tmpQueueQty":"1","channel":"MT","optStatus":"1",
            "rushNum":""})");
        const Salesh h = Salesh::fromMap(map);
        QCOMPARE(h.salesAmt, std::optional<double>(12.5));
        QCOMPARE(h.retailAmt, std::nullopt); // nothing, not 0, for the optional amounts
        QCOMPARE(h.itemQty, std::optional<qint64>(3));
        QCOMPARE(h.personNum, std::optional<qint64>(2));
        // outNum is a plain real, so null becomes 0 where the optional fields around it become
        // nothing.
        QCOMPARE(h.outNum, 0.0);
        QCOMPARE(h.tmpQueueQty, std::optional<double>(1));
        QCOMPARE(h.optStatus, std::optional<qint64>(1));
        QCOMPARE(h.rushNum, std::nullopt);
        QCOMPARE(h.channel, std::optional<QString>("MT"));
        QVERIFY(h.salesDetailList.isEmpty());

        const Json m = h.toMap();
        // channel is read but not written, which is why the round trip below is compared with a
        // copy whose channel was reset.
        QCOMPARE(m.size(), size_t(29));
        QVERIFY(!m.contains("channel"));
        QVERIFY(m.at("outNum").is_number_float());
        QVERIFY(m.at("itemQty").is_number_integer());
        QVERIFY(m.at("retailAmt").is_null());
        QCOMPARE(lastKey(m), std::string("rushNum"));

        Salesh noChannel = h;
        noChannel.channel.reset();
        QCOMPARE(Salesh::fromMap(m), noChannel);
    }

    void salesTable_showTableName_data()
    {
        QTest::addColumn<QString>("virtualId"); // JSON
        QTest::addColumn<QString>("shown");
        // The suffix is added for an integer above zero or a non-empty text. The real 2.0 adds
        // none although it equals 2, so the JSON kind counts as well as the value.
        QTest::newRow("positive integer") << "2"
                                          << "A1-2";
        QTest::newRow("zero") << "0"
                              << "A1";
        QTest::newRow("negative") << "-3"
                                  << "A1";
        QTest::newRow("real") << "2.0"
                              << "A1";
        QTest::newRow("empty text") << R"("")"
                                    << "A1";
        QTest::newRow("text") << R"("b")"
                              << "A1-b";
        QTest::newRow("null") << "null"
                              << "A1";
    }
    void salesTable_showTableName()
    {
        QFETCH(QString, virtualId);
        QFETCH(QString, shown);
        // The row's text is parsed first so that virtualId arrives with its real JSON kind; put in
        // directly, 2 would be a text.
        Json map = {{"tableName", "A1"}, {"virtualId", Json::parse(virtualId.toStdString())}};
        QCOMPARE(SalesTable::fromMap(map).showTableName, shown);
    }

    void salesTable_strictStatusAndDefaults()
    {
        // status is strict and refuses the text 1, while salesId in the next map is lenient and
        // turns the number 7 into text.
        QVERIFY_THROWS_EXCEPTION(kds::TypeError, SalesTable::fromMap(Json{{"status", "1"}}));
        const SalesTable t = SalesTable::fromMap(Json{{"status", 1}, {"salesId", 7}});
        QCOMPARE(t.status, std::optional<qint64>(1));
        QCOMPARE(t.salesId, std::optional<QString>("7"));
        // A missing tableName is empty text rather than nothing, and with no virtualId
        // showTableName is empty as well, with no stray dash.
        QCOMPARE(t.tableName, QString(""));
        QCOMPARE(t.showTableName, QString(""));
        QVERIFY(t.salesDetailList.isEmpty());
    }
};
// The moc include has to stay after the class: Q_OBJECT is used in a source file, so the generated
// code needs the full class definition above it.
KDS_TEST_CLASS(OrderRecordsTest)

#include "order_records_test.moc"
