#include "await.h"
#include "engine/printing/printer_bluetooth_status_provider.h"
#include "printing_rig.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using kdstest::FakeNetworkPrinter;
using kdstest::FakeWirelessLink;
using namespace kds;
using namespace Qt::StringLiterals;

class StatusPollersTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;

    int statusQueries(const FakeNetworkPrinter &p) const { return int(p.connections().size()); }

private Q_SLOTS:
    void init() { rig = std::make_unique<kdstest::PrintingRig>(); }
    void cleanup() { rig.reset(); }

    // Enabled network printers are asked at once and then every 5 s while polling; a printer without an
    // address reads unsupported; disabled and other printers are never asked; stop keeps the last states.
    void networkPoller_sweepsEveryFiveSeconds()
    {
        FakeNetworkPrinter healthy;
        FakeNetworkPrinter paper;
        QVERIFY(healthy.listen() && paper.listen());
        paper.setHealth(FakeNetworkPrinter::Health::paperOut);
        Json upperRow = kdstest::networkPrinter(u"NETA"_s, healthy, {u"kitchen"_s}).toMap();
        upperRow["linkType"] = "NET";
        const Printer upper = Printer::fromMap(upperRow);
        Printer noAddress = kdstest::localPrinter(u"empty"_s, u"空地址"_s, u"network"_s, {u"kitchen"_s});
        Printer disabled = kdstest::networkPrinter(u"off"_s, paper, {u"kitchen"_s});
        disabled.isEnabled = false;
        Printer second = kdstest::networkPrinter(u"paper"_s, paper, {u"kitchen"_s});
        rig->setPrinters({upper, noAddress, disabled, second});

        rig->status.start();
        QVERIFY(rig->status.isPolling());
        QTRY_COMPARE(rig->status.state().size(), 3);
        QCOMPARE(rig->status.state().value(u"NETA"_s).summary(), u"正常"_s);
        QCOMPARE(rig->status.state().value(u"paper"_s).summary(), u"缺纸"_s);
        QCOMPARE(rig->status.state().value(u"空地址"_s),
                 merrow::PrinterHardwareStatus::unsupported(u"打印机地址为空"_s));
        QVERIFY(!rig->status.state().contains(u"off"_s));
        QCOMPARE(statusQueries(healthy), 1);
        QCOMPARE(statusQueries(paper), 1);

        paper.setHealth(FakeNetworkPrinter::Health::coverOpen);
        rig->clock.advance(4999);
        QTest::qWait(30);
        QCOMPARE(statusQueries(healthy), 1);
        rig->clock.advance(1);
        QTRY_COMPARE(statusQueries(healthy), 2);
        QTRY_COMPARE(statusQueries(paper), 2);
        // The sweep's answer has landed once the new state shows.
        QTRY_COMPARE(rig->status.state().value(u"paper"_s).summary(), u"开盖"_s);

        paper.setHealth(FakeNetworkPrinter::Health::healthy);
        rig->status.stop();
        rig->clock.advance(20'000);
        QTest::qWait(30);
        QCOMPARE(statusQueries(healthy), 2);
        QCOMPARE(rig->status.state().value(u"paper"_s).summary(), u"开盖"_s);

        rig->status.start(); // polls again at once
        QTRY_COMPARE(rig->status.state().value(u"paper"_s).summary(), u"正常"_s);
    }

    // The check before a ticket: only a network printer with an address; its port or 9100.
    void prePrintCheck_asksOnlyNetworkPrintersWithAnAddress()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        Printer net = kdstest::networkPrinter(u"a"_s, printer, {});
        net.name = u"A"_s;
        const std::optional<merrow::PrinterHardwareStatus> asked =
            kdstest::awaitTask(rig->status.checkBeforePrint(net));
        QVERIFY(asked && asked->supported);
        QCOMPARE(rig->status.state().value(u"A"_s).summary(), u"正常"_s);
        for (const PrinterLinkType link :
             {PrinterLinkType::drive, PrinterLinkType::bluetooth, PrinterLinkType::ble, PrinterLinkType::cloud}) {
            Printer other = net;
            other.linkType = link;
            QVERIFY(!kdstest::awaitTask(rig->status.checkBeforePrint(other)));
        }
        Printer legacy = net; // no link type: the sender goes by its connection kind, the check asks nothing
        legacy.linkType.reset();
        QVERIFY(!kdstest::awaitTask(rig->status.checkBeforePrint(legacy)));
        Printer noAddress = net;
        noAddress.address = QString();
        QVERIFY(!kdstest::awaitTask(rig->status.checkBeforePrint(noAddress)));
        QCOMPARE(statusQueries(printer), 1);
        // A printer without a port is asked on 9100.
        Printer noPort = net;
        noPort.port.reset();
        noPort.name = QString();
        const std::optional<merrow::PrinterHardwareStatus> other =
            kdstest::awaitTask(rig->status.checkBeforePrint(noPort));
        QVERIFY(other);
        QCOMPARE(statusQueries(printer), 1);
        QVERIFY(rig->status.state().contains(printer.host())); // filed under the address without a name
    }

    // Bluetooth and BLE printers: probed at once and every 10 s; one found offline is retried every 10 s
    // until it answers; stop ends the retries and keeps the states.
    void bluetoothPoller_retriesOfflinePrintersUntilTheyAnswer()
    {
        PrinterBluetoothStatusNotifier poller(rig->state, rig->connector, rig->scanner, rig->clock, rig->logQueue);
        Printer found = kdstest::localPrinter(u"bt1"_s, u"蓝牙一"_s, u"bluetooth"_s, {u"kitchen"_s});
        found.mac = u"AA:BB:CC"_s;
        Printer away = kdstest::localPrinter(u"bt2"_s, u"蓝牙二"_s, u"bluetooth"_s, {u"kitchen"_s});
        away.mac = u"DD:EE:FF"_s;
        Printer noMac = kdstest::localPrinter(u"bt3"_s, u"蓝牙三"_s, u"bluetooth"_s, {u"kitchen"_s});
        Printer ble = kdstest::localPrinter(u"le1"_s, u"低功耗"_s, u"ble"_s, {u"kitchen"_s});
        ble.mac = u"11:22"_s;
        rig->setPrinters({found, away, noMac, ble});
        rig->bluetooth.devices = {{u"P1"_s, u"aa:bb:cc"_s, true}};
        rig->ble.devices = {{u"P2"_s, u"11:22"_s, true}};

        poller.start();
        QTRY_COMPARE(poller.state().size(), 4);
        QCOMPARE(poller.statusOf(u"bt1"_s), std::optional<bool>(true));
        QCOMPARE(poller.statusOf(u"bt2"_s), std::optional<bool>(false));
        QCOMPARE(poller.statusOf(u"bt3"_s), std::optional<bool>(false));
        // A BLE printer is looked for by a BLE scan and probed over BLE.
        QCOMPARE(poller.statusOf(u"le1"_s), std::optional<bool>(true));
        QCOMPARE(rig->ble.sent.size(), 1);
        QCOMPARE(kdstest::readEscPos(rig->ble.sent[0].bytes).sensorQueries, QList<int>{1});
        QCOMPARE(poller.retryingKeys().size(), 2);
        QCOMPARE(poller.statusOf(u"nobody"_s), std::nullopt);

        // The printer comes back: the next probe finds it and its retry stops.
        rig->bluetooth.devices.append({u"P3"_s, u"dd:ee:ff"_s, true});
        const int scansBefore = rig->bluetooth.scans;
        rig->clock.advance(PrinterBluetoothStatusNotifier::kRetryMs);
        QTRY_COMPARE(poller.statusOf(u"bt2"_s), std::optional<bool>(true));
        QTRY_VERIFY(!poller.retryingKeys().contains(u"bt2"_s));
        QVERIFY(rig->bluetooth.scans > scansBefore);
        QVERIFY(poller.retryingKeys().contains(u"bt3"_s)); // still no MAC: retried for ever

        poller.stop();
        QVERIFY(poller.retryingKeys().isEmpty());
        QVERIFY(!poller.isPolling());
        const int scansAtStop = rig->bluetooth.scans;
        rig->clock.advance(60'000);
        QTest::qWait(30);
        QCOMPARE(rig->bluetooth.scans, scansAtStop);
        QCOMPARE(poller.state().size(), 4);
    }

    // A probe that does not go out within 5 s counts as offline.
    void bluetoothProbe_timesOutAfterFiveSeconds()
    {
        PrinterBluetoothStatusNotifier poller(rig->state, rig->connector, rig->scanner, rig->clock, rig->logQueue);
        Printer p = kdstest::localPrinter(u"bt"_s, u"蓝牙"_s, u"bluetooth"_s, {u"kitchen"_s});
        p.mac = u"AA"_s;
        rig->bluetooth.devices = {{u"P"_s, u"AA"_s, true}};
        rig->bluetooth.script = {FakeWirelessLink::Outcome::hang};
        const bool online =
            kdstest::finishTask(rig->clock, poller.checkPrinter(p), {.stepMs = 500, .limitMs = 200000, .pauseMs = 15});
        QVERIFY(!online);
        QVERIFY(rig->clock.monotonicMs() >= PrinterBluetoothStatusNotifier::kProbeLimitMs);
        rig->bluetooth.scanFails = true;
        QVERIFY(!kdstest::awaitTask(poller.checkPrinter(p)));
    }
};
KDS_TEST_CLASS(StatusPollersTest)

#include "status_pollers_test.moc"
