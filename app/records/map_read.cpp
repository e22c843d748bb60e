/*
 * Reads numbers and texts out of JSON in two ways: the lenient functions return nothing for what
 * they cannot read, while the strict ones throw a TypeError naming the key. Both convert through
 * the same saturating helpers, so a number beyond the range of qint64 stops at its limit. Numbers
 * in texts must pass the hand-written scanners before Qt converts them, which keeps out forms such
 * as "inf" and "nan".
 */
#include "records/map_read.h"

#include <cmath>
#include <limits>

namespace kds {

namespace {
std::string describe(const QString &key, const QString &expected, const Json &got)
{
    // One arg() call fills all four places, so a "%1" inside the key or the value is not replaced.
    // The value is cut to 60 characters to keep the message short.
    return QStringLiteral("type error: \"%1\" must be %2, got %3 (%4)")
        .arg(key, expected, QString::fromUtf8(got.type_name()), merrow::jsonDump(got).left(60))
        .toStdString();
}

std::optional<qint64> truncated(double d)
{
    return saturatedTrunc(d);
}

// The number forms read from texts are checked by hand, not by a regular expression: every dish line read carries
// such fields (an absent one is checked too), and a match costs more than the rest of the field's reading.
qsizetype afterSign(QStringView t, qsizetype i)
{
    return i < t.size() && (t[i] == u'+' || t[i] == u'-') ? i + 1 : i;
}

// Moves i past the ASCII digits there; whether there was one.
bool skipDigits(QStringView t, qsizetype &i)
{
    const qsizetype start = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
        ++i;
    return i > start;
}

// [+-]?[0-9]+
bool isIntegerText(QStringView t)
{
    qsizetype i = afterSign(t, 0);
    // The whole text must be used up: "12a" stops at position 2 of 3 and fails, as do "" and "+",
    // which have no digit.
    return skipDigits(t, i) && i == t.size();
}

// [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?
bool isRealText(QStringView t)
{
    qsizetype i = afterSign(t, 0);
    // Digits are needed on at least one side of the point: "5." and ".5" pass, "." does not.
    if (skipDigits(t, i)) {
        if (i < t.size() && t[i] == u'.') {
            ++i;
            skipDigits(t, i);
        }
    } else {
        if (i >= t.size() || t[i] != u'.')
            return false;
        ++i;
        if (!skipDigits(t, i))
            return false;
    }
    // An exponent letter needs digits after it, so "1e" and "1e+" are refused.
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        i = afterSign(t, i + 1);
        if (!skipDigits(t, i))
            return false;
    }
    return i == t.size();
}
} // namespace

qint64 saturatedInteger(const Json &integer)
{
    // Unsigned values are tested first, because converting 2^63 or more directly would wrap to a
    // negative number. The caller must pass a JSON integer.
    if (integer.is_number_unsigned()) {
        const quint64 u = integer.get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    return integer.get<qint64>();
}

std::optional<qint64> saturatedTrunc(double real)
{
    if (!std::isfinite(real))
        return std::nullopt;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // Inclusive, as 2^63 is one above the largest qint64; the lower test is strict, as -2^63 is
    // itself valid. In between, 2.9 gives 2 and -2.9 gives -2.
    if (real >= limit)
        return std::numeric_limits<qint64>::max();
    if (real < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(real));
}

std::optional<qint64> saturatedNumber(const Json &value)
{
    // Integers do not go through double, which would lose digits above 2^53.
    if (value.is_number_integer())
        return saturatedInteger(value);
    if (value.is_number_float())
        return saturatedTrunc(value.get<double>());
    return std::nullopt;
}

TypeError::TypeError(const QString &key, const QString &expected, const Json &got)
    : std::runtime_error(describe(key, expected, got))
    , key(key)
{ }

RangeError::RangeError(const QString &key, const QString &what)
    : std::runtime_error(QStringLiteral("range error: \"%1\" %2").arg(key, what).toStdString())
    , key(key)
{ }

namespace lenient {

std::optional<qint64> parseInt(const QString &text)
{
    const QString t = text.trimmed();
    if (!isIntegerText(t))
        return std::nullopt;
    // The scanner checks only the form; digits too long for qint64 fail here and give nothing
    // instead of a limit.
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> parseReal(const QString &text)
{
    const QString t = text.trimmed();
    if (!isRealText(t))
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<QString> text(const Json *v)
{
    if (!v || v->is_null())
        return std::nullopt;
    // An empty string comes back as an empty text, not as nothing, so callers such as
    // firstNonEmptyText test for that themselves.
    return merrow::jsonTextForm(*v);
}

std::optional<double> realOpt(const Json *v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number())
        return v->get<double>();
    return parseReal(merrow::jsonTextForm(*v));
}

namespace {
// The lenient integer rule: numbers truncated and saturated, texts trimmed and parsed.
std::optional<qint64> lenientWhole(const Json *v)
{
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_number())
        return saturatedNumber(*v);
    const QString t = merrow::jsonTextForm(*v).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The integer form goes first to keep every digit. The real form then covers "2.7" as 2 and
    // "1e3" as 1000, and "9999999999999999999", too long for parseInt, ends at the largest qint64.
    if (auto i = parseInt(t))
        return i;
    if (auto d = parseReal(t))
        return truncated(*d);
    return std::nullopt;
}
} // namespace

std::optional<qint64> integer(const Json *value)
{
    return lenientWhole(value);
}

std::optional<qint64> minutes(const Json *v)
{
    const std::optional<qint64> whole = lenientWhole(v);
    // Values outside the range are clamped to its ends, while nothing stays nothing.
    return whole ? std::optional<qint64>(qBound(-kMaxMinutes, *whole, kMaxMinutes)) : std::nullopt;
}

std::optional<qint64> decimalInteger(const Json *v)
{
    if (v && v->is_number_integer())
        return saturatedInteger(*v);
    // Stricter than integer: the text "2.7" gives nothing here. An absent value becomes an empty
    // text, which parseInt refuses.
    const QString t = (!v || v->is_null()) ? QString() : merrow::jsonTextForm(*v);
    return parseInt(t);
}

} // namespace lenient

QString keyName(std::string_view key)
{
    // The length is passed on because a string_view need not end in a zero byte.
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

namespace strict {

std::optional<qint64> integerOpt(const Json *v, std::string_view key)
{
    if (!v || v->is_null())
        return std::nullopt;
    // Null or absent is accepted above, but the text "5" and the real 5.0 both throw.
    if (!v->is_number_integer())
        throw TypeError(keyName(key), QStringLiteral("an integer"), *v);
    return saturatedInteger(*v);
}

std::optional<qint64> truncatedOpt(const Json &map, std::string_view key)
{
    const Json *v = merrow::jsonFind(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    // Reals are accepted and truncated here, unlike in integerOpt; a text such as "3" still
    // throws, though lenient::integer would read it.
    if (v->is_number())
        return saturatedNumber(*v);
    throw TypeError(keyName(key), QStringLiteral("a number"), *v);
}

std::optional<double> realOpt(const Json &map, std::string_view key)
{
    const Json *v = merrow::jsonFind(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        throw TypeError(keyName(key), QStringLiteral("a number"), *v);
    return v->get<double>();
}

} // namespace strict

} // namespace kds
