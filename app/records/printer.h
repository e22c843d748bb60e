#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"
#include "records/field_table.h"
#include "records/printer_link_type.h"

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

// The columns of the printers table in order: X(type, member, initial value, codec, key, form). The form
// column is what the printer's edit page shows (records/field_table.h).
#define KDS_PRINTER_FIELDS(X)                                                                                          \
    X(std::optional<QString>, id, std::nullopt, LenientText, "id", std::nullopt)                                       \
    X(QString, name, QString(), LenientTextOr, "name",                                                                 \
      textForm(tk::field_printer_name).withHint(tk::hint_printer_name).requiring(tk::validator_printer_name))          \
    X(PrinterConnectionType, connectionType, PrinterConnectionType::usb, ConnectionIndex, "connectionType",            \
      std::nullopt)                                                                                                    \
    X(PrinterUsageType, usageType, PrinterUsageType::receiptPrinter, UsageIndex, "usageType", std::nullopt)            \
    X(std::optional<PrinterLinkType>, linkType, std::nullopt, LinkTypeCode, "linkType", std::nullopt)                  \
    X(QStringList, printerTypes, QStringList(), CommaList, "printerTypes", std::nullopt)                               \
    X(qint64, copies, 1, StrictTruncatedOr, "copies", std::nullopt)                                                    \
    X(Json, copyConfig, Json::object(), CopyCounts, "copyConfig", std::nullopt)                                        \
    X(std::optional<QString>, templateId, std::nullopt, LenientText, "templateId", std::nullopt)                       \
    X(Json, templateConfig, Json::object(), TemplateIds, "templateConfig", std::nullopt)                               \
    X(std::optional<QString>, address, std::nullopt, LenientText, "address",                                           \
      textForm(tk::field_ip).withHint(tk::hint_ip))                                                                    \
    X(std::optional<qint64>, port, std::nullopt, StrictTruncated, "port",                                              \
      integerForm(tk::field_port, FieldRange::between(1, 65535, tk::validator_port_range)).withHint(tk::hint_port))    \
    X(bool, isDefault, false, OneFlag, "isDefault", std::nullopt)                                                      \
    X(bool, isEnabled, false, OneFlag, "isEnabled", switchForm(tk::field_enable))                                      \
    X(std::optional<QString>, driverName, std::nullopt, LenientText, "driverName",                                     \
      textForm(tk::field_driver_name).withHint(tk::hint_driver_name))                                                  \
    X(std::optional<QString>, spoolerName, std::nullopt, LenientText, "spoolerName", std::nullopt)                     \
    X(std::optional<QString>, mac, std::nullopt, LenientText, "mac",                                                   \
      textForm(tk::field_mac_bt).withHint(tk::hint_mac))                                                               \
    X(std::optional<QString>, brand, std::nullopt, LenientText, "brand",                                               \
      textForm(tk::field_brand).withHint(tk::hint_brand))                                                              \
    X(std::optional<QString>, model, std::nullopt, LenientText, "model",                                               \
      textForm(tk::field_model).withHint(tk::hint_model))                                                              \
    X(std::optional<QString>, deviceNo, std::nullopt, LenientText, "deviceNo",                                         \
      textForm(tk::field_device_no).withHint(tk::hint_device_no))                                                      \
    X(PrinterPrintMode, printMode, PrinterPrintMode::command, PrintModeCode, "printMode", printModeForm())             \
    X(qint64, paperFeed, 0, PaperFeedLines, "paperFeed", integerForm(tk::field_paper_feed, FieldRange::atLeast(0)))    \
    X(bool, beep, false, OneFlag, "beep", switchForm(tk::field_beep))                                                  \
    X(std::optional<qint64>, paperWidth, std::nullopt, StrictTruncated, "paperWidth", std::nullopt)                    \
    X(std::optional<QDateTime>, createdTime, std::nullopt, DateText, "createdTime", std::nullopt)                      \
    X(std::optional<QString>, createdBy, std::nullopt, LenientText, "createdBy", std::nullopt)                         \
    X(std::optional<QString>, lastUpdateBy, std::nullopt, LenientText, "lastUpdateBy", std::nullopt)                   \
    X(std::optional<QDateTime>, lastUpdateTime, std::nullopt, DateText, "lastUpdateTime", std::nullopt)

// A printer this display drives itself, from its edit page to the ticket. Its map form is exactly the row of
// the printers table. The link type is read from its stored text by printerLinkTypeOfText and written as its
// code; copyConfig maps a purpose name to its copies (each
// above 0), templateConfig a purpose name to its template id (each not empty).
struct KDS_APP_EXPORT Printer
{
#define KDS_PRINTER_DECLARE(type, member, init, Codec, key, form) type member = init;
    KDS_PRINTER_FIELDS(KDS_PRINTER_DECLARE)
#undef KDS_PRINTER_DECLARE

    static const FieldTable<Printer> &fields();
    // Throws TypeError/RangeError for a connection or usage type that is not an integer in range, and for
    // copies, port or paper width that are not numbers; every other odd value reads leniently.
    static Printer fromMap(const Json &map);
    // The 28 columns in table order.
    Json toMap() const;

    bool operator==(const Printer &other) const;
};

// The printers table.
class KDS_APP_EXPORT PrinterDao final : public merrow::BaseDao<Printer>
{
public:
    explicit PrinterDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "printers")
    { }
    Json toMap(const Printer &record) const override { return record.toMap(); }
    Printer fromMap(const Json &row) const override { return Printer::fromMap(row); }
};

} // namespace kds
