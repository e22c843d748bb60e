/*
 * Checks the printer self-check and the inspection that runs it after a login. The self-check
 * takes a list of printers, looks each one up by its kind of link and returns keyed results; the
 * login inspection logs those results and, after a delay, shows the problems in one dialog. The
 * first test class exercises these parts on the printing rig and also covers the spooler command
 * lines, while the second starts the inspection through the application's own wiring. Delays and
 * time limits run on a manual clock, so a test has to advance it before a dialog or a timeout can
 * appear.
 */
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"
#include "engine/printing/login_printer_check.h"
#include "engine/printing/printer_self_check.h"
#include "merrow/core/awaitables.h"
#include "merrow/platform/spooler_printing.h"
#include "platform_fakes/fake_command_runner.h"
#include "printing_rig.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QTest>

using kdstest::FakeNetworkPrinter;
using kdstest::FakeWirelessLink;
using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The spooler name is set apart from the id and name, so a test can choose which system printer
// the row should match.
Printer drivePrinter(const QString &id, const QString &spooler)
{
    Printer p = kdstest::localPrinter(id, id, u"drive"_s, {u"kitchen"_s});
    p.spoolerName = spooler;
    return p;
}

// An empty MAC makes a row that cannot be looked up; the link can be switched to BLE with the same
// fields.
Printer btPrinter(const QString &id, const QString &mac, const QString &link = u"bluetooth"_s)
{
    Printer p = kdstest::localPrinter(id, id, link, {u"kitchen"_s});
    p.mac = mac;
    return p;
}

} // namespace

class SelfCheckTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::PrintingRig> rig;
    // Built from the rig's connector, scanner and clock, so it must not outlive the rig.
    std::unique_ptr<PrinterSelfCheck> check;

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<kdstest::PrintingRig>();
        check = std::make_unique<PrinterSelfCheck>(rig->connector, rig->scanner, rig->clock);
    }
    void cleanup()
    {
        // The check goes first because it was constructed on parts that the rig owns.
        check.reset();
        rig.reset();
    }

    void run_checksEachKindOfPrinter()
    {
        FakeNetworkPrinter healthy;
        FakeNetworkPrinter paper;
        FakeNetworkPrinter gone;
        QVERIFY(healthy.listen() && paper.listen() && gone.listen());
        paper.setHealth(FakeNetworkPrinter::Health::paperOut);
        gone.refuse();
        // The system lists the printer with a copy suffix while the row asks for plain POS-80. The
        // full check accepts this as the same printer.
        rig->spooler.printers = {u"POS-80 (副本 1)"_s};
        // The device reports its MAC in lower case and the row below holds AA:BB, so the
        // comparison has to ignore case.
        rig->bluetooth.devices = {{u"P"_s, u"aa:bb"_s, true}};
        Printer cloud = kdstest::localPrinter(u"cloud"_s, u"云"_s, u"cloud"_s, {});
        Printer unknown = kdstest::localPrinter(u"odd"_s, u"odd"_s, u"wifi"_s, {});
        Printer net = kdstest::networkPrinter(u"net"_s, healthy, {});
        net.linkType = PrinterLinkType::network; // read as network
        Printer noAddress = kdstest::localPrinter(u"noaddr"_s, u"noaddr"_s, u"network"_s, {});
        Printer disabled = kdstest::networkPrinter(u"paper"_s, paper, {});
        disabled.isEnabled = false; // checked all the same
        const QList<Printer> printers = {
            cloud,
            unknown,
            net,
            noAddress,
            disabled,
            kdstest::networkPrinter(u"gone"_s, gone, {}),
            drivePrinter(u"pos"_s, u"POS-80"_s),
            drivePrinter(u"lost"_s, u"Label-40"_s),
            btPrinter(u"bt"_s, u"AA:BB"_s),
            btPrinter(u"btaway"_s, u"CC:DD"_s),
            btPrinter(u"btnomac"_s, QString()),
        };
        const PrinterSelfCheckResults results = kdstest::awaitTask(check->run(printers));
        QCOMPARE(results.size(), printers.size());
        QHash<QString, PrinterSelfCheckResult> byKey;
        // Results come as a list of key and result pairs; the hash allows lookup by id, and the
        // list itself is kept for the order check below.
        for (const auto &[key, result] : results)
            byKey.insert(key, result);
        // Besides the printers that were found, this covers rows with nothing to look up: a cloud
        // printer, an unknown link, a missing address and a missing MAC all count as ok.
        for (const char *ok : {"cloud", "odd", "net", "noaddr", "pos", "bt", "btnomac"})
            QVERIFY2(byKey.value(QString::fromLatin1(ok)).isOk(), ok);
        QCOMPARE(byKey.value(u"paper"_s).category, SelfCheckCategory::other);
        // The category is just other, so the status has to travel with the result to say that
        // paper is what is missing.
        QVERIFY(byKey.value(u"paper"_s).status->paperOut);
        QCOMPARE(byKey.value(u"gone"_s).category, SelfCheckCategory::offline);
        // An unreachable printer still carries a status object, unlike a result that has a
        // category alone.
        QVERIFY(byKey.value(u"gone"_s).status);
        QCOMPARE(byKey.value(u"lost"_s).category, SelfCheckCategory::driverMissing);
        QCOMPARE(byKey.value(u"btaway"_s).category, SelfCheckCategory::bluetoothNotFound);
        QCOMPARE(results.first().first, u"cloud"_s);
        // The system lists are fetched once per run.
        QCOMPARE(rig->spooler.listings, 1);
        QCOMPARE(rig->bluetooth.scans, 1);
    }

    void run_bleAndProbes()
    {
        // The same MAC is visible on both links, so only the row's link type can decide where the
        // probe goes. The counts below show it went over BLE and not over Bluetooth.
        rig->ble.devices = {{u"P"_s, u"11:22"_s, true}};
        rig->bluetooth.devices = {{u"P"_s, u"11:22"_s, true}};
        const PrinterSelfCheckResults ble = kdstest::awaitTask(check->run({btPrinter(u"le"_s, u"11:22"_s, u"ble"_s)}));
        QVERIFY(ble.first().second.isOk());
        QCOMPARE(rig->ble.sent.size(), 1);
        QCOMPARE(rig->bluetooth.sent.size(), 0);
        // A probe that does not go out within 5 s: not found.
        rig->bluetooth.script = {FakeWirelessLink::Outcome::hang};
        // The device is found by the scan but its probe never returns, so finishTask moves the
        // clock in 500 ms steps until the limit ends the wait.
        const PrinterSelfCheckResults hung =
            kdstest::finishTask(rig->clock, check->run({btPrinter(u"bt"_s, u"11:22"_s)}),
                                {.stepMs = 500, .limitMs = 200000, .pauseMs = 15});
        QCOMPARE(hung.first().second.category, SelfCheckCategory::bluetoothNotFound);
    }

    void run_sameKeyTwice_keepsTheLaterResult()
    {
        // The first row alone would report a missing driver, since the spooler lists no printers.
        // The cloud row with the same id is ok and takes its place, leaving one result.
        Printer first = drivePrinter(u"same"_s, u"Nowhere"_s);
        Printer second = kdstest::localPrinter(u"same"_s, u"same"_s, u"cloud"_s, {});
        const PrinterSelfCheckResults r = kdstest::awaitTask(check->run({first, second}));
        QCOMPARE(r.size(), 1);
        QVERIFY(r.first().second.isOk());
        QVERIFY(kdstest::awaitTask(check->run({})).isEmpty());
    }

    // The quick check before a driver test print compares whole names and keeps the system list 5 s.
    void checkDriverNow_exactNamesWithAFiveSecondList()
    {
        rig->spooler.printers = {u"POS-80 (副本 1)"_s};
        // With no usable name there is nothing to compare, so the answer is false and the system
        // list is not fetched.
        QVERIFY(!kdstest::awaitTask(check->checkDriverNow(std::nullopt, u""_s, std::nullopt)));
        QCOMPARE(rig->spooler.listings, 0);
        // True means the driver is missing. Here POS-80 does not match the listed name with its
        // copy suffix, although the full check accepts that pair.
        QVERIFY(kdstest::awaitTask(check->checkDriverNow(u"POS-80"_s, std::nullopt, std::nullopt)));
        // The whole name matches apart from its case, so the driver counts as present.
        QVERIFY(!kdstest::awaitTask(check->checkDriverNow(std::nullopt, u"pos-80 (副本 1)"_s, std::nullopt)));
        QCOMPARE(rig->spooler.listings, 1);
        // At an age of exactly 5000 ms the list is still used; one more millisecond makes the next
        // call fetch it again.
        rig->clock.advance(5000);
        QVERIFY(kdstest::awaitTask(check->checkDriverNow(u"x"_s, std::nullopt, std::nullopt)));
        QCOMPARE(rig->spooler.listings, 1);
        rig->clock.advance(1);
        QVERIFY(kdstest::awaitTask(check->checkDriverNow(u"x"_s, std::nullopt, std::nullopt)));
        QCOMPARE(rig->spooler.listings, 2);
    }

    void resultLabels()
    {
        const KdsLocalizations &zh = KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"zh"_s));
        merrow::PrinterHardwareStatus s;
        s.supported = true;
        s.coverOpen = true;
        s.cutter = true;
        // The label depends on the category: other spells out the faults of the status, while
        // offline ignores the same flags.
        QCOMPARE(PrinterSelfCheckResult::failure(SelfCheckCategory::other, s).label(zh), u"状态异常：开盖、切刀异常"_s);
        QCOMPARE(PrinterSelfCheckResult::failure(SelfCheckCategory::offline, s).label(zh), u"离线"_s);
        QCOMPARE(PrinterSelfCheckResult::failure(SelfCheckCategory::other, std::nullopt, u"boom"_s).label(zh),
                 u"自检异常：boom"_s);
        // With neither a status nor a message the label falls back to one general word, and the
        // category defaults to other.
        QCOMPARE(PrinterSelfCheckResult::failure().label(zh), u"异常"_s);
        QCOMPARE(PrinterSelfCheckResult::failure().categoryLabel(zh), u"其他"_s);
        QCOMPARE(PrinterSelfCheckResult::failure(SelfCheckCategory::driverMissing).toString(),
                 u"PrinterSelfCheckResult(level: error, category: driverMissing)"_s);
    }

    void loginIdentification_data()
    {
        QTest::addColumn<Printer>("printer");
        QTest::addColumn<QString>("ident");
        Printer usb = drivePrinter(u"u"_s, QString());
        // The spooler name is removed, not left empty, so the driver name is the one shown.
        usb.spoolerName.reset();
        usb.linkType = PrinterLinkType::drive;
        usb.driverName = u"XP-58"_s;
        Printer bt = btPrinter(u"b"_s, QString());
        bt.mac.reset();
        // The text net has to be understood as a network link, since the row expects the address
        // and port form. The absent address shows as a dash and the absent port as 9100.
        Printer net = kdstest::localPrinter(u"n"_s, u"n"_s, u"net"_s, {});
        Printer cloudEmpty = kdstest::localPrinter(u"c"_s, u"c"_s, u"cloud"_s, {});
        Printer cloud = cloudEmpty;
        cloud.brand = u"KT"_s;
        cloud.model = u"9"_s;
        Printer legacy = kdstest::localPrinter(u"l"_s, u"旧"_s, QString(), {});
        // Without a link type the older connection kind selects the network form, here with the
        // printer's own port.
        legacy.linkType.reset();
        legacy.connectionType = PrinterConnectionType::network;
        legacy.address = u"10.0.0.3"_s;
        legacy.port = 9101;
        QTest::newRow("usb by driver name") << usb << u"(XP-58)"_s;
        QTest::newRow("bluetooth without mac") << bt << u"(-)"_s;
        QTest::newRow("network without address and port") << net << u"(-:9100)"_s;
        // A cloud printer with no brand or model gets an empty text, without a dash or brackets.
        QTest::newRow("cloud without brand and model") << cloudEmpty << QString();
        QTest::newRow("cloud") << cloud << u"(KT 9)"_s;
        QTest::newRow("older connection kind") << legacy << u"(10.0.0.3:9101)"_s;
    }
    void loginIdentification()
    {
        QFETCH(Printer, printer);
        QFETCH(QString, ident);
        QCOMPARE(LoginPrinterCheck::identification(printer), ident);
    }

    // After a login: the summary line always, one error line per printer with a problem, and 600 ms
    // later one dialog listing them in the list's order.
    void loginInspection_logsAndShowsTheProblems()
    {
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        DialogService dialogs(rig->clock);
        // The callback reads this variable by reference, so the test can take the screen away
        // later without building a new inspection.
        bool screen = true;
        LoginPrinterCheck printerCheck(*check, dialogs, texts, rig->clock, [&screen] { return screen; });
        FakeNetworkPrinter gone;
        QVERIFY(gone.listen());
        gone.refuse();
        Printer offline = kdstest::networkPrinter(u"后厨"_s, gone, {});
        Printer fine = kdstest::localPrinter(u"云"_s, u"云"_s, u"cloud"_s, {});
        Printer missing = drivePrinter(u"标签"_s, u"Label<40>"_s);

        // The lambda captures nothing and receives its inputs as parameters. Parameters live in
        // the coroutine's frame, while captures would vanish with the temporary lambda at the end
        // of this statement.
        auto run = kdstest::shot([](LoginPrinterCheck &i, QList<Printer> p) -> merrow::Task<bool> {
            co_await i.run(std::move(p));
            co_return true;
        }(printerCheck, {offline, fine, missing}));
        // The summary line marks the end of the checks. The network check uses a real socket, so
        // its arrival is polled.
        QTRY_VERIFY(
            rig->databases.sandbox->logCapture->messages().join(u'\n').contains(u"[巡检] 登录后打印机巡检完成"_s));
        const QList<merrow::LogRecord> records = rig->databases.sandbox->logCapture->records();
        QList<merrow::LogRecord> inspectionLines;
        // Other parts may log as well, so the lines are picked by their prefix before they are
        // counted: one summary and two errors.
        for (const merrow::LogRecord &r : records)
            if (r.message.startsWith(u"[巡检]"_s))
                inspectionLines.append(r);
        QCOMPARE(inspectionLines.size(), 3);
        QCOMPARE(inspectionLines[0].message, u"[巡检] 登录后打印机巡检完成 总数=3 正常=1 异常=2"_s);
        QCOMPARE((*inspectionLines[0].data)["异常"].get<int>(), 2);
        QCOMPARE(inspectionLines[1].level, merrow::LogLevel::error);
        QCOMPARE(inspectionLines[1].message, u"[巡检] 异常 后厨 (%1:%2) 离线"_s.arg(gone.host()).arg(gone.port()));
        QCOMPARE((*inspectionLines[2].data)["分类"].get<QString>(), u"驱动缺失"_s);
        QCOMPARE((*inspectionLines[2].data)["连接方式"].get<QString>(), u"drive"_s);

        // The problems are already logged but the manual clock has not moved, so no dialog may be
        // open yet.
        QCOMPARE(dialogs.openCount(), 0);
        rig->clock.advance(LoginPrinterCheck::kDialogDelayMs);
        QTRY_COMPARE(dialogs.openCount(), 1);
        DialogRequest *dialog = dialogs.current();
        QCOMPARE(dialog->title(), u"打印机巡检异常"_s);
        // The dialog cannot be dismissed, so it has to be answered through its one button.
        QVERIFY(!dialog->dismissible());
        QCOMPARE(dialog->buttonTexts(), QStringList{u"知道了"_s});
        const QString text = dialog->text();
        QVERIFY(text.startsWith(u"检测到以下打印机存在问题，请检查："_s));
        // Offline stands before missing in the list passed in, and the dialog keeps that order.
        QVERIFY(text.indexOf(u"后厨"_s) < text.indexOf(u"标签"_s));
        QVERIFY(text.contains(u"(Label&lt;40&gt;)"_s)); // names are shown, never read as markup
        QVERIFY2(text.contains(u"<b><font color=\"#E53935\">(离线)</font></b>"_s), qPrintable(text));
        // The printer that passed must not appear among the problems.
        QVERIFY(!text.contains(u"云"_s));
        // Answering the dialog lets the inspection task come to its end.
        dialog->answer(0);
        QTRY_VERIFY(run.isCompleted());

        // Without a screen to carry it the dialog is left out; without printers nothing is logged.
        rig->databases.sandbox->logCapture->clear();
        screen = false;
        auto second = kdstest::shot([](LoginPrinterCheck &i, QList<Printer> p) -> merrow::Task<bool> {
            co_await i.run(std::move(p));
            co_return true;
        }(printerCheck, {offline}));
        // Waits for the log first, so that the clock is advanced only after the check itself has
        // produced its result.
        QTRY_VERIFY(!rig->databases.sandbox->logCapture->records().isEmpty());
        rig->clock.advance(LoginPrinterCheck::kDialogDelayMs);
        // No dialog was opened, so the task has to finish without an answer.
        QTRY_VERIFY(second.isCompleted());
        QCOMPARE(dialogs.openCount(), 0);
        rig->databases.sandbox->logCapture->clear();
        // Nothing advances the clock here, so an empty list has to finish without waiting for the
        // dialog delay.
        QVERIFY(kdstest::awaitTask([](LoginPrinterCheck &i) -> merrow::Task<bool> {
            co_await i.run(QList<Printer>());
            co_return true;
        }(printerCheck)));
        QVERIFY(rig->databases.sandbox->logCapture->records().isEmpty());
    }

    // Both conditions are needed: kitchen mode and the setting. Each is switched off in turn while
    // the other stays on.
    void loginInspection_appliesToKitchenModeWithTheSetting()
    {
        KdsConfig c;
        c.sysModelType = SysModelType::kds;
        c.autoInspectAfterLogin = true;
        QVERIFY(LoginPrinterCheck::applies(c));
        c.autoInspectAfterLogin = false;
        QVERIFY(!LoginPrinterCheck::applies(c));
        c.autoInspectAfterLogin = true;
        c.sysModelType = SysModelType::tv;
        QVERIFY(!LoginPrinterCheck::applies(c));
    }

    // The CUPS stand-in of the system spooler: argument vectors and time limits, never a shell.
    void cupsStandIn_runsLpAndLpstat()
    {
        kdstest::FakeCommandRunner runner(rig->clock);
        merrow::CupsSpooler cups(runner);
        // The output has an indented name, a blank line and a repeat. Names are trimmed, empty
        // lines dropped and duplicates merged, which leaves two.
        runner.answer(u"lpstat"_s, u"-e"_s, u"Kitchen_80\n  Label 40 \n\nKitchen_80\n"_s);
        QCOMPARE(kdstest::awaitTask(cups.listPrinters()), (QStringList{u"Kitchen_80"_s, u"Label 40"_s}));
        QCOMPARE(runner.calls().first().timeoutMs, merrow::kSpoolerListLimitMs);

        runner.answer(u"lp"_s, u"-d"_s, QString(), 0);
        // The name holds a space and a semicolon, and it must reach lp unchanged as a single
        // argument.
        const QString hostile = u"Kitchen; rm -rf /"_s;
        QVERIFY(kdstest::failureOf(cups.printRaw(hostile, QByteArray("\x1B\x40ticket"))).isEmpty());
        const merrow::CommandRequest lp = runner.calls().last();
        QCOMPARE(lp.program, u"lp"_s);
        // Only the first four arguments are compared; whatever follows them is left open.
        QCOMPARE(lp.arguments.mid(0, 4), (QStringList{u"-d"_s, hostile, u"-o"_s, u"raw"_s}));
        QCOMPARE(lp.timeoutMs, merrow::kSpoolerPrintLimitMs);

        // Exit code 1 turns the command's output into the text of the failure.
        runner.answer(u"lp"_s, u"-d"_s, u"lp: The printer or class does not exist."_s, 1);
        QVERIFY(kdstest::failureOf(cups.printRaw(u"Gone"_s, QByteArray("x"))).contains(u"does not exist"_s));
        // A command that never answers ends at its time limit with an empty list and not with a
        // failure.
        runner.neverAnswer(u"lpstat"_s);
        QVERIFY(kdstest::finishTask(rig->clock, cups.listPrinters(), {.stepMs = 1000, .limitMs = 400000, .pauseMs = 15})
                    .isEmpty());
    }

    void powerShellListing_hasATimeLimit()
    {
        kdstest::FakeCommandRunner runner(rig->clock);
        // Windows line ends, a repeated name and padding around Fax are cleaned up in the same way
        // as the lpstat output.
        runner.answer(u"powershell"_s, u"Get-Printer"_s, u"POS-80\r\nPOS-80\r\n  Fax \r\n"_s);
        QCOMPARE(kdstest::awaitTask(merrow::powerShellPrinterNames(runner)), (QStringList{u"POS-80"_s, u"Fax"_s}));
        QCOMPARE(runner.calls().first().arguments,
                 (QStringList{u"-NoProfile"_s, u"-Command"_s, u"Get-Printer | Select-Object -ExpandProperty Name"_s}));
        runner.neverAnswer(u"powershell"_s);
        QVERIFY(kdstest::finishTask(rig->clock, merrow::powerShellPrinterNames(runner),
                                    {.stepMs = 1000, .limitMs = 400000, .pauseMs = 15})
                    .isEmpty());
        // The command prints a name but exits with 1, so its output is not taken as a printer.
        runner.answer(u"powershell"_s, QString(), u"X"_s, 1);
        QVERIFY(kdstest::awaitTask(merrow::powerShellPrinterNames(runner)).isEmpty());
    }
};
KDS_TEST_CLASS(SelfCheckTest)

// The check as the login flow starts it, over the application's own wiring: the container's self-check and
// display state, the assembly's dialogs, and the router's screen to carry the dialog.
class LoginInspectionWiringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs the inspection three times: in kitchen mode with a dialog, in TV mode, and in kitchen
    // mode with the setting off. The last two must finish without an inspection line in the log.
    void runAfterLogin_checksTheDisplaysPrintersAndShowsTheDialogOverTheBoard()
    {
        kdstest::ShellRig rig;
        FakeNetworkPrinter gone;
        QVERIFY(gone.listen());
        gone.refuse();
        rig.state.updateLocalPrinterList({kdstest::networkPrinter(u"后厨"_s, gone, {u"kitchen"_s})});
        rig.setMode(SysModelType::kds, u"kds"_s);
        // Opens a page first, so that the router has a screen on which the dialog can be shown.
        rig.router->go(u"/kds/select-model"_s);

        bool done = false;
        // Clears the flag before each start; otherwise a later wait would be satisfied by the
        // previous run.
        const auto start = [&] {
            done = false;
            // Nobody awaits a detached task, so the flag reports its end. Context and flag are
            // coroutine parameters, and the flag's variable lives until the test function returns.
            merrow::runDetached(
                [](ScreenContext context, bool &flag) -> merrow::Task<void> {
                    AppContainer &app = context.container;
                    co_await LoginPrinterCheck::runAfterLogin(app.config(), app.state(), app.printerSelfCheck(),
                                                              context.router(), context.dialogs(), context.texts(),
                                                              app.clock());
                    flag = true;
                }(rig.assembly.context(), done),
                [](std::exception_ptr) { QFAIL("the check after a login never fails"); });
        };
        start();
        QTRY_VERIFY(rig.logs->contains(u"[巡检] 登录后打印机巡检完成 总数=1 正常=0 异常=1"_s));
        QVERIFY(rig.logs->contains(u"[巡检] 异常 后厨 (%1:%2) 离线"_s.arg(gone.host()).arg(gone.port())));
        rig.clock.advance(LoginPrinterCheck::kDialogDelayMs);
        QTRY_COMPARE(rig.currentDialogTitle(), u"打印机巡检异常"_s);
        QVERIFY(rig.answer(u"知道了"_s));
        // The flag is set only after the dialog has been answered and the inspection has returned.
        QTRY_VERIFY(done);

        // Another mode, or the setting off: nothing is checked.
        rig.setMode(SysModelType::tv, u"tv"_s);
        // Removes the lines of the first run, which would otherwise make the check for an absent
        // prefix fail.
        rig.logs->clear();
        start();
        QTRY_VERIFY(done);
        QVERIFY(!rig.logs->contains(u"[巡检]"_s));
        KdsConfig off = rig.config->state();
        // Puts the mode back to kitchen, so that the setting alone is what prevents the
        // inspection.
        off.sysModelType = SysModelType::kds;
        off.autoInspectAfterLogin = false;
        rig.config->setState(off);
        start();
        QTRY_VERIFY(done);
        QVERIFY(!rig.logs->contains(u"[巡检]"_s));
    }
};
KDS_TEST_CLASS(LoginInspectionWiringTest)

#include "self_check_test.moc"
