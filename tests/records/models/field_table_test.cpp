// The field tables: each shared codec's reading (lenient texts, strict numbers, written-when-set) and writing,
// every field of the five records' tables taking part in equality and reading back alone, and the stored
// forms of the records, which the tables must keep exactly as they were.
#include "golden/golden.h"
#include "records/field_codecs.h"
#include "records/item_trace.h"
#include "records/kds_config.h"
#include "records/kds_grid_adaptive.h"
#include "records/print_job.h"
#include "records/printer.h"
#include "records/tv_call_settings.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A record of one field of each shared codec.
struct Sample
{
    // Written as null when unset, unlike id below, whose key is then left out.
    std::optional<QString> note;
    // The default stands in for an absent or null value, but not for an empty text, which is a
    // value of its own.
    QString name = u"none"_s;
    std::optional<qint64> port;
    qint64 copies = 1;
    std::optional<double> qty;
    // Reads like port but is left out of the map when unset, so the expected texts below mostly
    // have no id key.
    std::optional<qint64> id;

    static const FieldTable<Sample> &fields()
    {
        // Built once, on the first call, and shared by reading, writing and equality. The order of
        // the rows matters: it is the order of the keys in the written map, and it decides which
        // bad key is reported first.
        static const FieldTable<Sample> table = {
            fieldRow<&Sample::note, codec::LenientText>("note"),
            fieldRow<&Sample::name, codec::LenientTextOr>("name"),
            fieldRow<&Sample::port, codec::StrictTruncated>("port"),
            fieldRow<&Sample::copies, codec::StrictTruncatedOr>("copies"),
            fieldRow<&Sample::qty, codec::StrictReal>("qty"),
            fieldRow<&Sample::id, codec::StrictTruncatedIfSet>("id"),
        };
        return table;
    }
    static Sample fromMap(const Json &map)
    {
        // Starts from the member defaults, so a key that is missing leaves its default in place. A
        // value of the wrong kind makes the read throw, and no half-read record gets out.
        Sample s;
        readFields(s, map, fields());
        return s;
    }
    Json toMap() const
    {
        Json m = Json::object();
        writeFields(*this, m, fields());
        return m;
    }
    // Compares through the table, so a member without a row in fields() would not take part.
    bool operator==(const Sample &other) const { return fieldsEqual(*this, other, fields()); }
};

// Every field of a table differs between the two records, and reading only that field's key from b's map
// into a gives a record that differs from a (equality sees the field) and that b's map round-trips.
template <typename R, typename Context>
void checkEveryField(const FieldTable<R, Context> &table, const R &a, const R &b, const Json &bMap,
                     const Context &context = {})
{
    QVERIFY(a == a);
    QVERIFY(!(a == b));
    // The key is the message of each check, so a failure names the field.
    for (const FieldDef<R, Context> &f : table) {
        QVERIFY2(!f.equal(a, b), f.key); // the sample changes every field
        // A fresh copy of a for each row keeps the fields read earlier from hiding a field that
        // equality misses.
        R one = a;
        // The whole map is passed together with one key, so the reader has to pick its own value
        // and leave the other fields alone.
        f.read(one, bMap, f.key, context);
        QVERIFY2(!(one == a), f.key);
        QVERIFY2(f.equal(one, b), f.key);
    }
}

// A map parsed from JSON, with the texts that hold JSON of their own set apart (kept out of the raw literals).
Json mapOf(const char *json, std::initializer_list<std::pair<const char *, const char *>> texts = {})
{
    Json map = Json::parse(json);
    // The values are assigned as JSON strings and are not parsed: a text such as {"enabled":true}
    // stays a text inside the map. A key that is already there is replaced.
    for (const auto &[key, text] : texts)
        map[key] = text;
    return map;
}

TvCallSettings changedTv()
{
    // Each value has to differ from TvCallSettings::defaults(). A field added to the table without
    // a line here stays equal in both records and fails checkEveryField with its key.
    TvCallSettings s;
    s.layout = TvCallLayout::vertical;
    s.autoScrollWhenOverflow = false;
    s.showCalledList = false;
    s.calledListBackgroundColor = 1;
    s.calledListTextColor = 2;
    s.calledListFontSize = 22.5;
    s.calledEmptyText = u"a"_s;
    s.queueAreaLayout = TvQueueAreaLayout::vertical;
    s.queueOverflowMode = TvQueueOverflowMode::fitScreen;
    s.queueEmptyText = u"b"_s;
    s.popupEffect = TvCallPopupEffect::none;
    s.popupStaySeconds = 3;
    s.popupBlinkCount = 4;
    s.popupBlinkDurationMs = 5;
    s.popupLayout = TvCallPopupLayout::fullScreen;
    s.popupSize = TvCallPopupSize::large;
    s.popupNumberFontSize = 10;
    s.popupTextFontSize = 11;
    s.popupNumberColor = 6;
    s.popupTextColor = 7;
    s.popupBackgroundColor = 8;
    s.popupIconColor = 9;
    s.callTemplate = u"c"_s;
    s.ttsEngine = u"d"_s;
    s.enableVoice = false;
    s.speechRate = 1.5;
    s.audioCount = 3;
    return s;
}

} // namespace

// The tests go from the codecs alone, over single fields of the real records, to complete written
// maps compared with a golden file. A failure in an early one usually explains those after it.
class FieldTableTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedCodecs_readAndWrite_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written"); // "TypeError: key" when the read fails as a whole
        // The written form of an untouched Sample: unset optionals appear as null, while id has no
        // key at all.
        const QString defaults = uR"({"note":null,"name":"none","port":null,"copies":1,"qty":null})"_s;
        QTest::newRow("empty map") << u"{}"_s << defaults;
        QTest::newRow("nulls are absent")
            << uR"({"note":null,"name":null,"port":null,"copies":null,"qty":null,"id":null})"_s << defaults;
        QTest::newRow("texts are lenient")
            << uR"({"note":12,"name":true})"_s << uR"({"note":"12","name":"true","port":null,"copies":1,"qty":null})"_s;
        QTest::newRow("an empty text stays")
            << uR"({"name":""})"_s << uR"({"note":null,"name":"","port":null,"copies":1,"qty":null})"_s;
        // Truncation goes towards zero, so -2.5 becomes -2 and not -3. The whole number 2 in a
        // real field is written as 2.0, which keeps the two kinds of number apart.
        QTest::newRow("numbers truncate") << uR"({"port":9100.9,"copies":-2.5,"qty":2})"_s
                                          << uR"({"note":null,"name":"none","port":9100,"copies":-2,"qty":2.0})"_s;
        // 1e300 does not fit 64 bits; it is held at the largest qint64, 2^63 - 1, instead of
        // failing.
        QTest::newRow("a huge number saturates")
            << uR"({"port":1e300})"_s
            << uR"({"note":null,"name":"none","port":9223372036854775807,"copies":1,"qty":null})"_s;
        QTest::newRow("id written only when set")
            << uR"({"id":7.5})"_s << uR"({"note":null,"name":"none","port":null,"copies":1,"qty":null,"id":7})"_s;
        // Leniency goes one way: a number is accepted for a text, but a text of digits is refused
        // for a number and fails the whole read.
        QTest::newRow("a text in a number") << uR"({"port":"9100"})"_s << u"TypeError: port"_s;
        QTest::newRow("a boolean in a number") << uR"({"copies":true})"_s << u"TypeError: copies"_s;
        QTest::newRow("a text in a real") << uR"({"qty":"2"})"_s << u"TypeError: qty"_s;
        // qty comes first in the stored text, yet port is named, because the read follows the rows
        // of the table and not the order of the map.
        QTest::newRow("the first failing key is named") << uR"({"qty":"x","port":"y"})"_s << u"TypeError: port"_s;
    }
    void sharedCodecs_readAndWrite()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        try {
            const Sample s = Sample::fromMap(Json::parse(stored.toStdString()));
            // A row that expects a failure also fails here if nothing is thrown, since "TypeError:
            // port" cannot equal a written map.
            QCOMPARE(QString::fromStdString(s.toMap().dump()), written);
            // The written form must read back to an equal record, so defaults filled in and
            // numbers truncated by the first read do not change again.
            QCOMPARE(Sample::fromMap(s.toMap()), s);
        } catch (const TypeError &e) {
            QCOMPARE(u"TypeError: "_s + e.key, written);
        }
    }

    void tvReader_fallsBackPerFieldAndReportsTheKey()
    {
        QStringList bad;
        const TvCallSettings s = TvCallSettings::fromMap(
            Json::parse(R"({"popupStaySeconds":15.0,"calledListFontSize":24,"layout":3,"audioCount":2})"), &bad);
        // The keys are not reported in the order of the text, where popupStaySeconds comes before
        // layout.
        QCOMPARE(bad, (QStringList{u"layout"_s, u"popupStaySeconds"_s}));
        // The number alone cannot show that the value was refused, as the text holds 15.0 as well;
        // the list of bad keys above does. A real is not accepted for this integer, even a whole
        // one.
        QCOMPARE(s.popupStaySeconds, 15);
        // The opposite direction is allowed: the integer 24 is read into a real field and its key
        // is not reported.
        QCOMPARE(s.calledListFontSize, 24.0);
        QCOMPARE(s.audioCount, 2);
    }

    void everyField_takesPartInEquality_andReadsBackAlone()
    {
        const TvCallSettings tv = changedTv();
        // The map comes from toMap(), so this also proves that each field is written under the key
        // it is read from.
        checkEveryField(TvCallSettings::fields(), TvCallSettings::defaults(), tv, tv.toMap());

        // Each member below has to differ from a plain Printer(), true flags included. When the
        // table gains a row, a value for it belongs here, or the check fails with that key.
        Printer printer;
        printer.id = u"p1"_s;
        printer.name = u"Kitchen"_s;
        printer.connectionType = PrinterConnectionType::network;
        printer.usageType = PrinterUsageType::tagPrinter;
        printer.linkType = PrinterLinkType::network;
        printer.printerTypes = {u"label"_s, u"kitchen"_s};
        printer.copies = 2;
        printer.copyConfig = Json{{"label", 2}};
        printer.templateId = u"T1"_s;
        printer.templateConfig = Json{{"label", "T2"}};
        printer.address = u"10.0.0.2"_s;
        printer.port = 9100;
        printer.isDefault = true;
        printer.isEnabled = true;
        printer.driverName = u"drv"_s;
        printer.spoolerName = u"spool"_s;
        printer.mac = u"AA"_s;
        printer.brand = u"b"_s;
        printer.model = u"m"_s;
        printer.deviceNo = u"d"_s;
        printer.printMode = PrinterPrintMode::raster;
        printer.paperFeed = 3;
        printer.beep = true;
        printer.paperWidth = 80;
        printer.createdTime = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        printer.createdBy = u"a"_s;
        printer.lastUpdateBy = u"b"_s;
        printer.lastUpdateTime = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
        checkEveryField(Printer::fields(), Printer(), printer, printer.toMap());

        PrintJob job;
        job.id = u"j"_s;
        job.time = QDateTime::fromMSecsSinceEpoch(1700000000000);
        job.docType = u"kitchen"_s;
        job.salesNo = u"S1"_s;
        job.channel = u"c"_s;
        job.status = PrintJobStatus::failed;
        job.copies = 2;
        job.printerName = u"p"_s;
        job.driverName = u"d"_s;
        job.ip = u"i"_s;
        job.port = 9100;
        job.mac = u"m"_s;
        job.bleMac = u"b"_s;
        job.cloudId = u"cl"_s;
        job.linkType = u"net"_s;
        job.detailLines = {u"a"_s, u"b"_s};
        job.error = u"e"_s;
        job.reprintCount = 1;
        job.paperFeed = 2;
        // 0 is the value that differs from the default here, whereas the printer's beep above is
        // changed by setting it to true.
        job.beep = 0;
        job.templateId = u"t"_s;
        checkEveryField(PrintJob::fields(), PrintJob(), job, job.toMap());

        ItemTraceLog trace;
        // Here the record is built from the map instead of the other way round, so this case
        // covers reading and equality but not toMap(). The map has 26 keys, as many as the
        // item_trace_log table has columns; a missing key would leave its field at the default and
        // fail the check.
        const Json traceMap = Json::parse(
            R"({"trace_time":5,"trace_time_text":"t","event_type":"make","stage":"s","item_id":"i","spu_id":"sp",
                "item_code":"c","item_name":"n","sales_id":"si","sales_no":"sn","table_id":"ti","table_code":"tc",
                "table_name":"tn","sales_table_id":"st","out_model":"o","display_mode":"d","qty":1.5,"result":"r",
                "printer_name":"p","printer_link_type":"l","error":"e","operator":"op","device_id":"dv","job_id":3,
                "qty_detail":"q","id":9})");
        trace = ItemTraceLog::fromMap(traceMap);
        checkEveryField(ItemTraceLog::fields(), ItemTraceLog(), trace, traceMap);

        // The configuration: every setting but the embedded sampler's (its own record, read whole).
        const KdsGridLayout layout = KdsGridAdaptive::forCurrentScreen();
        // The context holds a pointer, so layout must outlive the reads in the loop below.
        KdsConfigReadContext context;
        context.layout = &layout;
        const KdsConfig &initial = KdsConfig::initial();
        for (const auto &f : KdsConfig::fields()) {
            if (!f.written)
                continue;
            // The kind of the initial value selects the replacement, integers before numbers
            // because is_number() is true for both. Integers become 2, or 3 where the initial
            // value is 2; both lie inside the clamped ranges, so reading keeps them. The texts
            // "KDS", "N" and "alarm" are codes of fixed sets and need another known code: an
            // unknown text would fall back to the default and leave the record unchanged. Other
            // texts and null become "x".
            const Json value = initial.getConfigValue(QString::fromLatin1(f.key));
            // A value of the same kind that differs from the initial one.
            Json other = value.is_boolean()             ? Json(!value.get<bool>())
                : value.is_number_integer()             ? Json(saturatedInteger(value) == 2 ? 3 : 2)
                : value.is_number()                     ? Json(value.get<double>() + 0.25)
                : value.is_string() && value == "KDS"   ? Json("TV")
                : value.is_string() && value == "N"     ? Json("S")
                : value.is_string() && value == "alarm" ? Json("voice")
                                                        : Json("x");
            KdsConfig one = initial;
            f.read(one, Json{{f.key, other}}, f.key, context);
            QVERIFY2(!(one == initial), f.key);
            QVERIFY2(!f.equal(one, initial), f.key);
            // The changed record must also survive a complete write and read, with the other
            // settings beside it.
            QCOMPARE(KdsConfig::fromMap(one.toMap(), layout), one);
        }
    }

    // The maps the records write, for stored and odd inputs, as they were before the field tables.
    void storedForms_stayAsTheyWere()
    {
        // A fixed layout keeps the written forms independent of the screen of the machine the test
        // runs on.
        const KdsGridLayout layout{5, 4, 3, 4, 6, 5, 24, 22, 14, 16};
        Json forms = Json::array();
        // The name is stored beside the map so that an entry can be found in the golden file. The
        // forms are an array, so the order of the add calls is part of the result.
        const auto add = [&forms](const char *name, Json map) {
            forms.push_back(Json{{"name", name}, {"map", std::move(map)}});
        };
        add("config defaults", KdsConfig::initial().toMap());
        // Several values lie outside their range or have another kind. COLUMN_NUM 99 is held at
        // 12, KDS_ADD_DISH_WINDOW 400 at 60, and MAXTIME "12.7" becomes 12. The sampler setting is
        // a text that itself holds JSON, hence mapOf.
        add("config odd values",
            KdsConfig::fromMap(mapOf(R"({"DY_CPD":false,"ROW_NUM":"7","COLUMN_NUM":99,"BASE_FZ":30,"MAXTIME":"12.7",
                "KDS_ADD_DISH_WINDOW":400,"DW_CATEGORY_MAP":"x","OUT_MODEL_TYPE":"S","SYS_MODEL_TYPE":"TV","PRIORITY":2,
                "KDS_VOICE_RATE":1,"KDS_VOICE_ENGINE":5,"LANGSET":12,"KDS_TIMEOUT_ALARM_COUNT":1e300,"NEW_GET_FOOT_NOT":true,
                "AUTO_INSPECT_AFTER_LOGIN":"0","KDS_TIMEOUT_ALERT_MODE":"voice"})",
                                     {{"METRIC_SAMPLER_JSON", "{\"enabled\":true}"}}),
                               layout)
                .toMap());
        // The explicit false for the timeout wins over the true pop-up switch, "junk" gives the
        // default, and the null and "x" grid values take the numbers of the layout passed in.
        add("config fallbacks",
            KdsConfig::fromMap(Json::parse(R"({"KDS_TIMEOUT_ENABLED":false,"NEW_GET_FOOT_NOT":true,
                "AUTO_INSPECT_AFTER_LOGIN":"junk","ORDER_ROWS_NUM":null,"SPLIT_ROWS_NUM":"x"})"),
                               layout)
                .toMap());
        add("tv defaults", TvCallSettings::defaults().toMap());
        // 18446744073709551615 is 2^64 - 1, above the largest qint64, so this entry pins what
        // becomes of an unsigned number that does not fit. It sits beside an unknown size and a
        // number given for a text.
        add("tv odd values",
            TvCallSettings::fromJson(uR"({"layout":"vertical","popupStaySeconds":15.0,
            "calledListFontSize":24,"ttsEngine":7,"popupSize":"huge","enableVoice":false,
            "audioCount":18446744073709551615})"_s)
                .toMap());
        add("printer defaults", Printer().toMap());
        // isDefault, isEnabled and beep arrive as 1, true and 2, so the entry pins how flags are
        // read from numbers as well as from booleans. copyConfig and templateConfig are texts
        // holding JSON with entries of uneven quality, such as a zero count and an empty name.
        add("printer odd values",
            Printer::fromMap(mapOf(R"({"id":5,"name":"P","type":1,"usageType":4,
            "linkType":"NET","printerTypes":"","copies":2.7,"templateId":"T9","port":9100.0,"isDefault":1,
            "isEnabled":true,"beep":2,"printMode":"raster","paperFeed":"3","paperWidth":80,
            "createdTime":"2025-01-02 03:04:05","lastUpdateTime":"bad"})",
                                   {{"copyConfig", "{\"label\":2,\"x\":0,\"y\":\"3\"}"},
                                    {"templateConfig", "{\"a\":\"\",\"b\":\"B\"}"}}))
                .toMap());
        // The list of purposes has spaces around its names and a blank entry between two commas,
        // and the print mode is in upper case.
        add("printer purposes",
            Printer::fromMap(Json::parse(R"({"paperFeed":4.9,
            "printerTypes":" kitchen , ,label","printMode":"AUTO"})"))
                .toMap());
        // The detail lines mix a text, a number and an object inside one JSON text, and
        // reprint_count uses the key of the database column.
        add("print job odd values",
            PrintJob::fromMap(mapOf(R"({"id":7,"time":1700000000000,"status":9,
            "copies":3.5,"port":9100.5,"reprint_count":2,"beep":0,"templateId":12})",
                                    {{"detailLines", "[\"a\",1,{\"x\":1}]"}}))
                .toMap());
        add("trace defaults", ItemTraceLog().toMap());
        add("trace odd values",
            ItemTraceLog::fromMap(Json::parse(R"({"id":3.9,"trace_time":12,"event_type":5,
            "qty":2,"job_id":4,"operator":"op","qty_detail":"{}"})"))
                .toMap());
        // Compared once, after the last entry is added. A changed key, order, number kind or
        // default in one of these records shows up here.
        KDS_VERIFY_GOLDEN(u"stored_forms"_s, forms);
    }
};

KDS_TEST_CLASS(FieldTableTest)
#include "field_table_test.moc"
