/*
 * Turns a printer record into its database row and back. KDS_PRINTER_FIELDS is expanded into one
 * table that drives reading, writing and comparison, with a codec per column deciding how strictly
 * a value is read. Reading a map runs the table first and then derives what older rows lack, such
 * as the purpose list, from fields already read. Some enums are stored by number and others by
 * code, so the order of their enumerators is part of the stored format.
 */
#include "records/printer.h"

#include "core/l10n/kds_text_keys.h"
#include "records/field_codecs.h"
#include "records/map_read.h"

#include <cmath>

namespace kds {

namespace {

// Indexed by the numeric value of PrinterPrintMode, so the order must follow the enum: automatic
// is 2 and its code is "auto".
const char *const kPrintModes[] = {"command", "raster", "auto"};

// A missing or null value gives 0, the first enumerator. Only a JSON integer passes the type
// check: 1 is accepted, while 1.0 and "1" throw TypeError.
int enumIndex(const Json *value, std::string_view key, int max)
{
    if (!value || value->is_null())
        return 0;
    if (!value->is_number_integer())
        throw TypeError(keyName(key), QStringLiteral("an integer"), *value);
    // The range is checked in 64 bits before narrowing to int, so a large number cannot wrap round
    // into a valid index.
    const qint64 v = saturatedInteger(*value);
    if (v < 0 || v > max)
        throw RangeError(keyName(key), QStringLiteral("must be between 0 and %1, got %2").arg(max).arg(v));
    return int(v);
}

// True for a JSON true and for a number equal to 1, written as 1 or 1.0. The text "1", the number
// 2 and null all read as false.
bool isOne(const Json &map, std::string_view key)
{
    const Json *v = merrow::jsonFind(map, key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    return v->is_number() && v->get<double>() == 1.0;
}

// A JSON object text; anything that is not one reads as an empty object.
Json objectOfText(const Json &map, std::string_view key)
{
    const QString text = lenient::text(map, key).value_or(QString());
    if (text.isEmpty())
        return Json::object();
    const std::optional<Json> parsed = merrow::jsonParse(text);
    return parsed && parsed->is_object() ? *parsed : Json::object();
}

std::optional<QDateTime> dateOf(const Json &map, std::string_view key)
{
    const QString text = lenient::text(map, key).value_or(QString());
    if (text.isEmpty())
        return std::nullopt;
    QString iso = text;
    // dateJson puts a space between date and time; here it becomes the ISO separator before
    // parsing.
    iso.replace(u' ', u'T');
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(iso, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

Json dateJson(const std::optional<QDateTime> &dt)
{
    if (!dt)
        return nullptr;
    // The pattern ends at whole seconds and names no zone, so milliseconds accepted by dateOf are
    // not written back.
    return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// These names are what printerTypes stores. The tag printer's purpose is "label", not "tag". With
// no default case, a compiler that warns about switches can point out an enumerator added without
// a purpose.
QString usagePurpose(PrinterUsageType usage)
{
    switch (usage) {
    case PrinterUsageType::receiptPrinter:
        return QStringLiteral("receipt");
    case PrinterUsageType::kitchenPrinter:
        return QStringLiteral("kitchen");
    case PrinterUsageType::tablePrinter:
        return QStringLiteral("table");
    case PrinterUsageType::imgPrinter:
        return QStringLiteral("img");
    case PrinterUsageType::tagPrinter:
        return QStringLiteral("label");
    }
    return {};
}

} // namespace

QString printModeCode(PrinterPrintMode mode)
{
    // There is no bounds check, so mode must be one of the three enumerators; printModeFromCode
    // returns nothing else.
    return QString::fromLatin1(kPrintModes[int(mode)]);
}

// Trimming and lowercasing serve the comparison only. " NET " gives "network", but an unknown "
// Foo " comes back with its spaces and capitals, and so matches no code in
// printerLinkTypeFromCode.
QString normalizeLinkType(const QString &linkType)
{
    const QString lower = linkType.trimmed().toLower();
    if (lower == QLatin1String("net"))
        return QStringLiteral("network");
    if (lower == QLatin1String("usb"))
        return QStringLiteral("drive");
    for (const char *known : {"network", "drive", "bluetooth", "ble", "cloud"})
        if (lower == QLatin1String(known))
            return lower;
    return linkType;
}

PrinterPrintMode printModeFromCode(const Json &value)
{
    if (value.is_null())
        return PrinterPrintMode::command;
    const QString text = merrow::jsonTextForm(value);
    // The bound is the length of kPrintModes and must grow with it, or a new code would read as
    // command.
    for (int i = 0; i < 3; ++i)
        if (text == QLatin1String(kPrintModes[i]))
            return PrinterPrintMode(i);
    return PrinterPrintMode::command;
}

namespace {

// The printer's own codecs (records/field_table.h).
template <typename E, int Max> struct PrinterIndex
{
    // The field's current value is ignored: a missing key gives enumerator 0. Max is the highest
    // index accepted, so it must be raised when an enumerator is added; for UsageIndex, 4 is
    // tagPrinter.
    static E read(const Json &map, const char *key, const E &, const FieldReadContext &)
    {
        return E(enumIndex(merrow::jsonFind(map, key), key, Max));
    }
    static void write(Json &map, const char *key, const E &v) { map[key] = int(v); }
};
using UsageIndex = PrinterIndex<PrinterUsageType, 4>;

// Older rows name the connection "type".
struct ConnectionIndex : PrinterIndex<PrinterConnectionType, 2>
{
    static PrinterConnectionType read(const Json &map, const char *key, const PrinterConnectionType &,
                                      const FieldReadContext &)
    {
        // "type" is consulted only when the newer key is missing or null. A newer value that is
        // present but invalid throws and does not fall back. An error names the newer key even
        // when the value came from "type".
        const Json *connection = merrow::jsonFind(map, key);
        if (!connection || connection->is_null())
            connection = merrow::jsonFind(map, "type");
        return PrinterConnectionType(enumIndex(connection, key, 2));
    }
};

struct LinkTypeCode
{
    static std::optional<PrinterLinkType> read(const Json &map, const char *key, const std::optional<PrinterLinkType> &,
                                               const FieldReadContext &)
    {
        // An unknown text reads as network, so writing the record back stores "network" in its
        // place.
        return printerLinkTypeOfText(lenient::text(map, key));
    }
    static void write(Json &map, const char *key, const std::optional<PrinterLinkType> &v)
    {
        map[key] = toJson(toCode(v));
    }
};

// Comma-separated names, trimmed, blanks dropped.
struct CommaList
{
    // " receipt, ,kitchen " reads as receipt and kitchen. Since writing joins with bare commas, a
    // name that holds a comma would come back as two.
    static QStringList read(const Json &map, const char *key, const QStringList &, const FieldReadContext &)
    {
        QStringList list;
        for (const QString &piece : lenient::text(map, key).value_or(QString()).split(u','))
            if (!piece.trimmed().isEmpty())
                list.append(piece.trimmed());
        return list;
    }
    static void write(Json &map, const char *key, const QStringList &v) { map[key] = v.join(u','); }
};

// A JSON object stored as its text.
struct ObjectText
{
    static void write(Json &map, const char *key, const Json &v) { map[key] = merrow::jsonDump(v); }
};

struct CopyCounts : ObjectText
{
    // Keeps only numbers above 0: {"receipt":2,"kitchen":0,"label":"3"} reads as receipt 2 alone,
    // because 0 fails the test and "3" is a text. The 1 stands in where the number cannot be
    // converted.
    static Json read(const Json &map, const char *key, const Json &, const FieldReadContext &)
    {
        Json counts = Json::object();
        const Json stored = objectOfText(map, key);
        for (auto it = stored.begin(); it != stored.end(); ++it)
            if (it.value().is_number() && it.value().get<double>() > 0)
                counts[it.key()] = saturatedNumber(it.value()).value_or(1);
        return counts;
    }
};

struct TemplateIds : ObjectText
{
    // Entries that are not strings or are empty are dropped, so a purpose found in the result has
    // an id.
    static Json read(const Json &map, const char *key, const Json &, const FieldReadContext &)
    {
        Json ids = Json::object();
        const Json stored = objectOfText(map, key);
        for (auto it = stored.begin(); it != stored.end(); ++it)
            if (it.value().is_string() && !it.value().get<std::string>().empty())
                ids[it.key()] = it.value();
        return ids;
    }
};

struct OneFlag
{
    static bool read(const Json &map, const char *key, bool, const FieldReadContext &) { return isOne(map, key); }
    // Written as a boolean, which isOne accepts as well as the number 1.
    static void write(Json &map, const char *key, bool v) { map[key] = v; }
};

struct PrintModeCode
{
    static PrinterPrintMode read(const Json &map, const char *key, PrinterPrintMode, const FieldReadContext &)
    {
        const Json *mode = merrow::jsonFind(map, key);
        return mode ? printModeFromCode(*mode) : PrinterPrintMode::command;
    }
    static void write(Json &map, const char *key, PrinterPrintMode v) { map[key] = printModeCode(v); }
};

// Lines of paper fed: a decimal integer, or a real truncated.
struct PaperFeedLines : codec::StrictTruncatedOr
{
    static qint64 read(const Json &map, const char *key, qint64, const FieldReadContext &)
    {
        // Only a JSON real is handled here; integers, texts and a missing key go on to
        // decimalInteger. Writing is inherited from the base codec.
        if (const Json *feed = merrow::jsonFind(map, key); feed && feed->is_number_float())
            return saturatedNumber(*feed).value_or(0);
        return lenient::decimalInteger(merrow::jsonFind(map, key)).value_or(0);
    }
};

struct DateText
{
    static std::optional<QDateTime> read(const Json &map, const char *key, const std::optional<QDateTime> &,
                                         const FieldReadContext &)
    {
        // An unreadable date becomes none, so the next write stores null in its place.
        return dateOf(map, key);
    }
    static void write(Json &map, const char *key, const std::optional<QDateTime> &v) { map[key] = dateJson(v); }
};

using codec::LenientText;
using codec::LenientTextOr;
using codec::StrictTruncated;
using codec::StrictTruncatedOr;

// The choice values must equal the codes in kPrintModes, since printModeFromCode turns any other
// text into command.
FieldForm printModeForm()
{
    return choiceForm(tk::section_print_mode,
                      {{Json("command"), tk::print_mode_command},
                       {Json("raster"), tk::print_mode_raster},
                       {Json("auto"), tk::print_mode_auto}});
}

} // namespace

const FieldTable<Printer> &Printer::fields()
{
    // Built once, on the first call, and shared by reference afterwards. Each X row becomes a
    // fieldRow bound to its member and codec; the type and initial value are used only where the
    // struct declares its members.
    static const FieldTable<Printer> table = {
#define KDS_PRINTER_FIELD(type, member, init, Codec, key, form) fieldRow<&Printer::member, Codec>(key, form),
        KDS_PRINTER_FIELDS(KDS_PRINTER_FIELD)
#undef KDS_PRINTER_FIELD
    };
    return table;
}

Printer Printer::fromMap(const Json &map)
{
    Printer p;
    readFields(p, map, fields());
    // Rows written before purposes were lists name their one purpose by the usage type.
    if (p.printerTypes.isEmpty())
        p.printerTypes = {usagePurpose(p.usageType)};
    if (p.templateId && !p.templateId->isEmpty())
        p.templateConfig[p.templateId->toStdString()] = *p.templateId;
    return p;
}

Json Printer::toMap() const
{
    Json m = Json::object();
    writeFields(*this, m, fields());
    return m;
}

bool Printer::operator==(const Printer &other) const
{
    // Compares through the same table, so a column added to KDS_PRINTER_FIELDS takes part without
    // a change here.
    return fieldsEqual(*this, other, fields());
}

} // namespace kds
