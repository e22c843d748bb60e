#pragma once

#include "printer_connector_native.h"

namespace merrow {

class Clock;

// Classic Bluetooth printers over RFCOMM (serial port profile), through Qt Bluetooth.
class QtBluetoothPrinterLink final : public WirelessPrinterLink
{
public:
    explicit QtBluetoothPrinterLink(Clock &clock);
    merrow::Task<void> send(QString address, QByteArray bytes, qint64 connectMs) override;
    merrow::Task<QList<PeripheralDevice>> scan() override;

private:
    Clock &m_clock;
};

// Bluetooth Low Energy printers: the bytes go to the first writable characteristic of the device, in
// pieces that fit one write.
class QtBlePrinterLink final : public WirelessPrinterLink
{
public:
    explicit QtBlePrinterLink(Clock &clock);
    merrow::Task<void> send(QString address, QByteArray bytes, qint64 connectMs) override;
    merrow::Task<QList<PeripheralDevice>> scan() override;

private:
    Clock &m_clock;
};

// Longest time a scan searches.
inline constexpr qint64 kBluetoothScanMs = 8'000;

} // namespace merrow
