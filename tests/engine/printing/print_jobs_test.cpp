/*
 * Checks the records and the state around print jobs without a printer or a database: how stored
 * job lines and rows are decoded, how a job names its printer, and how the job list and the
 * failure hub change. The record tests compare what the reading functions return with expected
 * values. The list and hub tests drive one object step by step, so their later checks depend on
 * the calls before them. Each test creates its own objects, and the hub's time is moved by hand.
 */
#include "core/l10n/kds_localizations.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/printing/print_job_provider.h"
#include "engine/printing/print_job_record.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_print_type.h"
#include "manual_clock.h"
#include "records/print_job.h"
#include "records/printer.h"
#include "test_json.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A job known by its id alone, which is enough for the list test because update finds a job by its
// id.
PrintJob jobNumbered(int n)
{
    PrintJob j;
    j.id = QString::number(n);
    return j;
}

} // namespace

class PrintJobsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fields missing from the stored text are filled in: align left, bold false, size 0, area
    // header, and null for a measure that was not given.
    void detailLines_decode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Json>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text")
            << uR"({"type":"text","content":"X","size":2})"_s
            << Json{{"type", "text"}, {"content", "X"}, {"align", "left"}, {"bold", false}, {"size", 2}} << u"X"_s;
        // A bold given as text instead of a boolean counts as false, even when it says true.
        QTest::newRow("text with bold text value")
            << uR"({"type":"text","content":"Y","bold":"true"})"_s
            << Json{{"type", "text"}, {"content", "Y"}, {"align", "left"}, {"bold", false}, {"size", 0}} << u"Y"_s;
        // Leading spaces do not stop the text from being read as JSON, and the index 2.9 is cut to
        // 2.
        QTest::newRow("image reference") << uR"(  {"type":"imgRef","templateId":"k","index":2.9,"widthMm":40})"_s
                                         << Json{{"type", "imgRef"},   {"templateId", "k"}, {"area", "header"},
                                                 {"index", 2},         {"align", "left"},   {"widthMm", 40.0},
                                                 {"heightMm", nullptr}}
                                         << u"[图片]"_s;
        QTest::newRow("image with data")
            << uR"({"type":"img","data":"AAA"})"_s
            << Json{{"type", "img"}, {"data", "AAA"}, {"widthMm", nullptr}, {"heightMm", nullptr}, {"align", "left"}}
            << u"[图片]"_s;
        QTest::newRow("image without data reads as plain text") << uR"({"type":"img"})"_s
                                                                << Json{{"type", "text"},
                                                                        {"content", uR"({"type":"img"})"_s},
                                                                        {"align", "left"},
                                                                        {"bold", false},
                                                                        {"size", 0}}
                                                                << uR"({"type":"img"})"_s;
        // The older form puts a line between [* and *]; the marks are stripped and become bold at
        // size 2.
        QTest::newRow("legacy large bold")
            << u"[*招牌菜*]"_s
            << Json{{"type", "text"}, {"content", "招牌菜"}, {"align", "left"}, {"bold", true}, {"size", 2}}
            << u"招牌菜"_s;
        // A lone star is too short to hold both an opening and a closing mark, so it stays plain
        // text.
        QTest::newRow("legacy single star")
            << u"*"_s << Json{{"type", "text"}, {"content", "*"}, {"align", "left"}, {"bold", false}, {"size", 0}}
            << u"*"_s;
    }
    void detailLines_decode()
    {
        QFETCH(QString, stored);
        QFETCH(Json, line);
        QFETCH(QString, shown);
        QCOMPARE(PrintJob::decodeDetailLine(stored), line);
        QCOMPARE(PrintJob::detailLineText(stored), shown);
    }

    // Several fields may be set at once, and precedence decides: cloudId beats ip in the first
    // row, driverName beats printerName in the driver row, and linkType is shown when nothing
    // better is known. A port of 0 is left out of the text.
    void printerSummary_data()
    {
        QTest::addColumn<PrintJob>("job");
        QTest::addColumn<QString>("summary");
        PrintJob cloud;
        cloud.cloudId = u"C1"_s;
        cloud.ip = u"1.2.3.4"_s;
        PrintJob net;
        net.ip = u"10.0.0.9"_s;
        net.port = 9100;
        PrintJob netNoPort = net;
        netNoPort.port = 0;
        PrintJob bt;
        bt.mac = u"AA:BB"_s;
        PrintJob ble;
        ble.bleMac = u"CC"_s;
        PrintJob drive;
        drive.driverName = u"POS-80"_s;
        drive.printerName = u"前台"_s;
        PrintJob named;
        named.printerName = u"前台"_s;
        PrintJob bare;
        bare.linkType = u"network"_s;
        QTest::newRow("cloud first") << cloud << u"云打印机(C1)"_s;
        QTest::newRow("network with port") << net << u"网口 10.0.0.9:9100"_s;
        QTest::newRow("network port 0") << netNoPort << u"网口 10.0.0.9"_s;
        QTest::newRow("bluetooth") << bt << u"蓝牙 AA:BB"_s;
        QTest::newRow("ble") << ble << u"BLE CC"_s;
        QTest::newRow("driver") << drive << u"驱动 POS-80"_s;
        QTest::newRow("name") << named << u"前台"_s;
        QTest::newRow("link type") << bare << u"network"_s;
    }
    void printerSummary()
    {
        QFETCH(PrintJob, job);
        QFETCH(QString, summary);
        QCOMPARE(job.printerSummary(), summary);
    }

    // A row may lack columns or hold values out of range. A missing beep reads as 1 and a missing
    // reprintCount as 0; status 7 becomes printing and -2 becomes success. Detail lines that do
    // not parse give an empty list, not an error.
    void rows_readWithTheirDefaults()
    {
        PrintJob failed = PrintJob::fromMap(Json{{"id", "1"}, {"time", 1000}, {"docType", "制作单"}, {"status", 1}});
        QCOMPARE(failed.status, PrintJobStatus::failed);
        QCOMPARE(failed.beep, 1);
        QCOMPARE(failed.reprintCount, 0);
        QCOMPARE(PrintJob::fromMap(Json{{"status", 7}}).status, PrintJobStatus::printing);
        QCOMPARE(PrintJob::fromMap(Json{{"status", -2}}).status, PrintJobStatus::success);
        QCOMPARE(PrintJob::fromMap(Json{{"detailLines", R"(["a","b"])"}}).detailLines, (QStringList{u"a"_s, u"b"_s}));
        QVERIFY(PrintJob::fromMap(Json{{"detailLines", "not json"}}).detailLines.isEmpty());
    }

    // Link types are read once into one spelling, so every part of the engine treats a printer alike.
    void printerLinkTypes_normaliseWhenRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read"); // the record's link type, "" for none
        QTest::addColumn<QString>("normalised"); // the text form kept by jobs and the cashier's printers
        QTest::newRow("net") << u"net"_s << u"network"_s << u"network"_s;
        QTest::newRow("NET") << u"NET"_s << u"network"_s << u"network"_s;
        QTest::newRow("usb") << u"usb"_s << u"drive"_s << u"drive"_s;
        QTest::newRow("Ble") << u"Ble"_s << u"ble"_s << u"ble"_s;
        QTest::newRow("cloud") << u"cloud"_s << u"cloud"_s << u"cloud"_s;
        QTest::newRow("unknown as network") << u"wifi"_s << u"network"_s << u"wifi"_s;
        QTest::newRow("blank as none") << u" "_s << QString() << u" "_s;
    }
    // The same text is read in two ways. The record's type is one of a fixed set, so wifi becomes
    // network and a blank becomes none, while normalizeLinkType returns text and passes both
    // through unchanged.
    void printerLinkTypes_normaliseWhenRead()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QFETCH(QString, normalised);
        const Printer printer = Printer::fromMap(Json{{"id", "p"}, {"linkType", stored}});
        QCOMPARE(toCode(printer.linkType).value_or(QString()), read);
        // Written back as its code, or null for none.
        QCOMPARE(printer.toMap().at("linkType"), read.isEmpty() ? Json(nullptr) : Json(read));
        QCOMPARE(normalizeLinkType(stored), normalised);
    }

    void jobList_keepsTheNewest200()
    {
        PrintJobListNotifier list;
        QSignalSpy changed(&list, &PrintJobListNotifier::changed);
        // One more than the limit: job 201 ends at the head, and job 1, the oldest, is dropped,
        // which leaves job 2 last.
        for (int i = 1; i <= 201; ++i)
            list.add(jobNumbered(i));
        QCOMPARE(list.state().size(), 200);
        QCOMPARE(list.state().first().id, u"201"_s);
        QCOMPARE(list.state().last().id, u"2"_s);
        PrintJob updated = jobNumbered(100);
        updated.error = u"x"_s;
        list.update(updated);
        // With job 201 at index 0, job n stands at index 201 - n, so job 100 is at 101. The update
        // replaced it in place without moving it.
        QCOMPARE(list.state().at(101).error, u"x"_s);
        list.update(jobNumbered(1)); // dropped out: back at the head
        QCOMPARE(list.state().first().id, u"1"_s);
        QList<PrintJob> many;
        for (int i = 0; i < 250; ++i)
            many.append(jobNumbered(1000 + i));
        // The given order is kept and the end cut off: of the ids 1000 to 1249 the first 200 stay,
        // up to 1199.
        list.setAll(many);
        QCOMPARE(list.state().size(), 200);
        QCOMPARE(list.state().first().id, u"1000"_s);
        const int before = int(changed.size());
        list.setAll(many); // nothing changes, nobody rebuilds
        QCOMPARE(changed.size(), before);
        list.clear();
        QVERIFY(list.state().isEmpty());
    }

    void printTypes_andDisplayNames()
    {
        // An unknown code falls back to production, while an unknown name gives no value, so
        // callers that look up by name must handle the empty case.
        QCOMPARE(printTypeFromCode(2), KdsPrintType::kitchen);
        QCOMPARE(printTypeFromCode(9), KdsPrintType::production);
        QCOMPARE(printTypeFromName(u"label"_s), std::optional<KdsPrintType>(KdsPrintType::label));
        QCOMPARE(printTypeFromName(u"table"_s), std::nullopt);
        const KdsLocalizations &zh = KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"zh"_s));
        const KdsLocalizations &en = KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"en"_s));
        QCOMPARE(KdsPrintTypeL10n::displayNameOf(KdsPrintType::kitchen, en), u"Kitchen Ticket"_s);
        QCOMPARE(KdsPrintTypeL10n::displayNameOf(KdsPrintType::receipt, zh), u"出品小票"_s);
        QCOMPARE(PrintJobStatusL10n::displayNameOf(PrintJobStatus::printing, zh), u"打印中"_s);
        QCOMPARE(PrintJobStatusL10n::displayNameOf(PrintJobStatus::failed, en), u"Failed"_s);
        QCOMPARE(reprintStatusName(KdsReprintStatus::noPrinter), u"noPrinter"_s);
    }

    // The failure hub: the first failure after a quiet 8 s may raise the dialog; later ones are counted.
    void failureHub_countsAndThrottles()
    {
        kdstest::ManualClock clock;
        PrintFailHub hub(clock);
        QVERIFY(hub.report(u"e"_s, u"鱼"_s, u"A"_s));
        clock.advance(1000);
        QVERIFY(!hub.report(u"e"_s, u"肉"_s, u"B"_s));
        clock.advance(1000);
        QVERIFY(!hub.report(u"e"_s, u"汤"_s, u"B"_s));
        // Reports that returned false are counted too: one for A and two for B. The item kept for
        // a printer is its latest, here 汤 and not 肉.
        QCOMPARE(hub.state().totalFailures(), 3);
        QCOMPARE(hub.state().count.value(u"B"_s), 2);
        QCOMPARE(hub.state().items.value(u"B"_s).item, u"汤"_s);
        clock.advance(6000); // exactly 8 s after the dialog
        // The 8 s run from the last report that returned true, and the refused ones in between do
        // not restart them. At exactly 8 s the answer is still no; one microsecond later it is
        // yes.
        QVERIFY(!hub.report(u"e"_s, u"面"_s, u"A"_s));
        clock.advanceMicros(1);
        QVERIFY(hub.report(u"e"_s, u"面"_s, u"A"_s));

        // Attached after the reports, so it counts from zero: clearing a printer without failures
        // must not notify.
        QSignalSpy changed(&hub, &PrintFailHub::changed);
        hub.clearPrinter(u"nobody"_s);
        QCOMPARE(changed.size(), 0);
        hub.clearPrinter(u"A"_s);
        // A has failed three times by now and B twice, so clearing A leaves 2.
        QCOMPARE(hub.state().totalFailures(), 2);
        hub.clearPrinter(u"B"_s);
        QVERIFY(!hub.state().hasFailure());
        QVERIFY(hub.state().lastDialogAtMicros); // still throttles the next dialog
        // Refused but still counted: this is the one failure left in the last check.
        QVERIFY(!hub.report(u"e"_s, u"x"_s, u"C"_s));
        hub.requestReprintAll();
        hub.requestReprintAll();
        // The token counts the requests, so a second one is visible as a change too. Asking for a
        // reprint does not clear the failures.
        QCOMPARE(hub.state().reprintToken, 2);
        QCOMPARE(hub.state().totalFailures(), 1);
    }
};
KDS_TEST_CLASS(PrintJobsTest)

#include "print_jobs_test.moc"
