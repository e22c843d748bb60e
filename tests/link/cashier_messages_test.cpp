// The link's typed messages: each push and reply read once, with what fails to read kept for the step that
// needs it.
#include "link/cashier_messages.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A line without an id shows as "-". An empty list gives an empty text, which is why expected rows
// below have two spaces after "lines".
QString idsOf(const QList<KdsLine> &lines)
{
    QStringList ids;
    for (const KdsLine &l : lines)
        ids.append(l->id.value_or(u"-"_s));
    return ids.join(u',');
}

// Tells three cases apart: "none" for a table that was not sent, "error" and the text for one that
// did not read, otherwise the number of rows. error() is dereferenced only after ok() has said no.
template <typename T> QString rowsText(const std::optional<Decoded<QList<T>>> &rows)
{
    if (!rows)
        return u"none"_s;
    if (!rows->ok())
        return u"error " + QString::fromStdString(*rows->error());
    return QString::number(rows->get().size());
}

// A sales update in one line: the lists or the error, the lengths as sent, and the other parts.
QString describe(const SalesUpdate &u)
{
    QString text;
    // get() throws on a failed part, so ok() is asked first.
    if (u.sales.ok()) {
        const SalesLists &l = u.sales.get();
        text = u"tables %1 heads %2 lines %3"_s.arg(l.tables.size()).arg(l.heads.size()).arg(idsOf(l.lines));
    } else {
        text = u"error "_s + QString::fromStdString(*u.sales.error());
    }
    // The order here is heads, lines, tables, while the text before it goes tables, heads, lines.
    // These lengths describe what was sent, so they are printed even when the lists failed to
    // read.
    text += u" | sent %1/%2/%3"_s.arg(u.sentHeads).arg(u.sentLines).arg(u.sentTables);
    if (u.menus) {
        QStringList ids;
        if (u.menus->ok())
            for (const KdmMenuItem &m : u.menus->get())
                ids.append(m.id);
        // A menu error is written without the word "error", unlike a failure of the sales lists.
        text += u" | menus "_s + (u.menus->ok() ? ids.join(u',') : QString::fromStdString(*u.menus->error()));
    }
    if (u.pickupHeads)
        text += u" | pickup "_s + rowsText(u.pickupHeads);
    if (u.queues)
        text += u" | queues %1/%2"_s.arg(u.queues->queues.size()).arg(u.queues->tickets.size());
    if (u.call)
        text += u" | call "_s + u.call->queueNo.value_or(u"-"_s);
    return text;
}

// Goes through KdsWsMessage::fromJson, so a push is read from a whole envelope as well as from its
// data. Only the business type and the data differ between calls.
CashierPush pushOf(const QString &bizType, const Json &data)
{
    return CashierPush::decode(
        KdsWsMessage::fromJson(Json{{"bizType", bizType}, {"swapType", 2}, {"msgType", "MobileKds"}, {"data", data}}));
}

// One part of a login reply: its error, or the value as show writes it.
// (Each show returns a QString: a string builder would outlive its parts.)
template <typename T, typename Show> QString loginPartText(const Decoded<T> &part, Show show)
{
    // show is called only for a value that was read. Calls can be nested: the captions inside the
    // store parameters are a part of their own and can fail while the parameters around them read
    // well.
    if (!part.ok())
        return u"error "_s + QString::fromStdString(*part.error());
    return show(part.get());
}

QString loginStaffText(const Staff &s)
{
    return s.id.value_or(u"-"_s) + u'/' + s.staffCode.value_or(u"-"_s) + u'/' + s.staffName.value_or(u"-"_s);
}

// A login reply in one line: every part, "-" for what was not sent, a failed part's text.
QString loginText(const LoginReply &r)
{
    // Version, difference and staff are always written, the other parts only when the reply has
    // them. The shortest text is therefore "version - | diff - | staff -/-/-".
    QStringList parts{u"version "_s + r.version.value_or(u"-"_s)};
    parts.append(u"diff "_s + loginPartText(r.differenceTime, [](const std::optional<qint64> &d) -> QString {
                     return d ? QString::number(*d) : u"-"_s;
                 }));
    parts.append(u"staff "_s + loginStaffText(r.staff));
    if (r.cashier)
        parts.append(u"cashier "_s + loginStaffText(*r.cashier));
    if (r.store)
        parts.append(u"store "_s + r.store->storeName.form.value_or(u"-"_s));
    if (r.printers)
        parts.append(u"printers "_s + loginPartText(*r.printers, [](const QList<StorePrinter> &list) -> QString {
                         QStringList ids;
                         for (const StorePrinter &p : list)
                             ids.append(p.id.value_or(u"-"_s));
                         return u'[' + ids.join(u',') + u']';
                     }));
    // The place of the word "error" tells which level failed: "params error ..." is the whole of
    // the parameters, "params captions error ..." only the captions in them.
    if (r.storeParams)
        parts.append(u"params "_s + loginPartText(*r.storeParams, [](const LoginStoreParams &p) -> QString {
                         return u"captions "_s + loginPartText(p.captions, [](const PickupCaptions &c) -> QString {
                                    return QStringList{c.queuing.value_or(u"-"_s), c.making.value_or(u"-"_s),
                                                       c.calling.value_or(u"-"_s), c.notice.value_or(u"-"_s)}
                                        .join(u'/');
                                });
                     }));
    return parts.join(u" | "_s);
}

// A part that did not read throws its own text where it is used.
template <typename T> void verifyThrowsItsText(const Decoded<T> &part)
{
    // A part that did read has no text to compare and passes.
    if (part.ok())
        return;
    // The QtTest macros return from this helper only. A failure is recorded, but the calling test
    // goes on to its next line.
    try {
        (void)part.get();
        QFAIL("no error");
    } catch (const CashierDecodeError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString::fromStdString(*part.error()));
    }
}

} // namespace

class CashierMessagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A PUSHSALESUPDATE content: the lists' kinds are checked first (tables, heads, lines), then their
    // entries in the same order; the first failure is the one the push reports. The other parts fail apart.
    void salesUpdate_data()
    {
        QTest::addColumn<QString>("content");
        // Normally the exact line that describe builds. A value that starts with "error " and has
        // no bar is only a piece that the error must contain.
        QTest::addColumn<QString>("read");
        QTest::newRow("three lists") << R"({"pos_salesTable":[{"id":"T1","salesId":"O1"}],"pos_salesh":[{"id":"O1"}],
                   "pos_salesdetail":[{"id":"L1"},{"id":"L2"}]})"
                                     << "tables 1 heads 1 lines L1,L2 | sent 1/2/1";
        // The tables come from the other list, but the sent length still belongs to
        // pos_salesTable: two tables read, 0 sent.
        QTest::newRow("optSalesTable when pos_salesTable is empty")
            << R"({"pos_salesTable":[],"optSalesTable":[{"id":"T1"},{"id":"T2"}]})"
            << "tables 2 heads 0 lines  | sent 0/0/0";
        QTest::newRow("null lists are empty") << R"({"pos_salesh":null,"pos_salesdetail":null})"
                                              << "tables 0 heads 0 lines  | sent 0/0/0";
        QTest::newRow("tables not a list") << R"({"pos_salesTable":"x"})"
                                           << R"(error "pos_salesTable" is not a list | sent 0/0/0)";
        // Only lists are counted: the map with one key gives 0 sent lines, while the good list of
        // heads beside it gives 1.
        QTest::newRow("lines not a list") << R"({"pos_salesdetail":{"id":"L1"},"pos_salesh":[{"id":"O1"}]})"
                                          << R"(error "pos_salesdetail" is not a list | sent 1/0/0)";
        // The 1 in pos_salesTable would fail as an entry, and tables come first. The error still
        // names pos_salesdetail, because the kind of every list is checked before any entry.
        QTest::newRow("kinds before entries") << R"({"pos_salesTable":[1],"pos_salesdetail":"x"})"
                                              << R"(error "pos_salesdetail" is not a list | sent 0/0/1)";
        // The 5 among the lines is bad too, but heads come before lines, so only the head is
        // reported, with the entry itself in the text.
        QTest::newRow("a head that is not a map")
            << R"({"pos_salesh":[{"id":"O1"},[1,2]],"pos_salesdetail":[5]})"
            << R"(error "pos_salesh" holds an entry that is not a map: [1,2] | sent 2/1/0)";
        // Only the field's name is asked for, which leaves the rest of the wording free.
        QTest::newRow("a line that does not read") << R"({"pos_salesdetail":[{"id":"L1","isDelete":"x"}]})"
                                                   << "error isDelete";
        // Menu 1 is off through the number 0 and menu 2 is deleted. Menu 3 stays, because its
        // status is the text "0" and not the number.
        QTest::newRow("menus on and not deleted")
            << R"({"pos_digital_menu":[{"id":1,"status":0},{"id":2,"isDelete":1},{"id":3,"status":"0"}]})"
            << "tables 0 heads 0 lines  | sent 0/0/0 | menus 3";
        // The menu error must not reach the sales lists: L1 is still read.
        QTest::newRow("a menu that is not a map fails the menus only")
            << R"({"pos_salesdetail":[{"id":"L1"}],"pos_digital_menu":[{"id":1},7]})"
            << R"(tables 0 heads 0 lines L1 | sent 0/1/0 | menus "pos_digital_menu" holds an entry that is not a map)";
        // Entries that are not maps are dropped here without an error: 5, 2 and "x". The deleted
        // ticket stays, which makes two tickets. The heads stand under pos_salesH with a capital
        // H, a different key from the pos_salesh of the sales lists.
        QTest::newRow("pickup parts") << R"({"pos_salesH":[{"id":"P1"},5],"pos_queueOrder":[{"id":"Q1"},2],
                   "pos_queueOrderDetail":[{"queueId":"Q1"},{"queueId":"Q1","isDelete":1},"x"],
                   "callInfo":{"queueNo":"S1"}})"
                                      << "tables 0 heads 0 lines  | sent 0/0/0 | pickup 1 | queues 1/2 | call S1";
        // Unlike the sales lists, these parts count as not sent when their kind is wrong.
        QTest::newRow("parts of the wrong kind are absent")
            << R"({"pos_digital_menu":{},"pos_salesH":{},"pos_queueOrder":{},"callInfo":[1]})"
            << "tables 0 heads 0 lines  | sent 0/0/0";
    }
    void salesUpdate()
    {
        QFETCH(QString, content);
        QFETCH(QString, read);
        const SalesUpdate update = decodeSalesUpdate(Json::parse(content.toStdString()));
        const QString got = describe(update);
        // mid(6) cuts off "error ", so "error isDelete" asks only that the failure text holds
        // "isDelete" somewhere.
        if (read.startsWith(u"error "_s) && !read.contains(u'|'))
            QVERIFY2(got.startsWith(u"error "_s) && got.contains(read.mid(6)), qPrintable(got));
        else
            QCOMPARE(got, read);
        // A part that did not read throws its own text where it is used.
        if (!update.sales.ok()) {
            // Reaching QFAIL means that a failed part gave out a value instead of throwing.
            try {
                (void)update.sales.get();
                QFAIL("no error");
            } catch (const CashierDecodeError &e) {
                QCOMPARE(QString::fromUtf8(e.what()), QString::fromStdString(*update.sales.error()));
            }
        }
    }

    // Every push is read by its business type; its envelope stays, its data does not.
    void pushBodies_data()
    {
        QTest::addColumn<QString>("bizType");
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("body");
        QTest::newRow("sales under content")
            << u"PUSHSALESUPDATE"_s << Json{{"content", {{"pos_salesdetail", Json::array({{{"id", "L1"}}})}}}}
            << "sales 1";
        // When content is not a map, the lists are looked for in data itself.
        QTest::newRow("sales beside a content that is no map")
            << u"PUSHSALESUPDATE"_s << Json{{"content", 3}, {"pos_salesdetail", Json::array({{{"id", "L1"}}})}}
            << "sales 1";
        // Data that is a plain text still gives a sales body, one with no lines, and not an absent
        // one.
        QTest::newRow("sales sent as text") << u"PUSHSALESUPDATE"_s << Json("H4sI...") << "sales 0";
        QTest::newRow("settings under data")
            << u"UPDATESYSSETTING"_s << Json{{"content", {{"data", {{"ORDER_ROWS_NUM", 2}}}}}}
            << R"(settings {"ORDER_ROWS_NUM":2})";
        // Without an inner "data" the content itself is taken as the settings.
        QTest::newRow("settings as the content")
            << u"UPDATEQUEUESETTING"_s << Json{{"content", {{"CALLNO_TIME", true}}}}
            << R"(settings {"CALLNO_TIME":true})";
        // An inner "data" of the wrong kind does not fall back to the content: the settings part
        // exists, but without entries.
        QTest::newRow("settings that are no map")
            << u"UPDATESYSSETTING"_s << Json{{"content", {{"data", Json::array()}}}} << "settings none";
        // Only the first ticket, A3, is called. The first queue has no queueName, so the log form
        // holds null for it, and the phone number does not get into the log form.
        QTest::newRow("call from the list's first ticket, named after the first queue")
            << u"UPDATEQUEUECALLNO"_s
            << Json{{"content",
                     {{"pos_queueOrderDetail",
                       Json::array({{{"queueNo", "A3"}, {"phone", "138"}}, {{"queueNo", "A4"}}})},
                      {"pos_queueOrder", Json::array({{{"id", "Q"}}})}}}}
            << R"(call List first A3 {"queueNo":"A3","queueName":null} keys pos_queueOrderDetail,pos_queueOrder)";
        // The number 5 becomes the text "5" in the call but stays a number in the log form.
        QTest::newRow("call named after a queue map")
            << u"UPDATEQUEUECALLNO"_s
            << Json{{"pos_queueOrderDetail", Json::array({{{"queueNo", 5}}})},
                    {"pos_queueOrder", {{"queueName", "大桌"}}}}
            << R"(call List first 5 {"queueNo":5,"queueName":"大桌"} keys pos_queueOrderDetail,pos_queueOrder)";
        // With no pos_queueOrder at all the log form has no queueName key, where a queue without a
        // name gave null.
        QTest::newRow("call as a map") << u"UPDATEQUEUECALLNO"_s << Json{{"pos_queueOrderDetail", {{"queueNo", "B1"}}}}
                                       << R"(call Map map B1 {"queueNo":"B1"} keys pos_queueOrderDetail)";
        QTest::newRow("no call in an empty list")
            << u"UPDATEQUEUECALLNO"_s << Json{{"pos_queueOrderDetail", Json::array()}}
            << "call List empty none keys pos_queueOrderDetail";
        QTest::newRow("no call in a text") << u"UPDATEQUEUECALLNO"_s << Json{{"pos_queueOrderDetail", "A1"}}
                                           << "call string none keys pos_queueOrderDetail";
        // The expected body is empty, yet the test still requires hadData to be true.
        QTest::newRow("other pushes carry no body") << u"RETURNTABLEVIEW"_s << Json{{"x", 1}} << "";
    }
    void pushBodies()
    {
        QFETCH(QString, bizType);
        QFETCH(Json, data);
        QFETCH(QString, body);
        const CashierPush push = pushOf(bizType, data);
        QCOMPARE(push.envelope.bizType, bizType);
        QCOMPARE(push.envelope.msgType, std::optional<QString>(u"MobileKds"_s));
        // The data is dropped from the envelope once it has been read; hadData is what still tells
        // that there was some.
        QCOMPARE(push.envelope.data, std::nullopt);
        QVERIFY(push.hadData);
        QStringList parts;
        // get() throws if the lists did not read, which fails the row; the rows here all expect
        // readable lists.
        if (push.sales)
            parts.append(u"sales %1"_s.arg(push.sales->sales.get().lines.size()));
        if (push.settings)
            parts.append(u"settings "_s
                         + (push.settings->entries ? merrow::jsonDump(*push.settings->entries) : u"none"_s));
        if (const std::optional<QueueCallPush> &q = push.queueCall) {
            // With no call found, the empty list is told apart from data of an unusable kind, for
            // which the word stays blank.
            const char *source = q->source == QueueCallPush::Source::firstOfList ? "first"
                : q->source == QueueCallPush::Source::map                        ? "map"
                                                                                 : (q->detailEmpty ? "empty" : "");
            QString text = u"call "_s + q->detailKind + u' ' + QLatin1String(source);
            text += q->call ? u' ' + q->call->queueNo.value_or(u"-"_s) + u' ' + merrow::jsonDump(q->call->logForm)
                            : u" none"_s;
            // A blank source leaves two spaces, as in "call string  none"; they are squeezed to
            // one before the comparison.
            parts.append(text.replace(u"  "_s, u" "_s) + u" keys "_s + q->contentKeys.join(u','));
        }
        // A push that filled two bodies would show both, joined by " + ", and so fail its row.
        QCOMPARE(parts.join(u" + "_s), body);
    }

    // A queue call keeps the texts the boards read and, for the logs, only the three keys as they came.
    void queueCall_keepsNoPhoneNumber()
    {
        // The temporary name must not slip into queueName, which stays unset. As no queueName was
        // sent, the log form has no such key and holds only the number 12, still as a number.
        const QueueCall call = QueueCall::fromMap(
            Json{{"queueNo", 12}, {"tmpQueueName", "小桌"}, {"tmpPersonNum", 3}, {"phone", "13800138000"}});
        QCOMPARE(call.queueNo, u"12"_s);
        QCOMPARE(call.queueName, std::nullopt);
        QCOMPARE(call.tmpQueueName, u"小桌"_s);
        QCOMPARE(call.tmpPersonNum, u"3"_s);
        QCOMPARE(merrow::jsonDump(call.logForm), uR"({"queueNo":12})"_s);
    }

    // The sales load: its lists at the top or under "content"; a table that is not a list of maps fails
    // alone (rows are checked for maps before any is read); the lengths for the log lines.
    void salesLoad()
    {
        const SalesLoad top = decodeSalesLoad(Json{
            {"pos_salesh", Json::array({{{"id", "O1"}}})}, {"pos_staff", Json::array()}, {"pos_printer", nullptr}});
        // With no "content" the data is its own content, so both key lists are the same. The
        // printers' key is listed although its value is null.
        QCOMPARE(top.dataKeys, (QStringList{u"pos_salesh"_s, u"pos_staff"_s, u"pos_printer"_s}));
        QCOMPARE(top.contentKeys, top.dataKeys);
        // In a length, -1 means that no list was sent and 0 that an empty one was: one head, no
        // tables, no lines, an empty staff list.
        QCOMPARE((QList<qsizetype>{top.sentHeads, top.sentTables, top.sentLines, top.sentStaff}),
                 (QList<qsizetype>{1, -1, -1, 0}));
        QCOMPARE(rowsText(top.heads), u"1"_s);
        QCOMPARE(rowsText(top.lines), u"none"_s);
        QCOMPARE(rowsText(top.printers), u"none"_s);

        Json lists = Json::object();
        // Both rows are bad: L1 has an unreadable isDelete and 3 is no map. The error expected
        // below is the one about the map, which shows that the kinds of all rows are checked
        // first.
        lists["pos_salesdetail"] = Json::array({{{"id", "L1"}, {"isDelete", "x"}}, 3});
        lists["pos_salesTable"] = Json{{"id", "T1"}};
        lists["pos_printer"] = Json::array({Json{{"id", "P1"}}});
        const SalesLoad nested = decodeSalesLoad(Json{{"content", lists}});
        QCOMPARE(nested.dataKeys, (QStringList{u"content"_s}));
        // The keys are expected in the order in which they were put in, not sorted.
        QCOMPARE(nested.contentKeys, (QStringList{u"pos_salesdetail"_s, u"pos_salesTable"_s, u"pos_printer"_s}));
        QCOMPARE(rowsText(nested.lines), uR"(error "pos_salesdetail" holds a row that is not a map)"_s);
        QCOMPARE(rowsText(nested.tables), uR"(error "pos_salesTable" is not a list)"_s);
        QCOMPARE(rowsText(nested.printers), u"1"_s);
        // A map in the place of a list has no length to report, so it counts like a table that was
        // not sent.
        QCOMPARE(nested.sentTables, -1);
    }

    // The base data are read from "content" only; its digital menus leave out what is not a map.
    void storeData()
    {
        const Json content{{"pos_category", Json::array({{{"id", 1}, {"cateName", "热菜"}}})},
                           {"pos_store_area", Json::array({{{"areaName", "全部"}}, {{"id", "R1"}, {"name", "厅"}}})},
                           {"pos_kdsDeviceItems", Json::array({{{"itemId", "I1"}, {"timeout", " 12.7 "}}})},
                           {"pos_item_spu", Json::array({1})},
                           {"pos_digital_menu", Json::array({{{"id", "M1"}}, 2, {{"id", "M2"}, {"status", 0}}})},
                           {"storeParam", {{"a", 1}}}};
        // The same tables without the "content" around them: nothing is read and no error is
        // raised.
        const StoreData top = decodeStoreData(content);
        QVERIFY(!top.master.categories && !top.menus);
        QCOMPARE(top.keySummary, QString());
        const StoreData data = decodeStoreData(Json{{"content", content}});
        QCOMPARE(data.master.categories->get(), (QList<Category>{Category{u"1"_s, u"热菜"_s, std::nullopt}}));
        // areaName and name are separate fields; neither fills in for the other when it is
        // missing.
        QCOMPARE(data.master.areas->get(),
                 (QList<StoreArea>{StoreArea{std::nullopt, u"全部"_s, std::nullopt},
                                   StoreArea{u"R1"_s, std::nullopt, u"厅"_s}}));
        // The text " 12.7 " is read as a number in spite of its spaces and cut to 12.
        QCOMPARE(data.deviceItems->get(), (QList<KdsDeviceItem>{KdsDeviceItem{u"I1"_s, 12, std::nullopt}}));
        QCOMPARE(rowsText(data.master.spus), uR"(error "pos_item_spu" holds a row that is not a map)"_s);
        // One of three entries is left: 2 is not a map, and M2 is off through its status 0.
        QCOMPARE(data.menus->size(), 1);
        // The summary counts what was sent, not what was kept: three menus although one is left,
        // one spu although that table failed. A map is written out with its entries.
        QCOMPARE(data.keySummary,
                 u"pos_category:1条, pos_store_area:2条, pos_kdsDeviceItems:1条, pos_item_spu:1条, "
                 u"pos_digital_menu:3条, storeParam:{a:1}"_s);
    }

    // The pickup load is strict about its menus (a row that is not a map fails them) and reads the queue stage.
    void pickupLoadAndQueues()
    {
        // The heads stand under pos_salesh here, with a small h, while the sales push has its
        // pickup heads under pos_salesH.
        const PickupLoad load =
            decodePickupLoad(Json{{"content",
                                   {{"pos_salesh", Json::array({{{"id", "P1"}}})},
                                    {"pos_digital_menu", Json::array({{{"id", 5}}, "x"})},
                                    {"pos_queueOrder", Json::array({{{"id", "P1"}, {"optStatus", 2}}})}}}});
        QCOMPARE(rowsText(load.heads), u"1"_s);
        // The good menu 5 is lost with the bad row; the base data would have skipped "x" and kept
        // it.
        QCOMPARE(rowsText(load.menus), uR"(error "pos_digital_menu" holds a row that is not a map)"_s);
        QCOMPARE(load.queueHeads->get().first().optStatus, 2);

        const QueueBoard board = decodeQueueBoard(
            Json{{"pos_queueOrder", Json::array({{{"id", "Q1"}, {"queueName", "小桌"}}, 1})},
                 {"pos_queueOrderDetail", Json::array({{{"queueId", "Q1"}, {"queueNo", "A1"}, {"isDelete", 1}}})}});
        // The 1 beside the queue is left out without an error.
        QCOMPARE(board.queues.size(), 1);
        QCOMPARE(board.tickets.size(), 1); // deleted tickets stay: the boards leave them out
        // Data that is not a map gives an empty board, not a failure.
        QCOMPARE(decodeQueueBoard(Json("x")), QueueBoard());
    }

    // The lines a write's reply returns, in every shape the cashier sends them.
    void returnedLines_data()
    {
        // An optional, so that a reply without data can be told from one whose data has an unknown
        // shape.
        QTest::addColumn<std::optional<Json>>("data");
        QTest::addColumn<QString>("ids"); // "!" + the error text when the reply does not read
        QTest::newRow("content list") << std::optional(
            Json{{"content", {{"pos_salesdetail", Json::array({{{"id", "L1"}}})}}}})
                                      << "L1";
        QTest::newRow("salesDetail list")
            << std::optional(Json{{"salesDetail", Json::array({{{"id", "L1"}}, {{"id", "L2"}}})}}) << "L1,L2";
        // A single map is taken as a list of one line.
        QTest::newRow("single map") << std::optional(Json{{"salesDetail", {{"id", "L3"}}}}) << "L3";
        QTest::newRow("data a list") << std::optional(Json::array({{{"id", "L4"}}})) << "L4";
        // An unknown shape means no lines and is not an error.
        QTest::newRow("nothing recognisable") << std::optional(Json{{"other", 1}}) << "";
        QTest::newRow("no data") << std::optional<Json>() << "";
        // One bad entry fails the whole reply; L4 is not handed out alone.
        QTest::newRow("a line that is not a map")
            << std::optional(Json::array({{{"id", "L4"}}, 1})) << "!a returned dish line is not a map";
    }
    void returnedLines()
    {
        QFETCH(std::optional<Json>, data);
        QFETCH(QString, ids);
        KdsWsMessage reply;
        reply.data = data;
        // Both outcomes are compared with the same column. The "!" keeps them apart: a row that
        // should fail but gives "L4" does not match, and neither does a row that should read but
        // throws.
        try {
            QStringList got;
            for (const SalesDetail &d : returnedLinesOf(reply))
                got.append(d.id.value_or(QString()));
            QCOMPARE(got.join(u','), ids);
        } catch (const CashierDecodeError &e) {
            QCOMPARE(u'!' + QString::fromUtf8(e.what()), ids);
        }
    }

    // The login reply, read from data's "content": a part of the wrong form fails alone, with the text the
    // login logs, and the parts beside it still read.
    void loginReply_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("read");
        // 1500.7 is cut to 1500 and the staff id 7 becomes text. Of two captions with the same key
        // the later one wins. The making caption has no value and stays unset. The entry without a
        // key, the text and the unknown key are passed over without an error.
        QTest::newRow("well formed") << R"({"content": {
                "version": "V0.01.100", "differenceTime": 1500.7,
                "staff": {"id": 7, "staffCode": "1001", "staffName": "王厨"},
                "cashier": {"id": "c1", "staffCode": "9001", "staffName": "收银一"},
                "store": {"storeName": "一号店"},
                "pos_printer": [{"id": "p1", "printerName": "后厨"}, {"id": "p2"}],
                "storeParam": {"adsSetting": [
                    {"paramKey": "kdsQueueQueuing", "paramValue": "排队中"},
                    {"paramKey": "kdsQueueQueuing", "paramValue": "排队中2"},
                    {"paramKey": "kdsQueueMaking"}, {"paramValue": "孤值"}, "not a map",
                    {"paramKey": "other", "paramValue": "x"},
                    {"paramKey": "kdsQueueCalling", "paramValue": "取"},
                    {"paramKey": "kdsQueueNotityContent", "paramValue": "请留意"}]}}})"_json_o
                                     << "version V0.01.100 | diff 1500 | staff 7/1001/王厨 | cashier c1/9001/收银一 | "
                                        "store 一号店 | printers [p1,p2] | "
                                        "params captions 排队中2/-/取/请留意";
        // "abc" would be an error inside content; out here it is not even looked at.
        QTest::newRow("parts outside content are not read")
            << R"({"version": "V1", "differenceTime": "abc", "content": 3})"_json_o
            << "version - | diff - | staff -/-/-";
        QTest::newRow("data not a map") << Json("x") << "version - | diff - | staff -/-/-";
        QTest::newRow("nulls are absent")
            << R"({"content": {"version": null, "differenceTime": null, "cashier": null, "store": null,
                   "pos_printer": null, "storeParam": null}})"_json_o
            << "version - | diff - | staff -/-/-";
        // The number 12 is taken as a text. A cashier of the wrong kind is absent, but a store of
        // the wrong kind is present without a name.
        QTest::newRow("parts of another kind")
            << R"({"content": {"version": 12, "staff": "x", "cashier": [1], "store": [1], "storeParam": {}}})"_json_o
            << "version 12 | diff - | staff -/-/- | store - | params captions -/-/-/-";
        // Rounding down would give -210001.
        QTest::newRow("a negative real difference truncates toward zero")
            << R"({"content": {"differenceTime": -210000.9}})"_json_o
            << "version - | diff -210000 | staff -/-/-";
        // The failed difference leaves its neighbours alone. An empty printer list shows as "[]"
        // and so differs from one that was not sent.
        QTest::newRow("differenceTime a text")
            << R"({"content": {"version": "V1", "differenceTime": "abc", "pos_printer": []}})"_json_o
            << "version V1 | diff error FormatException: differenceTime is not a number | staff -/-/- | printers []";
        // A flag is refused and not counted as 1 or 0.
        QTest::newRow("differenceTime a flag") << R"({"content": {"differenceTime": true}})"_json_o
                                               << "version - | diff error FormatException: differenceTime is not a "
                                                  "number | staff -/-/-";
        QTest::newRow("pos_printer not a list")
            << R"({"content": {"differenceTime": 5, "pos_printer": {"id": 1}}})"_json_o
            << "version - | diff 5 | staff -/-/- | printers error FormatException: pos_printer is not a list";
        // The good printer p1 is lost with the bad entry, because the list is one part.
        QTest::newRow("pos_printer of texts")
            << R"({"content": {"pos_printer": [{"id": "p1"}, "a"]}})"_json_o
            << "version - | diff - | staff -/-/- | printers error FormatException: pos_printer holds a value that is "
               "not a map";
        // The parameters fail as a whole, so there are no captions to report; the printers before
        // them still read.
        QTest::newRow("storeParam a list")
            << R"({"content": {"pos_printer": [{"id": "p1"}], "storeParam": []}})"_json_o
            << "version - | diff - | staff -/-/- | printers [p1] | params error FormatException: storeParam is not a "
               "map";
        QTest::newRow("adsSetting a map") << R"({"content": {"storeParam": {"adsSetting": {}}}})"_json_o
                                          << "version - | diff - | staff -/-/- | params captions error "
                                             "FormatException: adsSetting is not a list";
        // The value's kind is checked even though no caption uses the key "k".
        QTest::newRow("paramValue a number")
            << R"({"content": {"storeParam": {"adsSetting": [{"paramKey": "k", "paramValue": 3}]}}})"_json_o
            << "version - | diff - | staff -/-/- | params captions error FormatException: paramValue is not a text";
        // The making caption "m" was already good, but it is not kept: the captions read together
        // or not at all.
        QTest::newRow("paramKey a number after a good entry")
            << R"({"content": {"storeParam": {"adsSetting": [{"paramKey": "kdsQueueMaking", "paramValue": "m"},
                   {"paramKey": 1, "paramValue": "x"}]}}})"_json_o
            << "version - | diff - | staff -/-/- | params captions error FormatException: paramKey is not a text";
    }
    void loginReply()
    {
        QFETCH(Json, data);
        QFETCH(QString, read);
        const LoginReply reply = decodeLoginReply(data);
        QCOMPARE(loginText(reply), read);
        // Only the parts that can fail are checked; the version, the staff and the store hold
        // plain values.
        verifyThrowsItsText(reply.differenceTime);
        if (reply.printers)
            verifyThrowsItsText(*reply.printers);
        if (reply.storeParams) {
            verifyThrowsItsText(*reply.storeParams);
            // The captions can be reached only through parameters that were read; get() would
            // throw here otherwise.
            if (reply.storeParams->ok())
                verifyThrowsItsText(reply.storeParams->get().captions);
        }
    }

    // A reply carries a body only when it succeeded with data.
    void replyBody_onlyForASuccessWithData()
    {
        KdsWsMessage ok;
        ok.bizType = u"LOADDATA"_s;
        ok.data = Json{{"pos_queueOrder", Json::array({{{"id", "Q1"}}})}};
        const CashierReply<QueueBoard> read = CashierReply<QueueBoard>::of(ok, decodeQueueBoard);
        QCOMPARE(read.body->queues.size(), 1);
        // As with a push, the data leaves the envelope once the body is made, while the business
        // type stays for the caller.
        QCOMPARE(read.envelope.data, std::nullopt);
        QCOMPARE(read.envelope.bizType, u"LOADDATA"_s);
        KdsWsMessage refused = KdsWsMessage::failure(u"LOADDATA"_s, u"忙"_s);
        // The refused reply gets good data on purpose, so that the missing body can only come from
        // the failure. It must be copied before ok.data is reset below.
        refused.data = ok.data;
        QVERIFY(!CashierReply<QueueBoard>::of(refused, decodeQueueBoard).body);
        ok.data.reset();
        QVERIFY(!CashierReply<QueueBoard>::of(ok, decodeQueueBoard).body);
    }
};

KDS_TEST_CLASS(CashierMessagesTest)
#include "cashier_messages_test.moc"
