/*
 * Sends print data to Bluetooth printers and scans for them, over a classic serial socket in one
 * class and over Low Energy characteristics in the other. Both scans share discover(), which
 * differs only by the discovery method and the kind of device it keeps. Every wait follows one
 * pattern: a Deadline is connected to the Qt signals that may end the step, the step is started,
 * and the coroutine awaits the Deadline. Since error signals end a wait too, the code then usually
 * checks the object's state to tell success from failure.
 */
#include "bluetooth_printer_links.h"

#include "merrow/platform/deadline.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <memory>

namespace merrow {

using namespace Qt::StringLiterals;

namespace {

// Leaves the deletion to the event loop, so an object is not destroyed inside one of its own
// signals, which are what end the waits here.
struct BtLaterDeleter
{
    void operator()(QObject *o) const { o->deleteLater(); }
};
template <typename T> using BtPtr = std::unique_ptr<T, BtLaterDeleter>;

merrow::Task<QList<PeripheralDevice>> discover(Clock &clock, QBluetoothDeviceDiscoveryAgent::DiscoveryMethod method)
{
    BtPtr<QBluetoothDeviceDiscoveryAgent> agent(new QBluetoothDeviceDiscoveryAgent);
    agent->setLowEnergyDiscoveryTimeout(int(kBluetoothScanMs));
    QList<PeripheralDevice> found;
    QObject::connect(agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, agent.get(),
                     [&found, method](const QBluetoothDeviceInfo &info) {
                         const bool wanted = method == QBluetoothDeviceDiscoveryAgent::LowEnergyMethod
                             ? bool(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)
                             : bool(info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration);
                         if (!wanted)
                             return;
                         // Linux and Windows name a device by its address; other systems by a device id.
                         const QString address =
                             info.address().isNull() ? info.deviceUuid().toString() : info.address().toString();
                         // The agent can report a device more than once; the first report is kept,
                         // with the name it had then.
                         for (const PeripheralDevice &d : std::as_const(found))
                             if (d.address == address)
                                 return;
                         found.append(PeripheralDevice{info.name(), address, true});
                     });
    // Low Energy discovery ends itself after 8000 ms, so this limit of 10000 ms is a backstop
    // there. The agent's timeout does not apply to classic discovery, which is cut off here if it
    // is still running.
    Deadline finished(clock, kBluetoothScanMs + 2'000);
    QObject::connect(agent.get(), &QBluetoothDeviceDiscoveryAgent::finished, &finished, &Deadline::finish);
    QObject::connect(agent.get(), &QBluetoothDeviceDiscoveryAgent::canceled, &finished, &Deadline::finish);
    QObject::connect(agent.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, &finished, &Deadline::finish);
    agent->start(method);
    // A start that failed at once has nothing left to signal, so waiting would only use up the
    // whole limit.
    if (agent->error() == QBluetoothDeviceDiscoveryAgent::NoError && agent->isActive())
        co_await finished.wait();
    // The agent is deleted later by the event loop and so outlives found, which its handler holds
    // by reference; the connections must be cut before this function returns.
    agent->disconnect();
    if (agent->isActive())
        agent->stop();
    // An error after some devices were found still returns them; it is thrown only when the list
    // is empty.
    if (agent->error() != QBluetoothDeviceDiscoveryAgent::NoError && found.isEmpty())
        throw PrinterIoError(agent->errorString().toStdString());
    co_return found;
}

} // namespace

// The clock is held by reference and must outlive the link.
QtBluetoothPrinterLink::QtBluetoothPrinterLink(Clock &clock)
    : m_clock(clock)
{ }

merrow::Task<void> QtBluetoothPrinterLink::send(QString address, QByteArray bytes, qint64 connectMs)
{
    BtPtr<QBluetoothSocket> socket(new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol));
    {
        // The inner scope ends the Deadline, and its connections with it, before the write phase
        // sets up its own.
        Deadline connected(m_clock, connectMs);
        QObject::connect(socket.get(), &QBluetoothSocket::connected, &connected, &Deadline::finish);
        QObject::connect(socket.get(), &QBluetoothSocket::errorOccurred, &connected, &Deadline::finish);
        socket->connectToService(QBluetoothAddress(address),
                                 QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        const bool inTime = co_await connected.wait();
        // The socket's state decides, not the wait: an error signal also ends the wait in time.
        // Running out of time gives PrinterTimeoutError, any other failure PrinterIoError with the
        // socket's own text, read before abort() closes it.
        if (socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
            const QString reason = inTime ? socket->errorString() : u"蓝牙连接超时"_s;
            socket->abort();
            if (!inTime)
                throw PrinterTimeoutError(reason.toStdString());
            throw PrinterIoError(reason.toStdString());
        }
    }
    if (socket->write(bytes) != bytes.size())
        throw PrinterIoError(socket->errorString().toStdString());
    // write() only queues the bytes, so the loop stays until the queue is empty. Each round has a
    // fresh Deadline, so connectMs limits the time without progress, not the whole job: with 5000
    // ms a job of 12 s passes as long as bytes keep leaving within each 5 s.
    while (socket->bytesToWrite() > 0) {
        Deadline progress(m_clock, connectMs);
        QObject::connect(socket.get(), &QBluetoothSocket::bytesWritten, &progress, &Deadline::finish);
        QObject::connect(socket.get(), &QBluetoothSocket::errorOccurred, &progress, &Deadline::finish);
        QObject::connect(socket.get(), &QBluetoothSocket::disconnected, &progress, &Deadline::finish);
        if (!co_await progress.wait() || socket->state() != QBluetoothSocket::SocketState::ConnectedState) {
            socket->abort();
            throw PrinterIoError("蓝牙写入失败");
        }
    }
    socket->disconnectFromService();
}

merrow::Task<QList<PeripheralDevice>> QtBluetoothPrinterLink::scan()
{
    return discover(m_clock, QBluetoothDeviceDiscoveryAgent::ClassicMethod);
}

QtBlePrinterLink::QtBlePrinterLink(Clock &clock)
    : m_clock(clock)
{ }

merrow::Task<void> QtBlePrinterLink::send(QString address, QByteArray bytes, qint64 connectMs)
{
    // Built from the address alone, so sending needs no scan beforehand.
    const QBluetoothDeviceInfo info(QBluetoothAddress(address), QString(), 0);
    BtPtr<QLowEnergyController> controller(QLowEnergyController::createCentral(info));
    // Returns the error for the caller to throw. The reason is composed before the call, so
    // errorString() is read before the disconnect.
    auto fail = [&controller](const QString &reason) -> PrinterIoError {
        controller->disconnectFromDevice();
        return PrinterIoError(reason.toStdString());
    };
    {
        Deadline connected(m_clock, connectMs);
        QObject::connect(controller.get(), &QLowEnergyController::connected, &connected, &Deadline::finish);
        QObject::connect(controller.get(), &QLowEnergyController::errorOccurred, &connected, &Deadline::finish);
        controller->connectToDevice();
        if (!co_await connected.wait() || controller->state() != QLowEnergyController::ConnectedState)
            throw fail(u"BLE 连接失败: "_s + controller->errorString());
    }
    {
        Deadline discovered(m_clock, connectMs);
        QObject::connect(controller.get(), &QLowEnergyController::discoveryFinished, &discovered, &Deadline::finish);
        QObject::connect(controller.get(), &QLowEnergyController::errorOccurred, &discovered, &Deadline::finish);
        controller->discoverServices();
        if (!co_await discovered.wait())
            throw fail(u"BLE 服务发现超时"_s);
    }
    // The first characteristic that takes writes, in the order the device lists its services.
    BtPtr<QLowEnergyService> service;
    QLowEnergyCharacteristic target;
    const QList<QBluetoothUuid> uuids = controller->services();
    for (const QBluetoothUuid &uuid : uuids) {
        BtPtr<QLowEnergyService> candidate(controller->createServiceObject(uuid));
        if (!candidate)
            continue;
        // Each service gets its own limit of connectMs, so a device with many slow services can
        // take several times that long in all.
        Deadline details(m_clock, connectMs);
        QObject::connect(candidate.get(), &QLowEnergyService::stateChanged, &details,
                         [&details](QLowEnergyService::ServiceState s) {
                             // The state also changes when discovery begins, so only the final
                             // state ends the wait.
                             if (s == QLowEnergyService::RemoteServiceDiscovered)
                                 details.finish();
                         });
        QObject::connect(candidate.get(), &QLowEnergyService::errorOccurred, &details, &Deadline::finish);
        candidate->discoverDetails();
        // A service that does not answer in time is passed over, and the next one is tried.
        if (!co_await details.wait())
            continue;
        const QList<QLowEnergyCharacteristic> chars = candidate->characteristics();
        for (const QLowEnergyCharacteristic &c : chars) {
            if (c.properties() & (QLowEnergyCharacteristic::Write | QLowEnergyCharacteristic::WriteNoResponse)) {
                target = c;
                break;
            }
        }
        if (target.isValid()) {
            // The writes go through the service object, so it has to be kept; a candidate not
            // chosen is released at the end of its round.
            service = std::move(candidate);
            break;
        }
    }
    if (!service)
        throw fail(u"BLE 设备没有可写入的特征"_s);
    // Writing without response is preferred when the characteristic offers both ways.
    const bool withResponse = !(target.properties() & QLowEnergyCharacteristic::WriteNoResponse);
    // A write carries 3 bytes of header within the MTU. An MTU of 185 gives pieces of 182, so 400
    // bytes go as 182, 182 and 36; an unknown MTU, reported as -1, falls back to 20.
    const int piece = std::max(20, controller->mtu() - 3);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const QByteArray chunk = bytes.mid(at, piece);
        if (!withResponse) {
            service->writeCharacteristic(target, chunk, QLowEnergyService::WriteWithoutResponse);
            continue;
        }
        // With a response, the next piece waits until the device has confirmed this one, which
        // keeps the pieces in order and at the printer's pace.
        Deadline written(m_clock, connectMs);
        QObject::connect(service.get(), &QLowEnergyService::characteristicWritten, &written, &Deadline::finish);
        QObject::connect(service.get(), &QLowEnergyService::errorOccurred, &written, &Deadline::finish);
        service->writeCharacteristic(target, chunk, QLowEnergyService::WriteWithResponse);
        if (!co_await written.wait() || service->error() != QLowEnergyService::NoError)
            throw fail(u"BLE 写入失败"_s);
    }
    controller->disconnectFromDevice();
}

merrow::Task<QList<PeripheralDevice>> QtBlePrinterLink::scan()
{
    return discover(m_clock, QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

} // namespace merrow
