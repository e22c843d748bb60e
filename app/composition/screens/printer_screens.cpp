/*
 * Registers the printer management page, the printer edit page and the two cashier printer forms.
 * The first two share the services bundled by printerSession. The edit page and the forms also
 * read the route's extra, which the helpers here turn into an optional printer: a value means
 * editing that printer, an empty optional means adding one.
 */
#include "composition/screens/screen_list.h"

#include "composition/app_container.h"
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "features/printers/cashier_printer_form_controller.h"
#include "features/printers/printer_device_controller.h"
#include "features/printers/printer_edit_controller.h"

#include <QJsonDocument>

namespace kds {

namespace {

PrinterSession printerSession(const ScreenContext &c)
{
    AppContainer &app = c.container;
    // The members are filled by position, so a service added to PrinterSession needs its place in
    // this list too.
    return PrinterSession{c.tools,
                          app.config(),
                          app.state(),
                          app.localPrinters(),
                          app.ticketPrinting(),
                          app.printerSelfCheck(),
                          app.printerStatus(),
                          app.bluetoothPrinterStatus(),
                          app.printConnector(),
                          app.logQueue(),
                          app.clock()};
}

// The printer to edit: the management page hands the record itself; none adds one.
std::optional<Printer> printerOf(const QVariant &extra)
{
    // The type is compared exactly and no conversion is tried, so an empty extra or one holding a
    // map gives nullopt, and the edit page opens as for a new printer.
    if (extra.metaType() == QMetaType::fromType<Printer>())
        return extra.value<Printer>();
    return std::nullopt;
}

// The cashier PC's printer forms take its printer map: given by the pages (Json) or by QML (QVariantMap).
std::optional<Json> printerMapOf(const QVariant &extra)
{
    if (extra.metaType() == QMetaType::fromType<Json>())
        return extra.value<Json>();
    // A map from QML is written as compact JSON text and parsed again, so both sources end in the
    // same Json type. For example, a map with port 9100 becomes {"port":9100} before parsing.
    if (extra.metaType() == QMetaType::fromType<QVariantMap>())
        return merrow::jsonParse(QString::fromUtf8(QJsonDocument::fromVariant(extra).toJson(QJsonDocument::Compact)));
    return std::nullopt;
}

// The route's extra as the cashier's printer that a form edits; nothing for a new one.
std::optional<CashierPrinter> cashierPrinterOf(const QVariant &extra, bool bluetooth)
{
    const std::optional<Json> map = printerMapOf(extra);
    if (!map)
        return std::nullopt;
    // The kind follows the route's flag and is not looked up in the map here, so a map sent to the
    // Bluetooth route is read as a Bluetooth printer.
    return CashierPrinter::fromMap(bluetooth ? CashierPrinter::Kind::bluetooth : CashierPrinter::Kind::wifi, *map);
}

} // namespace

void registerPrinterScreens(ScreenRegistry &screens)
{
    screens.add(routes::kdsPrinterDevice, QStringLiteral("kdsPrinterDevice"),
                QStringLiteral("features/printers/KdsPrinterDevicePage.qml"),
                [](const ScreenContext &c, const RouteContext &) -> QObject * {
                    auto *controller = new PrinterDeviceController(printerSession(c));
                    // Only this controller is started here; the factories for the edit page and
                    // the forms return theirs without a start call.
                    controller->start();
                    return controller;
                });
    screens.add(routes::kdsPrinterEdit, QStringLiteral("kdsPrinterEdit"),
                QStringLiteral("features/printers/KdsPrinterEditPage.qml"),
                [](const ScreenContext &c, const RouteContext &route) -> QObject * {
                    AppContainer &app = c.container;
                    return new PrinterEditController(printerSession(c), app.peripheralScanner(), app.ws(),
                                                     printerOf(route.extra));
                });
    // Runs twice, with false for the Wi-Fi route and then true for the Bluetooth one. Both use the
    // same page and controller class.
    for (const bool bluetooth : {false, true}) {
        screens.add(bluetooth ? routes::kdsPrinterBluetooth : routes::kdsPrinterWifi,
                    bluetooth ? QStringLiteral("kdsPrinterBluetooth") : QStringLiteral("kdsPrinterWifi"),
                    QStringLiteral("features/printers/CashierPrinterFormPage.qml"),
                    [bluetooth](const ScreenContext &c, const RouteContext &route) -> QObject * {
                        // The flag was captured by value, since the loop variable does not outlive
                        // its pass. It serves twice: for the form itself and for the kind of
                        // printer read from the extra.
                        return new CashierPrinterFormController(c.tools, c.container.ws(), bluetooth,
                                                                cashierPrinterOf(route.extra, bluetooth));
                    });
    }
}

} // namespace kds
