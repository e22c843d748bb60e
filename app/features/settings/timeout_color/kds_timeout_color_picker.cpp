/*
 * Lets the user pick a timeout colour in a dialog and reports the pick by signal. openSheet starts
 * pick, which opens a sheet controller on the current value, waits for the dialog's answer and
 * then reads the sheet's selection. The control's own value stays as it was until the owner calls
 * setValue.
 */
#include "features/settings/timeout_color/kds_timeout_color_picker.h"

#include "core/router/screen_tools.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

KdsTimeoutColorSheetController::KdsTimeoutColorSheetController(qint64 value, qint64 defaultValue)
    : m_selection(value)
    , m_default(defaultValue)
{ }

QUrl KdsTimeoutColorSheetController::component()
{
    return qmlModuleSource(u"features/settings/timeout_color/KdsTimeoutColorSheet.qml"_s);
}

std::optional<int> KdsTimeoutColorSheetController::markedIndex() const
{
    for (int i = 0; i < int(RowPalette::timeoutSwatches.size()); ++i) {
        if (RowPalette::timeoutSwatches[i] == m_selection)
            return i;
    }
    return std::nullopt;
}

QVariantList KdsTimeoutColorSheetController::swatches() const
{
    // When nothing is marked, the empty optional compares unequal to every i, so all swatches come
    // out unmarked.
    const std::optional<int> marked = markedIndex();
    QVariantList list;
    for (int i = 0; i < int(RowPalette::timeoutSwatches.size()); ++i)
        list.append(QVariantMap{{u"color"_s, argbColor(RowPalette::timeoutSwatches[i])}, {u"marked"_s, marked == i}});
    return list;
}

void KdsTimeoutColorSheetController::choose(int index)
{
    if (index < 0 || index >= int(RowPalette::timeoutSwatches.size()))
        return;
    pick(RowPalette::timeoutSwatches[index]);
}

void KdsTimeoutColorSheetController::restoreDefault()
{
    // The default need not be one of the swatches; the selection then has no marked index.
    pick(m_default);
}

void KdsTimeoutColorSheetController::pick(qint64 argb)
{
    // The selection must be set before the close request, because the opener reads it from the
    // sheet once the dialog has closed; the 0 does not carry the colour.
    m_selection = argb;
    Q_EMIT selectionChanged();
    Q_EMIT closeRequested(0);
}

KdsTimeoutColorPickerController::KdsTimeoutColorPickerController(DialogService &dialogs, qint64 value,
                                                                 qint64 defaultValue, merrow::ErrorSink errors,
                                                                 QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_value(value)
    , m_default(defaultValue)
    , m_errors(std::move(errors))
{ }

void KdsTimeoutColorPickerController::setValue(qint64 value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

void KdsTimeoutColorPickerController::openSheet()
{
    merrow::runDetached(pick(), m_errors);
}

merrow::Task<void> KdsTimeoutColorPickerController::pick()
{
    // The control can be destroyed while the sheet is open, so self is tested after the wait,
    // before the signal is emitted on this.
    QPointer self(this);
    auto sheet = makeDialogController<KdsTimeoutColorSheetController>(m_value, m_default);
    DialogOptions options;
    options.kind = u"超时颜色选择弹窗"_s;
    options.component = KdsTimeoutColorSheetController::component();
    options.controller = sheet;
    const std::optional<int> answer = co_await m_dialogs.open(std::move(options));
    if (!self || !answer)
        co_return;
    Q_EMIT colorChosen(sheet->selection());
}

} // namespace kds
