#pragma once

#include "core/app_export.h"
#include "engine/printing/printer_self_check.h"
#include "engine/state/kds_print_type.h"
#include "merrow/device/printer_hardware_status.h"
#include "records/kds_models.h"
#include "records/printer.h"
#include "records/sales_detail.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kds {

class KdsLocalizations;

// The rules of the printer screens that need no screen: how a link type, a status or a date reads, the
// printer maps a test print hands to the print service, and the raw consoles' hexadecimal commands.
namespace PrinterViewRules {

// The longest printer name: it heads a card, names the printer in every notice and keys its status.
constexpr int maxNameLength = 32;

// The link type as the cards show it: "drive", "bluetooth", "ble", "cloud", anything else the network row.
struct LinkLook
{
    QString icon;
    QColor colour;
    QString shortLabel;
};
KDS_APP_EXPORT LinkLook linkLook(const KdsLocalizations &texts, const std::optional<QString> &linkType);
// The card's address line: "网口 · 10.0.0.5:9100", "蓝牙 · 未设置 MAC", "云打印 · brand model".
KDS_APP_EXPORT QString linkTypeText(const KdsLocalizations &texts, const std::optional<QString> &linkType,
                                    const std::optional<QString> &address, std::optional<qint64> port,
                                    const std::optional<QString> &mac, const std::optional<QString> &driverName,
                                    const std::optional<QString> &brand, const std::optional<QString> &model);
KDS_APP_EXPORT bool isNetworkLink(const std::optional<QString> &linkType); // "network" or "net", any case
KDS_APP_EXPORT bool isBluetoothLink(const std::optional<QString> &linkType); // "bluetooth" or "ble", any case

// "yyyy-MM-dd HH:mm:ss"; a text that reads as no date is shown trimmed as it is.
KDS_APP_EXPORT QString fmtDateTime(const std::optional<QDateTime> &value);
KDS_APP_EXPORT QString fmtDateTime(const QString &text);

// The set faults joined by the locale's separator, in the order cover, paper, offline, heat, cutter.
KDS_APP_EXPORT QString hwStatusSummary(const KdsLocalizations &texts, const merrow::PrinterHardwareStatus &status);
// The self-check chip's text for a result that is not ok.
KDS_APP_EXPORT QString selfCheckLabel(const KdsLocalizations &texts, const PrinterSelfCheckResult &result);

// One chip of a card: text, colour and icon.
struct Chip
{
    QString text;
    QColor colour;
    QString icon;
};
// The live status chip: Bluetooth printers from the Bluetooth poller's flag, network printers from the status
// kept under their name, every other link unknown.
KDS_APP_EXPORT Chip statusChip(const KdsLocalizations &texts, const std::optional<QString> &linkType,
                               std::optional<bool> bluetoothOnline,
                               const std::optional<merrow::PrinterHardwareStatus> &networkStatus);
// The self-check chip of a result; nothing for ok.
KDS_APP_EXPORT std::optional<Chip> selfCheckChip(const KdsLocalizations &texts,
                                                 const std::optional<PrinterSelfCheckResult> &result);

// A purpose chip's colour and label, for the four purposes in their fixed order.
KDS_APP_EXPORT QColor purposeColour(const QString &purpose);
KDS_APP_EXPORT QString purposeLabel(const KdsLocalizations &texts, const QString &purpose);
// The purposes of the list in the fixed order receipt, kitchen, production, label (others after them).
KDS_APP_EXPORT QStringList orderedPurposes(const QStringList &purposes);

// The purpose of a test print: the one named by the printer's first purpose; receipt for any other name.
KDS_APP_EXPORT KdsPrintType printTypeOfPurpose(const QString &purpose);

// The raw consoles' command: pieces split at blanks, each "0x"-prefixed or not, each 00..FF; nothing when
// any piece is not, or when there is none.
KDS_APP_EXPORT std::optional<QByteArray> parseHex(const QString &text);
// "0x10 0x04 0x02"
KDS_APP_EXPORT QString toHex(const QByteArray &bytes);

struct PresetCommand
{
    QString label;
    QString hex;
};
KDS_APP_EXPORT const QList<PresetCommand> &presetCommands();

} // namespace PrinterViewRules

} // namespace kds
