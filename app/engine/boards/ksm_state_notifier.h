#pragma once

#include "core/app_export.h"
#include "records/sales_detail.h"

#include <QObject>

namespace kds {

// The dish monitor's rows, prepared by the order engine (remaining quantity, minutes, level, output
// device, unit, rush count), longest wait first.
struct KDS_APP_EXPORT KsmState
{
    QList<SalesDetail> kdhList;
    bool operator==(const KsmState &) const = default;
};

class KDS_APP_EXPORT KsmStateNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const KsmState &state() const { return m_state; }
    const KsmState &updateKdhList(QList<SalesDetail> rows);
    const KsmState &reset();

Q_SIGNALS:
    void changed();

private:
    KsmState m_state;
};

} // namespace kds
