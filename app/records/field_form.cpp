/*
 * Translates between a record's stored map values and what a form shows and sends back.
 * fieldFormRow turns a stored value into a row with a typed value and, for some kinds, a display
 * text; fieldInput goes the other way and yields a map value, an error text, or neither. Both
 * switch on the form kind, so a kind's two cases have to agree on the type exchanged, such as an
 * option index for a choice. RecordForm calls them around the field's own writer and reader.
 */
#include "records/field_form.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"

#include <QColor>
#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

QString FieldText::resolve(const KdsLocalizations &texts) const
{
    // A catalogue key wins over a fixed text. A default FieldText has key -1 and no fixed text, so
    // it resolves to an empty string.
    return key >= 0 ? texts.text(TextKey{key}) : fixed;
}

namespace {

QString numberText(double v)
{
    // The 'f' format avoids exponents, and the shortest precision gives just the digits needed to
    // read the same double back: 72.5 gives "72.5" and 100 gives "100".
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// A real cut (not rounded) to the decimals a form shows: 72.5 with none shows 72.
QString realText(double v, int decimals)
{
    if (decimals < 0)
        return numberText(v);
    // With one decimal, 72.58 becomes 725.8, is cut to 725 and shows as "72.5". The cut goes
    // toward zero, so -72.58 shows as "-72.5".
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::trunc(v * scale) / scale, 'f', decimals);
}

QVariant variantOfJson(const Json &v)
{
    if (v.is_boolean())
        return v.get<bool>();
    // Integers are tested before numbers in general, since is_number is also true for them and
    // would turn them into doubles. Null, arrays and objects end as an invalid QVariant.
    if (v.is_number_integer())
        return QVariant::fromValue(saturatedInteger(v));
    if (v.is_number())
        return v.get<double>();
    if (v.is_string())
        return merrow::qs(v.get<std::string>());
    return {};
}

// Called only once a limit has been broken, so at least one limit is set. The last return depends
// on this when it reads max without a test.
QString rangeError(const FieldRange &range, const KdsLocalizations &texts)
{
    if (!range.error.isEmpty())
        return range.error.resolve(texts);
    if (range.min && range.max)
        return texts.format(tk::form_error_range, numberText(*range.min), numberText(*range.max));
    if (range.min)
        return texts.format(tk::form_error_min, numberText(*range.min));
    return texts.format(tk::form_error_max, numberText(*range.max));
}

// The number held to or checked against the range; nothing (with the error) when it is refused.
std::optional<double> ranged(double v, const FieldRange &range, const KdsLocalizations &texts, QString &error)
{
    // Limits are inclusive and a missing one never refuses. For 1 to 10, the value 10 passes; 11
    // becomes 10 when the range is held and otherwise gives an error.
    const bool low = range.min && v < *range.min;
    const bool high = range.max && v > *range.max;
    if (!low && !high)
        return v;
    if (range.held)
        return low ? *range.min : *range.max;
    error = rangeError(range, texts);
    return std::nullopt;
}

} // namespace

FormRow fieldFormRow(const char *key, const FieldForm &form, const Json &stored, const KdsLocalizations &texts)
{
    FormRow row;
    row.key = QString::fromLatin1(key);
    row.kind = form.kind;
    row.label = form.label.resolve(texts);
    row.hint = form.hint.resolve(texts);
    row.minimum = form.range.min;
    row.maximum = form.range.max;
    switch (form.kind) {
    case FormKind::toggle:
        // A switch accepts a boolean or a number, where any number but 0 means on. Null and texts
        // show as off.
        row.value = stored.is_boolean() ? stored.get<bool>() : stored.is_number() && stored.get<double>() != 0;
        break;
    case FormKind::integer:
    case FormKind::stepper:
        if (stored.is_number()) {
            const qint64 n = saturatedNumber(stored).value_or(0);
            row.value = n;
            row.text = form.valueText ? form.valueText(n, texts) : QString::number(n);
        }
        break;
    case FormKind::real:
        if (stored.is_number()) {
            row.value = stored.get<double>();
            row.text = realText(stored.get<double>(), form.decimals);
        }
        break;
    case FormKind::text:
    case FormKind::address:
        row.text = stored.is_null() ? QString() : merrow::jsonTextForm(stored);
        row.value = row.text;
        break;
    case FormKind::choice:
    case FormKind::segmented: {
        // Stays -1 when no option equals the stored value. The loop runs on after a match because
        // it also collects the labels; the index test keeps the first match.
        int index = -1;
        for (int i = 0; i < form.options.size(); ++i) {
            const FieldOption &option = form.options.at(i);
            row.options.append(form.optionText ? form.optionText(option.value, texts) : option.label.resolve(texts));
            if (index < 0 && form.options.at(i).value == stored)
                index = i;
        }
        row.value = index;
        break;
    }
    case FormKind::colour: {
        // The number is read as 32 bits with alpha in the top byte. For example, 4278190335 is
        // FF0000FF in hex, opaque blue, and shows as "#FF0000FF"; the zero padding keeps eight
        // digits when alpha is small.
        const QColor colour = QColor::fromRgba(QRgb(quint32(saturatedNumber(stored).value_or(0))));
        row.value = colour;
        row.text = u"#"_s + u"%1"_s.arg(colour.rgba(), 8, 16, QLatin1Char('0')).toUpper();
        break;
    }
    case FormKind::custom:
        row.value = variantOfJson(stored);
        break;
    case FormKind::caption:
    case FormKind::note:
    case FormKind::divider:
    case FormKind::action:
        break;
    }
    return row;
}

FieldInput fieldInput(const FieldForm &form, const QVariant &edited, bool nullable, const KdsLocalizations &texts)
{
    FieldInput input;
    switch (form.kind) {
    case FormKind::toggle:
        input.value = edited.toBool();
        break;
    case FormKind::choice:
    case FormKind::segmented: {
        bool ok = false;
        const int index = edited.toInt(&ok);
        // An index outside the options, including the -1 a row carries when nothing matched,
        // leaves both value and error unset, so the edit changes nothing.
        if (ok && index >= 0 && index < form.options.size())
            input.value = form.options.at(index).value;
        break;
    }
    case FormKind::colour:
        if (edited.metaType() == QMetaType::fromType<QColor>()) {
            // rgba() is unsigned, so widening it to qint64 keeps an opaque colour positive, in the
            // same form fieldFormRow reads. An invalid colour changes nothing.
            if (const QColor colour = edited.value<QColor>(); colour.isValid())
                input.value = qint64(colour.rgba());
        } else if (bool ok = false; edited.canConvert<qint64>()) {
            const qint64 argb = edited.toLongLong(&ok);
            if (ok)
                input.value = argb;
        }
        break;
    case FormKind::text:
    case FormKind::address: {
        const QString text = edited.toString();
        // Trimming serves only the blank test; the text is stored as typed. An optional field
        // skips this branch, so its accepts check must cope with an empty text.
        if (form.required && text.trimmed().isEmpty())
            input.error =
                form.requiredError.isEmpty() ? texts.text(tk::form_error_required) : form.requiredError.resolve(texts);
        else if (form.accepts && !form.accepts(text))
            input.error =
                form.acceptError.isEmpty() ? texts.text(tk::form_error_invalid) : form.acceptError.resolve(texts);
        else
            input.value = text;
        break;
    }
    case FormKind::integer:
    case FormKind::stepper:
    case FormKind::real: {
        const bool whole = form.kind != FormKind::real;
        std::optional<qint64> integer;
        std::optional<double> real;
        // Typed text and ready-made numbers are treated differently on failure: text that does not
        // parse gets an error, while another value that does not convert is ignored.
        if (edited.typeId() == QMetaType::QString) {
            const QString text = edited.toString().trimmed();
            // An emptied box means null only if the field's default is null and the form does not
            // require it. Otherwise the empty text fails to parse below and gets an error.
            if (text.isEmpty() && nullable && !form.required) {
                input.value = nullptr;
                break;
            }
            bool ok = false;
            if (whole) {
                if (const qint64 n = text.toLongLong(&ok); ok)
                    integer = n;
            } else if (const double d = text.toDouble(&ok); ok && std::isfinite(d)) {
                real = d;
            }
            if (!integer && !real) {
                input.error = text.isEmpty() && !form.requiredError.isEmpty() ? form.requiredError.resolve(texts)
                                                                              : texts.text(tk::form_error_number);
                break;
            }
        } else {
            bool ok = false;
            if (whole) {
                if (const qint64 n = edited.toLongLong(&ok); ok)
                    integer = n;
            } else if (const double d = edited.toDouble(&ok); ok && std::isfinite(d)) {
                real = d;
            }
            if (!integer && !real)
                break;
        }
        // The range is checked in double. A large integer such as 9007199254740993 rounds to
        // 9007199254740992 here, but the comparison below rounds it the same way, so the exact
        // integer is still stored.
        const std::optional<double> v = ranged(integer ? double(*integer) : *real, form.range, texts, input.error);
        if (!v)
            break;
        // An integer inside the range stays exact; one held to a limit takes the limit.
        if (whole)
            input.value = integer && *v == double(*integer) ? *integer : qint64(*v);
        else
            input.value = *v;
        break;
    }
    // No conversion exists for these kinds, so RecordForm::apply returns neither a record nor an
    // error text for them.
    case FormKind::custom:
    case FormKind::caption:
    case FormKind::note:
    case FormKind::divider:
    case FormKind::action:
        break;
    }
    return input;
}

QString fieldRefusedText(const KdsLocalizations &texts)
{
    return texts.text(tk::form_error_invalid);
}

} // namespace kds
