/*
 * Drives the print connector through its public calls and checks what reaches a fake network
 * printer on a local socket, two fake wireless links and a fake spooler. Before each test, init
 * builds fresh fakes and a connector over them; the test scripts a fake, starts a call and
 * compares the bytes, results and log lines left behind. Calls that should simply finish go
 * through awaitTask, while those that must be watched in flight go through shot and are polled.
 * Reply timeouts run on the manual clock, so a test must first see the query arrive and then
 * advance the clock.
 */
#include "await.h"
#include "merrow/core/awaitables.h"
#include "printing_rig.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using merrow::PrinterHardwareStatus;
using merrow::UnifiedPrintConnector;
using namespace Qt::StringLiterals;
using kdstest::FakeNetworkPrinter;

namespace {

// Builds one text line followed by a cut. Command mode keeps the text as encoded characters
// instead of a picture, so the tests can read it back from the sent bytes with texts().
merrow::EscPosTicket ticketOf(const QString &text)
{
    return merrow::EscPosTicketBuilder::build(
        Json::array({Json{{"type", "text"}, {"content", text}}, Json{{"type", "cut"}}}),
        merrow::TicketPrintMode::command);
}

} // namespace

// Lets the enum serve as a column type in the data table of the status test.
Q_DECLARE_METATYPE(FakeNetworkPrinter::Health)

class ConnectorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::ToolkitSandbox> m_sandbox;
    // Time for reply timeouts moves only when a test calls advance, so an 800 ms timeout costs no
    // real waiting.
    std::unique_ptr<kdstest::ManualClock> m_clock;
    std::unique_ptr<kdstest::FakeWirelessLink> m_bt;
    std::unique_ptr<kdstest::FakeWirelessLink> m_ble;
    std::unique_ptr<kdstest::FakeSpooler> m_spooler;
    // Declared last, so it is destroyed before the clock, links and spooler it was built on, even
    // without cleanup.
    std::unique_ptr<UnifiedPrintConnector> m_connector;

    UnifiedPrintConnector &connector() { return *m_connector; }

private Q_SLOTS:
    // New fakes for every test and every data row: the counts of attempts, sent tickets and jobs
    // start from nothing, and no script or failure setting carries over.
    void init()
    {
        m_sandbox = std::make_unique<kdstest::ToolkitSandbox>();
        m_clock = std::make_unique<kdstest::ManualClock>();
        m_bt = std::make_unique<kdstest::FakeWirelessLink>();
        m_ble = std::make_unique<kdstest::FakeWirelessLink>();
        m_spooler = std::make_unique<kdstest::FakeSpooler>();
        m_connector = std::make_unique<UnifiedPrintConnector>(*m_clock, *m_bt, *m_ble, *m_spooler);
    }
    void cleanup()
    {
        // The connector goes first, while the sandbox and the fakes still exist. The next init can
        // then replace the fakes without a live connector using the old ones.
        m_connector.reset();
        m_sandbox.reset();
    }

    // A network ticket reaches the printer after a reset of the printer, and prints as built.
    void networkTicket_arrivesAfterReset()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        QSignalSpy received(&printer, &FakeNetworkPrinter::ticketReceived);
        QVERIFY(kdstest::awaitTask(
            connector().printTicket(u"network"_s, ticketOf(u"红烧肉"_s), printer.host(), printer.port())));
        // Polled, because the printer reports the ticket from the event loop, which may be after
        // the print call has finished.
        QTRY_COMPARE(received.size(), 1);
        QVERIFY(printer.connections().first().bytes.startsWith("\x1B\x40"));
        QCOMPARE(printer.tickets().first().texts(), QStringList{u"红烧肉"_s});
        // Exactly one reset: the connector puts ESC @ in front, and the ticket built here brings
        // none of its own.
        QCOMPARE(printer.tickets().first().resets, 1);
    }

    // Each row lacks something needed to pick a printer: a link type the connector knows, a MAC
    // for the wireless links, or a queue name for drive.
    void linksThatNameNoPrinter_failWithoutTraffic_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("name");
        QTest::newRow("net is no link type of the connector") << u"net"_s << QString() << QString();
        QTest::newRow("cloud") << u"cloud"_s << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
        QTest::newRow("bluetooth without mac") << u"bluetooth"_s << QString() << QString();
        QTest::newRow("ble without mac") << u"ble"_s << QString() << QString();
        QTest::newRow("drive without name") << u"drive"_s << QString() << QString();
    }
    void linksThatNameNoPrinter_failWithoutTraffic()
    {
        QFETCH(QString, link);
        QFETCH(QString, mac);
        QFETCH(QString, name);
        QVERIFY(!kdstest::awaitTask(connector().printTicket(link, ticketOf(u"x"_s), {}, std::nullopt, mac, name)));
        // The refusal must come before any link is tried, so the two attempt counters are summed
        // and must stay at zero.
        QCOMPARE(m_bt->attempts + m_ble->attempts, 0);
        QVERIFY(m_spooler->jobs.isEmpty());
        const bool warned = !m_sandbox->logger->find(u"warning"_s, u"[printer] drive(USB) 缺少打印机名称"_s).isEmpty();
        // Only the drive row logs this warning. The comparison works both ways: the other five
        // rows fail if it appears.
        QCOMPARE(warned, link == u"drive"_s);
        // A network device given without a port falls back to 9100.
        QCOMPARE(UnifiedPrintConnector::deviceFor(u"network"_s, u"h"_s, std::nullopt, {}, {})->port, 9100);
    }

    void wirelessAndDriveTickets_goThroughTheirLinks()
    {
        QVERIFY(kdstest::awaitTask(
            connector().printTicket(u"bluetooth"_s, ticketOf(u"蓝"_s), {}, std::nullopt, u"AA:BB"_s)));
        QVERIFY(
            kdstest::awaitTask(connector().printTicket(u"ble"_s, ticketOf(u"低功耗"_s), {}, std::nullopt, u"CC:DD"_s)));
        // The spooler has to list the queue before the job is sent; the last check below names a
        // queue that is not listed and gets false.
        m_spooler->printers = {u"POS-80"_s};
        QVERIFY(kdstest::awaitTask(
            connector().printTicket(u"drive"_s, ticketOf(u"驱动"_s), {}, std::nullopt, {}, u"POS-80"_s)));
        QCOMPARE(m_bt->sent.size(), 1);
        QCOMPARE(m_bt->sent[0].address, u"AA:BB"_s);
        QCOMPARE(kdstest::readEscPos(m_bt->sent[0].bytes).texts(), QStringList{u"蓝"_s});
        QCOMPARE(kdstest::readEscPos(m_ble->sent[0].bytes).texts(), QStringList{u"低功耗"_s});
        QCOMPARE(m_spooler->jobs.size(), 1);
        // The reset in front is not special to the network: a spooler job starts with ESC @ too.
        QVERIFY(m_spooler->jobs[0].bytes.startsWith("\x1B\x40"));
        // A refused link is a warning and false, never an exception.
        m_bt->script = {kdstest::FakeWirelessLink::Outcome::refuse};
        QVERIFY(!kdstest::awaitTask(
            connector().printTicket(u"bluetooth"_s, ticketOf(u"x"_s), {}, std::nullopt, u"AA:BB"_s)));
        // The warning names the link and its address, so a failed ticket can be traced to one
        // printer.
        QVERIFY(!m_sandbox->logger->find(u"warning"_s, u"[printer] 打印失败: 蓝牙(AA:BB): "_s).isEmpty());
        QVERIFY(!kdstest::awaitTask(
            connector().printTicket(u"drive"_s, ticketOf(u"x"_s), {}, std::nullopt, {}, u"GONE"_s)));
    }

    // Same contract as a refused Bluetooth link: the caller gets false, and the log line carries
    // the host.
    void refusedNetworkPrinter_isFalseWithAWarning()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        printer.refuse();
        QVERIFY(!kdstest::awaitTask(
            connector().printTicket(u"network"_s, ticketOf(u"x"_s), printer.host(), printer.port())));
        QVERIFY(!m_sandbox->logger->find(u"warning"_s, u"[printer] 打印失败: 网口(127.0.0.1): "_s).isEmpty());
    }

    // One ticket at a time across every printer: a ticket waits while another is being sent.
    void tickets_goOneAtATimeAcrossPrinters()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        // Keeps the Bluetooth ticket in flight until releaseHeld, which gives the network ticket
        // something to wait for.
        m_bt->script = {kdstest::FakeWirelessLink::Outcome::hold};
        auto first =
            kdstest::shot(connector().printTicket(u"bluetooth"_s, ticketOf(u"一"_s), {}, std::nullopt, u"AA"_s));
        auto second =
            kdstest::shot(connector().printTicket(u"network"_s, ticketOf(u"二"_s), printer.host(), printer.port()));
        // Real time, not the manual clock: it gives the second ticket a chance to connect if it
        // were not queued. One held ticket and no connection then show that it is waiting.
        QTest::qWait(100);
        QCOMPARE(m_bt->held(), 1);
        QCOMPARE(printer.connections().size(), 0);
        m_bt->releaseHeld();
        QTRY_VERIFY(first.isCompleted() && second.isCompleted());
        QVERIFY(first.value() && second.value());
        QTRY_COMPARE(printer.tickets().size(), 1);
    }

    // A silent printer counts as unsupported, not as offline or faulty; the other three rows
    // answer and are decoded to a summary.
    void networkStatus_readsTheTransmissionByte_data()
    {
        QTest::addColumn<FakeNetworkPrinter::Health>("health");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("summary");
        QTest::newRow("healthy") << FakeNetworkPrinter::Health::healthy << true << u"正常"_s;
        QTest::newRow("paper out") << FakeNetworkPrinter::Health::paperOut << true << u"缺纸"_s;
        QTest::newRow("cover open") << FakeNetworkPrinter::Health::coverOpen << true << u"开盖"_s;
        QTest::newRow("silent") << FakeNetworkPrinter::Health::silent << false << u"状态查询超时（800ms 内无回应）"_s;
    }
    void networkStatus_readsTheTransmissionByte()
    {
        QFETCH(FakeNetworkPrinter::Health, health);
        QFETCH(bool, supported);
        QFETCH(QString, summary);
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        printer.setHealth(health);
        // Only a silent printer needs time to pass: once it has the query, 800 ms of silence end the wait.
        auto shot = kdstest::shot(connector().queryNetworkPrinterStatus(printer.host(), printer.port()));
        // Five bytes are the whole query, reset included. Advancing the clock before they arrive
        // could move time before the reply wait has begun.
        QTRY_VERIFY(!printer.connections().isEmpty() && printer.connections().first().bytes.size() >= 5);
        if (!supported) {
            // Shows that the call is still pending before the clock moves, so the advance is what
            // ends it.
            QTest::qWait(20);
            QVERIFY(!shot.isCompleted());
            m_clock->advance(UnifiedPrintConnector::kStatusReplyMs);
        }
        QTRY_VERIFY(shot.isCompleted());
        const PrinterHardwareStatus s = shot.value();
        QCOMPARE(s.supported, supported);
        QCOMPARE(s.summary(), summary);
        QTRY_VERIFY(!printer.connections().isEmpty() && printer.connections().first().bytes.size() >= 5);
        // ESC @ followed by DLE EOT 2.
        QCOMPARE(printer.connections().first().bytes.left(5), QByteArray("\x1B\x40\x10\x04\x02", 5));
        QVERIFY(printer.tickets().isEmpty()); // a status query prints nothing
    }

    // Many ticket printers take one connection at a time: queries asked at once of one printer share one
    // connection and its answer; a query after it has ended asks again, and another printer is asked apart.
    void networkStatus_queriesAtOnceShareOneConnection()
    {
        FakeNetworkPrinter printer;
        FakeNetworkPrinter other;
        QVERIFY(printer.listen());
        QVERIFY(other.listen());
        printer.setHealth(FakeNetworkPrinter::Health::paperOut);
        // All three start before the event loop runs again, so the second finds the first still
        // open. The key is the printer's host and port: both fakes are local and differ by port.
        auto first = kdstest::shot(connector().queryNetworkPrinterStatus(printer.host(), printer.port()));
        auto second = kdstest::shot(connector().queryNetworkPrinterStatus(printer.host(), printer.port()));
        auto apart = kdstest::shot(connector().queryNetworkPrinterStatus(other.host(), other.port()));
        QTRY_VERIFY(first.isCompleted() && second.isCompleted() && apart.isCompleted());
        QCOMPARE(printer.connections().size(), 1);
        QCOMPARE(other.connections().size(), 1);
        QCOMPARE(second.value(), first.value());
        QVERIFY(first.value().paperOut);
        QVERIFY(!apart.value().hasFault());
        const PrinterHardwareStatus again =
            kdstest::awaitTask(connector().queryNetworkPrinterStatus(printer.host(), printer.port()));
        QVERIFY(again.paperOut);
        // One connection for the shared pair and one for the later query: a finished answer is not
        // kept for reuse.
        QCOMPARE(printer.connections().size(), 2);
    }

    // Two different failures: no connection at all is a known state, offline, while a connection
    // that drops says nothing about the printer and reads as unsupported with no fault.
    void networkStatus_unreachableReadsOffline_droppedReadsUnsupported()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        printer.refuse();
        const PrinterHardwareStatus refused =
            kdstest::awaitTask(connector().queryNetworkPrinterStatus(printer.host(), printer.port()));
        QVERIFY(refused.supported && refused.offline);
        QVERIFY(refused.message->startsWith(u"连接/查询失败: "_s));
        // Listening again undoes the refusal, so the next query gets a connection that can then be
        // dropped.
        QVERIFY(printer.listen());
        printer.setDropping(true);
        const PrinterHardwareStatus dropped =
            kdstest::awaitTask(connector().queryNetworkPrinterStatus(printer.host(), printer.port()));
        QVERIFY(!dropped.supported);
        QVERIFY(!dropped.hasFault());
    }

    // The direct socket query asks DLE EOT 1: a healthy printer reads healthy, silence reads "no status"
    // (never every fault at once), and a brand's section of the table decodes its printers.
    void socketStatus_decodesByTheBitMap()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        const PrinterHardwareStatus healthy =
            kdstest::awaitTask(connector().socketStatusQuery(printer.host(), printer.port(), std::nullopt, QString()));
        QVERIFY(healthy.supported);
        QCOMPARE(healthy.raw, 0x12);
        QCOMPARE(healthy.summary(), u"正常"_s);
        QCOMPARE(printer.connections().first().bytes, QByteArray("\x10\x04\x01", 3));

        printer.setHealth(FakeNetworkPrinter::Health::coverOpen); // answers 0x1A
        // 0x1A is 0x12 with bit 3 (0x08) added. By default bit 3 means offline. This section turns
        // offline off and gives bit 3 to the cutter, so the same byte reads as a cutter fault for
        // KT9 but as offline for a brand without a section. The brand matches regardless of case.
        const QString ini = u"[brand:kt9]\noffline_bit=none\ncutter_error_bit=3\n"_s;
        QCOMPARE(
            kdstest::awaitTask(connector().socketStatusQuery(printer.host(), printer.port(), u"KT9"_s, ini)).summary(),
            u"切刀异常"_s);
        QCOMPARE(kdstest::awaitTask(connector().socketStatusQuery(printer.host(), printer.port(), u"other"_s, ini))
                     .summary(),
                 u"离线"_s);

        printer.setHealth(FakeNetworkPrinter::Health::silent);
        auto shot =
            kdstest::shot(connector().socketStatusQuery(printer.host(), printer.port(), std::nullopt, QString()));
        // Three connections were used above, one per query, so the silent query is the fourth.
        QTRY_COMPARE(printer.connections().size(), 4);
        QTRY_COMPARE(printer.connections().last().bytes.size(), 3);
        m_clock->advance(UnifiedPrintConnector::kStatusReplyMs);
        QTRY_VERIFY(shot.isCompleted());
        const PrinterHardwareStatus silent = shot.value();
        QVERIFY(!silent.supported);
        QVERIFY(!silent.hasFault());
    }

    void rawCommand_returnsTheReply_orNothing_orFails()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        const QByteArray query("\x10\x04\x02", 3);
        // The reply comes back as raw bytes, undecoded: here the single healthy byte 0x12.
        QCOMPARE(kdstest::awaitTask(connector().sendRawCommand(query, printer.host(), printer.port())),
                 QByteArray(1, 0x12));
        // Sent as typed: no reset in front.
        QCOMPARE(printer.connections().first().bytes, query);
        QVERIFY(!m_sandbox->logger->find(u"info"_s, u"[printer] 指令调试 发送 host=127.0.0.1:"_s).isEmpty());

        printer.setHealth(FakeNetworkPrinter::Health::silent);
        auto reply = kdstest::shot(connector().sendRawCommand(query, printer.host(), printer.port()));
        QTRY_COMPARE(printer.connections().size(), 2);
        // The query must have arrived before time moves, as in the status test.
        QTRY_COMPARE(printer.connections().last().bytes, query);
        m_clock->advance(UnifiedPrintConnector::kStatusReplyMs);
        QTest::qWait(20);
        QVERIFY(!reply.isCompleted()); // a command's reply is awaited longer than a status byte
        // Advances only the rest, so the total since sending is exactly kRawReplyMs.
        m_clock->advance(UnifiedPrintConnector::kRawReplyMs - UnifiedPrintConnector::kStatusReplyMs);
        QTRY_VERIFY(reply.isCompleted());
        // Silence is an empty reply, not a failure.
        QCOMPARE(reply.value(), QByteArray());

        printer.refuse();
        // Unlike printTicket, which turns a refused printer into false, this call fails and passes
        // the reason on.
        QCOMPARE(kdstest::failureOf(connector().sendRawCommand(query, printer.host(), printer.port())).isEmpty(),
                 false);
        QCOMPARE(UnifiedPrintConnector::hexList(QByteArray("\x10\x04\x01", 3)), u"0x10 0x04 0x01"_s);
        QCOMPARE(UnifiedPrintConnector::hexList(QByteArray()), QString());
    }

    void probeHosts_findsWhatListens()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        const QList<merrow::PeripheralDevice> found =
            kdstest::awaitTask(connector().probeHosts({QHostAddress(QHostAddress::LocalHost)}, printer.port()));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].address, u"127.0.0.1:%1"_s.arg(printer.port()));
        printer.refuse();
        // A host that refuses is left out of the list; the probe itself still succeeds.
        QVERIFY(kdstest::awaitTask(connector().probeHosts({QHostAddress(QHostAddress::LocalHost)}, printer.port()))
                    .isEmpty());
    }

    void scans_nameUnknownDevices_andFailQuietly()
    {
        // A device with an empty name gets a placeholder name, keeps its address and is listed as
        // a printer.
        m_bt->devices = {{QString(), u"AA:BB"_s, false}};
        merrow::PeripheralScannerHub hub(connector(), *m_spooler);
        const QList<merrow::PeripheralDevice> found = kdstest::awaitTask(hub.scan(merrow::PeripheralType::bluetooth));
        QCOMPARE(found, (QList<merrow::PeripheralDevice>{{u"未知蓝牙打印机"_s, u"AA:BB"_s, true}}));
        m_ble->scanFails = true;
        // A failed scan gives an empty list plus a warning naming the type, so the caller cannot
        // tell it from finding nothing except by the log.
        QVERIFY(kdstest::awaitTask(hub.scan(merrow::PeripheralType::ble)).isEmpty());
        QVERIFY(!m_sandbox->logger->find(u"warning"_s, u"[printer] 扫描失败: types=[ble]: "_s).isEmpty());
        QVERIFY(kdstest::awaitTask(hub.scan(merrow::PeripheralType::usb)).isEmpty());
        m_spooler->printers = {u"POS-80"_s, u"Label"_s};
        // Both spooler queues are listed; nothing filters them by name.
        QCOMPARE(kdstest::awaitTask(hub.scan(merrow::PeripheralType::driver)).size(), 2);
        QCOMPARE(found[0].toString(), u"未知蓝牙打印机 (AA:BB) [打印机]"_s);
    }
};
KDS_TEST_CLASS(ConnectorTest)

#include "connector_test.moc"
