#pragma once

#include "merrow/device/printer_connector_native.h"
#include "merrow/platform/spooler_printing.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <deque>

namespace kdstest {

// A Bluetooth or BLE link answering from a script: the devices a scan finds and how each send ends.
class FakeWirelessLink final : public merrow::WirelessPrinterLink
{
public:
    // hold: waits until releaseHeld(), then is accepted; hang: never ends.
    enum class Outcome { accept, refuse, hold, hang };

    QList<merrow::PeripheralDevice> devices;
    bool scanFails = false;
    // Sends not scripted here are accepted.
    std::deque<Outcome> script;
    struct Sent
    {
        QString address;
        QByteArray bytes;
    };
    QList<Sent> sent; // accepted sends
    int attempts = 0;
    int scans = 0;

    int held() const { return int(m_held.size()); }
    void releaseHeld();

    merrow::Task<void> send(QString address, QByteArray bytes, qint64 connectMs) override;
    merrow::Task<QList<merrow::PeripheralDevice>> scan() override;

private:
    std::vector<std::coroutine_handle<>> m_held;
    // Hung sends wait here for ever; they are never resumed.
    std::vector<std::coroutine_handle<>> m_hung;
};

// The system's printer queues, from a script; records every raw job.
class FakeSpooler final : public merrow::SpoolerPrinting
{
public:
    QStringList printers;
    bool printFails = false;
    struct Job
    {
        QString name;
        QByteArray bytes;
    };
    QList<Job> jobs;
    int listings = 0;

    merrow::Task<QStringList> listPrinters() override;
    merrow::Task<void> printRaw(QString name, QByteArray bytes) override;
};

} // namespace kdstest
