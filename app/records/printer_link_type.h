#pragma once

#include "core/app_export.h"

#include <QString>
#include <optional>

namespace kds {

// How a local printer is reached: through the system's printer driver, on the network, over Bluetooth or BLE,
// or by the cloud (the cashier's server prints). Stored by its code in the printer's linkType.
enum class PrinterLinkType { drive, network, bluetooth, ble, cloud };

// In the order the edit page offers them.
inline constexpr PrinterLinkType allPrinterLinkTypes[] = {PrinterLinkType::drive, PrinterLinkType::network,
                                                          PrinterLinkType::bluetooth, PrinterLinkType::ble,
                                                          PrinterLinkType::cloud};

// "network", "drive", "bluetooth", "ble", "cloud", or the text as it came. One reading for every link type
// still carried as text (a print job's, the cashier's printers): "net" in any case is "network", "usb" is
// "drive" (a USB printer is reached as a system printer), the known names in any case are themselves.
KDS_APP_EXPORT QString normalizeLinkType(const QString &linkType);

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

// The code of a link type, none for none.
inline std::optional<QString> toCode(std::optional<PrinterLinkType> link)
{
    return link ? std::optional<QString>(toCode(*link)) : std::nullopt;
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

// A printer's link type as a stored text gives it: none for no text or a blank one (the printer goes by its
// older connection kind), a known code or older spelling as itself, and any other text as the network
// printer that the edit page, the cards and the printer sender always took it for.
inline std::optional<PrinterLinkType> printerLinkTypeOfText(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return printerLinkTypeFromCode(*text).value_or(PrinterLinkType::network);
}

} // namespace kds
