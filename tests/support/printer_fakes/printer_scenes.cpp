/*
 * Builds the list of printer scenes and a helper that points a printer record at a fake network
 * printer. A scene is a name with a function that acts on a ShellRig: it sets up the signed-in
 * display, stores data if needed, opens a route and settles, and some then drive the page's
 * controller. Building the list only stores these functions; nothing touches a rig until a scene
 * is played. The helpers depend on that order, because controllers are taken from the page or
 * dialog currently shown.
 */
#include "printer_fakes/printer_scenes.h"

#include "await.h"
#include "fake_printer/fake_network_printer.h"

#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_printer/fake_network_printer.h"
#include "features/printers/printer_console_controller.h"
#include "features/printers/printer_device_controller.h"
#include "features/printers/printer_edit_controller.h"
#include "merrow/core/awaitables.h"
#include "records/kds_database.h"

#include "merrow/core/task.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// Shared start of the scenes: KDS mode, a signed-in member of staff and a saved password. Only
// English sets a language, so the Chinese variant relies on the one the rig's configuration
// already has.
void printerDisplay(ShellRig &rig, bool english)
{
    rig.setMode(kds::SysModelType::kds, u"KDS"_s);
    rig.setAuthenticated(true);
    rig.setStaff(u"1001"_s, u"张三"_s);
    // Works on a copy and writes it back whole, so the other settings keep their values.
    kds::KdsConfig c = rig.config->state();
    if (english)
        c.langset = u"en-GB"_s;
    c.savedPassword = u"123456"_s;
    rig.config->setState(c);
}

// The creation time is fixed so that a scene shows the same date on every run.
kds::Printer scenePrinter(const QString &id, const QString &name, const QString &link, QStringList purposes)
{
    kds::Printer p;
    p.id = id;
    p.name = name;
    p.linkType = kds::printerLinkTypeOfText(link);
    p.printerTypes = std::move(purposes);
    p.isEnabled = true;
    p.createdTime = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
    return p;
}

// Stores three local printers, one for each of three link types, with the Bluetooth one disabled,
// and publishes one printer from the store's server. This must run before the device page opens if
// the page is to start with them.
void storePrinters(ShellRig &rig)
{
    kds::Printer kitchen = scenePrinter(u"p1"_s, u"后厨热菜"_s, u"network"_s, {u"kitchen"_s, u"production"_s});
    kitchen.address = u"127.0.0.1"_s; // refused at once: the self-check ends before the scene does
    kitchen.port = 1;
    kitchen.copyConfig = Json{{"kitchen", 2}};
    kds::Printer bar = scenePrinter(u"p2"_s, u"吧台标签"_s, u"bluetooth"_s, {u"label"_s});
    bar.mac = u"AA:BB:CC:DD:EE:FF"_s;
    bar.isEnabled = false;
    kds::Printer office = scenePrinter(u"p3"_s, u"前台"_s, u"drive"_s, {u"receipt"_s});
    office.driverName = u"XP-80C"_s;
    // Waits for each insert before starting the next, so the records go in as p1, p2, p3.
    for (const kds::Printer &p : {kitchen, bar, office})
        (void)kdstest::awaitTask(rig.container.database().insertPrinter(p));
    kds::StorePrinter server = kds::StorePrinter::fromMap(Json{{"id", "s1"},
                                                               {"name", "出品口"},
                                                               {"ip", "192.168.1.200"},
                                                               {"port", 9100},
                                                               {"interface", "I"},
                                                               {"printerType", "C"},
                                                               {"createdTime", "2024-01-02 10:00:00"}});
    // The list also carries the "none" entry after the real printer.
    rig.state.updatePosPrinterList({server, kds::StorePrinter::none()});
}

void showDevicePage(ShellRig &rig, bool english)
{
    printerDisplay(rig, english);
    storePrinters(rig);
    rig.router->go(kds::routes::kdsPrinterDevice);
    rig.settle();
    // The self-check runs its printers one after another, each within its time limit.
    for (int i = 0; i < 40; ++i) {
        // Real socket events are handled first, for up to 20 ms, and then the manual clock moves
        // one second. Both are needed: connections progress in real time, time limits on the
        // manual clock. Forty rounds give the self-check 40 seconds of clock time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        rig.clock.advance(1000);
    }
    rig.settle();
}

// Opens the edit page on top of the device page. With bluetooth set, an existing printer travels
// as the route's argument and is not stored in the database; otherwise no argument is passed and
// the page starts without a printer.
void showEditPage(ShellRig &rig, bool english, bool bluetooth)
{
    printerDisplay(rig, english);
    rig.router->go(kds::routes::kdsPrinterDevice);
    if (bluetooth) {
        kds::Printer bar = scenePrinter(u"p2"_s, u"吧台标签"_s, u"bluetooth"_s, {u"label"_s, u"kitchen"_s});
        bar.mac = u"AA:BB:CC:DD:EE:FF"_s;
        rig.router->push(kds::routes::kdsPrinterEdit, QVariant::fromValue(bar));
    } else {
        rig.router->push(kds::routes::kdsPrinterEdit);
    }
    rig.settle();
}

// Use only while the edit page is the current one; the cast gives null for a page with another
// controller.
kds::PrinterEditController *editController(ShellRig &rig)
{
    return qobject_cast<kds::PrinterEditController *>(rig.router->current()->controller());
}

// Turns one action into two scenes: "printer_device" gives "printer_device_zh", which passes
// false, and "printer_device_en", which passes true. The action is captured by value because the
// scenes outlive this call.
QList<ShellScene> both(const QString &name, const std::function<void(ShellRig &, bool)> &act)
{
    return {{name + u"_zh"_s, [act](ShellRig &rig, ShellStage &) { act(rig, false); }},
            {name + u"_en"_s, [act](ShellRig &rig, ShellStage &) { act(rig, true); }}};
}

} // namespace

const QList<ShellScene> &printerScenes()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const QList<ShellScene> scenes = [] {
        QList<ShellScene> list;
        list += both(u"printer_device_empty"_s, [](ShellRig &rig, bool en) {
            printerDisplay(rig, en);
            rig.router->go(kds::routes::kdsPrinterDevice);
            rig.settle();
        });
        list += both(u"printer_device"_s, [](ShellRig &rig, bool en) { showDevicePage(rig, en); });
        list += both(u"printer_edit_add"_s, [](ShellRig &rig, bool en) { showEditPage(rig, en, false); });
        list += both(u"printer_edit_bluetooth"_s, [](ShellRig &rig, bool en) { showEditPage(rig, en, true); });
        list += both(u"printer_edit_countdown"_s, [](ShellRig &rig, bool en) {
            showEditPage(rig, en, false);
            kds::PrinterEditController *edit = editController(rig);
            // The form is filled in before testPrint(), which works on what the controller holds
            // at that moment.
            edit->togglePurpose(u"kitchen"_s);
            // An address that never answers: the countdown runs into its red last seconds.
            edit->linkForm()->edit(u"address"_s, u"10.255.255.1"_s);
            edit->testPrint();
            // Eleven steps of one second rather than one jump, with events handled before each, so
            // the countdown passes through its intermediate values.
            for (int i = 0; i < 11; ++i) {
                QCoreApplication::processEvents();
                rig.clock.advance(1000);
            }
            rig.settle();
        });
        list += both(u"printer_edit_pick"_s, [](ShellRig &rig, bool en) {
            showEditPage(rig, en, false);
            kds::PrinterEditController *edit = editController(rig);
            // The link type is chosen first, since the scan is meant to search over BLE.
            edit->chooseLinkType(u"ble"_s);
            edit->scan();
            rig.settle();
            // The fake BLE link finds nothing: the scene shows the search's progress dialog instead.
        });
        list += both(u"printer_console"_s, [](ShellRig &rig, bool en) {
            showDevicePage(rig, en);
            kds::PrinterConsoleController::Target target;
            target.address = u"192.168.1.120"_s;
            target.name = u"后厨热菜"_s;
            target.staffCode = u"1001"_s;
            // Started detached so the scene can go on to use the console while it is open. The
            // settle below has to come before the current dialog is read, to let the console
            // appear.
            merrow::runDetached(kds::PrinterConsoleController::open(rig.assembly.context().tools,
                                                                    rig.container.printConnector(),
                                                                    rig.container.logQueue(), target),
                                merrow::logErrors(u"scene"_s));
            rig.settle();
            auto *console = qobject_cast<kds::PrinterConsoleController *>(rig.dialogs.current()->controller());
            // G is not a hex digit, so the last group is not a valid hex byte.
            console->setCommand(u"10 04 0G"_s);
            console->send();
            console->choosePreset(0);
        });
        list += both(u"print_failure_dialog"_s, [](ShellRig &rig, bool en) {
            printerDisplay(rig, en);
            rig.router->go(kds::routes::kdsAbout);
            rig.settle();
            // Emits the signal directly, so the dialog appears without any print job. Two dishes
            // fail on the same printer for different reasons, which fills the dialog with two
            // entries.
            Q_EMIT rig.container.orderWrites().printFailed(
                {kds::KdsPrintFailure{u"后厨热菜"_s, u"红烧肉"_s, u"打印连接失败（网络/蓝牙不可达）"_s},
                 kds::KdsPrintFailure{u"后厨热菜"_s, u"宫保鸡丁"_s, u"打印连接超时（打印机无响应）"_s}},
                u"出品单"_s);
            rig.settle();
        });
        list += both(u"printer_wifi_form"_s, [](ShellRig &rig, bool en) {
            printerDisplay(rig, en);
            rig.router->go(kds::routes::kdsPrinterDevice);
            // Pushed over the device page, so the form has a page beneath it to return to.
            rig.router->push(kds::routes::kdsPrinterWifi);
            rig.settle();
        });
        list += both(u"printer_bluetooth_form"_s, [](ShellRig &rig, bool en) {
            printerDisplay(rig, en);
            rig.router->go(kds::routes::kdsPrinterDevice);
            rig.router->push(kds::routes::kdsPrinterBluetooth);
            rig.settle();
        });
        return list;
    }();
    return scenes;
}

// Gives an enabled kitchen printer whose address and port are read from the fake at this moment,
// so jobs sent to it reach the fake. The record is only returned, not stored; a test that needs it
// in the database inserts it.
kds::Printer networkPrinter(const QString &id, const QString &name, const FakeNetworkPrinter &at)
{
    kds::Printer p;
    p.id = id;
    p.name = name;
    p.linkType = kds::PrinterLinkType::network;
    p.address = at.host();
    p.port = at.port();
    p.isEnabled = true;
    p.printerTypes = {QStringLiteral("kitchen")};
    return p;
}

} // namespace kdstest
