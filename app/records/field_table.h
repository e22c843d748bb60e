#pragma once

// One field table per record: each row names a member, its map key, the codec that reads and writes it
// (with the record's own leniency rules), whether the map writer emits it, and, for fields a screen
// shows, how a form edits it (kind, label, hint, options or range). The table drives the record's map
// reader, map writer and equality, and the form adapter (records/field_form.h) builds form rows from it.
//
//   const FieldTable<Printer> &Printer::fields()
//   {
//       static const FieldTable<Printer> table = {
//           fieldRow<&Printer::name, codec::LenientTextOr>("name", textForm(tk::field_printer_name).requiring()),
//           fieldRow<&Printer::port, codec::StrictTruncated>("port", integerForm(tk::field_port)),
//       };
//       return table;
//   }

#include "core/app_export.h"
#include "core/l10n/text_key.h"
#include "core/ui/form_kind.h"
#include "merrow/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kds {

class KdsLocalizations;

// A text a form shows: a key of the texts catalogue, or a fixed text that reads the same in every locale
// (the settings pages' own Chinese words).
struct KDS_APP_EXPORT FieldText
{
    int key = -1;
    QString fixed;

    FieldText() = default;
    FieldText(TextKey textKey)
        : key(textKey.index)
    { }
    FieldText(QString text)
        : fixed(std::move(text))
    { }
    FieldText(const char16_t *text)
        : fixed(QString::fromUtf16(text))
    { }
    bool isEmpty() const { return key < 0 && fixed.isEmpty(); }
    QString resolve(const KdsLocalizations &texts) const;
    bool operator==(const FieldText &) const = default;
};

// The numbers a form accepts. A held range silently brings a value outside it to the nearest limit; any
// other range refuses it with `error` (or the catalogue's general range text).
struct KDS_APP_EXPORT FieldRange
{
    std::optional<double> min;
    std::optional<double> max;
    bool held = false;
    FieldText error;

    static FieldRange between(double min, double max, FieldText error = {})
    {
        return {min, max, false, std::move(error)};
    }
    static FieldRange atLeast(double min, FieldText error = {}) { return {min, std::nullopt, false, std::move(error)}; }
    static FieldRange heldBetween(double min, double max) { return {min, max, true, {}}; }
    static FieldRange heldAtLeast(double min) { return {min, std::nullopt, true, {}}; }
    bool operator==(const FieldRange &) const = default;
};

// One option of a choice: the value the map holds for it and its label.
struct KDS_APP_EXPORT FieldOption
{
    Json value;
    FieldText label;
    bool operator==(const FieldOption &) const = default;
};

// How a form edits a field.
struct KDS_APP_EXPORT FieldForm
{
    FormKind kind = FormKind::text;
    FieldText label;
    FieldText hint;
    FieldRange range;
    QList<FieldOption> options;
    // real: the edit box shows the value cut to this many decimals (0: the whole part); -1 the shortest form.
    int decimals = -1;
    // text: an empty (or blank) text is refused with `requiredError` (or the catalogue's general text).
    bool required = false;
    FieldText requiredError;
    // text: a text this check refuses is refused with `acceptError` (or the catalogue's general text).
    bool (*accepts)(const QString &text) = nullptr;
    FieldText acceptError;
    // choice, segmented: the options' labels made from their values (a mode's name with its code), in place of
    // each option's own label.
    QString (*optionText)(const Json &value, const KdsLocalizations &texts) = nullptr;
    // stepper: the text shown between its buttons ("3 次"); the plain number without.
    QString (*valueText)(qint64 value, const KdsLocalizations &texts) = nullptr;

    FieldForm requiring(FieldText error = {}) const
    {
        FieldForm f = *this;
        f.required = true;
        f.requiredError = std::move(error);
        return f;
    }
    FieldForm withHint(FieldText text) const
    {
        FieldForm f = *this;
        f.hint = std::move(text);
        return f;
    }
    FieldForm accepting(bool (*check)(const QString &), FieldText error = {}) const
    {
        FieldForm f = *this;
        f.accepts = check;
        f.acceptError = std::move(error);
        return f;
    }
    FieldForm withOptionText(QString (*text)(const Json &, const KdsLocalizations &)) const
    {
        FieldForm f = *this;
        f.optionText = text;
        return f;
    }
    FieldForm withValueText(QString (*text)(qint64, const KdsLocalizations &)) const
    {
        FieldForm f = *this;
        f.valueText = text;
        return f;
    }
};

inline FieldForm fieldForm(FormKind kind, FieldText label, FieldRange range = {})
{
    FieldForm f;
    f.kind = kind;
    f.label = std::move(label);
    f.range = std::move(range);
    return f;
}
inline FieldForm switchForm(FieldText label)
{
    return fieldForm(FormKind::toggle, std::move(label));
}
inline FieldForm textForm(FieldText label)
{
    return fieldForm(FormKind::text, std::move(label));
}
// A text typed on the address keypad: a device on the LAN by its address.
inline FieldForm addressForm(FieldText label)
{
    return fieldForm(FormKind::address, std::move(label));
}
inline FieldForm integerForm(FieldText label, FieldRange range = {})
{
    return fieldForm(FormKind::integer, std::move(label), std::move(range));
}
inline FieldForm realForm(FieldText label, FieldRange range = {}, int decimals = -1)
{
    FieldForm f = fieldForm(FormKind::real, std::move(label), std::move(range));
    f.decimals = decimals;
    return f;
}
inline FieldForm choiceForm(FieldText label, QList<FieldOption> options)
{
    FieldForm f = fieldForm(FormKind::choice, std::move(label));
    f.options = std::move(options);
    return f;
}
// A choice drawn as one button per option.
inline FieldForm segmentedForm(FieldText label, QList<FieldOption> options)
{
    FieldForm f = fieldForm(FormKind::segmented, std::move(label));
    f.options = std::move(options);
    return f;
}
inline FieldForm colourForm(FieldText label)
{
    return fieldForm(FormKind::colour, std::move(label));
}
inline FieldForm stepperForm(FieldText label, qint64 min, qint64 max)
{
    return fieldForm(FormKind::stepper, std::move(label), FieldRange::between(double(min), double(max)));
}
// Shown by the page's own component; the table still gives its label and hint.
inline FieldForm customForm(FieldText label, FieldText hint = {})
{
    return fieldForm(FormKind::custom, std::move(label)).withHint(std::move(hint));
}

// What a reader has beside the map. Readers that fall back instead of failing note the key here.
struct KDS_APP_EXPORT FieldReadContext
{
    QStringList *badKeys = nullptr;
    void bad(const char *key) const
    {
        if (badKeys)
            badKeys->append(QString::fromLatin1(key));
    }
};

// The record with every member at its initial value: what a field reads when its key is absent.
template <typename R> const R &recordDefaults()
{
    static const R defaults{};
    return defaults;
}

// One row of a record's table. A codec is a type with
//   static T read(const Json &map, const char *key, const T &fallback, const Context &context);
//   static void write(Json &map, const char *key, const T &value);
template <typename R, typename Context = FieldReadContext> struct FieldDef
{
    const char *key;
    bool written = true;
    std::optional<FieldForm> form;
    void (*read)(R &record, const Json &map, const char *key, const Context &context);
    void (*write)(const R &record, Json &map, const char *key);
    bool (*equal)(const R &a, const R &b);
};

template <typename R, typename Context = FieldReadContext> using FieldTable = QList<FieldDef<R, Context>>;

template <typename M> struct FieldMember;
template <typename R, typename T> struct FieldMember<T R::*>
{
    using Record = R;
    using Type = T;
};

// The row of one member: fieldRow<&TvCallSettings::layout, TvCode>("layout", choiceForm(...)).
template <auto Member, typename Codec, typename Context = FieldReadContext>
FieldDef<typename FieldMember<decltype(Member)>::Record, Context>
fieldRow(const char *key, std::optional<FieldForm> form = std::nullopt, bool written = true)
{
    using R = typename FieldMember<decltype(Member)>::Record;
    return {key,
            written,
            std::move(form),
            [](R &r, const Json &map, const char *k, const Context &context) {
                r.*Member = Codec::read(map, k, recordDefaults<R>().*Member, context);
            },
            [](const R &r, Json &map, const char *k) { Codec::write(map, k, r.*Member); },
            [](const R &a, const R &b) { return a.*Member == b.*Member; }};
}

// Reads every field of the table from the map into the record, in table order.
template <typename R, typename Context>
void readFields(R &record, const Json &map, const FieldTable<R, Context> &table, const Context &context = {})
{
    for (const FieldDef<R, Context> &f : table)
        f.read(record, map, f.key, context);
}

// Writes the written fields in table order.
template <typename R, typename Context>
void writeFields(const R &record, Json &map, const FieldTable<R, Context> &table)
{
    for (const FieldDef<R, Context> &f : table) {
        if (f.written)
            f.write(record, map, f.key);
    }
}

template <typename R, typename Context> bool fieldsEqual(const R &a, const R &b, const FieldTable<R, Context> &table)
{
    for (const FieldDef<R, Context> &f : table) {
        if (!f.equal(a, b))
            return false;
    }
    return true;
}

template <typename R, typename Context>
const FieldDef<R, Context> *findField(const FieldTable<R, Context> &table, QStringView key)
{
    for (const FieldDef<R, Context> &f : table) {
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

} // namespace kds
