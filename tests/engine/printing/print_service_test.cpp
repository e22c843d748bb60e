/*
 * Drives a PrintService through the shared rig and checks what arrives at the far end: tickets
 * read back by a loopback printer, bytes accepted by scripted wireless links, and jobs left in a
 * fake spooler. Small builders make a ticket and a printer row, the print helper runs a send to
 * its end, and the test compares the returned result with what the fakes recorded. Where timing or
 * order matters, the send is started without waiting and the test moves the manual clock or
 * releases the link itself.
 */
#include "await.h"
#include "merrow/core/awaitables.h"
#include "printing_rig.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using kds::PrintSendResult;
using kdstest::FakeNetworkPrinter;
using kdstest::FakeWirelessLink;
using namespace Qt::StringLiterals;

namespace {

using kds::Printer;
using kds::PrinterLinkType;
using kds::PrintTicket;

// A ticket of lineCount text items numbered from 1, followed by one cut item. sentTicket(2) gives
// three items, 第1行, 第2行 and the cut, so tests can tell tickets apart by their number of texts.
PrintTicket sentTicket(int lineCount = 1, qint64 copies = 1)
{
    Json lines = Json::array();
    for (int i = 0; i < lineCount; ++i)
        lines.push_back(Json{{"type", "text"}, {"content", u"第%1行"_s.arg(i + 1)}});
    lines.push_back(Json{{"type", "cut"}});
    return PrintTicket{lines, copies};
}

// The link is optional so that a test can leave it out and let the older connection kind decide.
// No address, MAC or queue name is set here; a test that needs one adds it.
Printer senderPrinter(std::optional<PrinterLinkType> link, const QString &name = u"厨房"_s)
{
    Printer p;
    p.linkType = link;
    p.name = name;
    return p;
}

// Host and port are copied from the fake at this moment, so it has to be listening before this is
// called.
Printer senderOnNetwork(const FakeNetworkPrinter &printer)
{
    Printer p = senderPrinter(PrinterLinkType::network);
    p.address = printer.host();
    p.port = printer.port();
    return p;
}

Printer senderOnAir(PrinterLinkType link)
{
    Printer p = senderPrinter(link);
    p.mac = u"AA"_s;
    return p;
}

} // namespace

class PrintServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;

    // Waits for the send to finish. awaitTask is given the task but not the clock, so this suits
    // sends that never pause on the manual clock; the Bluetooth retries use shot or finishTask
    // instead.
    PrintSendResult print(const Printer &printer, PrintTicket ticket = sentTicket())
    {
        return kdstest::awaitTask(rig->sender.printReceipt(printer, std::move(ticket)));
    }

private Q_SLOTS:
    // QtTest calls this before each test function and again for each data row, so scripts, attempt
    // counters and spooler jobs do not carry over.
    void init() { rig = std::make_unique<kdstest::PrintingRig>(); }
    void cleanup() { rig.reset(); }

    // The network rows have no address and still expect an error about the content, so the lines
    // have to be judged before a connection is tried.
    void ticketsThatCannotPrint_failWithTheirReason_data()
    {
        QTest::addColumn<Printer>("printer");
        QTest::addColumn<Json>("lines");
        QTest::addColumn<QString>("error");
        // A printable ticket for the rows whose obstacle is the printer, so that the content
        // cannot be what fails.
        const Json someLines = sentTicket().lines;
        QTest::newRow("no line maps") << senderPrinter(PrinterLinkType::network) << Json::array({1, "x"})
                                      << u"打印内容为空，未生成任何票据数据"_s;
        QTest::newRow("cloud") << senderPrinter(PrinterLinkType::cloud) << someLines
                               << u"云打印由服务端处理，本地不支持直接打印"_s;
        QTest::newRow("drive without any name") << senderPrinter(PrinterLinkType::drive, u""_s) << someLines
                                                << u"未配置打印机驱动名/系统打印机名，无法定位 USB 打印机"_s;
        QTest::newRow("lines not a list")
            << senderPrinter(PrinterLinkType::network) << Json("x") << u"lines is not a list"_s;
    }
    void ticketsThatCannotPrint_failWithTheirReason()
    {
        QFETCH(Printer, printer);
        QFETCH(Json, lines);
        QFETCH(QString, error);
        const PrintSendResult r = print(printer, PrintTicket{lines, 1});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        // A rejected ticket must leave no entry in the queue and must not have reached the
        // Bluetooth link or the spooler.
        QVERIFY(rig->sender.queuedKeys().isEmpty());
        QCOMPARE(rig->bluetooth.attempts, 0);
        QVERIFY(rig->spooler.jobs.isEmpty());
    }

    // Only map items print; fewer than one copy still prints one (nothing sent is never a success).
    void copiesAndLines_data()
    {
        QTest::addColumn<qint64>("copies");
        QTest::addColumn<int>("tickets");
        QTest::newRow("one") << qint64(1) << 1;
        QTest::newRow("two") << qint64(2) << 2;
        QTest::newRow("zero") << qint64(0) << 1;
        QTest::newRow("negative") << qint64(-3) << 1;
    }
    void copiesAndLines()
    {
        QFETCH(qint64, copies);
        QFETCH(int, tickets);
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        PrintTicket ticket = sentTicket(2, copies);
        // Puts a bare number between the texts, giving 第1行, 42, 第2行, cut. The two texts must still
        // print, so an item that is no map is skipped without failing the ticket.
        ticket.lines.insert(ticket.lines.begin() + 1, 42);
        const PrintSendResult r = print(senderOnNetwork(printer), ticket);
        QVERIFY(r.ok);
        QVERIFY(r.error.isEmpty());
        // The send and the fake's reading of its socket are separate events, so the count is
        // polled instead of compared once.
        QTRY_COMPARE(printer.tickets().size(), tickets);
        QCOMPARE(printer.tickets().last().texts(), QStringList({u"第1行"_s, u"第2行"_s}));
        QVERIFY(rig->sender.queuedKeys().isEmpty());
    }

    // A network printer that takes the first copy and then refuses: three attempts at once, then the
    // copy's own reason; later copies are not tried.
    void networkCopy_failsAfterThreeAttempts()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        // Copy 1 of 3 is taken, copy 2 is refused on its three attempts, and the error names copy
        // 2. The single ticket counted at the end shows that copy 3 never went out.
        printer.refuseAfter(1);
        const qint64 before = rig->clock.monotonicMs();
        const PrintSendResult r = print(senderOnNetwork(printer), sentTicket(1, 3));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, u"网口打印机未返回成功（连接失败/超时/离线），第2份重试3次后仍失败"_s);
        QCOMPARE(rig->clock.monotonicMs(), before); // network retries do not pause
        QTRY_COMPARE(printer.tickets().size(), 1);
    }

    // Bluetooth retries pause 300 ms before the second and third attempt.
    void bluetoothRetries_pauseOnTheManualClock()
    {
        // Two refusals are scripted; the third attempt finds the script used up and is accepted.
        // The attempts therefore fall at 0, 300 and 600 ms of manual time.
        rig->bluetooth.script = {FakeWirelessLink::Outcome::refuse, FakeWirelessLink::Outcome::refuse};
        auto shot = kdstest::shot(rig->sender.printReceipt(senderOnAir(PrinterLinkType::bluetooth), sentTicket()));
        QTRY_COMPARE(rig->bluetooth.attempts, 1);
        rig->clock.advance(299);
        // Real time for the event loop, so that an attempt made too early, at 299 ms, would show
        // in the count.
        QTest::qWait(20);
        QCOMPARE(rig->bluetooth.attempts, 1);
        rig->clock.advance(1);
        QTRY_COMPARE(rig->bluetooth.attempts, 2);
        rig->clock.advance(300);
        QTRY_VERIFY(shot.isCompleted());
        QVERIFY(shot.value().ok);
        QCOMPARE(rig->bluetooth.attempts, 3);
        QCOMPARE(rig->bluetooth.sent.size(), 1);

        // Three refusals use up all the attempts. finishTask moves the clock itself, so the pauses
        // pass without explicit steps in the test.
        rig->ble.script = {FakeWirelessLink::Outcome::refuse, FakeWirelessLink::Outcome::refuse,
                           FakeWirelessLink::Outcome::refuse};
        const PrintSendResult failed =
            kdstest::finishTask(rig->clock, rig->sender.printReceipt(senderOnAir(PrinterLinkType::ble), sentTicket()),
                                kdstest::kLoopbackPace);
        QVERIFY(!failed.ok);
        QCOMPARE(rig->ble.attempts, 3);
    }

    void driveCopies_goToTheNamedQueue()
    {
        // Without a link type the older connection kind decides: usb is a system printer.
        rig->spooler.printers = {u"Spool-1"_s};
        // With neither a spooler name nor a driver name set, the printer's own name selects the
        // queue. Two copies become two spooler jobs.
        Printer byConnection = senderPrinter(std::nullopt, u"Spool-1"_s);
        byConnection.connectionType = kds::PrinterConnectionType::usb;
        QVERIFY(print(byConnection, sentTicket(1, 2)).ok);
        QCOMPARE(rig->spooler.jobs.size(), 2);
        QCOMPARE(rig->spooler.jobs[0].name, u"Spool-1"_s);
        // spoolerName before driverName before name; an empty one is passed over
        rig->spooler.printers = {u"B"_s};
        // Only queue B exists, so the job gets through only if the empty spoolerName is skipped
        // and driverName wins over the name C.
        Printer named = senderPrinter(PrinterLinkType::drive, u"C"_s);
        named.spoolerName = u""_s;
        named.driverName = u"B"_s;
        QVERIFY(print(named).ok);
        QCOMPARE(rig->spooler.jobs.last().name, u"B"_s);
        // Missing is not among the spooler's printers. Two copies are requested and the error
        // names copy 1.
        const PrintSendResult refused = print(senderPrinter(PrinterLinkType::drive, u"Missing"_s), sentTicket(1, 2));
        QCOMPARE(refused.error, u"打印机未返回成功（驱动未找到/打印机离线/缺纸或开盖），第1份发送失败"_s);
    }

    // A printer without a link type whose older connection kind is the network prints on its address.
    void olderNetworkPrinter_printsOnItsAddress()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        Printer p = senderOnNetwork(printer);
        // The row starts as a working network printer and loses its link type, so the connection
        // kind alone has to select the network path.
        p.linkType.reset();
        p.connectionType = kds::PrinterConnectionType::network;
        QVERIFY(print(p).ok);
        QTRY_COMPARE(printer.tickets().size(), 1);
    }

    // 58, 72 and 76 have dot counts of their own. 60 gets the same 576 dots as a missing width, so
    // an unlisted width is not rounded to its nearest neighbour.
    void paperWidth_choosesThePaper_data()
    {
        QTest::addColumn<std::optional<qint64>>("width");
        QTest::addColumn<int>("dots");
        QTest::newRow("58") << std::optional<qint64>(58) << 384;
        QTest::newRow("72") << std::optional<qint64>(72) << 512;
        QTest::newRow("76") << std::optional<qint64>(76) << 512;
        QTest::newRow("60") << std::optional<qint64>(60) << 576;
        QTest::newRow("absent") << std::optional<qint64>() << 576;
    }
    void paperWidth_choosesThePaper()
    {
        QFETCH(std::optional<qint64>, width);
        QFETCH(int, dots);
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        Printer p = senderOnNetwork(printer);
        // Raster mode sends the ticket as an image, and the width of that image shows which paper
        // was chosen.
        p.printMode = kds::PrinterPrintMode::raster;
        p.paperWidth = width;
        QVERIFY(print(p).ok);
        QTRY_COMPARE(printer.tickets().size(), 1);
        QCOMPARE(printer.tickets().first().lines.first().image.width(), dots);
    }

    // Jobs of one printer run in call order, the second only after the first has answered.
    void jobsOfOnePrinter_runOneAfterAnother()
    {
        // The link holds the first job unanswered, which keeps the second one waiting in the
        // queue.
        rig->bluetooth.script = {FakeWirelessLink::Outcome::hold};
        const Printer printer = senderOnAir(PrinterLinkType::bluetooth);
        auto first = kdstest::shot(rig->sender.printReceipt(printer, sentTicket(1)));
        auto second = kdstest::shot(rig->sender.printReceipt(printer, sentTicket(2)));
        // Gives the second job time to start wrongly; a single attempt afterwards shows that it
        // did not.
        QTest::qWait(50);
        QCOMPARE(rig->bluetooth.attempts, 1);
        // Both jobs share one key, and the key carries the printer's name although a MAC is set.
        QCOMPARE(rig->sender.queuedKeys(), QStringList{u"bluetooth@厨房"_s});
        rig->bluetooth.releaseHeld();
        QTRY_VERIFY(first.isCompleted() && second.isCompleted());
        QCOMPARE(rig->bluetooth.sent.size(), 2);
        // Two texts in the second transmission identify the ticket made with sentTicket(2), so the
        // call order was kept.
        QCOMPARE(kdstest::readEscPos(rig->bluetooth.sent[1].bytes).texts().size(), 2);
        QVERIFY(rig->sender.queuedKeys().isEmpty());
    }

    // A key is the link type, an @ and one identifying field. These rows fix which field wins when
    // several are set, and queuedKeys() reports waiting jobs under the same keys.
    void printerKey_data()
    {
        QTest::addColumn<Printer>("printer");
        QTest::addColumn<QString>("key");
        Printer network = senderPrinter(PrinterLinkType::network, u"A"_s);
        network.address = u"10.0.0.9"_s;
        network.driverName = u"D"_s;
        QTest::newRow("network") << network << u"network@10.0.0.9"_s;
        // An address that is set but empty still counts here, so neither the driver name D nor the
        // name A is used. Choosing a spooler queue for sending differs: there an empty spoolerName
        // is passed over.
        Printer emptyAddress = network;
        emptyAddress.address = u""_s;
        QTest::newRow("empty address ends the search") << emptyAddress << u"network@"_s;
        Printer spooled = senderPrinter(PrinterLinkType::drive, u"P"_s);
        spooled.spoolerName = u"S"_s;
        spooled.driverName = u"D"_s;
        QTest::newRow("drive by spooler") << spooled << u"drive@S"_s;
        QTest::newRow("drive by name") << senderPrinter(PrinterLinkType::drive, u"P"_s) << u"drive@P"_s;
        // With neither a link type nor a name both halves are empty and the separator alone
        // remains.
        QTest::newRow("no link type") << senderPrinter(std::nullopt, u""_s) << u"@"_s;
    }
    void printerKey()
    {
        QFETCH(Printer, printer);
        QFETCH(QString, key);
        QCOMPARE(kds::PrintService::printerKey(printer), key);
    }
};
KDS_TEST_CLASS(PrintServiceTest)

#include "print_service_test.moc"
