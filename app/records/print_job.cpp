/*
 * Maps print jobs to and from their table rows, describes them for display, and fetches or deletes
 * them by age. One field table drives reading, writing and comparing; the codecs here cover the
 * columns whose stored form differs from the member, namely time, status and detail lines. Detail
 * lines stay raw texts in the record and are decoded on request, first as a JSON object and then
 * in the older plain form, so a text that does not parse still gives a line to show.
 */
#include "records/print_job.h"

#include "records/field_codecs.h"
#include "records/map_read.h"

#include <cmath>

namespace kds {

namespace {

// The print job's own codecs (records/field_table.h).
struct EpochMs
{
    // An absent time reads as 0, the start of 1970, and not as the member's initial value, which
    // this codec ignores. fromMSecsSinceEpoch gives local time.
    static QDateTime read(const Json &row, const char *key, const QDateTime &, const FieldReadContext &)
    {
        return QDateTime::fromMSecsSinceEpoch(strict::truncatedOpt(row, key).value_or(0));
    }
    static void write(Json &row, const char *key, const QDateTime &v) { row[key] = v.toMSecsSinceEpoch(); }
};

struct StatusCode
{
    static PrintJobStatus read(const Json &row, const char *key, PrintJobStatus, const FieldReadContext &)
    {
        return PrintJob::codeToStatus(strict::truncatedOpt(row, key).value_or(0));
    }
    // Stores the enumerator's position, so reordering PrintJobStatus would change the meaning of
    // rows already saved.
    static void write(Json &row, const char *key, PrintJobStatus v) { row[key] = int(v); }
};

// The lines as one JSON array text; a text that is no array reads as no lines.
struct LinesText
{
    static QStringList read(const Json &row, const char *key, const QStringList &, const FieldReadContext &)
    {
        const QString text = lenient::text(row, key).value_or(QString());
        if (text.isEmpty())
            return {};
        const std::optional<Json> parsed = merrow::jsonParse(text);
        if (!parsed || !parsed->is_array())
            return {};
        QStringList lines;
        // Entries that are not strings are kept in their text form instead of being dropped, so
        // the number of lines stays the same.
        for (const Json &line : *parsed)
            lines.append(merrow::jsonTextForm(line));
        return lines;
    }
    // A line may itself be the text of a JSON object; it goes in as a string and is escaped, which
    // gives two levels of JSON. No lines are written as an empty array, not as null.
    static void write(Json &row, const char *key, const QStringList &v)
    {
        Json lines = Json::array();
        for (const QString &line : v)
            lines.push_back(line);
        row[key] = merrow::jsonDump(lines);
    }
};

using codec::LenientTextOr;
using codec::StrictTruncatedOr;

} // namespace

// Clamps before the cast, so the result is a declared enumerator: 7 reads as printing and -1 as
// success. The upper bound 2 has to grow with the enum.
PrintJobStatus PrintJob::codeToStatus(qint64 code)
{
    return PrintJobStatus(std::clamp<qint64>(code, 0, 2));
}

// Expands the same column list that declares the members, so a column added there reaches the
// struct, both map directions and the comparison together. The table is built once, on the first
// call.
const FieldTable<PrintJob> &PrintJob::fields()
{
    static const FieldTable<PrintJob> table = {
#define KDS_PRINT_JOB_FIELD(type, member, init, Codec, key) fieldRow<&PrintJob::member, Codec>(key),
        KDS_PRINT_JOB_FIELDS(KDS_PRINT_JOB_FIELD)
#undef KDS_PRINT_JOB_FIELD
    };
    return table;
}

PrintJob PrintJob::fromMap(const Json &row)
{
    PrintJob j;
    readFields(j, row, fields());
    return j;
}

Json PrintJob::toMap() const
{
    Json m = Json::object();
    writeFields(*this, m, fields());
    return m;
}

bool PrintJob::operator==(const PrintJob &other) const
{
    return fieldsEqual(*this, other, fields());
}

QString PrintJob::timeText() const
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The first filled field decides, so a job with both a cloud id and an ip is named by its cloud
// id. A port below 1, such as the default 0, is left out of the text.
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

// Gives nothing for a text that is not a usable JSON line, which sends decodeDetailLine on to the
// plain form. The result is built anew with a fixed set of keys for each type, so missing values
// get defaults and unknown keys are dropped.
std::optional<Json> jsonDetailLine(const QString &text)
{
    // Spares plain ticket lines the parse, and keeps other valid JSON, such as a line that is just
    // "12", as plain text.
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
    // Drops the fraction toward zero: 2.9 gives 2. Numbers written as texts are not parsed and
    // give the fallback.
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
        // A picture without data is refused here, so its raw text ends up as the content of a text
        // line.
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
        // Needs a JSON true; 1 or "true" leaves the line not bold.
        line["bold"] = bold && bold->is_boolean() && bold->get<bool>();
        line["size"] = truncOr("size", 0);
        return line;
    }
    return std::nullopt;
}

} // namespace

// Peels brackets first and stars second: "[*Total*]" gives "Total" with size 2 and bold, while
// "*[Total]*" gives "[Total]", bold with size 0. The length checks keep a lone "*", which both
// starts and ends with a star, as ordinary text.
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

// Both decoders set a type, and their text lines hold content as a string, so the get below cannot
// meet another kind of value.
QString PrintJob::detailLineText(const QString &text)
{
    const Json line = decodeDetailLine(text);
    const QString type = line.value("type", std::string()) == "text" ? QStringLiteral("text") : QString();
    if (type.isEmpty())
        return QStringLiteral("[图片]");
    return line["content"].get<QString>();
}

merrow::Task<QList<PrintJob>> PrintJobDao::getRecent()
{
    merrow::QueryOptions options;
    options.orderBy = "time DESC";
    options.limit = kRecentLimit;
    co_return co_await query(std::move(options));
}

// The comparison is strict, so a job exactly at the cut-off stays.
merrow::Task<qint64> PrintJobDao::deleteOlderThan(qint64 cutoffMs)
{
    merrow::SqlArgs args;
    args.push_back(cutoffMs);
    co_return co_await remove("time < ?", std::move(args));
}

} // namespace kds
