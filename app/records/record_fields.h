#pragma once

// Field kinds shared by the X-macro field tables of the cashier's records. A table lists
// X(kind, name, written); these macros declare, read (into `d` from `map`) and write (into `m`) a field
// of each kind, so each record states its fields once.

#include "records/map_read.h"

#include <QVarLengthArray>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace kds::field {
using Text = std::optional<QString>;
using Real = double;
using RealOpt = std::optional<double>;
using StrictInt = std::optional<qint64>;
using MinutesOpt = std::optional<qint64>;
using Minutes0 = qint64;
using IntOpt = std::optional<qint64>;
using PackNum = std::optional<qint64>;
} // namespace kds::field

namespace kds {

// A record's map keys, numbered in the order of its field table.
class KDS_APP_EXPORT FieldKeys
{
public:
    FieldKeys(std::initializer_list<std::string_view> names);
    // The key's number, or -1 when the record has no such field.
    int indexOf(std::string_view key) const;
    int size() const { return m_size; }

private:
    std::unordered_map<std::string_view, int> m_index;
    int m_size = 0;
};

// A map's values under a record's keys, found in one walk over the map: a dish line has some sixty keys, and
// finding each on its own walks the map's keys again for every field. nullptr for a key the map lacks (or when
// it is not a map).
class KDS_APP_EXPORT FieldValues
{
public:
    FieldValues(const Json &map, const FieldKeys &keys);
    const Json *operator[](int index) const { return m_values[index]; }

private:
    QVarLengthArray<const Json *, 72> m_values;
};

} // namespace kds

// A record's reader opens with KDS_READ_FIELDS_OF(its table): the table's fields numbered (key_<name>) and the
// values of `map` under its keys found once, as `fields`, which the KDS_READ_ macros read.
#define KDS_FIELD_KEY(kind, name, written) key_##name,
#define KDS_FIELD_NAME(kind, name, written) #name,
#define KDS_READ_FIELDS_OF(TABLE)                                                                                      \
    enum : int { TABLE(KDS_FIELD_KEY) };                                                                               \
    static const ::kds::FieldKeys fieldKeys{TABLE(KDS_FIELD_NAME)};                                                    \
    const ::kds::FieldValues fields(map, fieldKeys);

#define KDS_DECLARE_FIELD(kind, name, written) KDS_FIELD_##kind(name)
#define KDS_FIELD_Text(name) ::kds::field::Text name;
#define KDS_FIELD_Real(name) ::kds::field::Real name = 0;
#define KDS_FIELD_RealOpt(name) ::kds::field::RealOpt name;
#define KDS_FIELD_StrictInt(name) ::kds::field::StrictInt name;
#define KDS_FIELD_MinutesOpt(name) ::kds::field::MinutesOpt name;
#define KDS_FIELD_Minutes0(name) ::kds::field::Minutes0 name = 0;
#define KDS_FIELD_IntOpt(name) ::kds::field::IntOpt name;
#define KDS_FIELD_PackNum(name) ::kds::field::PackNum name;

#define KDS_READ_FIELD(kind, name, written) KDS_READ_##kind(name)
#define KDS_READ_Text(name) d.name = ::kds::lenient::text(fields[key_##name]);
#define KDS_READ_Real(name) d.name = ::kds::lenient::realOpt(fields[key_##name]).value_or(0);
#define KDS_READ_RealOpt(name) d.name = ::kds::lenient::realOpt(fields[key_##name]);
#define KDS_READ_StrictInt(name) d.name = ::kds::strict::integerOpt(fields[key_##name], #name);
#define KDS_READ_MinutesOpt(name) d.name = ::kds::lenient::minutes(fields[key_##name]);
#define KDS_READ_Minutes0(name) d.name = ::kds::lenient::minutes(fields[key_##name]).value_or(0);
#define KDS_READ_IntOpt(name) d.name = ::kds::lenient::integer(fields[key_##name]);
#define KDS_READ_PackNum(name) d.name = ::kds::lenient::decimalInteger(fields[key_##name]);

// Writes the fields marked written (1); KDS_WRITE_UNWRITTEN writes the others (0).
#define KDS_WRITE_FIELD(kind, name, written) KDS_WRITE_IF_##written(kind, name)
#define KDS_WRITE_IF_1(kind, name) KDS_WRITE_##kind(name)
#define KDS_WRITE_IF_0(kind, name)
#define KDS_WRITE_UNWRITTEN(kind, name, written) KDS_WRITE_UNLESS_##written(kind, name)
#define KDS_WRITE_UNLESS_1(kind, name)
#define KDS_WRITE_UNLESS_0(kind, name) KDS_WRITE_##kind(name)
#define KDS_WRITE_Text(name) m[#name] = ::kds::toJson(name);
#define KDS_WRITE_Real(name) m[#name] = double(name);
#define KDS_WRITE_RealOpt(name) m[#name] = ::kds::toJson(name);
#define KDS_WRITE_StrictInt(name) m[#name] = ::kds::toJson(name);
#define KDS_WRITE_MinutesOpt(name) m[#name] = ::kds::toJson(name);
#define KDS_WRITE_Minutes0(name) m[#name] = qint64(name);
#define KDS_WRITE_IntOpt(name) m[#name] = ::kds::toJson(name);
#define KDS_WRITE_PackNum(name) m[#name] = ::kds::toJson(name);
