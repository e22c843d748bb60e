/*
 * Maps a device kind to one scan and passes its list on: the wireless and network kinds go to the
 * connector, the driver kind to the spooler. The connector's scans turn their own failures into
 * empty lists, so the one try block here surrounds the spooler call.
 */
#include "peripheral_scanner.h"

#include "merrow/platform/spooler_printing.h"
#include "printer_connector_native.h"

namespace merrow {

PeripheralScannerHub::PeripheralScannerHub(UnifiedPrintConnector &connector, SpoolerPrinting &spooler)
    : m_connector(connector)
    , m_spooler(spooler)
{ }

merrow::Task<QList<PeripheralDevice>> PeripheralScannerHub::scan(PeripheralType type)
{
    switch (type) {
    case PeripheralType::usb:
        co_return QList<PeripheralDevice>();
    case PeripheralType::bluetooth:
        co_return co_await m_connector.scanBluetooth();
    case PeripheralType::ble:
        co_return co_await m_connector.scanBle();
    case PeripheralType::network:
        co_return co_await m_connector.scanNetwork();
    case PeripheralType::driver:
        co_return co_await scanDrivers();
    }
    co_return QList<PeripheralDevice>();
}

merrow::Task<QList<PeripheralDevice>> PeripheralScannerHub::scanDrivers()
{
    QList<PeripheralDevice> devices;
    try {
        const QStringList names = co_await m_spooler.listPrinters();
        // A queue name is both label and address, since raw jobs are sent by printer name.
        for (const QString &name : names)
            devices.append(PeripheralDevice{name, name, true});
    } catch (const std::exception &) {
        devices.clear();
    }
    co_return devices;
}

} // namespace merrow
