/*
 * Holds the state behind the quantity dialog and the return dialog. The QML side reads the
 * properties and calls the invokable methods; a change emits a signal so that the bound texts are
 * read again. Cancel closes with -1 and an accepted confirm with 1, and the opener then reads the
 * quantity or reason from the controller. Cancelling resets nothing, so the opener must look at
 * the answer first.
 */
#include "features/board_kit/board/kds_board_dialogs.h"

#include "core/l10n/kds_localizations.h"
#include "core/log/log.h"
#include "engine/orders/kds_line_texts.h"
#include "merrow/utils/format_quantity.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Has to match the entry in kdsRetreatReasons() exactly. The comparison is by text, and a mismatch
// would make that chip an ordinary reason without free text.
const QString kOtherReason = u"其他"_s;

bool dialogIsWeighed(const SalesDetail &line)
{
    return line.measureFlag && *line.measureFlag == u"Z"_s;
}

} // namespace

// Starts at the maximum, so confirming at once takes everything. For 2.5 the text says 2.5 with
// exactMax and 2 without; the value starts at 2.5 in both cases.
KdsQuantityDialogController::KdsQuantityDialogController(const KdsLocalizations &texts, const SalesDetail &line,
                                                         double maximum, bool exactMax)
    : m_itemName(line.itemName.value_or(QString()))
    , m_maxText(exactMax ? texts.format(tk::kds_max_value, merrow::formatQuantity(maximum))
                         : texts.format(tk::kds_max_value, qint64(maximum)))
    , m_cancel(texts.text(tk::cancel))
    , m_confirm(texts.text(tk::confirm))
    , m_max(maximum)
    , m_value(maximum)
{ }

QString KdsQuantityDialogController::valueText() const
{
    // The value it will send, fraction included.
    return merrow::formatQuantity(m_value);
}

void KdsQuantityDialogController::decrease()
{
    // The test is on more than 1, so the value never reaches 0. From 3 it goes 2, 1 and stops;
    // from 2.5 it goes 1.5, 0.5 and stops.
    if (m_value > 1) {
        m_value -= 1;
        Q_EMIT valueChanged();
    }
}

void KdsQuantityDialogController::increase()
{
    if (m_value < m_max) {
        m_value = std::min(m_value + 1, m_max);
        Q_EMIT valueChanged();
    }
}

void KdsQuantityDialogController::cancel()
{
    Q_EMIT closeRequested(-1);
}

void KdsQuantityDialogController::confirm()
{
    // With a maximum of 0 the value is 0 too, and the button does nothing: the dialog stays open
    // until it is cancelled.
    if (m_value > 0)
        Q_EMIT closeRequested(1);
}

// texts and dialogs are kept as references and must outlive the dialog; the line is copied, so the
// limits stay those of the moment it opened.
KdsRetreatDialogController::KdsRetreatDialogController(const KdsLocalizations &texts, DialogService &dialogs,
                                                       const SalesDetail &line, bool showQuantity,
                                                       const QList<SalesDetail> &batch)
    : m_texts(texts)
    , m_dialogs(dialogs)
    , m_line(line)
    , m_showQuantity(showQuantity)
    , m_labels{texts.text(tk::retreat_title),       texts.text(tk::retreat_quantity), texts.text(tk::retreat_reason),
               texts.text(tk::retreat_reason_hint), texts.text(tk::cancel),           texts.text(tk::retreat_confirm)}
{
    // A weighed line may be partly returned: it starts at what is returnable when that is below 1.
    if (dialogIsWeighed(line) && returnable() > 0 && returnable() < 1)
        m_value = returnable();
    // A dish without a name gets a placeholder, so the list still shows every dish of the batch.
    for (const SalesDetail &l : batch)
        m_batchNames.append(l.itemName.value_or(u"(未命名)"_s));
    Log::info(u"[KDS] 退菜弹窗打开 - "_s + kdsSubjectOf(m_line));
}

QString KdsRetreatDialogController::itemName() const
{
    // A batch returns every dish listed, so the cook confirms knowing all of them, not only the first.
    if (!m_batchNames.isEmpty())
        return m_batchNames.join(u"、"_s);
    return m_line.itemName.value_or(QString());
}

double KdsRetreatDialogController::returnable() const
{
    // What was ordered less what was returned, sent out or is in making: 5 - 1 - 2 - 1 leaves 1.
    // NaN is tested separately because it is not below 0 and would pass as a quantity.
    const double r = m_line.salesQty - m_line.returnQty - m_line.crossoutNum - m_line.productionNum;
    return std::isnan(r) || r < 0 ? 0 : r;
}

QString KdsRetreatDialogController::availableText() const
{
    const double r = returnable();
    return m_texts.format(tk::retreat_available,
                          dialogIsWeighed(m_line) ? merrow::formatQuantity(r) : QString::number(qint64(r)));
}

QString KdsRetreatDialogController::valueText() const
{
    return dialogIsWeighed(m_line) ? merrow::formatQuantity(m_value) : QString::number(qint64(m_value));
}

QVariantList KdsRetreatDialogController::reasons() const
{
    QVariantList out;
    const bool other = otherChosen();
    for (const QString &r : kdsRetreatReasons()) {
        // At most one chip is chosen. While free text is active m_reason holds the typed words, so
        // the flag decides, and typing the text of another reason does not light that chip.
        const bool chosen = r == kOtherReason ? other : (!other && r == m_reason);
        out.append(
            QVariantMap{{u"reason"_s, r}, {u"label"_s, kdsRetreatReasonLabel(m_texts, r)}, {u"chosen"_s, chosen}});
    }
    return out;
}

bool KdsRetreatDialogController::otherChosen() const
{
    // The typed text stands for "其他", which stays chosen while the cook types.
    return m_otherActive;
}

void KdsRetreatDialogController::decrease()
{
    if (m_value > 1) {
        m_value -= 1;
        Q_EMIT changed();
    }
}

void KdsRetreatDialogController::increase()
{
    const double max = returnable();
    if (m_value < max) {
        // A weighed line stops at the exact limit: with 1.3 returnable, 1 goes to 1.3 and not to
        // 2.
        m_value = dialogIsWeighed(m_line) ? std::min(m_value + 1, max) : m_value + 1;
        Q_EMIT changed();
    }
}

void KdsRetreatDialogController::toggleReason(const QString &reason)
{
    // Must be worked out before the flag is cleared on the next line, or a second tap on the
    // free-text chip would choose it again.
    const bool wasChosen = reason == kOtherReason ? otherChosen() : (!otherChosen() && m_reason == reason);
    m_otherActive = false;
    // A tap on the chosen chip takes the choice back and leaves the reason empty.
    if (wasChosen) {
        m_reason.clear();
    } else {
        m_reason = reason;
        m_freeText = reason == kOtherReason ? QString() : reason;
        m_otherActive = reason == kOtherReason;
    }
    Q_EMIT changed();
}

void KdsRetreatDialogController::setFreeText(const QString &text)
{
    // Text counts only while the free-text chip is chosen. Skipping an equal text avoids a
    // needless signal when the field hands back the value it was just given.
    if (!otherChosen() || text == m_freeText)
        return;
    m_freeText = text;
    // Nothing typed yet (or all erased) still reads as "其他".
    m_reason = text.isEmpty() ? kOtherReason : text;
    Q_EMIT changed();
}

void KdsRetreatDialogController::cancel()
{
    Log::info(u"[KDS] 退菜弹窗取消 - "_s + kdsSubjectOf(m_line));
    Q_EMIT closeRequested(-1);
}

void KdsRetreatDialogController::confirm()
{
    // A batch has no quantity to check and closes directly. No reason is demanded in either mode.
    if (m_showQuantity) {
        std::optional<QString> localReason;
        QString notice;
        // Zero or less is tested first, so each refusal has one cause. With 0 returnable and the
        // default of 1, the second test refuses.
        if (m_value <= 0) {
            localReason = u"数量非法"_s;
            notice = m_texts.text(tk::retreat_invalid_quantity);
        } else if (m_value > returnable()) {
            localReason = u"数量超过可退上限"_s;
            notice = m_texts.text(tk::retreat_exceed_quantity);
        }
        if (localReason) {
            Json data = Json::object();
            data["stage"] = "local";
            data["reason"] = localReason->toStdString();
            data["本次数量"] = m_value;
            data["可退上限"] = returnable();
            Log::warning(u"[KDS-操作失败] 退菜被本地拦截(弹窗) - "_s + kdsSubjectOf(m_line), data);
            m_dialogs.showNotice(Notice{notice});
            // Returns without closeRequested, so the cook can correct the quantity.
            return;
        }
    }
    const QString qty = m_showQuantity ? u" x"_s + valueText() : u"(整批)"_s;
    Log::info(u"[KDS] 退菜弹窗确认 - "_s + kdsSubjectOf(m_line) + qty);
    Q_EMIT closeRequested(1);
}

} // namespace kds
