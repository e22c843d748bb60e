/*
 * Turns a printer's status byte into fault flags and text, using bit numbers that an ini text can
 * set. parseIni splits the text into sections, lays the generic keys over the defaults and then
 * each brand's keys over the generic result. resolve picks the configuration for a brand, and
 * apply reads a raw value with it. Unreadable settings mostly leave the inherited value in place,
 * so a partly wrong ini text still gives a usable configuration.
 */
#include "printer_hardware_status.h"

#include <QHash>
#include <QStringList>
#include <stdexcept>

namespace merrow {

using namespace Qt::StringLiterals;

PrinterHardwareStatus PrinterHardwareStatus::unsupported(std::optional<QString> message)
{
    PrinterHardwareStatus s;
    s.message = std::move(message);
    return s;
}

// The faults are listed in a fixed order: cover and paper together give "开盖、缺纸". The message is
// used only for an unsupported status, so a connection error text does not appear next to "离线".
QString PrinterHardwareStatus::summary() const
{
    if (!supported)
        return message.value_or(u"不支持状态查询"_s);
    QStringList parts;
    if (coverOpen)
        parts << u"开盖"_s;
    if (paperOut)
        parts << u"缺纸"_s;
    if (offline)
        parts << u"离线"_s;
    if (overTemp)
        parts << u"过热"_s;
    if (cutter)
        parts << u"切刀异常"_s;
    return parts.isEmpty() ? u"正常"_s : parts.join(u"、"_s);
}

QString PrinterHardwareStatus::toString() const
{
    // A negative raw means that no byte was read and is shown as -1; 18 is shown as 0x12.
    const QString rawText = raw < 0 ? u"-1"_s : u"0x"_s + QString::number(raw, 16);
    return u"PrinterHardwareStatus(raw: %1, supported: %2, summary: %3)"_s.arg(
        rawText, supported ? u"true"_s : u"false"_s, summary());
}

const PrinterHardwareStatusConfig &PrinterHardwareStatusConfig::defaults()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const PrinterHardwareStatusConfig config;
    return config;
}

namespace {

using IniSection = QHash<QString, QString>;

// Sections by lower-case name; keys lower-case, values trimmed with their case kept. Lines before the
// first header belong to "generic", which always exists.
QHash<QString, IniSection> iniSections(const QString &text)
{
    QHash<QString, IniSection> sections;
    sections.insert(u"generic"_s, {});
    QString current = u"generic"_s;
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Only whole lines count as comments. In "offline_bit=3 ; note" the value is "3 ; note",
        // which is not a number, so the key then has no effect.
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Lower-cased so that "[Brand:Foo]" and "[brand:foo]" are the same section; resolve
            // lower-cases the brand to match.
            current = line.mid(1, line.size() - 2).trimmed().toLower();
            sections[current]; // a section named twice continues the same table
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" and lines where nothing stands before it.
        if (eq <= 0)
            continue;
        // Split at the first "=", so a value may contain more of them. A key given twice in a
        // section keeps the later value.
        sections[current].insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

// Anything unknown or empty means transmission, which is also what a brand section without the key
// gets.
PrinterStatusQueryType queryTypeOf(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == u"receive"_s)
        return PrinterStatusQueryType::receive;
    if (v == u"offline"_s)
        return PrinterStatusQueryType::offline;
    if (v == u"error"_s)
        return PrinterStatusQueryType::error;
    return PrinterStatusQueryType::transmission;
}

// Tells three cases apart: a number, -1 for a bit switched off on purpose ("none" or "-1"), and
// nothing for an empty or unreadable text. "0x0A" gives 10, "5" gives 5 and "abc" gives nothing.
std::optional<int> explicitBit(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v.isEmpty())
        return std::nullopt;
    if (v == u"none"_s || v == u"-1"_s)
        return -1;
    bool ok = false;
    int n = 0;
    if (v.startsWith(u"0x"_s))
        n = v.mid(2).toInt(&ok, 16);
    else
        n = v.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Applies the keys of one section on top of base.
PrinterHardwareStatusConfig applySection(PrinterHardwareStatusConfig base, const IniSection &keys)
{
    if (const auto it = keys.constFind(u"cover_open_bit"_s); it != keys.cend())
        base.coverOpenBit = PrinterHardwareStatusConfig::parseBit(*it, base.coverOpenBit);
    if (const auto it = keys.constFind(u"paper_out_bits"_s); it != keys.cend()) {
        const QList<int> bits = PrinterHardwareStatusConfig::parseBits(*it);
        // An empty or unreadable list keeps the inherited bits, so this key cannot switch the
        // paper check off.
        if (!bits.isEmpty())
            base.paperOutBits = bits;
    }
    if (const auto it = keys.constFind(u"offline_bit"_s); it != keys.cend()) {
        if (const std::optional<int> bit = explicitBit(*it)) {
            base.offlineBit = *bit;
            // Naming the bit also fixes its meaning: set is online, clear is offline. With "none"
            // the bit is -1 and apply skips the check, so the inversion has no effect.
            base.offlineBitInverted = true;
        }
    }
    if (const auto it = keys.constFind(u"cutter_error_bit"_s); it != keys.cend())
        base.cutterErrorBit = PrinterHardwareStatusConfig::parseBit(*it, base.cutterErrorBit);
    if (const auto it = keys.constFind(u"over_temp_bit"_s); it != keys.cend())
        base.overTempBit = PrinterHardwareStatusConfig::parseBit(*it, base.overTempBit);
    return base;
}

bool bitSet(qint64 raw, int bit)
{
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined in C++; such bit
    // numbers read as not set.
    if (bit < 0 || bit >= 64)
        return false;
    // 0x12 is 10010 in binary, so bits 1 and 4 are set and the others clear.
    return (quint64(raw) >> bit) & 1u;
}

} // namespace

// The fallback serves only empty or unreadable text; "none" gives -1 and so really switches the
// bit off.
int PrinterHardwareStatusConfig::parseBit(const QString &value, int fallback)
{
    return explicitBit(value).value_or(fallback);
}

// Pieces that are not decimal numbers are dropped: "2, 5,x" gives 2 and 5. Unlike parseBit this
// does not read hex or "none".
QList<int> PrinterHardwareStatusConfig::parseBits(const QString &value)
{
    QList<int> bits;
    if (value.trimmed().isEmpty())
        return bits;
    const QStringList pieces = value.split(u',');
    for (const QString &piece : pieces) {
        bool ok = false;
        const int n = piece.trimmed().toInt(&ok, 10);
        if (ok)
            bits.append(n);
    }
    return bits;
}

PrinterStatusIni PrinterHardwareStatusConfig::parseIni(const QString &text)
{
    const QHash<QString, IniSection> sections = iniSections(text);
    PrinterStatusIni parsed;
    // value returns a copy, which this const reference keeps alive until the function ends.
    const IniSection &genericKeys = sections.value(u"generic"_s);
    parsed.generic = applySection(defaults(), genericKeys);
    if (const auto it = genericKeys.constFind(u"query_type"_s); it != genericKeys.cend())
        parsed.generic.queryType = queryTypeOf(*it);
    // The table has no fixed order, so the generic configuration must be complete before this loop
    // copies it as the base of each brand.
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!it.key().startsWith(u"brand:"_s))
            continue;
        PrinterHardwareStatusConfig base = parsed.generic;
        // A brand asks its own way: the generic query type is not inherited.
        base.queryType = queryTypeOf(it->value(u"query_type"_s));
        // mid(6) cuts off "brand:", so "brand:foo" is stored under "foo".
        parsed.brands.insert(it.key().mid(6), applySection(base, it.value()));
    }
    return parsed;
}

PrinterHardwareStatusConfig PrinterHardwareStatusConfig::resolve(const QString &iniText,
                                                                 const std::optional<QString> &brand)
{
    const PrinterStatusIni parsed = parseIni(iniText);
    if (brand && !brand->isEmpty()) {
        const auto it = parsed.brands.constFind(brand->toLower());
        if (it != parsed.brands.cend())
            return *it;
    }
    // Serves a missing or empty brand as well as one without a section of its own.
    return parsed.generic;
}

PrinterHardwareStatus PrinterHardwareStatusConfig::apply(qint64 raw) const
{
    PrinterHardwareStatus s;
    s.raw = raw;
    s.supported = true;
    s.coverOpen = coverOpenBit >= 0 && bitSet(raw, coverOpenBit);
    // Any one of the listed bits is enough for paper out.
    for (int bit : paperOutBits) {
        if (bit < 0)
            throw std::invalid_argument("paper_out_bits holds a negative bit number");
        s.paperOut = s.paperOut || bitSet(raw, bit);
    }
    // With offlineBit 3 and inversion, 0x12 has bit 3 clear and reads offline, while 0x1A has it
    // set and reads online.
    if (offlineBit >= 0)
        s.offline = offlineBitInverted ? !bitSet(raw, offlineBit) : bitSet(raw, offlineBit);
    s.overTemp = overTempBit >= 0 && bitSet(raw, overTempBit);
    s.cutter = cutterErrorBit >= 0 && bitSet(raw, cutterErrorBit);
    return s;
}

} // namespace merrow
