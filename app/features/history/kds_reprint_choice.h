#pragma once

#include "core/app_export.h"
#include "core/ui/dialog_service.h"
#include "engine/state/kds_print_type.h"

#include <QVariantList>

namespace kds {

class KdsLocalizations;

// The purposes a served dish is reprinted for: a check row for the label and one for the production ticket,
// ticked in the order chosen. Purposes without a row (remembered receipt or kitchen) stay in the choice.
class KDS_APP_EXPORT KdsReprintChoiceController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the history screen")
    // [{label, ticked}]: label, then production.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    KdsReprintChoiceController(const KdsLocalizations &texts, QList<KdsPrintType> start);

    QVariantList rows() const;
    const QList<KdsPrintType> &choice() const { return m_choice; }

    // Ticks a row (its purpose goes to the end of the choice) or unticks it.
    Q_INVOKABLE void toggle(int row);

Q_SIGNALS:
    void changed();

private:
    QList<KdsPrintType> m_choice;
    QStringList m_labels;
};

} // namespace kds
