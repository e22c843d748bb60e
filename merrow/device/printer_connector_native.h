#pragma once

#include "esc_pos_ticket_builder.h"
#include "merrow/log/fifo_lock.h"
#include "peripheral_models.h"
#include "printer_hardware_status.h"

#include "merrow/core/awaitables.h"
#include "merrow/core/task.h"
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace merrow {

class Clock;
class SpoolerPrinting;

// A connection to a printer failed (refused, unreachable, closed, timed out); the text says why.
class PrinterIoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
class PrinterTimeoutError : public PrinterIoError
{
public:
    using PrinterIoError::PrinterIoError;
};

// A printer reached by MAC address or device id: classic Bluetooth (RFCOMM) or BLE. Qt Bluetooth in the
// application; tests use a fake.
class WirelessPrinterLink
{
public:
    virtual ~WirelessPrinterLink() = default;
    // Connects within connectMs, writes every byte, flushes and disconnects; throws PrinterIoError.
    virtual merrow::Task<void> send(QString address, QByteArray bytes, qint64 connectMs) = 0;
    // The printers in range (name may be empty); throws on failure (no adapter, scan refused).
    virtual merrow::Task<QList<PeripheralDevice>> scan() = 0;
};

// Where one ticket goes.
struct PrinterDevice
{
    enum class Kind { network, bluetooth, ble, drive };
    Kind kind = Kind::network;
    QString host;
    int port = 9100;
    QString mac; // MAC address or BLE device id
    QString name; // system printer name of a drive printer

    // "网口", "蓝牙", "BLE", "USB"
    QString kindText() const;
    // The address (or "网络打印机" without one), the MAC, or the printer name.
    QString displayName() const;
};

// The single way the system talks to printers: sends tickets by link type ("network", "bluetooth",
// "ble", "drive"), one ticket at a time across every printer (connect, write, disconnect form one unit;
// every new connection begins with ESC @), asks network printers for their status, sends raw bytes and
// scans. Owned by the application container; every wait is measured on its clock.
class UnifiedPrintConnector
{
public:
    static constexpr qint64 kConnectMs = 10'000;
    static constexpr qint64 kStatusConnectMs = 2'000;
    static constexpr qint64 kStatusReplyMs = 800;
    static constexpr qint64 kSocketConnectMs = 1'200;
    static constexpr qint64 kRawConnectMs = 2'000;
    static constexpr qint64 kRawReplyMs = 1'500;
    static constexpr qint64 kScanProbeMs = 300;

    UnifiedPrintConnector(Clock &clock, WirelessPrinterLink &bluetooth, WirelessPrinterLink &ble,
                          SpoolerPrinting &spooler);

    // The device for a link type, nothing when the arguments name none (an unknown link type, a
    // Bluetooth or BLE link without mac, a drive link without name).
    static std::optional<PrinterDevice> deviceFor(const QString &linkType, const QString &address,
                                                  std::optional<int> port, const QString &mac, const QString &name);

    // True when the ticket's bytes were handed to the printer's connection (printers do not acknowledge).
    // Never throws: failures are a warning line and false.
    merrow::Task<bool> printTicket(QString linkType, EscPosTicket ticket, QString address = {},
                                   std::optional<int> port = std::nullopt, QString mac = {}, QString name = {});
    merrow::Task<bool> printTicketForDevice(PrinterDevice device, EscPosTicket ticket);

    // DLE EOT 2 over a connection of its own. Never throws: an unreachable printer reads offline, one that
    // does not answer within 800 ms reads unsupported. brand and statusIniContent serve only the socket
    // query of printers whose connection offers no status query. One query per printer at a time: many
    // ticket printers take one connection at a time, so a second query at once would fail and read offline;
    // a query asked while one to the same host and port runs gets that one's answer.
    merrow::Task<PrinterHardwareStatus> queryNetworkPrinterStatus(QString host, int port,
                                                                  std::optional<QString> brand = std::nullopt,
                                                                  QString statusIniContent = {});
    // The direct socket query (DLE EOT 1, decoded by the brand's bit map); a printer that does not answer
    // reads unsupported, never as a fault.
    merrow::Task<PrinterHardwareStatus> socketStatusQuery(QString host, int port, std::optional<QString> brand,
                                                          QString statusIniContent);

    // Sends the bytes unchanged and gives the first reply chunk (empty when none came within 1.5 s).
    // Throws PrinterIoError when the connection cannot be made or the bytes cannot be written.
    merrow::Task<QByteArray> sendRawCommand(QByteArray bytes, QString host, int port);

    // Empty lists on any failure.
    merrow::Task<QList<PeripheralDevice>> scanNetwork();
    merrow::Task<QList<PeripheralDevice>> scanBluetooth();
    merrow::Task<QList<PeripheralDevice>> scanBle();
    // The hosts among the given ones that accept a connection on port within 300 ms.
    merrow::Task<QList<PeripheralDevice>> probeHosts(QList<QHostAddress> hosts, int port = 9100);

    // "0x10 0x04 0x01"
    static QString hexList(const QByteArray &bytes);

private:
    merrow::Task<PrinterHardwareStatus> askNetworkPrinterStatus(QString host, int port, std::optional<QString> brand);
    merrow::Task<void> sendUnit(PrinterDevice device, QByteArray bytes);
    merrow::Task<QList<PeripheralDevice>> scanWireless(WirelessPrinterLink &link, QString kindName,
                                                       QString unknownName);

    Clock &m_clock;
    WirelessPrinterLink &m_bluetooth;
    WirelessPrinterLink &m_ble;
    SpoolerPrinting &m_spooler;
    FifoLock m_ticketLock;
    // The status queries running, by "host:port"; shared with them, since a query may end after the connector.
    std::shared_ptr<QHash<QString, SharedOutcome<PrinterHardwareStatus>>> m_statusQueries =
        std::make_shared<QHash<QString, SharedOutcome<PrinterHardwareStatus>>>();
};

} // namespace merrow
