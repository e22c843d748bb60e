/*
 * Turns printer records and check results into the texts, colours and icons of the printer cards,
 * and converts raw commands between hexadecimal text and bytes. The functions keep no state
 * between calls: what they need comes in as arguments, the localised texts included. Link types
 * are read in two ways: the card's look and address line compare the stored text exactly, while
 * the status chip ignores case. A stored "BLE" therefore gets the network look but the Bluetooth
 * status rules.
 */
#include "features/printers/printer_view_rules.h"

#include "core/l10n/kds_localizations.h"
#include "core/theme/row_palette.h"
#include "records/map_read.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds::PrinterViewRules {

namespace {

QString lowerLink(const std::optional<QString> &linkType)
{
    return linkType.value_or(QString()).toLower();
}

// A missing value and an empty string count as the same, so both lead to the callers' fallback
// texts.
bool nonEmpty(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

const QString kLinkSeparator = u" · "_s;

} // namespace

LinkLook linkLook(const KdsLocalizations &texts, const std::optional<QString> &linkType)
{
    // Exactly as stored: the cards do not normalise the link type.
    const QString link = linkType.value_or(QString());
    if (link == u"drive")
        return {u"usb"_s, RowPalette::blue(), texts.text(tk::link_prefix_drive)};
    if (link == u"bluetooth")
        return {u"bluetooth"_s, RowPalette::lightBlue(), texts.text(tk::link_prefix_bluetooth)};
    if (link == u"ble")
        return {u"bluetooth_searching"_s, RowPalette::indigo(), texts.text(tk::link_prefix_ble)};
    if (link == u"cloud")
        return {u"cloud"_s, RowPalette::cyan(), texts.text(tk::link_prefix_cloud)};
    return {u"settings_ethernet"_s, RowPalette::orange(), texts.text(tk::link_prefix_network)};
}

// The prefix comes from linkLook(), so the line and the card's icon agree on the link type. What
// follows depends on the link: driver name, MAC, brand with model, or address with port; an
// unknown or missing type is written as a network printer.
QString linkTypeText(const KdsLocalizations &texts, const std::optional<QString> &linkType,
                     const std::optional<QString> &address, std::optional<qint64> port,
                     const std::optional<QString> &mac, const std::optional<QString> &driverName,
                     const std::optional<QString> &brand, const std::optional<QString> &model)
{
    const QString label = linkLook(texts, linkType).shortLabel;
    const QString link = linkType.value_or(QString());
    if (link == u"drive")
        return nonEmpty(driverName) ? label + kLinkSeparator + *driverName : label;
    if (link == u"bluetooth" || link == u"ble")
        return label + kLinkSeparator + (nonEmpty(mac) ? *mac : texts.text(tk::link_no_mac));
    // The blank belongs to the brand: brand "A" with model "B" reads "A B", and without a brand
    // the model follows the separator directly.
    if (link == u"cloud")
        return label + kLinkSeparator + (nonEmpty(brand) ? *brand + u' ' : QString()) + model.value_or(QString());
    QString text = label + kLinkSeparator + (nonEmpty(address) ? *address : texts.text(tk::link_no_ip));
    if (port)
        text += u':' + QString::number(*port);
    return text;
}

bool isNetworkLink(const std::optional<QString> &linkType)
{
    // A missing link type becomes an empty string and matches neither name, so such a printer has
    // the network look on its card but an unknown status.
    const QString link = lowerLink(linkType);
    return link == u"network" || link == u"net";
}

bool isBluetoothLink(const std::optional<QString> &linkType)
{
    const QString link = lowerLink(linkType);
    return link == u"bluetooth" || link == u"ble";
}

QString fmtDateTime(const std::optional<QDateTime> &value)
{
    return value && value->isValid() ? value->toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

QString fmtDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString iso = trimmed;
    // The ISO parser is given a "T" between date and time, while stored texts may have a blank
    // there. Milliseconds are accepted but do not appear in the result, as the output format stops
    // at seconds.
    iso.replace(u' ', u'T');
    const QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return parsed.isValid() ? fmtDateTime(std::optional<QDateTime>(parsed)) : trimmed;
}

// Gives an empty string when no flag is set; statusChip() therefore asks hasFault() before using
// it as a chip text.
QString hwStatusSummary(const KdsLocalizations &texts, const merrow::PrinterHardwareStatus &status)
{
    QStringList faults;
    if (status.coverOpen)
        faults << texts.text(tk::hw_status_cover_open);
    if (status.paperOut)
        faults << texts.text(tk::hw_status_paper_out);
    if (status.offline)
        faults << texts.text(tk::hw_status_offline);
    if (status.overTemp)
        faults << texts.text(tk::hw_status_over_temp);
    if (status.cutter)
        faults << texts.text(tk::hw_status_cutter_error);
    return faults.join(texts.text(tk::hw_status_separator));
}

QString selfCheckLabel(const KdsLocalizations &texts, const PrinterSelfCheckResult &result)
{
    // The self-check's own label, except that a failure with nothing more to say reads "unavailable".
    if (result.category == SelfCheckCategory::other && !(result.status && result.status->hasFault()) && !result.error
        && result.level == SelfCheckLevel::error)
        return texts.text(tk::printer_selfcheck_unavailable);
    return result.label(texts);
}

// The link type decides which of the two readings counts; the other is ignored. A reading that is
// not there yet gives the unknown chip, never a fault.
Chip statusChip(const KdsLocalizations &texts, const std::optional<QString> &linkType,
                std::optional<bool> bluetoothOnline, const std::optional<merrow::PrinterHardwareStatus> &networkStatus)
{
    const Chip unknown{texts.text(tk::printer_status_unknown), RowPalette::grey600(), u"help"_s};
    if (isBluetoothLink(linkType)) {
        if (!bluetoothOnline)
            return unknown;
        if (*bluetoothOnline)
            return {texts.text(tk::printer_status_online), RowPalette::green(), u"check_circle"_s};
        return {texts.text(tk::printer_status_suspect_offline), RowPalette::orange(), u"warning"_s};
    }
    if (isNetworkLink(linkType)) {
        if (!networkStatus)
            return unknown;
        // Comes before the fault test, so a printer that cannot report its status shows the grey
        // chip whatever its fault flags hold.
        if (!networkStatus->supported)
            return {texts.text(tk::printer_status_unsupported), RowPalette::grey600(), u"block"_s};
        if (networkStatus->hasFault())
            return {hwStatusSummary(texts, *networkStatus), RowPalette::red(), u"error"_s};
        return {texts.text(tk::printer_status_normal), RowPalette::green(), u"check_circle"_s};
    }
    return unknown;
}

std::optional<Chip> selfCheckChip(const KdsLocalizations &texts, const std::optional<PrinterSelfCheckResult> &result)
{
    if (!result || result->isOk())
        return std::nullopt;
    // Any level other than error that is not ok gets the orange warning look.
    const bool error = result->level == SelfCheckLevel::error;
    return Chip{selfCheckLabel(texts, *result), error ? RowPalette::red() : RowPalette::orange(),
                error ? u"error"_s : u"warning"_s};
}

QColor purposeColour(const QString &purpose)
{
    if (purpose == u"receipt")
        return RowPalette::orange();
    if (purpose == u"kitchen")
        return RowPalette::blue();
    if (purpose == u"production")
        return RowPalette::green();
    if (purpose == u"label")
        return RowPalette::purple();
    return RowPalette::grey600();
}

QString purposeLabel(const KdsLocalizations &texts, const QString &purpose)
{
    if (purpose == u"receipt")
        return texts.text(tk::printer_purpose_receipt);
    if (purpose == u"kitchen")
        return texts.text(tk::printer_purpose_kitchen);
    if (purpose == u"production")
        return texts.text(tk::printer_purpose_production);
    if (purpose == u"label")
        return texts.text(tk::printer_purpose_label);
    return purpose;
}

// Two passes: first the known purposes in their fixed order, then the rest in the order given.
// Both passes drop duplicates: label, x, kitchen, x becomes kitchen, label, x.
QStringList orderedPurposes(const QStringList &purposes)
{
    static const QStringList order = {u"receipt"_s, u"kitchen"_s, u"production"_s, u"label"_s};
    QStringList list;
    for (const QString &p : order)
        if (purposes.contains(p))
            list.append(p);
    for (const QString &p : purposes)
        if (!list.contains(p))
            list.append(p);
    return list;
}

KdsPrintType printTypeOfPurpose(const QString &purpose)
{
    return printTypeFromName(purpose).value_or(KdsPrintType::receipt);
}

// Each piece is one byte, and a single digit will do: "10 0x04 2" gives the three bytes 10, 04,
// 02. Bytes written without blanks are refused, since "1004" reads as one number, 4100. One bad
// piece rejects the whole text, so a command is never returned in part.
std::optional<QByteArray> parseHex(const QString &text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList pieces = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    for (QString piece : pieces) {
        if (piece.startsWith(u"0x"_s, Qt::CaseInsensitive))
            piece = piece.mid(2);
        bool ok = false;
        const qlonglong value = piece.toLongLong(&ok, 16);
        // A lone "0x" is empty by now and is refused here, as are "-1" and "100", which is 256.
        // Parsing into 64 bits first lets such values be compared with the byte range instead of
        // being cut to fit it.
        if (piece.isEmpty() || !ok || value < 0 || value > 255)
            return std::nullopt;
        bytes.append(char(value));
    }
    return bytes;
}

QString toHex(const QByteArray &bytes)
{
    QStringList parts;
    // The cast matters where char is signed: FA would otherwise be formatted as a negative number.
    // toUpper() applies to the digits alone, so the prefix keeps its small x; the value 10 becomes
    // "0x0A".
    for (const char b : bytes)
        parts.append(u"0x"_s + QString::number(quint8(b), 16).rightJustified(2, u'0').toUpper());
    return parts.join(u' ');
}

// Built once on the first call, so the returned reference stays valid between calls. The hex texts
// must stay in the form parseHex() accepts, with a blank between bytes.
const QList<PresetCommand> &presetCommands()
{
    static const QList<PresetCommand> list = {
        {u"状态查询 (DLE EOT n=2)"_s, u"10 04 02"_s},
        {u"状态查询 (GS r n=1)"_s, u"1D 72 01"_s},
        {u"初始化打印机"_s, u"1B 40"_s},
        {u"切纸"_s, u"1D 56 00"_s},
        {u"开钱箱"_s, u"1B 70 00 19 FA"_s},
        {u"走纸一行"_s, u"0A"_s},
    };
    return list;
}

} // namespace kds::PrinterViewRules
