/*
 * Turns the text that Windows query commands print into plain values and records. Most multi-line
 * readers first drop blank lines, then split each line at a separator; the CIM-style readers take
 * fields by position, while the wmic CSV readers look columns up by the names in the header line.
 * The two processor readers share addProcessor and the two disk readers share diskOf, so both
 * formats accept and reject rows by the same rules. A row that does not fit is skipped, and input
 * without a usable row gives an empty result instead of an exception. No results are kept between
 * calls.
 */
#include "windows_output_parsers.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace merrow::winparse {

namespace {

// Lines come back untrimmed, so callers trim their own fields. A "\r\r\n" ending, which wmic is
// known to print, splits twice and yields an extra empty line, which is dropped here.
QStringList nonBlankLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QRegularExpression(QStringLiteral("\r?\n|\r"))))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    return lines;
}

// The whole trimmed text must be a number: "8" reads as 8, while "" and "8 cores" give nullopt.
// Callers can thus tell an unreadable field from a real 0.
std::optional<int> toInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<qint64> toInt64(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> toReal(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// One processor's fields; false when the line does not describe one.
bool addProcessor(ProcessorReadout &r, const QString &name, const QString &cores, const QString &logical,
                  const std::optional<QString> &load, const std::optional<QString> &clock)
{
    const std::optional<int> c = toInt(cores);
    const std::optional<int> l = toInt(logical);
    // Both counts must be readable before r is touched, so a rejected line leaves the totals as
    // they were. This is also what rejects header or message lines.
    if (!c || !l)
        return false;
    // Relies on processors still being 0 for the first accepted line, so it has to run before the
    // increment below.
    if (r.processors == 0)
        r.name = name.trimmed();
    // loadCount counts only the loads that could be read. Two processors with loads "20" and ""
    // leave loadSum at 20 and loadCount at 1, so a missing load does not pass for an idle
    // processor.
    if (load && !load->trimmed().isEmpty())
        if (const std::optional<double> v = toReal(*load)) {
            r.loadSum += *v;
            ++r.loadCount;
        }
    // The clock may come from a later processor than the name does, when the first line had no
    // readable clock.
    if (clock && !r.maxClockMHz)
        if (const std::optional<qint64> v = toInt64(*clock))
            r.maxClockMHz = v;
    ++r.processors;
    r.cores += *c;
    r.logicalProcessors += *l;
    return true;
}

} // namespace

ProcessorReadout parseCimProcessorLines(const QString &output)
{
    ProcessorReadout r;
    for (const QString &line : nonBlankLines(output)) {
        const QStringList parts = line.split(u'|');
        // Four fields are required, though the load may be blank; a fifth, the clock, is optional.
        if (parts.size() < 4)
            continue;
        addProcessor(r, parts[0], parts[1], parts[2], parts[3],
                     parts.size() > 4 ? std::optional<QString>(parts[4]) : std::nullopt);
    }
    return r;
}

// The line a,"b,c",d gives the three fields a, b,c and d. An unclosed quote makes the rest of the
// line one field, and a doubled quote toggles twice and disappears.
QStringList wmicSplitCsv(const QString &line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last field has no comma after it, so it is added here. A trailing comma therefore gives
    // an empty last field, and an empty line gives one empty field.
    fields.append(current);
    return fields;
}

ProcessorReadout parseWmicProcessorCsv(const QString &output)
{
    ProcessorReadout r;
    const QStringList lines = nonBlankLines(output.trimmed());
    if (lines.size() < 2)
        return r;
    // Columns are found by name, so the order in which wmic prints them does not matter. Load and
    // clock may be absent; without the name or either count no row can be read.
    QHash<QString, int> header;
    const QStringList names = wmicSplitCsv(lines.first());
    for (int i = 0; i < names.size(); ++i)
        header.insert(names[i].trimmed(), i);
    const int name = header.value(QStringLiteral("Name"), -1);
    const int cores = header.value(QStringLiteral("NumberOfCores"), -1);
    const int logical = header.value(QStringLiteral("NumberOfLogicalProcessors"), -1);
    const int load = header.value(QStringLiteral("LoadPercentage"), -1);
    const int clock = header.value(QStringLiteral("MaxClockSpeed"), -1);
    if (name < 0 || cores < 0 || logical < 0)
        return r;
    // Together with the check in the loop this guards every index used without its own test. With
    // load at 1, name at 3, cores at 4 and logical at 5, a row needs at least 6 fields. The clock
    // is tested separately, so a row too short for it loses only the clock.
    const int needed = load >= 0 ? load : logical;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = wmicSplitCsv(lines[i]);
        if (f.size() <= needed || f.size() <= std::max({name, cores, logical}))
            continue;
        addProcessor(r, f[name], f[cores], f[logical], load >= 0 ? std::optional<QString>(f[load]) : std::nullopt,
                     clock >= 0 && clock < f.size() ? std::optional<QString>(f[clock]) : std::nullopt);
    }
    return r;
}

// Splits at every comma, even inside quotes, unlike wmicSplitCsv. When a name occurs twice, the
// later column wins.
QHash<QString, int> csvHeader(const QString &line)
{
    QHash<QString, int> header;
    const QStringList names = line.split(u',');
    for (int i = 0; i < names.size(); ++i)
        header.insert(QString(names[i]).remove(u'"').trimmed(), i);
    return header;
}

std::optional<double> parseCounterValue(const QString &output)
{
    const std::optional<double> v = toReal(output);
    if (!v)
        return std::nullopt;
    // A reading such as 103.7 becomes 100, while unreadable text has already given nullopt and is
    // not reported as 0.
    return std::clamp(*v, 0.0, 100.0);
}

std::optional<MemoryReadout> parseMemoryCim(const QString &output)
{
    const QStringList lines = nonBlankLines(output);
    if (lines.isEmpty())
        return std::nullopt;
    const QStringList parts = lines.first().split(u',');
    if (parts.size() < 2)
        return std::nullopt;
    // The input is in KiB: "16384000,8192000" gives 16777216000 total and 8388608000 free bytes.
    // An unreadable total becomes 0 and is rejected below, but an unreadable free value is kept as
    // 0.
    const MemoryReadout m{toInt64(parts[0]).value_or(0) * 1024, toInt64(parts[1]).value_or(0) * 1024};
    if (m.totalBytes <= 0)
        return std::nullopt;
    return m;
}

std::optional<MemoryReadout> parseMemoryWmic(const QString &output)
{
    const QStringList lines = nonBlankLines(output);
    if (lines.size() < 2)
        return std::nullopt;
    const QHash<QString, int> header = csvHeader(lines.first());
    const int total = header.value(QStringLiteral("TotalVisibleMemorySize"), -1);
    const int free = header.value(QStringLiteral("FreePhysicalMemory"), -1);
    if (total < 0 || free < 0)
        return std::nullopt;
    // The first row with a positive total wins; short rows and rows without a readable total are
    // passed over.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u',');
        if (f.size() <= std::max(total, free))
            continue;
        const MemoryReadout m{toInt64(f[total]).value_or(0) * 1024, toInt64(f[free]).value_or(0) * 1024};
        if (m.totalBytes > 0)
            return m;
    }
    return std::nullopt;
}

namespace {
// Sizes are already in bytes and are not scaled. An unreadable size counts as 0 and rejects the
// drive, while an unreadable free value only reports 0 free.
std::optional<DiskReadout> diskOf(const QString &path, const QString &size, const QString &free,
                                  const std::optional<QString> &fileSystem)
{
    DiskReadout d{path.trimmed(), toInt64(size).value_or(0), toInt64(free).value_or(0), QString()};
    if (d.path.isEmpty() || d.totalBytes <= 0)
        return std::nullopt; // a drive without media
    // "Unknown" stands for a field that was not there at all; a field that is present but blank
    // stays an empty string.
    d.fileSystem = fileSystem ? fileSystem->trimmed() : QStringLiteral("Unknown");
    return d;
}
} // namespace

QList<DiskReadout> parseDisksCim(const QString &output)
{
    QList<DiskReadout> disks;
    for (const QString &line : nonBlankLines(output)) {
        const QStringList p = line.split(u',');
        if (p.size() < 3)
            continue;
        if (auto d = diskOf(p[0], p[1], p[2], p.size() > 3 ? std::optional<QString>(p[3]) : std::nullopt))
            disks.append(*d);
    }
    return disks;
}

QList<DiskReadout> parseDisksWmic(const QString &output)
{
    QList<DiskReadout> disks;
    const QStringList lines = nonBlankLines(output);
    if (lines.size() < 2)
        return disks;
    const QHash<QString, int> header = csvHeader(lines.first());
    const int id = header.value(QStringLiteral("DeviceID"), -1);
    const int size = header.value(QStringLiteral("Size"), -1);
    const int free = header.value(QStringLiteral("FreeSpace"), -1);
    const int fs = header.value(QStringLiteral("FileSystem"), -1);
    if (id < 0 || size < 0 || free < 0)
        return disks;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u',');
        // The file system column is left out of this check, so a row that ends before it still
        // yields a disk.
        if (f.size() <= std::max({id, size, free}))
            continue;
        const std::optional<QString> fileSystem =
            fs >= 0 && fs < f.size() ? std::optional<QString>(f[fs]) : std::nullopt;
        if (auto d = diskOf(f[id], f[size], f[free], fileSystem))
            disks.append(*d);
    }
    return disks;
}

QList<GpuInfo> parseGpuLines(const QString &output)
{
    QList<GpuInfo> gpus;
    for (const QString &line : nonBlankLines(output)) {
        // value() returns an empty string past the end of the list, so a line with only a name is
        // still accepted and its other fields stay unset.
        const QStringList p = line.split(QStringLiteral("|||"));
        GpuInfo g;
        g.name = p.value(0).trimmed();
        if (g.name.isEmpty() || g.name == u"N/A")
            continue;
        const QString resolution = p.value(1).trimmed();
        if (!resolution.isEmpty())
            g.resolution = resolution;
        const QString driver = p.value(2).trimmed();
        if (!driver.isEmpty() && driver != u"N/A")
            g.driverVersion = driver;
        // Zero, negative or unreadable memory leaves vramBytes unset, so it is not shown as a size
        // of 0.
        const std::optional<qint64> vram = toInt64(p.value(3));
        if (vram && *vram >= 1)
            g.vramBytes = vram;
        gpus.append(g);
    }
    return gpus;
}

QList<ScreenInfo> parseDisplayLines(const QString &output)
{
    QList<ScreenInfo> screens;
    bool anyPrimary = false;
    for (const QString &line : nonBlankLines(output)) {
        const QStringList p = line.split(QStringLiteral("|||"));
        if (p.size() < 5)
            continue;
        ScreenInfo s;
        s.widthPx = toInt(p[1]).value_or(0);
        s.heightPx = toInt(p[2]).value_or(0);
        if (s.widthPx < 1 || s.heightPx < 1)
            continue;
        s.isPrimary = p[3].trimmed().toLower() == u"true";
        anyPrimary = anyPrimary || s.isPrimary;
        const double scaling = toReal(p[4]).value_or(100);
        // Scaling is a percentage: 150 gives 1.5, 75 is raised to 1.0 and 500 is cut to 4.0.
        // Unreadable text counts as 100, and zero or less gives 1.0.
        s.dpr = std::clamp(scaling > 0 ? scaling / 100.0 : 1.0, 1.0, 4.0);
        screens.append(s);
    }
    // A non-empty result has at least one primary screen. Lines skipped for their size never set
    // anyPrimary, so if the primary one was dropped, the first remaining screen takes its place.
    if (!anyPrimary && !screens.isEmpty())
        screens.first().isPrimary = true;
    return screens;
}

// Only one outer pair goes: "(X1)" gives "X1" and "((X1))" gives "(X1)", while "X1 (B)" is
// unchanged because it does not start with one. "()" gives an empty string, which candidate()
// turns into none.
QString withoutParentheses(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(u'(') && t.endsWith(u')'))
        return t.mid(1, t.size() - 2).trimmed();
    return t;
}

namespace {
std::optional<QString> candidate(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return std::nullopt;
    return v;
}
} // namespace

VendorModel parseProductCim(const QString &output)
{
    const QStringList parts = output.trimmed().split(u'|');
    if (parts.size() < 2)
        return {};
    // The third field, the version, is ignored: "Acme|(X1)|(1.0)" gives Acme and X1.
    return {candidate(parts[0]), candidate(withoutParentheses(parts[1]))};
}

VendorModel parseSystemCim(const QString &output)
{
    const QStringList parts = output.trimmed().split(u'|');
    if (parts.size() < 2)
        return {};
    // There is no version field here, so everything after the first bar belongs to the model and
    // is joined again: "Acme|(A|B)" gives the model A|B.
    return {candidate(parts[0]), candidate(withoutParentheses(parts.mid(1).join(u'|').trimmed()))};
}

QString firstLineWithout(const QString &output, const QString &headerPattern)
{
    QString text = output;
    // Only the first match is removed. This happens before a line is picked, so a header that
    // filled its line leaves a blank one that the loop passes over.
    if (!headerPattern.isEmpty()) {
        const QRegularExpressionMatch header =
            QRegularExpression(headerPattern, QRegularExpression::CaseInsensitiveOption).match(text);
        if (header.hasMatch())
            text.remove(header.capturedStart(), header.capturedLength());
    }
    for (const QString &line : text.trimmed().split(QRegularExpression(QStringLiteral("\r?\n|\r"))))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return QString();
}

VendorModel parseWmicVendorModel(const QString &output, const QString &headerPattern)
{
    const QString line = firstLineWithout(output, headerPattern);
    // Single blanks stay inside a column: "Acme Inc   X1 Pro" splits into "Acme Inc" and "X1 Pro".
    // Any further columns are joined to the model with one blank each.
    const QStringList columns = line.split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
    if (columns.size() < 2)
        return {};
    return {candidate(columns[0]), candidate(columns.mid(1).join(u' '))};
}

// The two phrases are matched anywhere in the value, the list only against the whole of it, so a
// real name that merely contains "NONE" is kept. New list entries must be upper case, because the
// value is upper-cased first.
bool isBiosPlaceholder(const QString &value)
{
    const QString v = value.trimmed().toUpper();
    if (v.contains(QStringLiteral("TO BE FILLED")) || v.contains(QStringLiteral("O.E.M.")))
        return true;
    static const QStringList exact = {QStringLiteral("DEFAULT STRING"),
                                      QStringLiteral("N/A"),
                                      QStringLiteral("NA"),
                                      QStringLiteral("NONE"),
                                      QStringLiteral("SYSTEM MANUFACTURER"),
                                      QStringLiteral("SYSTEM PRODUCT NAME")};
    return exact.contains(v);
}

QString parseGetmac(const QString &output)
{
    static const QRegularExpression mac(QStringLiteral("([0-9A-Fa-f]{2}[-:]){5}[0-9A-Fa-f]{2}"));
    const QRegularExpressionMatch m = mac.match(output);
    if (!m.hasMatch())
        return QString();
    // The separators are matched pair by pair, so the 17 matched characters always shrink to 12
    // digits, whichever separator was used.
    return m.captured(0).remove(u'-').remove(u':').toUpper();
}

std::optional<QString> parseIpconfigGateway(const QString &output)
{
    static const QRegularExpression gateway(QStringLiteral("(?:Default Gateway|默认网关)[ .]*:\\s*([\\d.]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Matching line by line keeps the blanks after the colon from running into the next line, so
    // an adapter with an empty gateway does not pick up unrelated text. The search then goes on to
    // later adapters.
    for (const QString &line : output.split(QRegularExpression(QStringLiteral("\r?\n|\r")))) {
        const QRegularExpressionMatch m = gateway.match(line);
        if (m.hasMatch() && m.captured(1) != u"0.0.0.0")
            return m.captured(1);
    }
    return std::nullopt;
}

std::optional<double> parsePingMs(const QString &output)
{
    static const QRegularExpression english(QStringLiteral("time[<=]([\\d.]+)\\s*ms"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The class holds "=" and "<"; written "[=<=]" it would read as a POSIX collating element.
    static const QRegularExpression chinese(QStringLiteral("时间[=<]([\\d.]+)\\s*ms"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The first pattern that matches decides. If its number cannot be read, the result is nullopt
    // and the other pattern is not tried.
    for (const QRegularExpression *pattern : {&english, &chinese}) {
        const QRegularExpressionMatch m = pattern->match(output);
        if (m.hasMatch())
            return toReal(m.captured(1));
    }
    return std::nullopt;
}

QString percentEncode(const QString &text)
{
    // Letters, digits and "-._~" are left alone by Qt, and the second argument adds !*'() to them.
    // "a b(1)" becomes "a%20b(1)". The encoded bytes are pure ASCII, so the Latin-1 conversion
    // loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

} // namespace merrow::winparse
