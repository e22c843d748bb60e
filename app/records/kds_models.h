#pragma once

#include "records/record_fields.h"

#include <QList>
#include <QStringList>

namespace kds {

// The fixed table of order channels; the value names are the codes.
enum class Channel { CS, WX, XCX, WEB, PV, FC, EL, MT, JD, AB, SL, MB, MC, TE, AR, ALI, ALIXCX, AS, AC, SCAN };

struct ChannelInfo
{
    Channel channel;
    QString code;
    QString label;
    QString cashierCode; // the cashier side's own code; not read by this system
    QString badge; // cards and print-job list
    QString spoken; // announcements
};

KDS_APP_EXPORT const QList<ChannelInfo> &allChannels();
KDS_APP_EXPORT const ChannelInfo &channelInfo(Channel channel);
// The channel whose code equals the text exactly; nothing for nothing, "" or an unknown code.
KDS_APP_EXPORT std::optional<Channel> channelFromCode(const std::optional<QString> &code);

// A printer of the store as the cashier PC knows it. X(kind, name, unused); PInt is the record's
// integer rule (numbers truncated, texts trimmed and parsed, anything else nothing).
// clang-format off
#define KDS_STORE_PRINTER_FIELDS(X)                                                                                   \
    X(Text, id, 1) X(Text, storeId, 1) X(Text, storeSysCode, 1) X(Text, name, 1) X(Text, ip, 1)                       \
    X(Text, interface, 1) X(Text, posId, 1) X(Text, printerType, 1) X(Quantity, quantity, 1)                          \
    X(IntOpt, paperWidth, 1) X(IntOpt, paperHeight, 1) X(IntOpt, rowLedge, 1) X(Text, model, 1) X(IntOpt, port, 1)     \
    X(IntOpt, baudrate, 1) X(Text, beepEnable, 1) X(Text, autoCut, 1) X(Roll, roll, 1) X(IntOpt, mode, 1)             \
    X(IntOpt, printX, 1) X(IntOpt, printY, 1) X(IntOpt, printGap, 1) X(IntOpt, leftMargin, 1)                         \
    X(IntOpt, topMargin, 1) X(Text, printerBrand, 1) X(Text, machineCode, 1) X(Text, msign, 1) X(Text, type, 1)       \
    X(Text, driverName, 1) X(Text, printReceiptType, 1) X(Text, notPrintTicketChannel, 1)                             \
    X(IntOpt, relevancyModel, 1) X(Text, createdBy, 1) X(CreatedTime, createdTime, 1) X(Text, lastUpdateBy, 1)        \
    X(Text, lastUpdateTime, 1) X(Text, sysUpdateTime, 1) X(Text, batchDelNo, 1) X(IntOpt, isDelete, 1)                \
    X(IntOpt, isUpload, 1)
// clang-format on

struct KDS_APP_EXPORT StorePrinter
{
#define KDS_FIELD_Quantity(name) qint64 name = 1;
#define KDS_FIELD_Roll(name) qint64 name = 0;
#define KDS_FIELD_CreatedTime(name) ::kds::field::Text name;
    KDS_STORE_PRINTER_FIELDS(KDS_DECLARE_FIELD)
    // "drive" for D, "network" for I (from interface, else type); nothing otherwise.
    std::optional<QString> linkType;

    static inline const QString noneId = QStringLiteral("000");

    static StorePrinter fromMap(const Json &map);
    // The "none" entry the order engine appends to the store's printers.
    static StorePrinter none();

    bool beep() const;
    // Purposes named by the letters of printerType, each once, in order of first letter.
    QStringList printerTypes() const;

    bool operator==(const StorePrinter &) const = default;
};

// This display as it registers its dish settings with the cashier PC.
struct KDS_APP_EXPORT KdsDevice
{
    std::optional<QString> deviceIP;
    std::optional<QString> deviceName;
    std::optional<QString> deviceMac;
    std::optional<QString> deviceUniqueCode;
    std::optional<QString> deviceType;
    std::optional<QString> createdTime;
    std::optional<QString> createdBy;
    std::optional<QString> lastUpdateBy;
    std::optional<QString> lastUpdateTime;

    Json toMap() const;
    bool operator==(const KdsDevice &) const = default;
};

} // namespace kds
