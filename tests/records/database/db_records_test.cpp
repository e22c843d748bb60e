/*
 * Checks how record types are built from JSON rows with fromMap and turned back with toMap,
 * together with the small code, label and text conversions beside them. Inputs are short JSON
 * texts that imitate table rows, including odd and older shapes. The tests separate values that
 * are tolerated and replaced by a default from values that are refused with an exception. Round
 * trips compare a record with the one read back from its own map, and key positions are checked as
 * well, so column order is part of what is fixed here.
 */
#include "records/display_scope.h"
#include "records/item_trace.h"
#include "records/map_read.h"
#include "records/print_job.h"
#include "records/printer.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {
// Serves the tests that write their row inline; the data-driven printer tests parse their own map
// column instead.
Json row(const char *text)
{
    return Json::parse(text);
}
} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data fills the table for the
// slot of the same name. The class has no fields, so no slot depends on what another left behind.
class DbRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows give the JSON to read and the values expected from it. Keys left out of the map fall
    // back to defaults, which is why most rows repeat empty configs, connection 0, disabled and
    // feed 0.
    void printer_readsOddRowsTheWayTheTableWasWritten_data()
    {
        // Column names and types must match the QFETCH calls of the test slot, since Qt looks them
        // up by name at run time.
        QTest::addColumn<QString>("map");
        QTest::addColumn<QStringList>("purposes");
        QTest::addColumn<QString>("copies"); // copyConfig as written back
        QTest::addColumn<QString>("templates"); // templateConfig as written back
        QTest::addColumn<int>("connection");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("paperFeed");
        // Splitting at commas gives " kitchen ", " " and "label "; after trimming, the middle
        // piece is empty and is dropped, leaving kitchen and label.
        QTest::newRow("purposes trimmed, empty piece dropped")
            << u"{\"printerTypes\":\" kitchen , ,label \"}"_s << QStringList{u"kitchen"_s, u"label"_s} << u"{}"_s
            << u"{}"_s << 0 << false << qint64(0);
        // An empty purpose list counts as no list, so usage type 1 decides and gives kitchen.
        QTest::newRow("no purposes: from the usage type")
            << u"{\"printerTypes\":\"\",\"usageType\":1}"_s << QStringList{u"kitchen"_s} << u"{}"_s << u"{}"_s << 0
            << false << qint64(0);
        QTest::newRow("usage 4 is label")
            << u"{\"usageType\":4}"_s << QStringList{u"label"_s} << u"{}"_s << u"{}"_s << 0 << false << qint64(0);
        QTest::newRow("nothing at all is receipt")
            << u"{}"_s << QStringList{u"receipt"_s} << u"{}"_s << u"{}"_s << 0 << false << qint64(0);
        // The config is JSON held as text inside the row, hence the double escaping. Of the three
        // entries kitchen stays with 2, label goes because 0 is not above 0, and receipt goes
        // because "3" is text.
        QTest::newRow("copies above 0 only, numbers only")
            << u"{\"copyConfig\":\"{\\\"kitchen\\\":2,\\\"label\\\":0,\\\"receipt\\\":\\\"3\\\"}\"}"_s
            << QStringList{u"receipt"_s} << u"{\"kitchen\":2}"_s << u"{}"_s << 0 << false << qint64(0);
        QTest::newRow("copies not JSON") << u"{\"copyConfig\":\"kitchen=2\"}"_s << QStringList{u"receipt"_s} << u"{}"_s
                                         << u"{}"_s << 0 << false << qint64(0);
        // The kitchen entry has an empty id and disappears, label keeps t9, and the separate
        // templateId is added with its value as both key and id.
        QTest::newRow("templates: empty ids dropped, older id added")
            << u"{\"templateConfig\":\"{\\\"kitchen\\\":\\\"\\\",\\\"label\\\":\\\"t9\\\"}\",\"templateId\":\"production\"}"_s
            << QStringList{u"receipt"_s} << u"{}"_s << u"{\"label\":\"t9\",\"production\":\"production\"}"_s << 0
            << false << qint64(0);
        // Without connectionType, the value of type is taken as the connection, here 2.
        QTest::newRow("older key type") << u"{\"type\":2}"_s << QStringList{u"receipt"_s} << u"{}"_s << u"{}"_s << 2
                                        << false << qint64(0);
        // Only the text form differs from the next row: "1" leaves the printer off, while the
        // number 1 and true switch it on.
        QTest::newRow("enabled as text is off")
            << u"{\"isEnabled\":\"1\"}"_s << QStringList{u"receipt"_s} << u"{}"_s << u"{}"_s << 0 << false << qint64(0);
        QTest::newRow("enabled as 1") << u"{\"isEnabled\":1}"_s << QStringList{u"receipt"_s} << u"{}"_s << u"{}"_s << 0
                                      << true << qint64(0);
        // Paper feed is lenient where isEnabled is not: the text "3" is read as 3, unreadable text
        // becomes 0, and 2.7 loses its fraction and becomes 2.
        QTest::newRow("enabled as true, feed as text")
            << u"{\"isEnabled\":true,\"paperFeed\":\"3\"}"_s << QStringList{u"receipt"_s} << u"{}"_s << u"{}"_s << 0
            << true << qint64(3);
        QTest::newRow("feed not a number") << u"{\"paperFeed\":\"lots\"}"_s << QStringList{u"receipt"_s} << u"{}"_s
                                           << u"{}"_s << 0 << false << qint64(0);
        QTest::newRow("feed real") << u"{\"paperFeed\":2.7}"_s << QStringList{u"receipt"_s} << u"{}"_s << u"{}"_s << 0
                                   << false << qint64(2);
    }
    void printer_readsOddRowsTheWayTheTableWasWritten()
    {
        QFETCH(QString, map);
        QFETCH(QStringList, purposes);
        QFETCH(QString, copies);
        QFETCH(QString, templates);
        QFETCH(int, connection);
        QFETCH(bool, enabled);
        QFETCH(qint64, paperFeed);
        const Printer p = Printer::fromMap(Json::parse(map.toStdString()));
        QCOMPARE(p.printerTypes, purposes);
        // The two configs are compared as written back, so this covers reading and writing
        // together: an entry dropped on reading must not reappear in the output.
        const Json written = p.toMap();
        QCOMPARE(written.at("copyConfig").get<QString>(), copies);
        QCOMPARE(written.at("templateConfig").get<QString>(), templates);
        QCOMPARE(int(p.connectionType), connection);
        QCOMPARE(p.isEnabled, enabled);
        QCOMPARE(p.paperFeed, paperFeed);
    }

    // Sets a value in several kinds of field, then checks the written map and the record read back
    // from it. A new column changes the count of 28 and has to be added to both directions, or the
    // final comparison can fail.
    void printer_writesEveryColumnAndReadsItBack()
    {
        Printer p;
        p.id = u"P1"_s;
        p.name = u"标签机"_s;
        p.linkType = PrinterLinkType::ble;
        p.printerTypes = {u"label"_s};
        p.mac = u"AA:BB:CC:DD:EE:FF"_s;
        p.printMode = PrinterPrintMode::automatic;
        p.beep = true;
        p.isDefault = true;
        p.createdTime = QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9));
        const Json m = p.toMap();
        QCOMPARE(int(m.size()), 28);
        // Keys keep the order in which they were written; sorted by name, beep would come before
        // id.
        QCOMPARE(QString::fromStdString(m.begin().key()), u"id"_s);
        QCOMPARE(m.at("printMode").get<QString>(), u"auto"_s);
        QCOMPARE(m.at("createdTime").get<QString>(), u"2026-03-05 07:08:09"_s);
        // A time that was never set is written as null, not as empty text.
        QVERIFY(m.at("lastUpdateTime").is_null());
        QVERIFY(m.at("beep").get<bool>());
        QCOMPARE(Printer::fromMap(m), p);
        QCOMPARE(printModeFromCode(Json("RASTER")), PrinterPrintMode::command); // codes are case-sensitive
    }

    // Counterpart to the lenient cases: for these keys a number in text form or a number outside
    // the range is an error and gets no default.
    void printer_refusesWronglyTypedKeys_data()
    {
        QTest::addColumn<QString>("map");
        QTest::newRow("connection as text") << u"{\"connectionType\":\"1\"}"_s;
        QTest::newRow("connection out of range") << u"{\"connectionType\":3}"_s;
        QTest::newRow("usage out of range") << u"{\"usageType\":5}"_s;
        QTest::newRow("copies as text") << u"{\"copies\":\"2\"}"_s;
        QTest::newRow("port as text") << u"{\"port\":\"9100\"}"_s;
    }
    void printer_refusesWronglyTypedKeys()
    {
        QFETCH(QString, map);
        // The check accepts std::runtime_error and types derived from it, so it does not pin down
        // the exact exception class.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Printer::fromMap(Json::parse(map.toStdString())));
    }

    void printJob_readsStatusAndDefaultsOfOlderRows()
    {
        // Keys missing from the row get defaults: beep and copies become 1, the reprint count 0
        // and the detail lines an empty list. Status 7 reads as printing, and -3 further down as
        // success, so unusual numbers yield a status instead of an exception.
        const PrintJob old =
            PrintJob::fromMap(row(R"({"id":"1_2_A","time":1765700000000,"docType":"制作单","status":7})"));
        QCOMPARE(old.status, PrintJobStatus::printing);
        QCOMPARE(old.beep, 1);
        QCOMPARE(old.reprintCount, 0);
        QCOMPARE(old.copies, 1);
        QVERIFY(old.detailLines.isEmpty());
        QCOMPARE(PrintJob::codeToStatus(1), PrintJobStatus::failed);
        QCOMPARE(PrintJob::codeToStatus(-3), PrintJobStatus::success);

        // The detail lines are a JSON array stored as text in one column, so their quotes are
        // escaped once more. Text that does not parse gives an empty list, whereas a wrongly typed
        // copies value throws.
        const PrintJob lines = PrintJob::fromMap(row("{\"detailLines\":\"[\\\"a\\\",\\\"b\\\"]\",\"status\":1}"));
        QCOMPARE(lines.detailLines, (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(lines.status, PrintJobStatus::failed);
        QVERIFY(PrintJob::fromMap(row(R"({"detailLines":"not json"})")).detailLines.isEmpty());
        QVERIFY_THROWS_EXCEPTION(TypeError, PrintJob::fromMap(row(R"({"copies":"x"})")));

        // Starts from the job with two detail lines, so that the round trip also covers the list
        // and its text form.
        PrintJob job = lines;
        job.id = u"1765700000000_3_S1"_s;
        job.time = QDateTime::fromMSecsSinceEpoch(1765700000000);
        QCOMPARE(PrintJob::fromMap(job.toMap()), job);
        QCOMPARE(job.toMap().at("detailLines").get<QString>(), u"[\"a\",\"b\"]"_s);
    }

    void itemTraceLog_writesEveryColumnAndIdOnlyWhenSet()
    {
        ItemTraceLog log;
        log.traceTime = 1765700000000;
        log.eventType = u"make"_s;
        log.itemId = u"L1"_s;
        log.qty = 2;
        // With no id set, the key is left out altogether, unlike job_id, which is present as null.
        // That makes 25 keys, with qty_detail last.
        const Json m = log.toMap();
        QCOMPARE(int(m.size()), 25);
        QVERIFY(!m.contains("id"));
        QVERIFY(m.at("job_id").is_null());
        QCOMPARE(QString::fromStdString(std::prev(m.end()).key()), u"qty_detail"_s);
        log.id = 7;
        // Once set, the id is appended after the other columns. The temporary map lives until the
        // end of the full expression, so the iterator into it is still valid when its key is read.
        QCOMPARE(QString::fromStdString(std::prev(log.toMap().end()).key()), u"id"_s);
        QCOMPARE(ItemTraceLog::fromMap(log.toMap()), log);
        QVERIFY_THROWS_EXCEPTION(TypeError, ItemTraceLog::fromMap(row(R"({"qty":"2"})")));
        QCOMPARE(ItemTraceLog::fromMap(row(R"({"trace_time":null})")).traceTime, 0);
    }

    // An unknown code is handled in two ways: the lookup returns no value, while the label
    // function hands the code back unchanged, so "weird" is shown as "weird".
    void traceEvents_haveCodesAndLabels()
    {
        QCOMPARE(itemTraceEventCode(ItemTraceEventType::crossout), u"crossout"_s);
        QCOMPARE(itemTraceEventFromCode(u"state"_s), ItemTraceEventType::state);
        QCOMPARE(itemTraceEventFromCode(u"PUSH"_s), std::nullopt);
        QCOMPARE(itemTraceEventLabelOf(u"retreat"_s), u"退菜"_s);
        QCOMPARE(itemTraceEventLabelOf(u"weird"_s), u"weird"_s);
    }

    void traceQtyDetail_decodesOnlyObjectsOfNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("total");
        // QString() is null, not merely empty, and the test slot turns it into a missing value.
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("not json") << u"{"_s << false << 0.0;
        QTest::newRow("array") << u"[1,2]"_s << false << 0.0;
        // One member of the wrong type makes the whole decode fail; it is not replaced by 0.
        QTest::newRow("total as text") << u"{\"total\":\"2\"}"_s << false << 0.0;
        QTest::newRow("empty object") << u"{}"_s << true << 0.0;
        // Null and absent members count as 0, so this text decodes although total is null and
        // returned and made are missing.
        QTest::newRow("null member") << u"{\"total\":null,\"out\":1}"_s << true << 0.0;
        QTest::newRow("full") << u"{\"total\":3.0,\"returned\":0.0,\"made\":1.0,\"out\":0.0}"_s << true << 3.0;
    }
    void traceQtyDetail_decodesOnlyObjectsOfNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(double, total);
        const std::optional<TraceQtyDetail> d =
            TraceQtyDetail::decode(text.isNull() ? std::nullopt : std::optional(text));
        QCOMPARE(d.has_value(), read);
        // For refused texts there is nothing to compare, and the 0.0 in their rows is just a
        // filler.
        if (d)
            QCOMPARE(d->total, total);
    }

    void traceQtyDetail_writesFourNumbersInOrder()
    {
        // The initializer order is total, returned, made, out. Numbers are written as reals, so 2
        // becomes 2.0 in the stored text.
        const QString text = TraceQtyDetail{2, 0, 1, 0}.toJsonText();
        QCOMPARE(text, u"{\"total\":2.0,\"returned\":0.0,\"made\":1.0,\"out\":0.0}"_s);
        QCOMPARE(TraceQtyDetail::decode(text), (TraceQtyDetail{2, 0, 1, 0}));
    }

    void traceQtyDetail_displayTextWritesWholeNumbersPlain()
    {
        // Display text drops the ".0" that the stored text carries, but keeps real fractions such
        // as 2.5 and 1.25.
        QCOMPARE((TraceQtyDetail{2, 0, 1, 0}.displayText()), u"总数量x2 · 退品x0 · 已制作x1 · 已出品x0"_s);
        QCOMPARE((TraceQtyDetail{2.5, 0.1, 0, 1.25}.displayText()),
                 u"总数量x2.5 · 退品x0.1 · 已制作x0 · 已出品x1.25"_s);
    }

    void displayScope_readsAndWritesItsRow()
    {
        // Two conversions are built into this row: the numeric target_id 12 becomes the text "12",
        // and a null is_show means shown.
        const DisplayScope s = DisplayScope::fromMap(row(
            R"({"id":3,"type":"C","target_id":12,"target_name":"凉菜","is_show":null,"created_time":"2026-03-05 07:08:09"})"));
        QCOMPARE(s.id, 3);
        QCOMPARE(s.targetId, u"12"_s);
        QVERIFY(s.isShow);
        QCOMPARE(s.targetCode, std::nullopt);
        QVERIFY(!DisplayScope::fromMap(row(R"({"is_show":0})")).isShow);
        QVERIFY_THROWS_EXCEPTION(TypeError, DisplayScope::fromMap(row(R"({"id":"3"})")));
        QVERIFY_THROWS_EXCEPTION(TypeError, DisplayScope::fromMap(row(R"({"is_show":"0"})")));

        // The id comes last here too, and the flag is written as the number 1, not as true.
        const Json m = s.toMap();
        QCOMPARE(QString::fromStdString(m.begin().key()), u"type"_s);
        QCOMPARE(QString::fromStdString(std::prev(m.end()).key()), u"id"_s);
        QCOMPARE(m.at("is_show").get<int>(), 1);
        QCOMPARE(DisplayScope::fromMap(m), s);
        QCOMPARE(s.toString(), u"DisplayScope(type=C, targetId=12, name=凉菜, code=null, isShow=true)"_s);
        QCOMPARE(textForm(DisplayScopeType::item), u"DisplayScopeType.item"_s);
        QCOMPARE(displayScopeTypeFromCode(u"T"_s), DisplayScopeType::table);
    }

    void displayScopeMirror_holdsTheHiddenTargetsInRowOrder()
    {
        // The sixth value is isShow, so 101 and 205 are hidden and 150 is shown.
        DisplayScope hidden101{std::nullopt, u"C"_s, u"101"_s, {}, {}, false, {}, {}};
        DisplayScope shown150{std::nullopt, u"C"_s, u"150"_s, {}, {}, true, {}, {}};
        DisplayScope hidden205{std::nullopt, u"C"_s, u"205"_s, {}, {}, false, {}, {}};
        // The mirror lists hidden targets with the value 1; shown ones are left out, so a list
        // without hidden rows gives an empty object and not empty text.
        QCOMPARE(displayScopeMirrorText({hidden101, shown150, hidden205}), u"{\"101\":1,\"205\":1}"_s);
        QCOMPARE(displayScopeMirrorText({shown150}), u"{}"_s);
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included after the class, or
// linking fails for lack of the meta-object code.
KDS_TEST_CLASS(DbRecordsTest)
#include "db_records_test.moc"
