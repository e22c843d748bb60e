#pragma once

// Field kinds shared by the X-macro field tables of the cashier's records. A table lists
// X(kind, name, written); these macros declare, read (into `d` from `map`) and write (into `m`) a field
// of each kind, so each record states its fields once.

#include "records/map_read.h"

#include <QVarLengthArray>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// A record's map keys, numbered in the order of its field table, and which of its fields read a value's text form.
class KDS_APP_EXPORT FieldKeys
{
public:
    FieldKeys(std::initializer_list<std::string_view> names, std::initializer_list<bool> readsText = {});
    // The key's number, or -1 when the record has no such field.
    int indexOf(std::string_view key) const;
    int size() const { return m_size; }
    // Whether the field reads its value's text form (lenient::text).
    bool readsText(int index) const { return m_readsText[size_t(index)]; }

private:
    std::unordered_map<std::string_view, int> m_index;
    std::vector<char> m_readsText;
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
    // A text field's value as lenient::text reads it (made where the row was read, when it was sent as a text).
    std::optional<QString> text(int index) const;

private:
    friend class FieldSlots;
    // How a field's value came to the slots that gathered it.
    enum Sent : char { notSent, asValue, asText };
    FieldValues() = default;
    QVarLengthArray<const Json *, 72> m_values;
    const QString *m_texts = nullptr; // the slots' texts made ahead, where m_sent says asText
    const Sent *m_sent = nullptr;
};

// A record's values gathered one at a time, as a parser's events bring them (a row read from a text without a map
// built for it): what its reader finds in the map the row would parse into. Kept from row to row.
class KDS_APP_EXPORT FieldSlots
{
public:
    explicit FieldSlots(const FieldKeys &keys);
    // The field under key in the record's numbering, -1 when the record has none. The rows of a list send their
    // keys in one order as a rule: each is first checked against the key the row before sent in its place.
    int fieldOf(std::string_view key);
    bool readsText(int field) const { return m_keys.readsText(field); }
    // The field's slot, emptied for its value (a key sent twice keeps its last value, as a parsed map does).
    Json &value(int field);
    // A text field's value sent as a text (UTF-8). The same text as the row before sent in this field shares that
    // row's string: the lines of an order repeat its id, table, times and kinds.
    void setText(int field, const std::string &utf8);
    // The values gathered since the last clear, in the keys' numbering; valid while these slots stand unchanged.
    FieldValues values() const;
    void clear();

private:
    using Sent = FieldValues::Sent;
    const FieldKeys &m_keys;
    std::vector<Json> m_values;
    std::vector<QString> m_texts; // kept from row to row
    std::vector<std::string> m_utf8; // the texts as sent, kept with them
    std::vector<Sent> m_sent;
    std::vector<std::pair<std::string, int>> m_order; // the keys of the row before, as sent, and their fields
    size_t m_at = 0; // the place in the row of the next key
};

// Texts copied so that they share nothing with the texts copied: a record copied apart from the one a reading thread
// made (a loaded dish line given its order's labels) then keeps none of that thread's memory alive once the record read
// is freed. Kept while a list of records is copied: a text equal to the one copied last in its field (the lines of an
// order repeat its id, table, times and kinds) shares that copy.
class KDS_APP_EXPORT TextCopies
{
public:
    // field: the text's place in its record, in any numbering of the record kind's texts.
    void own(int field, QString &text);
    void own(int field, std::optional<QString> &text)
    {
        if (text)
            own(field, *text);
    }

private:
    std::vector<QString> m_last; // by field
};

} // namespace kds

// A record's reader opens with KDS_READ_FIELDS_OF(its table): the table's fields numbered (key_<name>) and the
// values of `map` under its keys found once, as `fields`, which the KDS_READ_ macros read. A reader given the values
// already found (FieldValues) opens with KDS_FIELD_KEYS_OF(its table), the numbering alone.
#define KDS_FIELD_KEY(kind, name, written) key_##name,
#define KDS_FIELD_NAME(kind, name, written) #name,
#define KDS_FIELD_READS_TEXT(kind, name, written) KDS_READS_TEXT_##kind,
#define KDS_READS_TEXT_Text true
#define KDS_READS_TEXT_Real false
#define KDS_READS_TEXT_RealOpt false
#define KDS_READS_TEXT_StrictInt false
#define KDS_READS_TEXT_MinutesOpt false
#define KDS_READS_TEXT_Minutes0 false
#define KDS_READS_TEXT_IntOpt false
#define KDS_READS_TEXT_PackNum false
#define KDS_READS_TEXT_AddList false
// The keys of a record's field table, numbered, with its text fields marked.
#define KDS_FIELD_KEYS_TABLE(TABLE)                                                                                    \
    {TABLE(KDS_FIELD_NAME)},                                                                                           \
    {                                                                                                                  \
        TABLE(KDS_FIELD_READS_TEXT)                                                                                    \
    }
#define KDS_FIELD_KEYS_OF(TABLE) enum : int { TABLE(KDS_FIELD_KEY) };
#define KDS_READ_FIELDS_OF(TABLE)                                                                                      \
    KDS_FIELD_KEYS_OF(TABLE)                                                                                           \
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

// Gives a record's texts their own copies (TextCopies); the kinds that hold no text have none to give.
#define KDS_OWN_FIELD(kind, name, written) KDS_OWN_##kind(name)
#define KDS_OWN_Text(name) texts.own(key_##name, name);
#define KDS_OWN_Real(name)
#define KDS_OWN_RealOpt(name)
#define KDS_OWN_StrictInt(name)
#define KDS_OWN_MinutesOpt(name)
#define KDS_OWN_Minutes0(name)
#define KDS_OWN_IntOpt(name)
#define KDS_OWN_PackNum(name)

#define KDS_READ_FIELD(kind, name, written) KDS_READ_##kind(name)
#define KDS_READ_Text(name) d.name = fields.text(key_##name);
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
