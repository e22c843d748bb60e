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

Json printDataFor(Json printer, int lineCount = 1, std::optional<int> copies = std::nullopt)
{
    Json lines = Json::array();
    for (int i = 0; i < lineCount; ++i)
        lines.push_back(Json{{"type", "text"}, {"content", u"第%1行"_s.arg(i + 1)}});
    lines.push_back(Json{{"type", "cut"}});
    Json data{{"lines", lines}, {"printer", std::move(printer)}};
    if (copies)
        data["copies"] = *copies;
    return data;
}

Json networkMap(const FakeNetworkPrinter &printer)
{
    return Json{{"linkType", "network"}, {"address", printer.host()}, {"port", printer.port()}, {"name", "厨房"}};
}

} // namespace

class PrintServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;

    PrintSendResult print(Json data) { return kdstest::awaitTask(rig->sender.printReceipt(std::move(data))); }

private Q_SLOTS:
    void init() { rig = std::make_unique<kdstest::PrintingRig>(); }
    void cleanup() { rig.reset(); }

    void printDataThatNamesNothing_failsWithItsReason_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("error");
        QTest::newRow("no printer") << Json{{"lines", Json::array({Json{{"content", "x"}}})}} << u"缺少 printer 参数"_s;
        QTest::newRow("no line maps") << Json{{"lines", Json::array({1, "x"})},
                                              {"printer", Json{{"linkType", "network"}}}}
                                      << u"打印内容为空，未生成任何票据数据"_s;
        QTest::newRow("cloud") << printDataFor(Json{{"linkType", "cloud"}})
                               << u"云打印由服务端处理，本地不支持直接打印"_s;
        QTest::newRow("drive without any name") << printDataFor(Json{{"linkType", "drive"}, {"name", ""}})
                                                << u"未配置打印机驱动名/系统打印机名，无法定位 USB 打印机"_s;
        QTest::newRow("lines not a list")
            << Json{{"lines", "x"}, {"printer", Json{{"linkType", "network"}}}} << u"lines is not a list"_s;
    }
    void printDataThatNamesNothing_failsWithItsReason()
    {
        QFETCH(Json, data);
        QFETCH(QString, error);
        const PrintSendResult r = print(data);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        QVERIFY(rig->sender.queuedKeys().isEmpty());
        QCOMPARE(rig->bluetooth.attempts, 0);
        QVERIFY(rig->spooler.jobs.isEmpty());
    }

    void printerThatIsNoMap_isTheCallersError()
    {
        QVERIFY(
            !kdstest::failureOf(rig->sender.printReceipt(Json{{"lines", Json::array()}, {"printer", "x"}})).isEmpty());
    }

    // Only map items print; fewer than one copy still prints one (nothing sent is never a success).
    void copiesAndLines_data()
    {
        QTest::addColumn<std::optional<int>>("copies");
        QTest::addColumn<int>("tickets");
        QTest::newRow("absent") << std::optional<int>() << 1;
        QTest::newRow("two") << std::optional<int>(2) << 2;
        QTest::newRow("zero") << std::optional<int>(0) << 1;
        QTest::newRow("negative") << std::optional<int>(-3) << 1;
    }
    void copiesAndLines()
    {
        QFETCH(std::optional<int>, copies);
        QFETCH(int, tickets);
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        Json data = printDataFor(networkMap(printer), 2, copies);
        data["lines"].insert(data["lines"].begin() + 1, 42);
        const PrintSendResult r = print(data);
        QVERIFY(r.ok);
        QVERIFY(r.error.isEmpty());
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
        printer.refuseAfter(1);
        const qint64 before = rig->clock.monotonicMs();
        const PrintSendResult r = print(printDataFor(networkMap(printer), 1, 3));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, u"网口打印机未返回成功（连接失败/超时/离线），第2份重试3次后仍失败"_s);
        QCOMPARE(rig->clock.monotonicMs(), before); // network retries do not pause
        QTRY_COMPARE(printer.tickets().size(), 1);
    }

    // Bluetooth retries pause 300 ms before the second and third attempt.
    void bluetoothRetries_pauseOnTheManualClock()
    {
        rig->bluetooth.script = {FakeWirelessLink::Outcome::refuse, FakeWirelessLink::Outcome::refuse};
        auto shot =
            kdstest::shot(rig->sender.printReceipt(printDataFor(Json{{"linkType", "bluetooth"}, {"mac", "AA"}})));
        QTRY_COMPARE(rig->bluetooth.attempts, 1);
        rig->clock.advance(299);
        QTest::qWait(20);
        QCOMPARE(rig->bluetooth.attempts, 1);
        rig->clock.advance(1);
        QTRY_COMPARE(rig->bluetooth.attempts, 2);
        rig->clock.advance(300);
        QTRY_VERIFY(shot.isCompleted());
        QVERIFY(shot.value().ok);
        QCOMPARE(rig->bluetooth.attempts, 3);
        QCOMPARE(rig->bluetooth.sent.size(), 1);

        rig->ble.script = {FakeWirelessLink::Outcome::refuse, FakeWirelessLink::Outcome::refuse,
                           FakeWirelessLink::Outcome::refuse};
        const PrintSendResult failed = kdstest::finishTask(
            rig->clock, rig->sender.printReceipt(printDataFor(Json{{"linkType", "ble"}, {"mac", "AA"}})),
            kdstest::kLoopbackPace);
        QVERIFY(!failed.ok);
        QCOMPARE(rig->ble.attempts, 3);
    }

    void mapValuesOfTheWrongKind_failEveryAttempt()
    {
        const PrintSendResult network =
            print(printDataFor(Json{{"linkType", "network"}, {"address", "127.0.0.1"}, {"port", "9100"}}));
        QVERIFY(!network.ok);
        QVERIFY2(network.error.startsWith(u"网口打印异常："_s), qPrintable(network.error));
        rig->spooler.printers = {u"POS"_s};
        const PrintSendResult drive =
            print(printDataFor(Json{{"linkType", "drive"}, {"name", "POS"}, {"paperWidth", "80"}}));
        QVERIFY(drive.error.startsWith(u"驱动打印异常："_s));
        QVERIFY(rig->spooler.jobs.isEmpty());
    }

    void driveCopies_goToTheNamedQueue()
    {
        rig->spooler.printers = {u"Spool-1"_s};
        QVERIFY(print(printDataFor(Json{{"connectionType", 0}, {"name", "Spool-1"}}, 1, 2)).ok);
        QCOMPARE(rig->spooler.jobs.size(), 2);
        QCOMPARE(rig->spooler.jobs[0].name, u"Spool-1"_s);
        // spoolerName before driverName before name
        rig->spooler.printers = {u"B"_s};
        QVERIFY(
            print(printDataFor(Json{{"linkType", "usb"}, {"spoolerName", ""}, {"driverName", "B"}, {"name", "C"}})).ok);
        const PrintSendResult refused = print(printDataFor(Json{{"linkType", "drive"}, {"name", "Missing"}}, 1, 2));
        QCOMPARE(refused.error, u"打印机未返回成功（驱动未找到/打印机离线/缺纸或开盖），第1份发送失败"_s);
    }

    // "net" in any case is a network printer.
    void netLinkType_printsAsNetwork()
    {
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        Json map = networkMap(printer);
        map["linkType"] = "NET";
        QVERIFY(print(printDataFor(map)).ok);
        QTRY_COMPARE(printer.tickets().size(), 1);
    }

    void paperWidth_choosesThePaper_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<int>("dots");
        QTest::newRow("58") << QVariant(58) << 384;
        QTest::newRow("72") << QVariant(72) << 512;
        QTest::newRow("76") << QVariant(76) << 512;
        QTest::newRow("60") << QVariant(60) << 576;
        QTest::newRow("absent") << QVariant() << 576;
    }
    void paperWidth_choosesThePaper()
    {
        QFETCH(QVariant, width);
        QFETCH(int, dots);
        FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        Json map = networkMap(printer);
        map["printMode"] = "raster";
        if (width.isValid())
            map["paperWidth"] = width.toInt();
        QVERIFY(print(printDataFor(map)).ok);
        QTRY_COMPARE(printer.tickets().size(), 1);
        QCOMPARE(printer.tickets().first().lines.first().image.width(), dots);
    }

    // Jobs of one printer run in call order, the second only after the first has answered.
    void jobsOfOnePrinter_runOneAfterAnother()
    {
        rig->bluetooth.script = {FakeWirelessLink::Outcome::hold};
        const Json map{{"linkType", "bluetooth"}, {"mac", "AA"}};
        auto first = kdstest::shot(rig->sender.printReceipt(printDataFor(map, 1)));
        auto second = kdstest::shot(rig->sender.printReceipt(printDataFor(map, 2)));
        QTest::qWait(50);
        QCOMPARE(rig->bluetooth.attempts, 1);
        QCOMPARE(rig->sender.queuedKeys(), QStringList{u"bluetooth@AA"_s});
        rig->bluetooth.releaseHeld();
        QTRY_VERIFY(first.isCompleted() && second.isCompleted());
        QCOMPARE(rig->bluetooth.sent.size(), 2);
        QCOMPARE(kdstest::readEscPos(rig->bluetooth.sent[1].bytes).texts().size(), 2);
        QVERIFY(rig->sender.queuedKeys().isEmpty());
    }

    void printerKey_data()
    {
        QTest::addColumn<Json>("printer");
        QTest::addColumn<QString>("key");
        QTest::newRow("network") << Json{{"linkType", "network"}, {"address", "10.0.0.9"}, {"name", "A"}}
                                 << u"network@10.0.0.9"_s;
        QTest::newRow("ip when no address")
            << Json{{"linkType", "network"}, {"ip", "10.0.0.8"}} << u"network@10.0.0.8"_s;
        QTest::newRow("empty address ends the search")
            << Json{{"linkType", "network"}, {"address", ""}, {"ip", "x"}} << u"network@"_s;
        QTest::newRow("drive by name") << Json{{"linkType", "drive"}, {"name", "P"}} << u"drive@P"_s;
        QTest::newRow("nothing") << Json::object() << u"@"_s;
    }
    void printerKey()
    {
        QFETCH(Json, printer);
        QFETCH(QString, key);
        QCOMPARE(kds::PrintService::printerKey(printer), key);
    }
};
KDS_TEST_CLASS(PrintServiceTest)

#include "print_service_test.moc"
