#pragma once

#include "records/printer.h"

#include <optional>

namespace kds {

// How a local printer is reached: through the system's printer driver, on the network, over Bluetooth or BLE,
// or by the cloud (the cashier's server prints). Stored by its code in the printer's linkType.
enum class PrinterLinkType { drive, network, bluetooth, ble, cloud };

// In the order the edit page offers them.
inline constexpr PrinterLinkType allPrinterLinkTypes[] = {PrinterLinkType::drive, PrinterLinkType::network,
                                                          PrinterLinkType::bluetooth, PrinterLinkType::ble,
                                                          PrinterLinkType::cloud};

// "drive", "network", "bluetooth", "ble", "cloud"
inline QString toCode(PrinterLinkType link)
{
    switch (link) {
    case PrinterLinkType::drive:
        return QStringLiteral("drive");
    case PrinterLinkType::network:
        return QStringLiteral("network");
    case PrinterLinkType::bluetooth:
        return QStringLiteral("bluetooth");
    case PrinterLinkType::ble:
        return QStringLiteral("ble");
    case PrinterLinkType::cloud:
        return QStringLiteral("cloud");
    }
    return {};
}

// The link type of a stored code as normalizeLinkType reads it; none for any other text.
inline std::optional<PrinterLinkType> printerLinkTypeFromCode(const QString &code)
{
    const QString normal = normalizeLinkType(code);
    for (const PrinterLinkType link : allPrinterLinkTypes)
        if (normal == toCode(link))
            return link;
    return std::nullopt;
}

} // namespace kds
