#include "records/print_job.h"

#include "records/map_read.h"

#include <cmath>

namespace kds {

namespace {

qint64 integerColumn(const Json &row, std::string_view key, qint64 fallback)
{
    return strict::truncatedOpt(row, key).value_or(fallback);
}

QString textColumn(const Json &row, std::string_view key)
{
    return lenient::text(row, key).value_or(QString());
}

QStringList detailLinesOf(const Json &row)
{
    const QString text = textColumn(row, "detailLines");
    if (text.isEmpty())
        return {};
    const std::optional<Json> parsed = merrow::jsonParse(text);
    if (!parsed || !parsed->is_array())
        return {};
    QStringList lines;
    for (const Json &line : *parsed)
        lines.append(merrow::jsonTextForm(line));
    return lines;
}

} // namespace

PrintJobStatus PrintJob::codeToStatus(qint64 code)
{
    return PrintJobStatus(std::clamp<qint64>(code, 0, 2));
}

PrintJob PrintJob::fromMap(const Json &row)
{
    PrintJob j;
    j.id = textColumn(row, "id");
    j.time = QDateTime::fromMSecsSinceEpoch(integerColumn(row, "time", 0));
    j.docType = textColumn(row, "docType");
    j.salesNo = textColumn(row, "salesNo");
    j.channel = textColumn(row, "channel");
    j.status = codeToStatus(integerColumn(row, "status", 0));
    j.copies = integerColumn(row, "copies", 1);
    j.printerName = textColumn(row, "printerName");
    j.driverName = textColumn(row, "driverName");
    j.ip = textColumn(row, "ip");
    j.port = integerColumn(row, "port", 0);
    j.mac = textColumn(row, "mac");
    j.bleMac = textColumn(row, "bleMac");
    j.cloudId = textColumn(row, "cloudId");
    j.linkType = textColumn(row, "linkType");
    j.detailLines = detailLinesOf(row);
    j.error = textColumn(row, "error");
    j.reprintCount = integerColumn(row, "reprint_count", 0);
    j.paperFeed = integerColumn(row, "paperFeed", 0);
    j.beep = integerColumn(row, "beep", 1);
    j.templateId = textColumn(row, "templateId");
    return j;
}

Json PrintJob::toMap() const
{
    Json lines = Json::array();
    for (const QString &line : detailLines)
        lines.push_back(line);
    Json m = Json::object();
    m["id"] = id;
    m["time"] = time.toMSecsSinceEpoch();
    m["docType"] = docType;
    m["salesNo"] = salesNo;
    m["channel"] = channel;
    m["status"] = int(status);
    m["copies"] = copies;
    m["printerName"] = printerName;
    m["driverName"] = driverName;
    m["ip"] = ip;
    m["port"] = port;
    m["mac"] = mac;
    m["bleMac"] = bleMac;
    m["cloudId"] = cloudId;
    m["linkType"] = linkType;
    m["detailLines"] = merrow::jsonDump(lines);
    m["error"] = error;
    m["reprint_count"] = reprintCount;
    m["paperFeed"] = paperFeed;
    m["beep"] = beep;
    m["templateId"] = templateId;
    return m;
}

QString PrintJob::timeText() const
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString PrintJob::printerSummary() const
{
    if (!cloudId.isEmpty())
        return QStringLiteral("云打印机(") + cloudId + QStringLiteral(")");
    if (!ip.isEmpty())
        return QStringLiteral("网口 ") + ip + (port >= 1 ? QStringLiteral(":") + QString::number(port) : QString());
    if (!mac.isEmpty())
        return QStringLiteral("蓝牙 ") + mac;
    if (!bleMac.isEmpty())
        return QStringLiteral("BLE ") + bleMac;
    if (!driverName.isEmpty())
        return QStringLiteral("驱动 ") + driverName;
    if (!printerName.isEmpty())
        return printerName;
    return linkType;
}

namespace {

std::optional<Json> jsonDetailLine(const QString &text)
{
    if (!text.trimmed().startsWith(u'{'))
        return std::nullopt;
    const std::optional<Json> parsed = merrow::jsonParse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const Json &o = *parsed;
    auto textOr = [&o](const char *key, const char *fallback) -> Json {
        const Json *v = merrow::jsonFind(o, key);
        return v && !v->is_null() ? Json(merrow::jsonTextForm(*v)) : Json(fallback);
    };
    auto realOrNull = [&o](const char *key) -> Json {
        const Json *v = merrow::jsonFind(o, key);
        return v && v->is_number() ? Json(v->get<double>()) : Json(nullptr);
    };
    auto truncOr = [&o](const char *key, qint64 fallback) -> qint64 {
        const Json *v = merrow::jsonFind(o, key);
        return v && v->is_number() ? qint64(std::trunc(v->get<double>())) : fallback;
    };
    const QString type = textOr("type", "").get<QString>();
    Json line = Json::object();
    if (type == QStringLiteral("imgRef")) {
        line["type"] = "imgRef";
        line["templateId"] = textOr("templateId", "");
        line["area"] = textOr("area", "header");
        line["index"] = truncOr("index", -1);
        line["align"] = textOr("align", "left");
        line["widthMm"] = realOrNull("widthMm");
        line["heightMm"] = realOrNull("heightMm");
        return line;
    }
    if (type == QStringLiteral("img")) {
        const Json data = textOr("data", "");
        if (data.get<QString>().isEmpty())
            return std::nullopt;
        line["type"] = "img";
        line["data"] = data;
        line["widthMm"] = realOrNull("widthMm");
        line["heightMm"] = realOrNull("heightMm");
        line["align"] = textOr("align", "left");
        return line;
    }
    if (type == QStringLiteral("text")) {
        const Json *bold = merrow::jsonFind(o, "bold");
        line["type"] = "text";
        line["content"] = textOr("content", "");
        line["align"] = textOr("align", "left");
        line["bold"] = bold && bold->is_boolean() && bold->get<bool>();
        line["size"] = truncOr("size", 0);
        return line;
    }
    return std::nullopt;
}

} // namespace

Json PrintJob::decodeLegacyDetailLine(const QString &text)
{
    QString content = text;
    int size = 0;
    if (content.size() > 1 && content.startsWith(u'[') && content.endsWith(u']')) {
        content = content.mid(1, content.size() - 2);
        size = 2;
    }
    bool bold = false;
    if (content.size() > 1 && content.startsWith(u'*') && content.endsWith(u'*')) {
        content = content.mid(1, content.size() - 2);
        bold = true;
    }
    Json line = Json::object();
    line["type"] = "text";
    line["content"] = content;
    line["align"] = "left";
    line["bold"] = bold;
    line["size"] = size;
    return line;
}

Json PrintJob::decodeDetailLine(const QString &text)
{
    if (std::optional<Json> line = jsonDetailLine(text))
        return *line;
    return decodeLegacyDetailLine(text);
}

QString PrintJob::detailLineText(const QString &text)
{
    const Json line = decodeDetailLine(text);
    const QString type = line.value("type", std::string()) == "text" ? QStringLiteral("text") : QString();
    if (type.isEmpty())
        return QStringLiteral("[图片]");
    return line["content"].get<QString>();
}

QCoro::Task<QList<PrintJob>> PrintJobDao::getRecent()
{
    merrow::QueryOptions options;
    options.orderBy = "time DESC";
    options.limit = kRecentLimit;
    co_return co_await query(std::move(options));
}

QCoro::Task<qint64> PrintJobDao::deleteOlderThan(qint64 cutoffMs)
{
    merrow::SqlArgs args;
    args.push_back(cutoffMs);
    co_return co_await remove("time < ?", std::move(args));
}

} // namespace kds
