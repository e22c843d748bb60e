// Every command's business type, content (exactly the keys, in order) and time limit.
#include "link_rig.h"
#include "log_capture.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Builds an order line on the fixed order O1 with quantity 2. Only the id varies, so D1 and D2
// stay distinguishable in the sent content, and the expected salesId and salesDetailId of the
// return commands come from these two keys.
SalesDetail line(const char *id)
{
    return SalesDetail::fromMap(Json{{"id", id},
                                     {"salesId", "O1"},
                                     {"itemName", "宫保鸡丁"},
                                     {"salesQty", 2},
                                     {"addList", Json::array()},
                                     {"packNum", 1}});
}

// One row of the command table: a call to make on the service and what the fake cashier must then
// have recorded for it.
struct Case
{
    // Shown with a failed QVERIFY2, since all rows run inside one test method and would otherwise
    // look alike.
    const char *name;
    // Holds the call unmade until the loop runs it. Commands that return a typed reply go through
    // envelopeOf, so that every row fits this one return type.
    std::function<merrow::Task<KdsWsMessage>(KdsWsService &)> send;
    QString bizType;
    // Compared as dumped text, so the order of the keys here is part of the expectation.
    Json content;
};

} // namespace

class KdsWsCommandsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // All rows share one link and run one after another. Each must finish before the next starts,
    // because the check reads only the last request the cashier recorded.
    void commands_sendExactlyTheirContent()
    {
        LinkRig rig;
        QVERIFY(rig.connectService());
        // The expected lastUpdateTime of the return commands is formatted from this reading, down
        // to the second. It is taken before any command is sent, and the method does not advance
        // the rig's clock afterwards, which would break the match.
        const QDateTime sendTime = rig.clock.now();
        const SalesDetail d1 = line("D1");
        const SalesDetail d2 = line("D2");
        // Uses the model's own toMap, so the rows check which lines are sent, in which order and
        // in which form, not the mapping itself. The full playCallNo row expects toFullMap
        // instead.
        Json lines = Json::array({d1.toMap(), d2.toMap()});
        CallInfo call;
        call.content = u"A12 请取餐"_s;
        call.queueNo = u"A12"_s;
        Salesh head = Salesh::fromMap(Json{{"id", "O1"}, {"salesNo", "NO1"}});
        KdsDevice device;
        device.deviceName = u"后厨"_s;
        const Json printer = Json{{"id", "P1"}, {"name", "后厨打印机"}};
        // Kind, port and id are left unset: the addCashierPrinter row expects type wifi and port
        // 9100 from the defaults, and no id key at all.
        CashierPrinter wifi;
        wifi.name = u"前台"_s;
        wifi.ip = u"10.0.0.9"_s;
        wifi.deviceId = u"D"_s;
        // The expected content carries mac, type and id but no ip, port or deviceId, so the kind
        // decides which keys are sent. The id has to be a text for this kind.
        CashierPrinter bluetooth;
        bluetooth.kind = CashierPrinter::Kind::bluetooth;
        bluetooth.name = u"蓝牙"_s;
        bluetooth.mac = u"AA"_s;
        bluetooth.id = Json("P2");
        // The last value, 3, is sent as currentNum when saving. The category values C1 and 主食
        // appear in neither command, and deleting sends just spuId and itemName.
        const QList<SoldoutItem> entries{{u"S1"_s, u"米饭"_s, u"C1"_s, u"主食"_s, 0, 3}};
        // The item and the setting around it disagree on purpose: the item says timeout 12 and
        // shown, the setting says 9 and not shown. The kdsItemSet row expects the setting to win,
        // with 9 written to both timeout and outTime and isShow false.
        const QList<KdsItemSetting> items = {
            KdsItemSetting{ItemSku::fromMap(Json{{"itemId", "S01"}, {"timeout", 12}, {"isShow", true}}), false, 9}};

        // Many of the lambdas capture the locals above by reference, so the table must not outlive
        // this method.
        const std::vector<Case> cases = {
            {"loadData", [](KdsWsService &s) { return envelopeOf(s.loadData()); }, u"LOADDATA"_s, "*"},
            {"loadSalesData", [](KdsWsService &s) { return envelopeOf(s.loadSalesData()); }, u"LOADDATA"_s,
             Json::array({"pos_salesh", "pos_staff"})},
            {"loadSalesDataFull", [](KdsWsService &s) { return envelopeOf(s.loadSalesDataFull()); }, u"LOADDATA"_s,
             Json::array({"pos_salesh", "pos_staff", "pos_salestable"})},
            {"loadQueueData", [](KdsWsService &s) { return envelopeOf(s.loadQueueData()); }, u"LOADDATA"_s,
             Json::array({"pos_queueOrder"})},
            {"loadKqdSalesData", [](KdsWsService &s) { return envelopeOf(s.loadKqdSalesData()); }, u"LOADDATA"_s,
             Json::array({"pos_salesh", "pos_storeparam"})},
            {"login",
             [](KdsWsService &s) {
                 // The model type and the version do not stay at the top level: they are nested
                 // under platform, with ksm written as KSM.
                 return envelopeOf(s.login(u"1001"_s, u"pw"_s, 1700000000123, SysModelType::ksm, u"1.0.3"_s));
             },
             u"LOGIN"_s,
             Json{{"staffCode", "1001"},
                  {"password", "pw"},
                  {"loginNowTime", 1700000000123},
                  {"platform", {{"deviceType", "KSM"}, {"version", "1.0.3"}}}}},
            {"crossoutItem plain",
             [&](KdsWsService &s) {
                 // With no call, print type or printer given, the callInfo and printer keys are
                 // left out entirely rather than sent as null, while printType is still sent, as
                 // 3.
                 return s.crossoutItem(std::nullopt, {d1, d2}, u"出品单"_s);
             },
             u"UPDATECROSSITEM"_s, Json{{"salesDetail", lines}, {"title", "出品单"}, {"printType", 3}}},
            {"crossoutItem with call and printer",
             [&](KdsWsService &s) { return s.crossoutItem(call, {d1}, u"制作单"_s, 2, printer); }, u"UPDATECROSSITEM"_s,
             Json{{"salesDetail", Json::array({d1.toMap()})},
                  {"title", "制作单"},
                  {"printType", 2},
                  {"callInfo", call.toMap()},
                  {"printer", printer}}},
            {"local call record", [&](KdsWsService &s) { return s.crossoutItem(call, {}, u""_s); },
             u"UPDATECROSSITEM"_s,
             Json{{"salesDetail", Json::array()}, {"title", ""}, {"printType", 3}, {"callInfo", call.toMap()}}},
            {"completePickup",
             [](KdsWsService &s) {
                 // The given map is passed on under callInfo, next to an empty salesDetail list
                 // and optStatus 3.
                 return s.completePickup(Json{{"callNo", "12-3"}});
             },
             u"UPDATECROSSITEM"_s,
             Json{{"salesDetail", Json::array()}, {"optStatus", 3}, {"callInfo", Json{{"callNo", "12-3"}}}}},
            {"resumeCrossItem",
             [&](KdsWsService &s) {
                 // The lines are given as D2, D1 and expected in that order, which shows that the
                 // command keeps the caller's order.
                 return s.resumeCrossItem({d2, d1}, 2);
             },
             u"RESUMECROSSITEM"_s, Json{{"salesDetail", Json::array({d2.toMap(), d1.toMap()})}, {"optProcess", 2}}},
            {"retreatFood without reason", [&](KdsWsService &s) { return s.retreatFood(d1, u""_s, u"1001"_s, 1); },
             u"RETURNDETAIL"_s,
             Json{{"salesId", "O1"},
                  {"salesDetailId", "D1"},
                  {"lastUpdateBy", "1001"},
                  {"lastUpdateTime", sendTime.toString(u"yyyy-MM-dd HH:mm:ss"_s)},
                  {"returnQty", 1.0}}},
            {"retreatFood with reason",
             [&](KdsWsService &s) { return s.retreatFood(d1, u"客人退菜"_s, u"1001"_s, 0.5); }, u"RETURNDETAIL"_s,
             Json{{"salesId", "O1"},
                  {"salesDetailId", "D1"},
                  {"lastUpdateBy", "1001"},
                  {"lastUpdateTime", sendTime.toString(u"yyyy-MM-dd HH:mm:ss"_s)},
                  {"returnQty", 0.5},
                  {"retreatReason", "客人退菜"}}},
            {"cancelTable", [](KdsWsService &s) { return s.cancelTable(u"O1"_s); }, u"CANCELTABLE"_s,
             Json{{"salesId", "O1"}}},
            {"playCallNo bare", [](KdsWsService &s) { return s.playCallNo(u"A12"_s, std::nullopt, false); },
             u"PLAYCALLNO"_s, Json{{"callNo", "A12"}}},
            {"playCallNo full", [&](KdsWsService &s) { return s.playCallNo(u"A12"_s, d1, true, head); },
             u"PLAYCALLNO"_s,
             Json{{"callNo", "A12"}, {"detail", d1.toFullMap()}, {"salesH", head.toMap()}, {"isOut", true}}},
            {"addCashierPrinter", [&](KdsWsService &s) { return s.addCashierPrinter(wifi); }, u"ADDPRINTER"_s,
             Json{{"name", "前台"}, {"ip", "10.0.0.9"}, {"port", 9100}, {"deviceId", "D"}, {"type", "wifi"}}},
            {"updateCashierPrinter", [&](KdsWsService &s) { return s.updateCashierPrinter(bluetooth); },
             u"UPDATEPRINTER"_s, Json{{"name", "蓝牙"}, {"mac", "AA"}, {"type", "bluetooth"}, {"id", "P2"}}},
            {"scanBluetooth", [](KdsWsService &s) { return envelopeOf(s.scanBluetooth()); }, u"SCANBLUETOOTH"_s,
             Json::object()},
            {"loadSoldOut", [](KdsWsService &s) { return envelopeOf(s.loadSoldOut()); }, u"LOADSELECTOUT"_s,
             Json{{"isNumPerDay", "0"}}},
            {"saveSoldOut", [&](KdsWsService &s) { return s.saveSoldOut(entries); }, u"SAVESELECTOUT"_s,
             Json{{"content", {{{"spuId", "S1"}, {"itemName", "米饭"}, {"currentNum", 3}, {"isNumPerDay", "0"}}}}}},
            {"deleteSoldOut", [&](KdsWsService &s) { return s.deleteSoldOut(entries); }, u"DELECTSELECTOUT"_s,
             Json{{"content", {{{"spuId", "S1"}, {"itemName", "米饭"}}}}}},
            {"searchSoldOut", [](KdsWsService &s) { return envelopeOf(s.searchSoldOut(u"mf"_s)); },
             u"SEARCHSELECTOUT"_s, Json{{"key", "mf"}}},
            {"saveSoldOutRecovery", [](KdsWsService &s) { return s.saveSoldOutRecovery(false); }, u"UPDATESYSSETTING"_s,
             Json{{"content", {{{"paramType", "sysSetting"}, {"paramKey", "clearZeroPerDay"}, {"paramValue", "N"}}}}}},
            {"takeNumber", [](KdsWsService &s) { return s.takeNumber(u"2"_s, u"13812345678"_s); }, u"TAKEQUEUENUM"_s,
             Json{{"personNum", "2"}, {"phone", "13812345678"}}},
            {"kdsItemSet", [&](KdsWsService &s) { return s.kdsItemSet(device, items); }, u"KDSITEMSET"_s,
             Json{{"kdsItems", {{{"itemId", "S01"}, {"timeout", 9}, {"isShow", false}, {"outTime", 9}}}},
                  {"deviceInfo", device.toMap()}}},
        };
        for (const Case &c : cases) {
            // Without this, a command that sent nothing could be checked against the request of
            // the row before it.
            rig.cashier.clearRecords();
            auto result = shot(c.send(rig.service));
            QVERIFY2(LinkRig::finished(result), c.name);
            QVERIFY2(result.value().success, c.name);
            const auto sent = rig.cashier.lastRequest();
            QVERIFY2(sent, c.name);
            QCOMPARE(sent->bizType, c.bizType);
            // Dumps are stricter than comparing the Json values: 1 and 1.0 are equal as values but
            // differ as text, and so does a changed key order. The failure message prints what was
            // really sent.
            QVERIFY2(sent->content.dump() == c.content.dump(),
                     qPrintable(QString::fromLatin1(c.name) + u": "_s + merrow::jsonDump(sent->content)));
        }
        // The return quantity is a real even when whole.
        rig.cashier.clearRecords();
        // Passes a whole 1 and looks at the raw text of the frame, so the decimal point is checked
        // as sent and not after parsing.
        auto whole = shot(rig.service.retreatFood(d1, u""_s, u"1001"_s, 1));
        QVERIFY(LinkRig::finished(whole));
        QVERIFY(rig.cashier.lastRequest()->text.contains(u"\"returnQty\":1.0"_s));
    }

    // A login reply carries a body only when it succeeded with data that is not null.
    void login_bodyOnlyForASuccessWithData_data()
    {
        // The two empty cases differ: an empty optional stands for a refusal, while Json(nullptr)
        // is a successful reply whose data is null.
        QTest::addColumn<std::optional<Json>>("data"); // the reply's whole data; nothing for a refusal
        QTest::addColumn<QString>("body"); // the version read, "none" for no body
        QTest::newRow("content") << std::optional(Json{{"content", {{"version", "V1"}}}}) << "V1";
        // A text as data still gives a body, only one without a version, which the test writes as
        // "-".
        QTest::newRow("data not a map") << std::optional(Json("x")) << "-";
        QTest::newRow("null data") << std::optional(Json(nullptr)) << "none";
        QTest::newRow("refused") << std::optional<Json>() << "none";
    }
    void login_bodyOnlyForASuccessWithData()
    {
        QFETCH(std::optional<Json>, data);
        QFETCH(QString, body);
        LinkRig rig;
        QVERIFY(rig.connectService());
        FakeReply sent = data ? FakeReply::ok() : FakeReply::refuse(u"密码错误"_s);
        // Replaces the data in both cases, so a refusal is sent with none. The reply has to be set
        // before the login goes out.
        sent.data = data;
        rig.cashier.setReply(u"LOGIN"_s, sent);
        auto reply = shot(rig.service.login(u"1001"_s, u"pw"_s, 0, SysModelType::kds, u"1.0.3"_s));
        QVERIFY(LinkRig::finished(reply));
        const CashierReply<LoginReply> &got = reply.value();
        // Traced for the rows: version V1 gives "V1", the text "x" gives a body without version
        // and so "-", and null data or a refusal gives no body and so "none".
        QCOMPARE(got.body ? got.body->version.value_or(u"-"_s) : u"none"_s, body);
        // The envelope keeps no data even after a success; what was read from it is found in the
        // body alone.
        QCOMPARE(got.envelope.data, std::nullopt);
        // Success follows the cashier's answer, not the body: the null data row succeeds although
        // it has no body.
        QCOMPARE(got.envelope.success, data.has_value());
    }

    // An update names the printer by the id the cashier gave it: without one it can take, nothing is sent.
    void updateCashierPrinter_needsAnIdTheCashierTakes_data()
    {
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<std::optional<Json>>("id");
        QTest::addColumn<bool>("sent");
        QTest::newRow("wifi, a number") << false << std::optional(Json(7)) << true;
        QTest::newRow("wifi, a text") << false << std::optional(Json("W1")) << true;
        QTest::newRow("wifi, none") << false << std::optional<Json>() << false;
        QTest::newRow("bluetooth, a text") << true << std::optional(Json("P2")) << true;
        // The same number 7 is accepted for a wifi printer, so the rule depends on the kind and
        // not on the id alone.
        QTest::newRow("bluetooth, a number") << true << std::optional(Json(7)) << false;
    }
    void updateCashierPrinter_needsAnIdTheCashierTakes()
    {
        QFETCH(bool, bluetooth);
        QFETCH(std::optional<Json>, id);
        QFETCH(bool, sent);
        LinkRig rig;
        QVERIFY(rig.connectService());
        // Only kind, name and id are set, so between rows nothing but the kind and the id can
        // decide whether the update is sent.
        CashierPrinter printer;
        printer.kind = bluetooth ? CashierPrinter::Kind::bluetooth : CashierPrinter::Kind::wifi;
        printer.name = u"P"_s;
        printer.id = id;
        auto result = shot(rig.service.updateCashierPrinter(printer));
        QVERIFY(LinkRig::finished(result));
        // Syncs with the cashier before its requests are counted, as the count of zero matters for
        // the rows that must send nothing.
        QVERIFY(rig.cashier.sync());
        // An unusable id still completes the call, with success false and a message, instead of
        // leaving the caller waiting. When sent, the id keeps its JSON type: 7 arrives as a
        // number, not as "7".
        QCOMPARE(result.value().success, sent);
        QCOMPARE(rig.cashier.requests(u"UPDATEPRINTER"_s).size(), sent ? 1 : 0);
        if (!sent)
            QCOMPARE(result.value().msg, std::optional<QString>(u"the printer has no id to update"_s));
        else
            QCOMPARE(rig.cashier.lastRequest(u"UPDATEPRINTER"_s)->content["id"], *id);
    }

    void retreatFood_logsTheRequest()
    {
        // Attached before the command runs, so that its log entry is captured.
        auto logs = kdstest::LogCapture::attach();
        LinkRig rig;
        QVERIFY(rig.connectService());
        auto result = shot(rig.service.retreatFood(line("D9"), u"下错单"_s, u"1001"_s, 2));
        QVERIFY(LinkRig::finished(result));
        const auto lines = logs->starting(u"[KDS] 退菜请求 RETURNDETAIL"_s);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, merrow::LogLevel::info);
        // The logged data is not a copy of the content sent: it names the staff code staffCode
        // instead of lastUpdateBy and has no time. The quantity 2 is logged as the real 2.0, and
        // the dump fixes the key order too.
        QCOMPARE(
            lines[0].data->dump(),
            std::string(
                R"({"salesId":"O1","salesDetailId":"D9","returnQty":2.0,"staffCode":"1001","retreatReason":"下错单"})"));
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so its moc file must be included here, after
// the class definition.
KDS_TEST_CLASS(KdsWsCommandsTest)
#include "kds_ws_commands_test.moc"
