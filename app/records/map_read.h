#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace kds {

// A strictly read key held a value of the wrong kind; the whole record read fails.
class TypeError : public std::runtime_error
{
public:
    TypeError(const QString &key, const QString &expected, const Json &got);
    QString key;
};

// A strictly read key held a value outside its range.
class RangeError : public std::runtime_error
{
public:
    RangeError(const QString &key, const QString &what);
    QString key;
};

// A JSON integer as a 64-bit integer, saturated: an unsigned value above the range reads as the largest
// integer instead of wrapping round to a negative one.
KDS_APP_EXPORT qint64 saturatedInteger(const Json &integer);
// A real truncated toward zero, saturated to the 64-bit range (a plain cast of 1e19 is undefined);
// nothing when it is not finite.
KDS_APP_EXPORT std::optional<qint64> saturatedTrunc(double real);
// Any JSON number as a saturated 64-bit integer (reals truncated); nothing for other values.
KDS_APP_EXPORT std::optional<qint64> saturatedNumber(const Json &value);

// Lenient readers shared by the records of the cashier. The cashier PC is not consistent about numbers
// and texts, so these fall back instead of failing. "Absent" means a missing key or null.
namespace lenient {

// The readers take the value found under a key (nullptr when the map lacks it); text and minutes also take the
// map and its key.

// The text form of the value, nothing when absent.
KDS_APP_EXPORT std::optional<QString> text(const Json *value);
inline std::optional<QString> text(const Json &map, std::string_view key)
{
    return text(merrow::jsonFind(map, key));
}
// A real as it is, an integer converted, a text parsed; nothing when absent or unparsable.
KDS_APP_EXPORT std::optional<double> realOpt(const Json *value);
// Integers as they are, reals truncated, texts parsed as an integer or else a real truncated.
KDS_APP_EXPORT std::optional<qint64> integer(const Json *value);
// The most minutes a reader gives, either way (about 190 years): timeouts are added together and turned
// into microseconds, which a saturated 64-bit value would overflow.
inline constexpr qint64 kMaxMinutes = 100'000'000;
// Whole minutes: integers as they are, other numbers truncated, texts trimmed then parsed as an
// integer or a truncated decimal, all saturated to ±kMaxMinutes; empty or unparsable texts give nothing.
KDS_APP_EXPORT std::optional<qint64> minutes(const Json *value);
inline std::optional<qint64> minutes(const Json &map, std::string_view key)
{
    return minutes(merrow::jsonFind(map, key));
}
// An integer value as it is, anything else parsed from its text form as a decimal integer.
KDS_APP_EXPORT std::optional<qint64> decimalInteger(const Json *value);

// Parses text as a decimal integer (optional sign, digits only).
KDS_APP_EXPORT std::optional<qint64> parseInt(const QString &text);
// Parses text as a decimal real number (no hex, no inf/nan words).
KDS_APP_EXPORT std::optional<double> parseReal(const QString &text);

} // namespace lenient

// The key as the text that read errors name.
KDS_APP_EXPORT QString keyName(std::string_view key);

namespace strict {
// An integer or nothing; anything else throws TypeError naming the key.
KDS_APP_EXPORT std::optional<qint64> integerOpt(const Json *value, std::string_view key);
inline std::optional<qint64> integerOpt(const Json &map, std::string_view key)
{
    return integerOpt(merrow::jsonFind(map, key), key);
}
// Any number, truncated to an integer, or nothing; anything else throws TypeError.
KDS_APP_EXPORT std::optional<qint64> truncatedOpt(const Json &map, std::string_view key);
// Any number as a real, or nothing; anything else throws TypeError.
KDS_APP_EXPORT std::optional<double> realOpt(const Json &map, std::string_view key);
} // namespace strict

// Writers of the map forms.
inline Json toJson(const std::optional<QString> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
inline Json toJson(const std::optional<qint64> &v)
{
    return v ? Json(*v) : Json(nullptr);
}
inline Json toJson(const std::optional<double> &v)
{
    return v ? Json(*v) : Json(nullptr);
}

} // namespace kds
