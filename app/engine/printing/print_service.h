#pragma once

#include "core/app_export.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "merrow/log/fifo_lock.h"
#include "merrow/utils/json.h"
#include "records/printer.h"

#include "merrow/core/task.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace merrow {
class Clock;
class UnifiedPrintConnector;
} // namespace merrow

namespace kds {

// What one ticket came to: true when every copy was handed to the printer, else the reason of this very job
// (never another job's).
struct PrintSendResult
{
    bool ok = false;
    QString error;
};

// One ticket as the printer sender takes it: the line maps in order (the ticket builder's format: "text",
// "img", "feed", "cut", "beep"; items that are not maps are left out) and the copies.
struct PrintTicket
{
    Json lines = Json::array();
    qint64 copies = 1; // fewer than one prints one
};

// The printer sender: builds the ESC/POS ticket for the printer (its print mode and paper width) and sends each
// copy through the connector, with up to 3 attempts per copy for network and Bluetooth printers. Jobs for one
// printer run one after another in call order; different printers run together.
class KDS_APP_EXPORT PrintService
{
public:
    static constexpr int kAttempts = 3;
    static constexpr qint64 kBluetoothRetryPauseMs = 300;

    PrintService(merrow::UnifiedPrintConnector &connector, merrow::Clock &clock);
    ~PrintService();

    // Never fails for a printing failure.
    [[nodiscard]] merrow::Task<PrintSendResult> printReceipt(Printer printer, PrintTicket ticket);

    // The link type's code + "@" + the first present of address, spoolerName, driverName, name.
    static QString printerKey(const Printer &printer);
    // The printer keys with jobs queued or running.
    QStringList queuedKeys() const;

private:
    struct KeyQueue
    {
        merrow::FifoLock lock;
        int pending = 0;
    };

    merrow::Task<PrintSendResult> runJob(Printer printer, PrintTicket ticket);

    merrow::UnifiedPrintConnector &m_connector;
    merrow::Clock &m_clock;
    QHash<QString, std::shared_ptr<KeyQueue>> m_queues;
    // The pictures of the templates, decoded once for every ticket that prints them.
    merrow::EscPosImageCache m_pictures;
};

} // namespace kds
