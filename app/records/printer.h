#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace kds {

// Older connection kind of a local printer, stored by index.
enum class PrinterConnectionType { usb, network, bluetooth };
// Older single purpose of a local printer, stored by index.
enum class PrinterUsageType { receiptPrinter, kitchenPrinter, tablePrinter, imgPrinter, tagPrinter };
// How text lines are sent to the printer, stored by its code.
enum class PrinterPrintMode { command, raster, automatic };

KDS_APP_EXPORT QString printModeCode(PrinterPrintMode mode); // "command", "raster", "auto"
// The mode whose code equals the value's text (case-sensitive); command for anything else.
KDS_APP_EXPORT PrinterPrintMode printModeFromCode(const Json &value);

// "network", "drive", "bluetooth", "ble", "cloud", or the text as it came. One reading for every part of
// the printing engine: "net" in any case is "network", "usb" is "drive" (a USB printer is reached as a
// system printer), the known names in any case are themselves.
KDS_APP_EXPORT QString normalizeLinkType(const QString &linkType);

// A printer this display drives itself. Its map form is exactly the row of the printers table, so one
// map serves as the row, the edit page's argument and the source of the printer maps of a print.
struct KDS_APP_EXPORT Printer
{
    std::optional<QString> id;
    QString name;
    PrinterConnectionType connectionType = PrinterConnectionType::usb;
    PrinterUsageType usageType = PrinterUsageType::receiptPrinter;
    std::optional<QString> linkType; // normalised when read (normalizeLinkType)
    QStringList printerTypes;
    qint64 copies = 1;
    Json copyConfig = Json::object();     // purpose name -> copies (each above 0)
    std::optional<QString> templateId;
    Json templateConfig = Json::object(); // purpose name -> template id (each not empty)
    std::optional<QString> address;
    std::optional<qint64> port;
    bool isDefault = false;
    bool isEnabled = false;
    std::optional<QString> driverName;
    std::optional<QString> spoolerName;
    std::optional<QString> mac;
    std::optional<QString> brand;
    std::optional<QString> model;
    std::optional<QString> deviceNo;
    PrinterPrintMode printMode = PrinterPrintMode::command;
    qint64 paperFeed = 0;
    bool beep = false;
    std::optional<qint64> paperWidth;
    std::optional<QDateTime> createdTime;
    std::optional<QString> createdBy;
    std::optional<QString> lastUpdateBy;
    std::optional<QDateTime> lastUpdateTime;

    // Throws TypeError/RangeError for a connection or usage type that is not an integer in range, and for
    // copies, port or paper width that are not numbers; every other odd value reads leniently.
    static Printer fromMap(const Json &map);
    // The 28 columns in table order.
    Json toMap() const;

    bool operator==(const Printer &) const = default;
};

// The printers table.
class KDS_APP_EXPORT PrinterDao final : public merrow::BaseDao<Printer>
{
public:
    explicit PrinterDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "printers")
    {
    }
    Json toMap(const Printer &record) const override { return record.toMap(); }
    Printer fromMap(const Json &row) const override { return Printer::fromMap(row); }
};

} // namespace kds
