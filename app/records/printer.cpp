#include "records/printer.h"

#include "records/map_read.h"

#include <cmath>

namespace kds {

namespace {

const char *const kPrintModes[] = {"command", "raster", "auto"};

int enumIndex(const Json *value, std::string_view key, int max)
{
    if (!value || value->is_null())
        return 0;
    if (!value->is_number_integer())
        throw TypeError(keyName(key), QStringLiteral("an integer"), *value);
    const qint64 v = saturatedInteger(*value);
    if (v < 0 || v > max)
        throw RangeError(keyName(key), QStringLiteral("must be between 0 and %1, got %2").arg(max).arg(v));
    return int(v);
}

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
    return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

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
    return QString::fromLatin1(kPrintModes[int(mode)]);
}

QString normalizeLinkType(const QString &linkType)
{
    const QString lower = linkType.trimmed().toLower();
    if (lower == QLatin1String("net"))
        return QStringLiteral("network");
    if (lower == QLatin1String("usb"))
        return QStringLiteral("drive");
    for (const char *known : { "network", "drive", "bluetooth", "ble", "cloud" })
        if (lower == QLatin1String(known))
            return lower;
    return linkType;
}

PrinterPrintMode printModeFromCode(const Json &value)
{
    if (value.is_null())
        return PrinterPrintMode::command;
    const QString text = merrow::jsonTextForm(value);
    for (int i = 0; i < 3; ++i)
        if (text == QLatin1String(kPrintModes[i]))
            return PrinterPrintMode(i);
    return PrinterPrintMode::command;
}

Printer Printer::fromMap(const Json &map)
{
    Printer p;
    const Json *connection = merrow::jsonFind(map, "connectionType");
    if (!connection || connection->is_null())
        connection = merrow::jsonFind(map, "type");
    p.connectionType = PrinterConnectionType(enumIndex(connection, "connectionType", 2));
    p.usageType = PrinterUsageType(enumIndex(merrow::jsonFind(map, "usageType"), "usageType", 4));

    const QStringList pieces = lenient::text(map, "printerTypes").value_or(QString()).split(u',');
    for (const QString &piece : pieces)
        if (!piece.trimmed().isEmpty())
            p.printerTypes.append(piece.trimmed());
    if (p.printerTypes.isEmpty())
        p.printerTypes = {usagePurpose(p.usageType)};

    const Json copies = objectOfText(map, "copyConfig");
    for (auto it = copies.begin(); it != copies.end(); ++it)
        if (it.value().is_number() && it.value().get<double>() > 0)
            p.copyConfig[it.key()] = saturatedNumber(it.value()).value_or(1);
    const Json templates = objectOfText(map, "templateConfig");
    for (auto it = templates.begin(); it != templates.end(); ++it)
        if (it.value().is_string() && !it.value().get<std::string>().empty())
            p.templateConfig[it.key()] = it.value();
    p.templateId = lenient::text(map, "templateId");
    if (p.templateId && !p.templateId->isEmpty())
        p.templateConfig[p.templateId->toStdString()] = *p.templateId;

    p.id = lenient::text(map, "id");
    p.name = lenient::text(map, "name").value_or(QString());
    p.linkType = lenient::text(map, "linkType");
    if (p.linkType)
        p.linkType = normalizeLinkType(*p.linkType);
    p.address = lenient::text(map, "address");
    p.driverName = lenient::text(map, "driverName");
    p.spoolerName = lenient::text(map, "spoolerName");
    p.mac = lenient::text(map, "mac");
    p.brand = lenient::text(map, "brand");
    p.model = lenient::text(map, "model");
    p.deviceNo = lenient::text(map, "deviceNo");
    p.createdBy = lenient::text(map, "createdBy");
    p.lastUpdateBy = lenient::text(map, "lastUpdateBy");

    p.copies = strict::truncatedOpt(map, "copies").value_or(1);
    p.port = strict::truncatedOpt(map, "port");
    p.paperWidth = strict::truncatedOpt(map, "paperWidth");
    p.isDefault = isOne(map, "isDefault");
    p.isEnabled = isOne(map, "isEnabled");
    p.beep = isOne(map, "beep");
    const Json *mode = merrow::jsonFind(map, "printMode");
    p.printMode = mode ? printModeFromCode(*mode) : PrinterPrintMode::command;
    p.paperFeed = lenient::decimalInteger(map, "paperFeed").value_or(0);
    if (const Json *feed = merrow::jsonFind(map, "paperFeed"); feed && feed->is_number_float())
        p.paperFeed = saturatedNumber(*feed).value_or(0);
    p.createdTime = dateOf(map, "createdTime");
    p.lastUpdateTime = dateOf(map, "lastUpdateTime");
    return p;
}

Json Printer::toMap() const
{
    Json m = Json::object();
    m["id"] = toJson(id);
    m["name"] = name;
    m["connectionType"] = int(connectionType);
    m["usageType"] = int(usageType);
    m["linkType"] = toJson(linkType);
    m["printerTypes"] = printerTypes.join(u',');
    m["copies"] = copies;
    m["copyConfig"] = merrow::jsonDump(copyConfig);
    m["templateId"] = toJson(templateId);
    m["templateConfig"] = merrow::jsonDump(templateConfig);
    m["address"] = toJson(address);
    m["port"] = toJson(port);
    m["isDefault"] = isDefault;
    m["isEnabled"] = isEnabled;
    m["driverName"] = toJson(driverName);
    m["spoolerName"] = toJson(spoolerName);
    m["mac"] = toJson(mac);
    m["brand"] = toJson(brand);
    m["model"] = toJson(model);
    m["deviceNo"] = toJson(deviceNo);
    m["printMode"] = printModeCode(printMode);
    m["paperFeed"] = paperFeed;
    m["beep"] = beep;
    m["paperWidth"] = toJson(paperWidth);
    m["createdTime"] = dateJson(createdTime);
    m["createdBy"] = toJson(createdBy);
    m["lastUpdateBy"] = toJson(lastUpdateBy);
    m["lastUpdateTime"] = dateJson(lastUpdateTime);
    return m;
}

} // namespace kds
