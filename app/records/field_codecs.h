#pragma once

// Codecs shared by the field tables of the device's own records (printer, print job, trace): texts read
// leniently, numbers strictly. Each is a type with read and write (records/field_table.h).

#include "records/field_table.h"
#include "records/map_read.h"

namespace kds::codec {

// The text form of any value, nothing when absent; written as a text or null.
struct LenientText
{
    static std::optional<QString> read(const Json &map, const char *key, const std::optional<QString> &,
                                       const FieldReadContext &)
    {
        return lenient::text(map, key);
    }
    static void write(Json &map, const char *key, const std::optional<QString> &v) { map[key] = toJson(v); }
};

// The text form of any value, the default when absent; always written as a text.
struct LenientTextOr
{
    static QString read(const Json &map, const char *key, const QString &fallback, const FieldReadContext &)
    {
        return lenient::text(map, key).value_or(fallback);
    }
    static void write(Json &map, const char *key, const QString &v) { map[key] = v; }
};

// Any number truncated to an integer, nothing when absent; anything else throws TypeError.
struct StrictTruncated
{
    static std::optional<qint64> read(const Json &map, const char *key, const std::optional<qint64> &,
                                      const FieldReadContext &)
    {
        return strict::truncatedOpt(map, key);
    }
    static void write(Json &map, const char *key, const std::optional<qint64> &v) { map[key] = toJson(v); }
};

// StrictTruncated with the default for an absent value; always written.
struct StrictTruncatedOr
{
    static qint64 read(const Json &map, const char *key, qint64 fallback, const FieldReadContext &)
    {
        return strict::truncatedOpt(map, key).value_or(fallback);
    }
    static void write(Json &map, const char *key, qint64 v) { map[key] = v; }
};

// Any number as a real, nothing when absent; anything else throws TypeError.
struct StrictReal
{
    static std::optional<double> read(const Json &map, const char *key, const std::optional<double> &,
                                      const FieldReadContext &)
    {
        return strict::realOpt(map, key);
    }
    static void write(Json &map, const char *key, const std::optional<double> &v) { map[key] = toJson(v); }
};

// StrictTruncated written only when set (a row id the database assigns).
struct StrictTruncatedIfSet : StrictTruncated
{
    static void write(Json &map, const char *key, const std::optional<qint64> &v)
    {
        if (v)
            map[key] = *v;
    }
};

} // namespace kds::codec
