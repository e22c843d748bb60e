#pragma once

#include "core/theme/row_palette.h"
#include "core/ui/dialog_service.h"
#include "merrow/core/awaitables.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <optional>

namespace kds {

// The sheet of the ten swatches: its own selection, starting at the current value; a swatch or "恢复默认"
// sets it and closes the sheet.
class KDS_APP_EXPORT KdsTimeoutColorSheetController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the colour picker")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString restoreText READ restoreText CONSTANT)
    // [{color, marked}] in swatch order.
    Q_PROPERTY(QVariantList swatches READ swatches NOTIFY selectionChanged)

public:
    KdsTimeoutColorSheetController(qint64 value, qint64 defaultValue);

    static QUrl component();
    static QString title() { return QStringLiteral("选择超时颜色"); }
    static QString restoreText() { return QStringLiteral("恢复默认"); }
    QVariantList swatches() const;
    qint64 selection() const { return m_selection; }
    // The swatch marked as chosen, nothing when the selection is none of the ten.
    std::optional<int> markedIndex() const;

    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void restoreDefault();

Q_SIGNALS:
    void selectionChanged();

private:
    void pick(qint64 argb);

    qint64 m_selection;
    qint64 m_default;
};

// The control of one timeout colour setting: a small swatch of the current value that opens the sheet.
// It stores nothing: the owner gives the value and the default, saves what colorChosen reports and sets the
// new value.
class KDS_APP_EXPORT KdsTimeoutColorPickerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")
    Q_PROPERTY(QColor color READ color NOTIFY valueChanged)

public:
    KdsTimeoutColorPickerController(DialogService &dialogs, qint64 value, qint64 defaultValue, merrow::ErrorSink errors,
                                    QObject *parent = nullptr);

    qint64 value() const { return m_value; }
    qint64 defaultValue() const { return m_default; }
    void setValue(qint64 value);
    QColor color() const { return argbColor(m_value); }

    // Opens the sheet "超时颜色选择弹窗"; a dismissed sheet reports nothing.
    Q_INVOKABLE void openSheet();
    [[nodiscard]] merrow::Task<void> pick();

Q_SIGNALS:
    void valueChanged();
    // A swatch or the default was chosen (also when it equals the current value).
    void colorChosen(qint64 argb);

private:
    DialogService &m_dialogs;
    qint64 m_value;
    qint64 m_default;
    merrow::ErrorSink m_errors;
};

} // namespace kds
