/*
 * Checks how small kitchen records are built from JSON with fromMap and written back with toMap,
 * along with the channel table and the printer helpers. Where a slot has a partner ending in
 * _data, Qt Test runs it once for each row of that partner, and QFETCH picks the columns by name.
 * Rows hold JSON as source text and the test parses it, so one column can carry a number, a text,
 * a bool or null. Each case builds its own records, so the tests share no state and may run in any
 * order.
 */
#include "records/kds_models.h"
#include "records/queue_models.h"
#include "records/store_master.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;

// Q_OBJECT in a source file makes moc write its code to small_records_test.moc, which is why that
// file is included at the end; without it the class would not link.
class SmallRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The type decides the result: the real 3.9 is cut to 3, but the text "2.5" is not a whole
    // number and gives 0. A bool counts as unreadable too, so true gives 0 and not 1.
    void queueDetail_integerRule_data()
    {
        QTest::addColumn<QString>("callNum"); // JSON
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text number") << R"("2")" << qint64(2);
        QTest::newRow("garbage") << R"("x")" << qint64(0);
        QTest::newRow("decimal text") << R"("2.5")" << qint64(0);
        QTest::newRow("real") << "3.9" << qint64(3);
        QTest::newRow("null") << "null" << qint64(0);
        QTest::newRow("bool") << "true" << qint64(0);
    }
    void queueDetail_integerRule()
    {
        QFETCH(QString, callNum);
        QFETCH(qint64, expected);
        // Parsing the row's text keeps its JSON type: the row "2" with its inner quotes arrives as
        // a text, while 3.9 arrives as a real.
        const Json map = {{"callNum", Json::parse(callNum.toStdString())}, {"queueNo", 15}, {"phone", "138"}};
        const QueueDetail d = QueueDetail::fromMap(map);
        QCOMPARE(d.callNum, expected);
        // An unreadable number ends as 0, so such a ticket also counts as not called.
        QCOMPARE(d.isCalled(), expected > 0);
        // queueNo goes the other way from callNum: the number 15 is sent and the text "15" is
        // kept.
        QCOMPARE(d.queueNo, std::optional<QString>("15"));
        // The map has no isDelete key, so this pins the default.
        QCOMPARE(d.isDelete, qint64(0));
    }

    void queueOrder_textsAndEmptyTickets()
    {
        const QueueOrder q = QueueOrder::fromMap(Json{{"id", 3}, {"queueName", "小桌"}, {"beginNo", nullptr}});
        QCOMPARE(q.id, std::optional<QString>("3"));
        QCOMPARE(q.queueName, std::optional<QString>("小桌"));
        // An explicit null (beginNo) and an absent key (queueNum) both end as nothing, not as an
        // empty text.
        QCOMPARE(q.beginNo, std::nullopt);
        QCOMPARE(q.queueNum, std::nullopt);
        QVERIFY(q.queueDetailList.isEmpty());
    }

    // Fields left unset, here queueName and personNum, must still be written, as null.
    void callInfo_toMapKeysInOrder()
    {
        CallInfo c;
        c.content = "A1 请取餐";
        c.queueNo = CallInfo::markerNewOrder;
        c.isPlayToPC = true;
        const Json expected = Json::parse(
            R"({"content":"A1 请取餐","queueNo":"new_order","queueName":null,"personNum":null,"isPlayToPC":true})");
        QCOMPARE(c.toMap(), expected);
        // Comparing the dumps pins the written text itself, so moving a key in toMap fails here.
        QCOMPARE(c.toMap().dump(), expected.dump());
    }

    // Codes match by exact case, so "wx" finds nothing while "WX" does. The badge of a row that is
    // not found is only a filler and is never compared.
    void channel_fromCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("badge");
        QTest::newRow("lower case is unknown") << "wx" << false << "";
        QTest::newRow("wechat") << "WX" << true << "微信";
        QTest::newRow("alipay mini program") << "ALIXCX" << true << "支付宝小程序";
        QTest::newRow("eleme badge differs from label") << "EL" << true << "闪购";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("unknown") << "ZZ" << false << "";
    }
    void channel_fromCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, found);
        QFETCH(QString, badge);
        const auto c = channelFromCode(code);
        QCOMPARE(c.has_value(), found);
        // An unknown code leaves c empty, and reading *c would then be undefined. For a known one
        // the lookup must return to its start: "WX" gives a channel whose own code is "WX".
        if (found) {
            QCOMPARE(channelInfo(*c).code, code);
            QCOMPARE(channelInfo(*c).badge, badge);
        }
        QCOMPARE(channelFromCode(std::nullopt), std::nullopt);
    }

    // The count is fixed, so adding or removing a channel means changing it here as well.
    void channel_tableIsComplete()
    {
        QCOMPARE(allChannels().size(), 20);
        // Entry i must hold the channel with enum value i, so an entry placed out of enum order
        // fails even when the count is right.
        for (int i = 0; i < allChannels().size(); ++i)
            QCOMPARE(int(allChannels().at(i).channel), i);
        QCOMPARE(channelInfo(Channel::AR).spoken, QString("收银端"));
        QCOMPARE(channelInfo(Channel::CS).label, QString("Win收银端"));
    }

    void storePrinter_linkType_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("linkType"); // "" = nothing
        QTest::newRow("empty interface falls to type") << R"({"interface":"","type":"d"})"
                                                       << "drive";
        QTest::newRow("interface wins") << R"({"interface":"I","type":"D"})"
                                        << "network";
        QTest::newRow("unknown letter") << R"({"interface":"U"})"
                                        << "";
        QTest::newRow("neither") << R"({})"
                                 << "";
    }
    void storePrinter_linkType()
    {
        QFETCH(QString, map);
        QFETCH(QString, linkType);
        const StorePrinter p = StorePrinter::fromMap(Json::parse(map.toStdString()));
        // Nothing is turned into an empty text here because the column has no other way to express
        // it.
        QCOMPARE(p.linkType.value_or(QString()), linkType);
    }

    // KKI has three letters but two purposes, since a repeated letter adds no second entry. In xCz
    // only the C counts; x and z are passed over without an error. The comparison includes the
    // order of the list.
    void storePrinter_printerTypes_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QStringList>("purposes");
        QTest::newRow("ticl") << "ticl" << QStringList{"production", "receipt", "label"};
        QTest::newRow("KKI") << "KKI" << QStringList{"kitchen", "production"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("others skipped") << "xCz" << QStringList{"receipt"};
    }
    void storePrinter_printerTypes()
    {
        QFETCH(QString, letters);
        QFETCH(QStringList, purposes);
        QCOMPARE(StorePrinter::fromMap(Json{{"printerType", letters}}).printerTypes(), purposes);
    }

    // The default for quantity is 1, used both when the key is absent and when its text cannot be
    // read. A port has no default: " 9100 " is trimmed, 9100.7 is cut to 9100, and a bool gives
    // nothing. For the creation stamp an empty createdTime gives way to createTime, and a number
    // is kept as text.
    void storePrinter_integersAndStamps_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("port"); // "" = nothing
        QTest::addColumn<QString>("createdTime");
        QTest::newRow("text copies") << R"({"quantity":"2"})" << qint64(2) << ""
                                     << "";
        QTest::newRow("bad copies") << R"({"quantity":"x"})" << qint64(1) << ""
                                    << "";
        QTest::newRow("text port") << R"({"port":" 9100 "})" << qint64(1) << "9100"
                                   << "";
        QTest::newRow("real port") << R"({"port":9100.7})" << qint64(1) << "9100"
                                   << "";
        QTest::newRow("bool port") << R"({"port":true})" << qint64(1) << ""
                                   << "";
        QTest::newRow("second stamp key") << R"({"createdTime":"","createTime":"2026-01-01"})" << qint64(1) << ""
                                          << "2026-01-01";
        QTest::newRow("number stamp") << R"({"createdTime":5})" << qint64(1) << ""
                                      << "5";
        QTest::newRow("last stamp key") << R"({"createDate":"d"})" << qint64(1) << ""
                                        << "d";
    }
    void storePrinter_integersAndStamps()
    {
        QFETCH(QString, map);
        QFETCH(qint64, quantity);
        QFETCH(QString, port);
        QFETCH(QString, createdTime);
        const StorePrinter p = StorePrinter::fromMap(Json::parse(map.toStdString()));
        QCOMPARE(p.quantity, quantity);
        // Only a missing port becomes an empty text; a port of 0 would show as "0", so the two
        // stay distinct.
        QCOMPARE(p.port ? QString::number(*p.port) : QString(), port);
        QCOMPARE(p.createdTime.value_or(QString()), createdTime);
        // No row sends roll, so each run checks its default.
        QCOMPARE(p.roll, qint64(0));
    }

    void storePrinter_beepAndNone()
    {
        QVERIFY(StorePrinter::fromMap(Json{{"beepEnable", "y"}}).beep());
        QVERIFY(!StorePrinter::fromMap(Json{{"beepEnable", "N"}}).beep());
        // Without the key the printer stays silent, the same as with "N".
        QVERIFY(!StorePrinter::fromMap(Json::object()).beep());
        const StorePrinter none = StorePrinter::none();
        QCOMPARE(none.id, std::optional<QString>("000"));
        QCOMPARE(none.name, std::optional<QString>("无"));
        // The placeholder's ip is an empty text that is present, unlike port and linkType, which
        // hold nothing; comparing optionals tells the two apart.
        QCOMPARE(none.ip, std::optional<QString>(""));
        QCOMPARE(none.quantity, qint64(1));
        QCOMPARE(none.port, std::nullopt);
        QCOMPARE(none.linkType, std::nullopt);
    }

    void kdsDevice_toMapKeysInOrder()
    {
        KdsDevice d;
        d.deviceIP = "dev1";
        d.deviceType = "K";
        const Json m = d.toMap();
        // The keys are gathered by iteration because the order is what matters. The expected list
        // is not alphabetical (deviceName comes before deviceMac), so it also relies on Json
        // keeping insertion order.
        std::vector<std::string> keys;
        for (auto it = m.begin(); it != m.end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys,
                 (std::vector<std::string>{"deviceIP", "deviceName", "deviceMac", "deviceUniqueCode", "deviceType",
                                           "createdTime", "createdBy", "lastUpdateBy", "lastUpdateTime"}));
        QCOMPARE(m.at("deviceType"), Json("K"));
        // A field that was never set keeps its key and is written as null.
        QVERIFY(m.at("deviceName").is_null());
    }
    // The cashier sends ids and codes as numbers or texts; the scope screens compare and store them as text.
    void storeMaster_scopeFieldsReadAsText()
    {
        const Category cat = Category::fromMap(R"({"id":12,"cateName":"热菜","cateCode":301})"_json_o);
        QCOMPARE(cat.id, QStringLiteral("12"));
        QCOMPARE(cat.cateCode, QStringLiteral("301"));
        QCOMPARE(Category::fromMap(R"({"id":"1"})"_json_o).cateCode, std::nullopt);

        const StoreTable table = StoreTable::fromMap(
            R"({"id":7,"tableName":"A1","tableCode":101,"areaCode":"Z1","areaName":"大厅","extra":true})"_json_o);
        // tableName does not fill name: they are separate fields, and the map has no key for the
        // second.
        QCOMPARE(table.name, std::nullopt);
        QCOMPARE(table.tableName, QStringLiteral("A1"));
        QCOMPARE(table.tableCode, QStringLiteral("101"));
        QCOMPARE(table.areaCode, QStringLiteral("Z1"));
        QCOMPARE(table.areaName, QStringLiteral("大厅"));
    }

    // Text is read more loosely here than for callNum in QueueDetail: "12.7" is cut to 12 instead
    // of being refused. What cannot become a whole number, such as "soon" or "inf", gives nothing
    // and not 0, so a missing timeout cannot be mistaken for zero minutes.
    void itemSku_fieldsAndTheMapAsSent_data()
    {
        QTest::addColumn<QString>("timeout"); // JSON
        QTest::addColumn<std::optional<qint64>>("minutes");
        QTest::newRow("integer") << "20" << std::optional<qint64>(20);
        QTest::newRow("decimal text") << R"("12.7")" << std::optional<qint64>(12);
        QTest::newRow("padded text") << R"(" 9 ")" << std::optional<qint64>(9);
        QTest::newRow("letters") << R"("soon")" << std::optional<qint64>();
        QTest::newRow("infinite text") << R"("inf")" << std::optional<qint64>();
        QTest::newRow("null") << "null" << std::optional<qint64>();
    }
    void itemSku_fieldsAndTheMapAsSent()
    {
        QFETCH(QString, timeout);
        QFETCH(std::optional<qint64>, minutes);
        Json map =
            R"({"id":"S1","spuId":55,"itemId":"I9","itemName":"鱼香肉丝","itemCode":"YX","cateId":3,"price":18.5})"_json_o;
        // Only timeout changes between rows. In the null row the key is present with a null value,
        // which must read as nothing yet stay in raw.
        map["timeout"] = Json::parse(timeout.toStdString());
        const ItemSku sku = ItemSku::fromMap(map);
        QCOMPARE(sku.spuId, QStringLiteral("55"));
        QCOMPARE(sku.itemId, QStringLiteral("I9"));
        QCOMPARE(sku.itemName, QStringLiteral("鱼香肉丝"));
        QCOMPARE(sku.itemCode, QStringLiteral("YX"));
        QCOMPARE(sku.cateId, QStringLiteral("3"));
        QCOMPARE(sku.timeout, minutes);
        QCOMPARE(sku.raw, map); // every key kept, numbers as sent
    }
};
KDS_TEST_CLASS(SmallRecordsTest)

#include "small_records_test.moc"
