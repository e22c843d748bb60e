#pragma once

#include <QList>
#include <QString>

namespace merrow {

// The kinds of device the printer pages and checks can look for.
enum class PeripheralType { usb, bluetooth, ble, network, driver };

// One device found by a scan.
struct PeripheralDevice
{
    QString name;
    // A MAC address (Bluetooth), a device id (BLE), "host:port" (network), a printer name (USB, driver).
    QString address;
    bool available = true; // marks the device as a printer

    // "name (address)" and " [打印机]" when available.
    QString toString() const
    {
        return name + QStringLiteral(" (") + address + QStringLiteral(")")
            + (available ? QStringLiteral(" [打印机]") : QString());
    }
    bool operator==(const PeripheralDevice &) const = default;
};

} // namespace merrow
