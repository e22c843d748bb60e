/*
 * Holds the rows of a form and turns the user's actions on them into signals. A delegate calls
 * edit(), step() or activate(); the row is looked up, hidden or disabled rows are dropped, and the
 * result goes out through edited() or activated(). Apart from typed text, an edit does not change
 * the stored row: the new value shows only when the owner passes new rows to update() or reset().
 * All changes to rows end in setRows(), whether one row or the whole list is replaced.
 */
#include "core/ui/form_model.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

QString formKindName(FormKind kind)
{
    switch (kind) {
    case FormKind::toggle:
        return u"switch"_s;
    case FormKind::text:
        return u"text"_s;
    case FormKind::address:
        return u"address"_s;
    case FormKind::integer:
        return u"integer"_s;
    case FormKind::real:
        return u"real"_s;
    case FormKind::choice:
        return u"choice"_s;
    case FormKind::colour:
        return u"colour"_s;
    case FormKind::stepper:
        return u"stepper"_s;
    case FormKind::segmented:
        return u"segmented"_s;
    case FormKind::action:
        return u"action"_s;
    case FormKind::caption:
        return u"caption"_s;
    case FormKind::note:
        return u"note"_s;
    case FormKind::divider:
        return u"divider"_s;
    case FormKind::custom:
        return u"custom"_s;
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a kind without a name.
    return {};
}

FormRow FormRow::fixed(QString key, FormKind kind, QString label)
{
    FormRow row;
    row.key = std::move(key);
    row.kind = kind;
    row.label = std::move(label);
    return row;
}

// Each channel is made linear before weighting, and alpha plays no part. The limit corresponds to
// a luminance of about 0.337: pure red (0.2126) gives 0.2626² ≈ 0.07 and is dark, pure green
// (0.7152) gives 0.7652² ≈ 0.59 and is light.
bool isDarkColour(const QColor &colour)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

namespace {

// Both limits are inclusive and a missing one does not restrict. With value 5 and maximum 5, delta
// 1 gives 6 and is refused, while delta -1 gives 4 and passes unless the minimum is higher.
bool stepperCan(const FormRow &row, int delta)
{
    if (row.kind != FormKind::stepper)
        return false;
    const double next = double(row.value.toLongLong() + delta);
    return (!row.minimum || next >= *row.minimum) && (!row.maximum || next <= *row.maximum);
}

QList<KeyedRole<FormRow>> formRoles()
{
    return {
        keyedRole("key", &FormRow::key),
        keyedRole<FormRow>("kind", [](const FormRow &r) { return formKindName(r.kind); }),
        keyedRole("label", &FormRow::label),
        keyedRole("value", &FormRow::value),
        keyedRole("text", &FormRow::text),
        keyedRole("options", &FormRow::options),
        keyedRole("hint", &FormRow::hint),
        keyedRole("error", &FormRow::error),
        keyedRole("editable", &FormRow::enabled),
        // "visible" would hide the delegate's own property of that name.
        keyedRole("shown", &FormRow::visible),
        keyedRole<FormRow>(
            "dark",
            [](const FormRow &r) { return r.kind == FormKind::colour && isDarkColour(r.value.value<QColor>()); }),
        keyedRole<FormRow>("canDecrease", [](const FormRow &r) { return stepperCan(r, -1); }),
        keyedRole<FormRow>("canIncrease", [](const FormRow &r) { return stepperCan(r, 1); }),
    };
}

} // namespace

FormModel::FormModel(QObject *parent)
    : KeyedListModel<FormRow>(formRoles(), &FormRow::key, parent)
{ }

void FormModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void FormModel::update(QList<FormRow> next)
{
    for (FormRow &row : next) {
        // Must run before setRows(), while the model still holds the old rows. The loop variable
        // hides the method row(), hence this->.
        const FormRow *old = row.typed() ? this->row(row.key) : nullptr;
        // A key that changed its kind starts afresh, since the old text belonged to another sort
        // of edit box.
        if (old && old->kind == row.kind) {
            row.text = old->text;
            row.error = old->error;
        }
    }
    setRows(std::move(next));
}

void FormModel::reset(QList<FormRow> next)
{
    setRows(std::move(next));
}

// Returns the first row with the key. The pointer refers into the current list, so don't use it
// after a call that replaces the rows.
const FormRow *FormModel::row(const QString &key) const
{
    for (const FormRow &r : rows()) {
        if (r.key == key)
            return &r;
    }
    return nullptr;
}

const FormRow *FormModel::live(const QString &key) const
{
    const FormRow *r = row(key);
    return r && r->visible && r->enabled ? r : nullptr;
}

void FormModel::replaceRow(const QString &key, const std::function<void(FormRow &)> &change)
{
    // The change is made on a copy, so the model's own list stays untouched until setRows() takes
    // the new one. An unknown key changes nothing.
    QList<FormRow> next = rows();
    for (FormRow &r : next) {
        if (r.key == key) {
            change(r);
            setRows(std::move(next));
            return;
        }
    }
}

void FormModel::setError(const QString &key, const QString &error)
{
    const FormRow *r = row(key);
    if (r && r->error != error)
        replaceRow(key, [&error](FormRow &row) { row.error = error; });
}

void FormModel::setText(const QString &key, const QString &text)
{
    const FormRow *r = row(key);
    if (r && r->text != text)
        replaceRow(key, [&text](FormRow &row) { row.text = text; });
}

void FormModel::edit(const QString &key, const QVariant &value)
{
    const FormRow *r = live(key);
    if (!r)
        return;
    switch (r->kind) {
    case FormKind::text:
    case FormKind::address:
    case FormKind::integer:
    case FormKind::real: {
        const QString typed = value.toString();
        // The text is stored before the signal, so a handler that calls update() finds it in the
        // old row and carries it over. The row pointer is not used after this call.
        setText(key, typed);
        Q_EMIT edited(key, typed);
        return;
    }
    case FormKind::toggle:
        Q_EMIT edited(key, value.toBool());
        return;
    case FormKind::choice:
    case FormKind::segmented: {
        bool ok = false;
        const int index = value.toInt(&ok);
        // With three options, indexes 0 to 2 are reported; 3, -1 or a value that is no number is
        // dropped.
        if (ok && index >= 0 && index < r->options.size())
            Q_EMIT edited(key, index);
        return;
    }
    case FormKind::colour:
    case FormKind::stepper:
    case FormKind::custom:
        Q_EMIT edited(key, value);
        return;
    case FormKind::caption:
    case FormKind::note:
    case FormKind::divider:
    case FormKind::action:
        return;
    }
}

void FormModel::step(const QString &key, int delta)
{
    const FormRow *r = live(key);
    // Counts from the stored value: at 4 with delta 1 this reports 5, and a second step reports 5
    // again unless the rows were updated in between.
    if (r && stepperCan(*r, delta))
        Q_EMIT edited(key, r->value.toLongLong() + delta);
}

void FormModel::activate(const QString &key)
{
    if (live(key))
        Q_EMIT activated(key);
}

} // namespace kds
