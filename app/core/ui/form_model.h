#pragma once

#include "core/app_export.h"
#include "core/ui/form_kind.h"
#include "core/ui/keyed_list_model.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kds {

// One row of a form, as plain data: a screen controller builds it (from a record's field table or by hand)
// and the model shows it. Nothing here knows the record the value comes from.
struct KDS_APP_EXPORT FormRow
{
    QString key;
    FormKind kind = FormKind::text;
    QString label;
    QVariant value;
    // text, integer, real: the edit box's text, which the model keeps as typed (see FormModel::update);
    // colour: the value written out.
    QString text;
    QStringList options; // choice, segmented: the labels in order
    std::optional<double> minimum;
    std::optional<double> maximum;
    // The edit box's placeholder; on rows without an edit box, a grey line under the label.
    QString hint;
    QString error; // shown under the control; empty when the value is fine
    bool enabled = true;
    bool visible = true;

    // The rows whose text the user types.
    bool typed() const
    {
        return kind == FormKind::text || kind == FormKind::address || kind == FormKind::integer
            || kind == FormKind::real;
    }

    static FormRow fixed(QString key, FormKind kind, QString label = {});

    bool operator==(const FormRow &) const = default;
};

// Whether text on a swatch of this colour is drawn light: the colour's relative luminance, as the
// toolkit's brightness estimate takes it, is dark.
KDS_APP_EXPORT bool isDarkColour(const QColor &colour);

// The rows of one form (a settings section, a printer's edit page) for FormView. The controller replaces the
// rows whenever its record changes (update) and hears the user's edits through edited(); it answers with
// setError when the adapter refused the value. Edit boxes keep what the user typed: update leaves the typed
// texts and their errors alone, reset (at start, after a restore) takes them anew from the rows.
class KDS_APP_EXPORT FormModel : public KeyedListModel<FormRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a screen controller")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    explicit FormModel(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    void update(QList<FormRow> rows);
    void reset(QList<FormRow> rows);
    // The row of a key; nullptr when the form has none.
    const FormRow *row(const QString &key) const;
    void setError(const QString &key, const QString &error);
    // Replaces what an edit box shows (a value inserted by an action of the page).
    void setText(const QString &key, const QString &text);

    // From the delegates. A typed row keeps the text and reports it as typed; a switch reports a bool, a
    // choice the option's index. Rows that are hidden, disabled or unknown report nothing.
    Q_INVOKABLE void edit(const QString &key, const QVariant &value);
    // A stepper's value plus delta, reported only when it stays within the row's limits.
    Q_INVOKABLE void step(const QString &key, int delta);
    // A tap on a row that opens something (a colour swatch).
    Q_INVOKABLE void activate(const QString &key);

Q_SIGNALS:
    void edited(const QString &key, const QVariant &value);
    void activated(const QString &key);
    void titleChanged();

private:
    const FormRow *live(const QString &key) const;
    void replaceRow(const QString &key, const std::function<void(FormRow &)> &change);

    QString m_title;
};

} // namespace kds
