/*
 * Sends tickets, status queries and raw bytes to printers over TCP, wireless links or the system
 * spooler, and scans for devices. The tcp helpers at the top make each network step a wait with a
 * limit on the shared clock and report failure by throwing; the public methods decide whether that
 * becomes false, a status, an empty list or an exception for the caller. Tickets pass one by one
 * through m_ticketLock, while status queries to the same host and port share one answer through
 * m_statusQueries.
 */
#include "printer_connector_native.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/platform/deadline.h"
#include "merrow/platform/spooler_printing.h"

#include <QNetworkInterface>
#include <QTcpSocket>
#include <memory>
#include <vector>

namespace merrow {

using namespace Qt::StringLiterals;

namespace {

// deleteLater leaves the deletion to the event loop, so a socket is not destroyed while one of its
// own signals is still being delivered.
struct LaterDeleter
{
    void operator()(QObject *o) const { o->deleteLater(); }
};
using TcpSocketPtr = std::unique_ptr<QTcpSocket, LaterDeleter>;

const QByteArray kInit("\x1B\x40", 2); // ESC @
// The reply to this query is read by fixed byte values in askNetworkPrinterStatus; the reply to
// kPrinterStatusQuery goes through a configurable bit map in socketStatusQuery.
const QByteArray kTransmissionQuery("\x10\x04\x02", 3); // DLE EOT 2
const QByteArray kPrinterStatusQuery("\x10\x04\x01", 3); // DLE EOT 1

// Opens a TCP connection within ms of the clock; throws PrinterTimeoutError or PrinterIoError.
merrow::Task<TcpSocketPtr> tcpConnect(Clock &clock, QString host, int port, qint64 ms)
{
    TcpSocketPtr socket(new QTcpSocket);
    Deadline deadline(clock, ms);
    // Both outcomes end the wait, so a refused connection is reported at once and does not use up
    // the whole time.
    QObject::connect(socket.get(), &QTcpSocket::connected, &deadline, &Deadline::finish);
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &deadline, &Deadline::finish);
    socket->connectToHost(host, quint16(port));
    const bool inTime = co_await deadline.wait();
    // The state decides, not inTime: a connection that stands when the wait ends is used even if
    // the time ran out at that moment.
    if (socket->state() == QAbstractSocket::ConnectedState)
        co_return socket;
    // The text is taken before abort, while it still describes the failed attempt. With ms = 2000
    // a timeout reads "连接超时（2000ms）".
    const QString reason = inTime ? socket->errorString() : u"连接超时（%1ms）"_s.arg(ms);
    socket->abort();
    if (!inTime)
        throw PrinterTimeoutError(reason.toStdString());
    throw PrinterIoError(reason.toStdString());
}

// Writes every byte and waits until the socket has handed them all to the system.
merrow::Task<void> tcpWriteAll(Clock &clock, QTcpSocket &socket, QByteArray bytes, qint64 ms)
{
    // write only queues the bytes in the socket's buffer; a count other than the full size, such
    // as -1, means they were not all accepted.
    if (socket.write(bytes) != bytes.size())
        throw PrinterIoError(socket.errorString().toStdString());
    // Each round gets a fresh Deadline, so ms limits the time without progress and not the whole
    // transfer. A long ticket to a slow printer may take longer than ms as long as bytes keep
    // leaving.
    while (socket.bytesToWrite() > 0) {
        Deadline progress(clock, ms);
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &progress, &Deadline::finish);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &progress, &Deadline::finish);
        QObject::connect(&socket, &QTcpSocket::disconnected, &progress, &Deadline::finish);
        if (!co_await progress.wait())
            throw PrinterTimeoutError("写入超时");
        // An error or a disconnect also ends the wait in time, so the state has to be checked
        // before the next round.
        if (socket.state() != QAbstractSocket::ConnectedState)
            throw PrinterIoError(socket.errorString().toStdString());
    }
}

// The first data the peer sends, or what came before the connection ended, or nothing after ms.
merrow::Task<QByteArray> tcpFirstReply(Clock &clock, QTcpSocket &socket, qint64 ms)
{
    // Data that is already buffered has had its readyRead, and a closed connection sends nothing
    // more; waiting in either case would just use up ms.
    if (socket.bytesAvailable() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
        Deadline reply(clock, ms);
        QObject::connect(&socket, &QTcpSocket::readyRead, &reply, &Deadline::finish);
        QObject::connect(&socket, &QTcpSocket::disconnected, &reply, &Deadline::finish);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &reply, &Deadline::finish);
        co_await reply.wait();
    }
    // Returns whatever is buffered, which may be part of a longer reply. Silence gives an empty
    // array and no exception, so callers must test for empty before reading a byte.
    co_return socket.isOpen() ? socket.readAll() : QByteArray();
}

// A graceful close, so that the printer sees every byte and then the end; waits at most ms.
merrow::Task<void> tcpClose(Clock &clock, QTcpSocket &socket, qint64 ms)
{
    if (socket.state() == QAbstractSocket::UnconnectedState)
        co_return;
    Deadline closed(clock, ms);
    // Connected before disconnectFromHost, because with nothing left to send the socket can close
    // within that call. The state check after it then skips a wait for a signal that has already
    // passed.
    QObject::connect(&socket, &QTcpSocket::disconnected, &closed, &Deadline::finish);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        co_await closed.wait();
    // Drops what is left when the peer did not finish closing in time. That is not reported as an
    // error, so a ticket whose bytes were written still counts as printed.
    socket.abort();
}

QString errorText(const std::exception &e)
{
    // The printer errors here are built with toStdString, which yields UTF-8, so the Chinese texts
    // survive the way back.
    return QString::fromUtf8(e.what());
}

QString hex2(qint64 raw)
{
    // Without prefix or padding: 18 gives "12" and 5 gives "5". The log lines put "0x" in front
    // themselves.
    return QString::number(raw, 16);
}

void connectorInfo(const QString &message)
{
    ToolkitBridge::logger()->info(message);
}

void connectorWarning(const QString &message)
{
    ToolkitBridge::logger()->warning(message);
}

} // namespace

QString PrinterDevice::kindText() const
{
    switch (kind) {
    case Kind::network:
        return u"网口"_s;
    case Kind::bluetooth:
        return u"蓝牙"_s;
    case Kind::ble:
        return u"BLE"_s;
    case Kind::drive:
        return u"USB"_s;
    }
    // Reached only with a value outside the enum; the switch has no default, which lets the
    // compiler warn when a new kind is not handled.
    return {};
}

QString PrinterDevice::displayName() const
{
    switch (kind) {
    case Kind::network:
        return host.isEmpty() ? u"网络打印机"_s : host;
    case Kind::bluetooth:
    case Kind::ble:
        return mac;
    case Kind::drive:
        return name;
    }
    return {};
}

// Keeps references only, so the clock, both links and the spooler must outlive the connector and
// the operations it has started.
UnifiedPrintConnector::UnifiedPrintConnector(Clock &clock, WirelessPrinterLink &bluetooth, WirelessPrinterLink &ble,
                                             SpoolerPrinting &spooler)
    : m_clock(clock)
    , m_bluetooth(bluetooth)
    , m_ble(ble)
    , m_spooler(spooler)
{ }

std::optional<PrinterDevice> UnifiedPrintConnector::deviceFor(const QString &linkType, const QString &address,
                                                              std::optional<int> port, const QString &mac,
                                                              const QString &name)
{
    PrinterDevice d;
    // The address is not checked here: an empty one still makes a network device, and displayName
    // has a text for it. Without a port the device gets 9100.
    if (linkType == u"network"_s) {
        d.kind = PrinterDevice::Kind::network;
        d.host = address;
        d.port = port.value_or(9100);
        return d;
    }
    if (linkType == u"bluetooth"_s || linkType == u"ble"_s) {
        if (mac.isEmpty())
            return std::nullopt;
        // Both wireless kinds carry their address in mac; the kind alone later selects the link
        // that sendUnit uses.
        d.kind = linkType == u"ble"_s ? PrinterDevice::Kind::ble : PrinterDevice::Kind::bluetooth;
        d.mac = mac;
        return d;
    }
    if (linkType == u"drive"_s) {
        if (name.isEmpty())
            return std::nullopt;
        d.kind = PrinterDevice::Kind::drive;
        d.name = name;
        return d;
    }
    return std::nullopt;
}

// The arguments are taken by value because the coroutine may still be running after the caller's
// own variables are gone. Keep it so when adding parameters.
merrow::Task<bool> UnifiedPrintConnector::printTicket(QString linkType, EscPosTicket ticket, QString address,
                                                      std::optional<int> port, QString mac, QString name)
{
    const std::optional<PrinterDevice> device = deviceFor(linkType, address, port, mac, name);
    if (!device) {
        // Only a drive link without a name is logged; an unknown link type or a missing mac gives
        // false without a line.
        if (linkType == u"drive"_s)
            connectorWarning(u"[printer] drive(USB) 缺少打印机名称/标识，无法定位设备"_s);
        co_return false;
    }
    co_return co_await printTicketForDevice(*device, std::move(ticket));
}

merrow::Task<bool> UnifiedPrintConnector::printTicketForDevice(PrinterDevice device, EscPosTicket ticket)
{
    // Held over connect, write and close, so a ticket for one printer also waits for a ticket to
    // another. A printer that does not respond therefore delays the tickets behind it until its
    // time limits run out.
    co_await m_ticketLock.acquire();
    FifoLockHolder holder(m_ticketLock);
    try {
        // The reset clears settings left by an earlier job. A ticket with the bytes 41 0A goes out
        // as 1B 40 41 0A.
        co_await sendUnit(device, kInit + ticket.bytes);
        co_return true;
    } catch (const std::exception &e) {
        connectorWarning(
            u"[printer] 打印失败: %1(%2): %3"_s.arg(device.kindText(), device.displayName(), errorText(e)));
    } catch (...) {
        // Also catches what is not a std::exception, so that callers get false and never an
        // exception from the send.
        connectorWarning(u"[printer] 打印失败: %1(%2): 未知错误"_s.arg(device.kindText(), device.displayName()));
    }
    co_return false;
}

// Delivers one complete unit and returns normally only when the chosen route took the bytes;
// failures pass through as exceptions to printTicketForDevice, which logs them. The caller must
// hold the ticket lock and have put the reset in front.
merrow::Task<void> UnifiedPrintConnector::sendUnit(PrinterDevice device, QByteArray bytes)
{
    switch (device.kind) {
    case PrinterDevice::Kind::network: {
        // The same 10 s limit applies separately to connecting, to each step of write progress and
        // to closing, so the whole unit can take longer than 10 s.
        TcpSocketPtr socket = co_await tcpConnect(m_clock, device.host, device.port, kConnectMs);
        try {
            co_await tcpWriteAll(m_clock, *socket, bytes, kConnectMs);
        } catch (...) {
            // After a failed write the rest of the ticket is worthless, so the connection is
            // dropped at once without waiting for a graceful close.
            socket->abort();
            throw;
        }
        co_await tcpClose(m_clock, *socket, kConnectMs);
        co_return;
    }
    // The wireless links connect, write and disconnect by themselves, so no socket handling is
    // needed here.
    case PrinterDevice::Kind::bluetooth:
        co_await m_bluetooth.send(device.mac, bytes, kConnectMs);
        co_return;
    case PrinterDevice::Kind::ble:
        co_await m_ble.send(device.mac, bytes, kConnectMs);
        co_return;
    case PrinterDevice::Kind::drive:
        // A raw spooler job: the reset goes in front like on every other connection.
        co_await m_spooler.printRaw(device.name, bytes);
        co_return;
    }
}

merrow::Task<PrinterHardwareStatus> UnifiedPrintConnector::queryNetworkPrinterStatus(QString host, int port,
                                                                                     std::optional<QString> brand,
                                                                                     QString statusIniContent)
{
    Q_UNUSED(statusIniContent) // only the socket query decodes by bit map; every TCP connection here asks
    const QString where = host + u":"_s + QString::number(port);
    // A local copy of the shared pointer, because the removals below run after a wait, when the
    // connector may be gone.
    const auto running = m_statusQueries;
    if (const auto found = running->constFind(where); found != running->constEnd()) {
        // Copied out of the table, since the running query removes its entry before it resolves
        // the outcome, and the iterator would no longer be valid after the wait.
        const SharedOutcome<PrinterHardwareStatus> joined = found.value();
        co_return co_await joined.wait();
    }
    SharedOutcome<PrinterHardwareStatus> outcome;
    // Nothing suspends between the lookup and this insert, so two callers on the same thread
    // cannot both find the place empty. Keep any co_await out of this stretch.
    running->insert(where, outcome);
    try {
        const PrinterHardwareStatus status = co_await askNetworkPrinterStatus(host, port, std::move(brand));
        // Removed before resolving: a waiter that asks again as soon as it resumes then starts a
        // new query and does not join the finished one.
        running->remove(where);
        outcome.resolve(status);
        co_return status;
    } catch (...) {
        // Not expected (the query reads every failure as a status), but a waiter must not wait for ever.
        running->remove(where);
        outcome.fail(std::current_exception());
        throw;
    }
}

// Runs one query on a connection of its own and reads the outcome in three ways: no connection is
// offline, a connection without a usable reply is unsupported, and a reply byte is decoded. brand
// appears only in the log line, so callers that share an answer lose nothing by passing different
// brands.
merrow::Task<PrinterHardwareStatus> UnifiedPrintConnector::askNetworkPrinterStatus(QString host, int port,
                                                                                   std::optional<QString> brand)
{
    const QString where = host + u":"_s + QString::number(port);
    connectorInfo(u"[printer] 开始查询网口打印机状态 host=%1 brand=%2 type=PrinterStatusQueryType.transmission"_s.arg(
        where, brand.value_or(u"null"_s)));
    TcpSocketPtr socket;
    try {
        socket = co_await tcpConnect(m_clock, host, port, kStatusConnectMs);
    } catch (const std::exception &e) {
        connectorWarning(u"[printer] %1 连接/查询失败（视为离线）: %2"_s.arg(where, errorText(e)));
        PrinterHardwareStatus s;
        s.offline = true;
        // supported is set so that summary reports "离线"; otherwise it would return the message
        // text.
        s.supported = true;
        s.message = u"连接/查询失败: "_s + errorText(e);
        co_return s;
    }
    connectorInfo(u"[printer] 已连接 %1，准备查询状态"_s.arg(where));
    // A reply byte is 0 to 255, so a negative value can stand for "no byte received".
    qint64 raw = -1;
    QString failure;
    try {
        co_await tcpWriteAll(m_clock, *socket, kInit + kTransmissionQuery, kStatusConnectMs);
        const QByteArray reply = co_await tcpFirstReply(m_clock, *socket, kStatusReplyMs);
        // Through quint8 because char may be signed: a byte 0x96 would otherwise become negative
        // and look like no reply. Only the first byte counts.
        if (!reply.isEmpty())
            raw = quint8(reply.at(0));
        else
            failure = socket->state() == QAbstractSocket::ConnectedState ? u"状态查询超时（800ms 内无回应）"_s
                                                                         : u"连接已关闭，无状态回应"_s;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // Nothing remains to be delivered, so the connection is cut without a graceful close and the
    // printer is free for the next one.
    socket->abort();
    if (raw < 0) {
        const QString message = failure.isEmpty() ? u"未知原因"_s : failure;
        connectorWarning(u"[printer] %1 不支持状态查询: %2"_s.arg(where, message));
        co_return PrinterHardwareStatus::unsupported(message);
    }
    // The fixed reading of the transmission status: 0x12 healthy, 0x16/0x36 cover open, 0x32 paper out.
    PrinterHardwareStatus s;
    s.raw = raw;
    s.supported = true;
    s.coverOpen = raw == 0x16 || raw == 0x36;
    s.paperOut = raw == 0x32;
    // Any byte outside the four known values reads as offline. For example 0x36 sets only
    // coverOpen and 0x32 only paperOut, while 0x00 sets only offline.
    s.offline = raw != 0x12 && !s.coverOpen && !s.paperOut;
    connectorInfo(u"[printer] %1 状态查询成功 raw=0x%2 summary=%3"_s.arg(where, hex2(raw), s.summary()));
    co_return s;
}

// Every std::exception ends as unsupported, including a failed connection, which
// askNetworkPrinterStatus would call offline, and the invalid_argument that apply throws for a
// negative paper bit.
merrow::Task<PrinterHardwareStatus>
UnifiedPrintConnector::socketStatusQuery(QString host, int port, std::optional<QString> brand, QString statusIniContent)
{
    const QString where = host + u":"_s + QString::number(port);
    connectorInfo(u"[printer] Socket 直查 %1 (在线版兜底)"_s.arg(where));
    try {
        TcpSocketPtr socket = co_await tcpConnect(m_clock, host, port, kSocketConnectMs);
        co_await tcpWriteAll(m_clock, *socket, kPrinterStatusQuery, kSocketConnectMs);
        const QByteArray reply = co_await tcpFirstReply(m_clock, *socket, kStatusReplyMs);
        socket->abort();
        if (reply.isEmpty()) {
            // Silence is no status at all, not every fault bit at once.
            connectorWarning(u"[printer] %1 Socket 直查无回应"_s.arg(where));
            co_return PrinterHardwareStatus::unsupported(u"Socket 状态查询无回应"_s);
        }
        const qint64 raw = quint8(reply.at(0));
        // The brand matters only together with an ini text; without one the built-in bit map is
        // used for every brand.
        const PrinterHardwareStatusConfig config = statusIniContent.isEmpty()
            ? PrinterHardwareStatusConfig::defaults()
            : PrinterHardwareStatusConfig::resolve(statusIniContent, brand);
        const PrinterHardwareStatus s = config.apply(raw);
        connectorInfo(u"[printer] %1 Socket 直查完成 raw=0x%2 summary=%3"_s.arg(where, hex2(raw), s.summary()));
        co_return s;
    } catch (const std::exception &e) {
        connectorWarning(u"[printer] %1 Socket 状态查询失败: %2"_s.arg(where, errorText(e)));
        co_return PrinterHardwareStatus::unsupported(u"Socket 状态查询失败: "_s + errorText(e));
    }
}

// Unlike the status queries this lets connection and write errors reach the caller. A printer that
// stays silent is not an error and gives an empty array.
merrow::Task<QByteArray> UnifiedPrintConnector::sendRawCommand(QByteArray bytes, QString host, int port)
{
    const QString where = host + u":"_s + QString::number(port);
    connectorInfo(u"[printer] 指令调试 发送 host=%1 command=%2"_s.arg(where, hexList(bytes)));
    TcpSocketPtr socket = co_await tcpConnect(m_clock, host, port, kRawConnectMs);
    QByteArray reply;
    try {
        co_await tcpWriteAll(m_clock, *socket, bytes, kRawConnectMs);
        reply = co_await tcpFirstReply(m_clock, *socket, kRawReplyMs);
    } catch (...) {
        socket->abort();
        throw;
    }
    connectorInfo(u"[printer] 指令调试 收到回传 host=%1 response=%2"_s.arg(where, hexList(reply)));
    socket->abort();
    co_return reply;
}

QString UnifiedPrintConnector::hexList(const QByteArray &bytes)
{
    QStringList parts;
    // quint8 keeps bytes from 0x80 up from being printed as negative numbers. The padding turns 4
    // into "04", and toUpper applies to the digits alone, so the "0x" stays lower-case.
    for (const char b : bytes)
        parts << u"0x"_s + QString::number(quint8(b), 16).rightJustified(2, u'0').toUpper();
    return parts.join(u' ');
}

merrow::Task<QList<PeripheralDevice>> UnifiedPrintConnector::probeHosts(QList<QHostAddress> hosts, int port)
{
    // A few connections at a time, each given a short time.
    constexpr int kBatch = 32;
    QList<PeripheralDevice> found;
    // With 70 hosts the batches cover the indexes 0 to 31, 32 to 63 and 64 to 69.
    for (qsizetype start = 0; start < hosts.size(); start += kBatch) {
        std::vector<std::pair<QString, merrow::Task<TcpSocketPtr>>> batch;
        for (qsizetype i = start; i < std::min(hosts.size(), start + kBatch); ++i) {
            const QString host = hosts.at(i).toString();
            batch.emplace_back(host, tcpConnect(m_clock, host, port, kScanProbeMs));
        }
        // Awaited in the order of hosts, so the result keeps that order whichever host answers
        // first. An exception from one probe skips just that host.
        for (auto &[host, task] : batch) {
            try {
                TcpSocketPtr socket = co_await std::move(task);
                // Accepting the connection is the whole test; no byte is sent, so a printer found
                // here prints nothing.
                socket->abort();
                found.append(PeripheralDevice{host, host + u":"_s + QString::number(port), true});
            } catch (const std::exception &) {
                // nothing listens there
            }
        }
    }
    co_return found;
}

merrow::Task<QList<PeripheralDevice>> UnifiedPrintConnector::scanNetwork()
{
    // Every address of the /24 networks this machine is on.
    QList<QHostAddress> hosts;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const quint32 base = entry.ip().toIPv4Address() & 0xFFFFFF00u;
            for (quint32 n = 1; n < 255; ++n) {
                const QHostAddress host(base | n);
                // The contains check keeps two addresses in one /24, such as cable and wireless on
                // the same network, from probing every host twice.
                if (host != entry.ip() && !hosts.contains(host))
                    hosts.append(host);
            }
        }
    }
    try {
        co_return co_await probeHosts(hosts);
    } catch (const std::exception &e) {
        connectorWarning(u"[printer] 扫描失败: types=[network]: "_s + errorText(e));
        co_return QList<PeripheralDevice>();
    }
}

merrow::Task<QList<PeripheralDevice>> UnifiedPrintConnector::scanWireless(WirelessPrinterLink &link, QString kindName,
                                                                          QString unknownName)
{
    try {
        QList<PeripheralDevice> devices = co_await link.scan();
        for (PeripheralDevice &d : devices) {
            if (d.name.isEmpty())
                d.name = unknownName;
            // Whatever the link reports counts as a printer, even if the link left the flag off.
            d.available = true;
        }
        co_return devices;
    } catch (const std::exception &e) {
        connectorWarning(u"[printer] 扫描失败: types=[%1]: %2"_s.arg(kindName, errorText(e)));
        co_return QList<PeripheralDevice>();
    }
}

merrow::Task<QList<PeripheralDevice>> UnifiedPrintConnector::scanBluetooth()
{
    // Hands on the task of scanWireless without being a coroutine itself; the link is a member
    // reference and the texts are passed by value, so nothing local is left behind.
    return scanWireless(m_bluetooth, u"bluetooth"_s, u"未知蓝牙打印机"_s);
}

merrow::Task<QList<PeripheralDevice>> UnifiedPrintConnector::scanBle()
{
    return scanWireless(m_ble, u"ble"_s, u"未知 BLE 打印机"_s);
}

} // namespace merrow
