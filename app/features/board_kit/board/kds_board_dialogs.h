#pragma once

#include "core/ui/dialog_service.h"
#include "records/sales_detail.h"

#include <QStringList>
#include <QVariantList>

namespace kds {

class KdsLocalizations;

// The quantity dialog of a send-out or a take-into-making: a stepper between 1 and the line's maximum that
// keeps the fraction of the maximum, showing the very value it will send.
class KDS_APP_EXPORT KdsQuantityDialogController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the board")
    Q_PROPERTY(QString itemName READ itemName CONSTANT)
    Q_PROPERTY(QString valueText READ valueText NOTIFY valueChanged)
    Q_PROPERTY(QString maxText READ maxText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

public:
    // exactMax: the maximum is written as the very value allowed (2.5), else cut to a whole number.
    KdsQuantityDialogController(const KdsLocalizations &texts, const SalesDetail &line, double maximum,
                                bool exactMax = false);

    QString itemName() const { return m_itemName; }
    double value() const { return m_value; }
    QString valueText() const;
    QString maxText() const { return m_maxText; }
    QString cancelText() const { return m_cancel; }
    QString confirmText() const { return m_confirm; }

    Q_INVOKABLE void decrease();
    Q_INVOKABLE void increase();
    Q_INVOKABLE void cancel();
    // Closes with the answer 1 unless the value is 0 or less.
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void valueChanged();

private:
    QString m_itemName;
    QString m_maxText;
    QString m_cancel;
    QString m_confirm;
    double m_max = 0;
    double m_value = 0;
};

// The return dialog: a quantity (per-line mode), one of nine stored reasons or a free text for "其他",
// and the local checks of the quantity.
class KDS_APP_EXPORT KdsRetreatDialogController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the board")
    Q_PROPERTY(QString itemName READ itemName CONSTANT)
    Q_PROPERTY(bool showQuantity READ showQuantity CONSTANT)
    Q_PROPERTY(QString availableText READ availableText CONSTANT)
    Q_PROPERTY(QString valueText READ valueText NOTIFY changed)
    // [{reason, label, chosen}]
    Q_PROPERTY(QVariantList reasons READ reasons NOTIFY changed)
    Q_PROPERTY(bool otherChosen READ otherChosen NOTIFY changed)
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)

public:
    // batch: the dishes a whole-order or whole-table return covers, all named in the dialog.
    KdsRetreatDialogController(const KdsLocalizations &texts, DialogService &dialogs, const SalesDetail &line,
                               bool showQuantity, const QList<SalesDetail> &batch = {});

    // The dish, or every dish of a batch joined with "、".
    QString itemName() const;
    bool showQuantity() const { return m_showQuantity; }
    QString availableText() const;
    double returnable() const;
    double quantity() const { return m_value; }
    QString valueText() const;
    QVariantList reasons() const;
    bool otherChosen() const;
    QString freeText() const { return m_freeText; }
    // The reason handed to the caller: the chip's stored text, the typed text for "其他", "" for none.
    QString reason() const { return m_reason; }
    // title, available (by argument in QML), quantity, reason, hint, cancel, confirm.
    QStringList labels() const { return m_labels; }

    Q_INVOKABLE void decrease();
    Q_INVOKABLE void increase();
    Q_INVOKABLE void toggleReason(const QString &reason);
    Q_INVOKABLE void setFreeText(const QString &text);
    Q_INVOKABLE void cancel();
    // Checks the quantity (per-line mode) and closes with the answer 1; a refused attempt stays open with
    // its notice.
    Q_INVOKABLE void confirm();

Q_SIGNALS:
    void changed();

private:
    const KdsLocalizations &m_texts;
    DialogService &m_dialogs;
    SalesDetail m_line;
    QStringList m_batchNames;
    bool m_showQuantity = true;
    double m_value = 1;
    QString m_reason;
    QString m_freeText;
    bool m_otherActive = false;
    QStringList m_labels;
};

} // namespace kds
