/*
 * Converts print job records between database rows and PrintJob values, and queries or trims the
 * stored jobs by time. fromMap() and toMap() mirror each other, so a key changed in one must
 * change in the other. Row times are milliseconds since the epoch, the unit the age cutoff uses
 * too.
 */
#include "print_job.h"

#include "models/map_read.h"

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
    // The column holds a JSON array written as text. An empty text, a parse failure or a value
    // that is not an array gives an empty list, so one bad row still loads.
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
    // Clamping keeps the cast within codes 0 to 2: a stored 7 becomes 2 and a stored -1 becomes 0.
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
    // A row without this column counts as one copy; beep below also defaults to 1, while the other
    // numbers default to 0.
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
    // Stored as JSON text, not as a nested array, because detailLinesOf() parses a string.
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
    // The comparison is strict: a job stamped exactly cutoffMs stays.
    co_return co_await remove("time < ?", std::move(args));
}

} // namespace kds
