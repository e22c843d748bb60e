#pragma once

#include "peripheral_models.h"

#include "merrow/core/task.h"
#include <QList>

namespace merrow {

class SpoolerPrinting;
class UnifiedPrintConnector;

// Finds devices by kind for the printer pages and checks. USB printers are reached as system printers,
// so the USB scan is always empty; "driver" lists the system's printer queues.
class PeripheralScannerHub
{
public:
    PeripheralScannerHub(UnifiedPrintConnector &connector, SpoolerPrinting &spooler);

    // Never throws: an empty list on any failure.
    merrow::Task<QList<PeripheralDevice>> scan(PeripheralType type);

private:
    merrow::Task<QList<PeripheralDevice>> scanDrivers();

    UnifiedPrintConnector &m_connector;
    SpoolerPrinting &m_spooler;
};

} // namespace merrow
