// The printer screens over the production assembly: a network printer added through the edit page on a
// loopback printer, seen on the management page with its polled status, test printed; the console behind
// the staff password; the cashier forms that keep the form when the cashier PC's answer is not a success.
#include "await.h"
#include "core/router/route_paths.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/printing/print_job_provider.h"
#include "engine/printing/print_samples.h"
#include "engine/printing/print_template.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_printer/fake_network_printer.h"
#include "features/printers/cashier_printer_form_controller.h"
#include "features/printers/printer_console_controller.h"
#include "features/printers/printer_device_controller.h"
#include "features/printers/printer_edit_controller.h"
#include "features/shared/guest_gate/staff_password_gate.h"
#include "printer_fakes/printer_scenes.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QPointer>
#include <QTest>
#include <algorithm>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

template <typename C> C *currentController(kdstest::ShellRig &rig)
{
    RoutePage *page = rig.router->current();
    return page ? qobject_cast<C *>(page->controller()) : nullptr;
}

// A logged-in kitchen display whose configuration can make printer ids.
void prepare(kdstest::ShellRig &rig)
{
    rig.setMode(SysModelType::kds, u"KDS"_s);
    rig.setAuthenticated(true);
    rig.setStaff(u"S01"_s, u"张三"_s);
    KdsConfig config = rig.config->state();
    config.deviceId = u"DEV1"_s;
    config.savedPassword = u"123456"_s;
    rig.config->setState(config);
    rig.state.updateStore(StoreInfo::fromMap(Json{{"storeSysCode", "ST9"}}));
}

// The management page, and the edit page of a new printer opened from it (none when it did not open).
std::pair<PrinterDeviceController *, PrinterEditController *> openAddPage(kdstest::ShellRig &rig)
{
    prepare(rig);
    rig.router->go(routes::kdsPrinterDevice);
    rig.settle();
    auto *page = currentController<PrinterDeviceController>(rig);
    if (!page || !QTest::qWaitFor([page] { return !page->loading(); }))
        return {page, nullptr};
    page->addPrinter();
    rig.settle();
    return {page, currentController<PrinterEditController>(rig)};
}

QString statusOf(PrinterDeviceController &page, int index)
{
    return page.localPrinters().value(index).toMap().value(u"status"_s).toMap().value(u"text"_s).toString();
}

} // namespace

class PrinterScreensTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void networkPrinter_addedOnTheEditPage_isPolledAndTestPrinted()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = currentController<PrinterDeviceController>(rig);
        QVERIFY(page);
        QTRY_VERIFY(!page->loading());
        QVERIFY(page->showEmptyHint());
        QVERIFY(rig.container.printerStatus().isPolling());

        page->addPrinter();
        rig.settle();
        auto *edit = currentController<PrinterEditController>(rig);
        QVERIFY(edit);
        QCOMPARE(edit->linkType(), u"network"_s);
        QCOMPARE(edit->fieldText(u"port"_s), u"9100"_s);
        // Saving without a purpose is refused with its notice; nothing is written.
        edit->infoForm()->edit(u"name"_s, u"后厨"_s);
        edit->linkForm()->edit(u"address"_s, printer.host());
        edit->linkForm()->edit(u"port"_s, QString::number(printer.port()));
        edit->save();
        QTRY_COMPARE(rig.dialogs.noticeText(), u"请至少选择一个打印机用途"_s);
        edit->togglePurpose(u"kitchen"_s);
        edit->save();
        QTRY_VERIFY(currentController<PrinterDeviceController>(rig) == page);
        QTRY_COMPARE(page->local().size(), 1);
        const Printer saved = page->local().first();
        QCOMPARE(saved.name, u"后厨"_s);
        QVERIFY(saved.id->startsWith(u"ST9KDSDEV1@"_s));
        QCOMPARE(saved.port, std::optional<qint64>(printer.port()));
        QCOMPARE(saved.createdBy, std::optional<QString>(u"S01"_s));
        // The next ticket uses it at once.
        QCOMPARE(rig.state.state().localPrinterList.size(), 1);

        // The poller asks it at once, then every 5 s: online, then offline once it stops listening.
        rig.clock.advance(PrinterStatusNotifier::kPollMs);
        QTRY_COMPARE(statusOf(*page, 0), u"正常"_s);
        printer.refuse();
        rig.clock.advance(PrinterStatusNotifier::kPollMs);
        QTRY_COMPARE(statusOf(*page, 0), u"离线"_s);

        QVERIFY(printer.listen(QHostAddress::LocalHost, printer.port()));
        const qsizetype before = printer.tickets().size();
        page->testPrintLocal(0);
        QTRY_VERIFY(printer.tickets().size() > before);
        QTRY_COMPARE(rig.dialogs.noticeText(), u"测试打印已发送"_s);
        const kdstest::EscPosDocument ticket = printer.tickets().constLast();
        QVERIFY(ticket.resets >= 1);
        QVERIFY(printer.connections().constLast().bytes.startsWith("\x1b\x40"));
        QVERIFY(ticket.texts().join(u'\n').contains(u"测试菜品"_s));
        QVERIFY(ticket.cuts >= 1);
        QVERIFY(ticket.problems.isEmpty());

        // Leaving the page stops the pollers.
        rig.router->go(routes::kdsAbout);
        rig.settle();
        QVERIFY(!rig.container.printerStatus().isPolling());
    }

    // Many ticket printers take one connection at a time: the page asks each network printer once as it opens (its
    // status poller and its self-check together), and once as it comes back from an edit page, never twice at the
    // same moment (the second query would fail and show the printer offline).
    void pageOpenedOrComeBackTo_asksEachPrinterOnceAtATime()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        (void)kdstest::awaitTask(
            rig.container.database().insertPrinter(kdstest::networkPrinter(u"ST9KDSDEV1@1"_s, u"后厨"_s, printer)));
        const auto queries = [&rig] { return rig.logs->matching(u"开始查询网口打印机状态"_s).size(); };
        // Every query asked so far has been answered.
        const auto answered = [&] {
            rig.settle();
            return QTest::qWaitFor([&] {
                const QList<kdstest::FakeNetworkPrinter::Connection> &all = printer.connections();
                return !all.isEmpty() && std::all_of(all.begin(), all.end(), [](const auto &c) { return c.ended; });
            });
        };
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = currentController<PrinterDeviceController>(rig);
        QVERIFY(page);
        QTRY_COMPARE(page->local().size(), 1);
        QVERIFY(answered());
        QCOMPARE(printer.connections().size(), 1);
        QCOMPARE(queries(), 1);
        QTRY_COMPARE(statusOf(*page, 0), u"正常"_s);

        page->editPrinter(0);
        rig.settle();
        QVERIFY(currentController<PrinterEditController>(rig));
        QVERIFY(rig.router->pop());
        rig.settle();
        QCOMPARE(currentController<PrinterDeviceController>(rig), page);
        QVERIFY(answered());
        QCOMPARE(printer.connections().size(), 2);
        QCOMPARE(queries(), 2);
        QCOMPARE(statusOf(*page, 0), u"正常"_s);
    }

    // The management page hands the printer to its edit page: edited twice in a row, each edit page gets
    // the printer as last saved, and each save keeps its id.
    void printer_editedTwiceInARow_keepsItsIdAndEachChange()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        // The page polls the printers: they live in this process.
        kdstest::FakeNetworkPrinter first;
        kdstest::FakeNetworkPrinter second;
        QVERIFY(first.listen());
        QVERIFY(second.listen());
        Printer p = kdstest::networkPrinter(u"ST9KDSDEV1@1"_s, u"演示厨房打印机"_s, first);
        p.copyConfig = Json{{"kitchen", 1}};
        (void)kdstest::awaitTask(rig.container.database().insertPrinter(p));
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = currentController<PrinterDeviceController>(rig);
        QVERIFY(page);
        QTRY_COMPARE(page->local().size(), 1);

        int previous = first.port();
        for (const int port : {int(second.port()), int(first.port())}) {
            page->editPrinter(0);
            rig.settle();
            auto *edit = currentController<PrinterEditController>(rig);
            QVERIFY(edit);
            QVERIFY(edit->isEdit());
            QCOMPARE(edit->fieldText(u"name"_s), p.name);
            QCOMPARE(edit->fieldText(u"port"_s), QString::number(previous));
            previous = port;
            edit->linkForm()->edit(u"port"_s, QString::number(port));
            edit->stepCopies(u"kitchen"_s, 1);
            edit->save();
            QTRY_VERIFY(currentController<PrinterDeviceController>(rig) == page);
            rig.settle();
            QTRY_COMPARE(page->local().first().port, std::optional<qint64>(port));
            QCOMPARE(page->local().first().id, p.id);
        }
        const QList<Printer> stored = kdstest::awaitTask(rig.container.database().getPrinters());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, p.id);
        QCOMPARE(stored.first().port, std::optional<qint64>(first.port()));
        QCOMPARE(stored.first().copyConfig, (Json{{"kitchen", 3}}));
        QVERIFY(rig.uncaught.isEmpty());
        // The status queries still out end while their printers and connector are alive.
        rig.router->go(routes::kdsAbout);
        rig.drain();
    }

    // A printer stored without a paper width follows its template. Edited to print the 58 mm kitchen template,
    // it prints its next ticket on 58 mm paper: the save reloads the printers with their widths filled in,
    // not as bare rows (which printed on 80 mm until the next login).
    void printerFollowingItsTemplate_editedThenPrinted_printsAtTheTemplatesWidth()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        PrintTemplateMap templates;
        templates.append({u"kitchen"_s,
                          {PrintTemplateManager::defaultTemplate(u"K80"_s, u"宽"_s, 80),
                           PrintTemplateManager::defaultTemplate(u"K58"_s, u"窄"_s, 58)}});
        KdsConfig config = rig.config->state();
        config.printTemplateJson = PrintTemplateManager::templatesToJson(templates);
        rig.config->setState(config);
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        Printer stored = kdstest::networkPrinter(u"ST9KDSDEV1@1"_s, u"后厨"_s, printer);
        (void)kdstest::awaitTask(rig.container.database().insertPrinter(stored));
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = currentController<PrinterDeviceController>(rig);
        QVERIFY(page);
        QTRY_COMPARE(page->local().size(), 1);
        QVERIFY(!page->local().first().paperWidth);

        page->editPrinter(0);
        rig.settle();
        auto *edit = currentController<PrinterEditController>(rig);
        QVERIFY(edit);
        QVERIFY(!edit->paperWidth()); // "follow template"
        edit->chooseTemplate(u"kitchen"_s, 1);
        edit->save();
        QTRY_VERIFY(currentController<PrinterDeviceController>(rig) == page);
        QCOMPARE(rig.state.state().localPrinterList.size(), 1);
        const Printer inEffect = rig.state.state().localPrinterList.first();
        QCOMPARE(inEffect.paperWidth, std::optional<qint64>(58));

        // The ticket is the one a printer set to 58 mm prints, not the 80 mm one.
        const auto ticketOn = [&rig, &printer](Printer on) {
            const qsizetype before = printer.tickets().size();
            QList<SalesDetail> lines{PrintSamples::editPageTestLine()};
            const KdsPrintOutcome outcome = kdstest::awaitTask(
                rig.container.kdsPrint().printCrossItem(lines, KdsPrintType::kitchen, on, u"制作单"_s));
            if (!outcome.ok || !QTest::qWaitFor([&] { return printer.tickets().size() > before; }))
                return QStringList();
            for (qsizetype i = printer.tickets().size() - 1; i >= before; --i)
                if (printer.tickets().at(i).printsSomething())
                    return printer.tickets().at(i).texts();
            return QStringList();
        };
        const QStringList printed = ticketOn(inEffect);
        QVERIFY(!printed.isEmpty());
        Printer narrow = inEffect;
        narrow.paperWidth = 58;
        Printer wide = inEffect;
        wide.paperWidth = 80;
        QCOMPARE(printed, ticketOn(narrow));
        QVERIFY(printed != ticketOn(wide));
        rig.router->go(routes::kdsAbout);
        rig.drain();
    }

    void editPage_refusesWhatIsNoNumber_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("paperFeed");
        QTest::addColumn<QString>("portError");
        QTest::addColumn<QString>("feedError");
        QTest::newRow("letters") << u"abc"_s << u"abc"_s << u"请输入整数"_s << u"请输入整数"_s;
        QTest::newRow("fractions") << u"91.5"_s << u"1.5"_s << u"请输入整数"_s << u"请输入整数"_s;
        QTest::newRow("out of range") << u"70000"_s << u"-1"_s << u"端口号范围: 1-65535"_s << u"不能小于 0"_s;
        QTest::newRow("fine") << u" %1 "_s << u"3"_s << QString() << QString();
    }
    // The port and the paper feed are whole numbers, refused with the reason under the field, never saved as
    // 0; the name is bounded as it is typed.
    void editPage_refusesWhatIsNoNumber()
    {
        QFETCH(QString, port);
        QFETCH(QString, paperFeed);
        QFETCH(QString, portError);
        QFETCH(QString, feedError);
        kdstest::ShellRig rig;
        const auto [page, edit] = openAddPage(rig);
        QVERIFY(edit);
        edit->infoForm()->edit(u"name"_s, QString(5000, u'厨'));
        QCOMPARE(edit->fieldText(u"name"_s), QString(32, u'厨'));
        QCOMPARE(edit->infoForm()->row(u"name"_s)->text, QString(32, u'厨'));
        // A printer of this process: the page polls it once it is saved.
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        edit->linkForm()->edit(u"address"_s, printer.host());
        edit->linkForm()->edit(u"port"_s, port.arg(printer.port()));
        edit->optionsForm()->edit(u"paperFeed"_s, paperFeed);
        edit->togglePurpose(u"kitchen"_s);
        QPointer<PrinterEditController> alive(edit);
        edit->save();
        rig.settle();
        if (!portError.isEmpty() || !feedError.isEmpty()) {
            QVERIFY(alive);
            QCOMPARE(edit->linkForm()->row(u"port"_s)->error, portError);
            QCOMPARE(edit->optionsForm()->row(u"paperFeed"_s)->error, feedError);
            QCOMPARE(currentController<PrinterEditController>(rig), edit);
            QVERIFY(kdstest::awaitTask(rig.container.database().getPrinters()).isEmpty());
            return;
        }
        QTRY_VERIFY(currentController<PrinterDeviceController>(rig) == page);
        const QList<Printer> stored = kdstest::awaitTask(rig.container.database().getPrinters());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().port, std::optional<qint64>(printer.port()));
        QCOMPARE(stored.first().paperFeed, 3);
        QCOMPARE(stored.first().name.size(), 32);
        rig.router->go(routes::kdsAbout);
        rig.drain();
    }

    void editPage_refusesDuplicateAndBlankNames()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = currentController<PrinterDeviceController>(rig);
        QTRY_VERIFY(!page->loading());
        Printer existing;
        existing.id = u"p1"_s;
        existing.name = u"Bar"_s;
        existing.linkType = PrinterLinkType::drive;
        existing.printerTypes = {u"kitchen"_s};
        (void)kdstest::awaitTask(rig.container.database().insertPrinter(existing));

        page->addPrinter();
        rig.settle();
        auto *edit = currentController<PrinterEditController>(rig);
        QVERIFY(edit);
        edit->chooseLinkType(u"drive"_s);
        edit->togglePurpose(u"label"_s);
        edit->infoForm()->edit(u"name"_s, u"  bar "_s);
        edit->save();
        QTRY_COMPARE(rig.dialogs.noticeText(), u"打印机名称已存在，请使用其他名称"_s);
        QCOMPARE(currentController<PrinterEditController>(rig), edit);
        // Blanks only: no key for the failure counts and the status map.
        edit->infoForm()->edit(u"name"_s, u"   "_s);
        edit->save();
        QTRY_COMPARE(edit->infoForm()->row(u"name"_s)->error, u"请输入打印机名称"_s);
        QCOMPARE(kdstest::awaitTask(rig.container.database().getPrinters()).size(), 1);
    }

    // The page edits one printer: what was typed for another link type stays on the page when the link type
    // changes, and the test print and the save both take the printer with the chosen link's fields only.
    void editPage_keepsEachLinksFields_andSavesTheChosenOnes()
    {
        kdstest::ShellRig rig;
        const auto [page, edit] = openAddPage(rig);
        QVERIFY(edit);
        edit->infoForm()->edit(u"name"_s, u" 吧台 "_s);
        edit->togglePurpose(u"kitchen"_s);
        edit->linkForm()->edit(u"address"_s, u"10.0.0.7"_s);
        edit->linkForm()->edit(u"port"_s, u"9200"_s);
        edit->chooseLinkType(u"ble"_s);
        QCOMPARE(edit->linkForm()->row(u"mac"_s)->label, u"BLE MAC 地址"_s);
        QVERIFY(!edit->linkForm()->row(u"address"_s)->visible);
        edit->linkForm()->edit(u"mac"_s, u" AA:BB "_s);
        edit->chooseLinkType(u"network"_s);
        QCOMPARE(edit->fieldText(u"address"_s), u"10.0.0.7"_s);
        QCOMPARE(edit->draft().port, std::optional<qint64>(9200));
        QCOMPARE(edit->draft().mac, std::nullopt);
        // A port the field refuses is shown as typed; the printer keeps the last one it took.
        edit->linkForm()->edit(u"port"_s, u"92x"_s);
        QCOMPARE(edit->fieldText(u"port"_s), u"92x"_s);
        QCOMPARE(edit->draft().port, std::optional<qint64>(9200));
        edit->linkForm()->edit(u"port"_s, u"9200"_s);
        edit->chooseLinkType(u"ble"_s);
        const Printer drafted = edit->draft();
        QCOMPARE(drafted.name, u"吧台"_s);
        QCOMPARE(drafted.linkType, std::optional<PrinterLinkType>(PrinterLinkType::ble));
        QCOMPARE(drafted.mac, std::optional<QString>(u"AA:BB"_s));
        QCOMPARE(drafted.address, std::optional<QString>(QString()));
        QCOMPARE(drafted.port, std::nullopt);
        edit->save();
        QTRY_VERIFY(currentController<PrinterDeviceController>(rig) == page);
        const QList<Printer> stored = kdstest::awaitTask(rig.container.database().getPrinters());
        QCOMPARE(stored.size(), 1);
        const Printer &saved = stored.first();
        QCOMPARE(saved.name, drafted.name);
        QCOMPARE(saved.linkType, drafted.linkType);
        QCOMPARE(saved.mac, drafted.mac);
        QCOMPARE(saved.address, drafted.address);
        QCOMPARE(saved.port, std::nullopt);
        QCOMPARE(saved.printerTypes, drafted.printerTypes);
        QCOMPARE(saved.createdBy, std::optional<QString>(u"S01"_s));
    }

    void console_asksForThePassword_andLogsEachCommand()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        (void)kdstest::awaitTask(
            rig.container.database().insertPrinter(kdstest::networkPrinter(u"p1"_s, u"后厨"_s, printer)));
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        auto *page = currentController<PrinterDeviceController>(rig);
        QTRY_COMPARE(page->local().size(), 1);

        // A wrong password opens nothing.
        page->openConsole(0);
        rig.settle();
        auto *gate = qobject_cast<StaffPasswordController *>(rig.dialogs.current()->controller());
        QVERIFY(gate);
        gate->setPassword(u"000000"_s);
        gate->submit();
        rig.settle();
        QCOMPARE(rig.dialogs.openCount(), 0);

        page->openConsole(0);
        rig.settle();
        gate = qobject_cast<StaffPasswordController *>(rig.dialogs.current()->controller());
        gate->setPassword(u"123456"_s);
        gate->submit();
        rig.settle();
        auto *console = qobject_cast<PrinterConsoleController *>(rig.dialogs.current()->controller());
        QVERIFY(console);
        console->setCommand(u"10 04 0G"_s);
        console->send();
        QCOMPARE(console->records().size(), 1);
        QVERIFY(console->records().first().startsWith(u"⚠"_s));
        console->choosePreset(0);
        console->send();
        QVERIFY(console->busy());
        QTRY_VERIFY(!console->busy());
        QCOMPARE(console->records().at(1), u"→ 发送: 0x10 0x04 0x02"_s);
        QVERIFY(console->records().first().startsWith(u"← 收到: 0x"_s));
        QVERIFY(rig.logs->contains(u"指令:0x10 0x04 0x02 员工:S01"_s));
        QVERIFY(printer.connections().constLast().bytes.endsWith("\x10\x04\x02"));
    }

    void cashierForm_keepsTheFormWhenTheReplyIsNotASuccess()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        rig.router->push(routes::kdsPrinterWifi);
        rig.settle();
        auto *form = currentController<CashierPrinterFormController>(rig);
        QVERIFY(form);
        QCOMPARE(form->fieldText(u"port"_s), u"9100"_s);
        form->infoForm()->edit(u"name"_s, u" 吧台 "_s);
        form->detailForm()->edit(u"ip"_s, u"192.168.1"_s);
        form->save();
        rig.settle();
        QCOMPARE(form->detailForm()->row(u"ip"_s)->error, u"请输入正确的IP地址格式"_s);
        form->detailForm()->edit(u"ip"_s, u"300.1.1.1"_s);
        QCOMPARE(form->request().name, u"吧台"_s);
        // The link is down: the request comes back as a failure, which keeps the page and its fields.
        form->save();
        QTRY_VERIFY(!form->busy());
        QCOMPARE(currentController<CashierPrinterFormController>(rig), form);
        QVERIFY(rig.dialogs.noticeText().startsWith(u"保存失败"_s));
        QCOMPARE(form->fieldText(u"ip"_s), u"300.1.1.1"_s);
    }

    void printFailure_showsNoticeAndDialog_andLongPressRequestsReprint()
    {
        kdstest::ShellRig rig;
        prepare(rig);
        rig.router->go(routes::kdsPrinterDevice);
        rig.settle();
        Q_EMIT rig.container.orderWrites().printFailed({KdsPrintFailure{u"后厨"_s, u"红烧肉"_s, u"打印连接失败"_s}},
                                                       u"出品单"_s);
        rig.settle();
        QVERIFY(rig.dialogs.noticeText().startsWith(u"打印失败（出品单）：后厨：打印连接失败"_s));
        QCOMPARE(rig.dialogs.current()->kind(), u"打印失败弹窗"_s);
        QVERIFY(rig.answer(u"重印"_s));
        rig.settle();
        QCOMPARE(rig.router->currentLocation(), routes::kdsPrintJobList);

        // The badge's long press prints the failed jobs of the failing printers again.
        kdstest::FakeNetworkPrinter printer;
        QVERIFY(printer.listen());
        PrintJob job;
        job.id = u"J1"_s;
        job.status = PrintJobStatus::failed;
        job.printerName = u"后厨"_s;
        job.linkType = u"network"_s;
        job.ip = printer.host();
        job.port = printer.port();
        job.docType = u"出品单"_s;
        job.detailLines = {QString::fromStdString(Json{{"type", "text"}, {"content", "红烧肉"}}.dump())};
        PrintJob other = job;
        other.id = u"J2"_s;
        other.printerName = u"吧台"_s;
        rig.container.printJobs().setAll({job, other});
        (void)rig.container.printFailHub().report(u"x"_s, u"红烧肉"_s, u"后厨"_s);
        rig.container.printFailHub().requestReprintAll();
        QTRY_COMPARE(printer.tickets().size(), 1);
        QTRY_COMPARE(rig.dialogs.noticeText(), u"重印已发送"_s);
        QVERIFY(printer.tickets().first().texts().join(u'\n').contains(u"红烧肉"_s));
    }
};

KDS_TEST_CLASS(PrinterScreensTest)
#include "printer_screens_test.moc"
