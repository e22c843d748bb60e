#pragma once

#include "core/ui/form_model.h"
#include "records/field_table.h"
#include "records/map_read.h"

#include <QVariant>

namespace kds {

class KdsLocalizations;

// The map value a form's edit stands for, or why the form refuses it (the text to show under the field).
// Neither (no value, no error) when the edit changes nothing, as a choice outside the options.
struct KDS_APP_EXPORT FieldInput
{
    std::optional<Json> value;
    QString error;
};

// The form row of a field from the value its map writer gives (`stored`) and its form description.
KDS_APP_EXPORT FormRow fieldFormRow(const char *key, const FieldForm &form, const Json &stored,
                                    const KdsLocalizations &texts);
// The map value of an edit: typed numbers parsed and held to or checked against the range, required texts
// checked; `nullable` lets an empty number box stand for null. Errors come from the texts catalogue (the
// field's own text where it gives one).
KDS_APP_EXPORT FieldInput fieldInput(const FieldForm &form, const QVariant &edited, bool nullable,
                                     const KdsLocalizations &texts);
// What a form says when the field's reader refuses a value the form let through.
KDS_APP_EXPORT QString fieldRefusedText(const KdsLocalizations &texts);

// The record's side of a form: turns chosen fields of a record into form rows, and an edit of a row back into
// a record through the field's own reader, so a form stores exactly what the map reader would accept.
//   const RecordForm<TvCallSettings> form(TvCallSettings::fields());
//   m_model.update(form.rows(record, {u"layout"_s, u"showCalledList"_s}, texts));
//   const FieldEdit<TvCallSettings> edit = form.apply(record, key, value, texts);
template <typename R> struct FieldEdit
{
    std::optional<R> record; // the record with the new value, when it was accepted
    QString error;
};

template <typename R, typename Context = FieldReadContext> class RecordForm
{
public:
    explicit RecordForm(const FieldTable<R, Context> &table)
        : m_table(table)
    { }

    // The row of a field the table describes for forms; a plain custom row for any other key.
    FormRow row(const R &record, const QString &key, const KdsLocalizations &texts) const
    {
        const FieldDef<R, Context> *f = findField(m_table, key);
        if (!f || !f->form)
            return FormRow::fixed(key, FormKind::custom);
        return fieldFormRow(f->key, *f->form, stored(*f, record), texts);
    }
    QList<FormRow> rows(const R &record, const QStringList &keys, const KdsLocalizations &texts) const
    {
        QList<FormRow> list;
        for (const QString &key : keys)
            list.append(row(record, key, texts));
        return list;
    }

    FieldEdit<R> apply(const R &record, const QString &key, const QVariant &edited, const KdsLocalizations &texts,
                       Context context = {}) const
    {
        const FieldDef<R, Context> *f = findField(m_table, key);
        if (!f || !f->form)
            return {};
        const bool nullable = stored(*f, recordDefaults<R>()).is_null();
        FieldInput input = fieldInput(*f->form, edited, nullable, texts);
        if (!input.value)
            return {std::nullopt, input.error};
        Json map = Json::object();
        map[f->key] = std::move(*input.value);
        QStringList bad;
        context.badKeys = &bad;
        R next = record;
        try {
            f->read(next, map, f->key, context);
        } catch (const TypeError &) {
            bad.append(key);
        } catch (const RangeError &) {
            bad.append(key);
        }
        if (!bad.isEmpty())
            return {std::nullopt, fieldRefusedText(texts)};
        return {std::move(next), QString()};
    }

private:
    static Json stored(const FieldDef<R, Context> &f, const R &record)
    {
        Json map = Json::object();
        f.write(record, map, f.key);
        const Json *v = merrow::jsonFind(map, f.key);
        return v ? *v : Json(nullptr);
    }
    const FieldTable<R, Context> &m_table;
};

} // namespace kds
