#pragma once

#include "core/app_export.h"
#include "engine/state/kds_board_records.h"
#include "records/queue_models.h"
#include "records/salesh.h"

#include <QObject>

namespace kds {

// What the pickup board and the queue-calling board show.
struct KDS_APP_EXPORT KqdState
{
    QList<Salesh> kqdSalesh; // the pickup board's open orders as last loaded or pushed
    QList<Salesh> kqdQueue; // in the queuing stage
    QList<Salesh> kqdProduct; // in making
    QList<Salesh> kqdCrossout; // ready for pickup
    QList<QList<Salesh>> kqdList; // queuing, making, ready: what the pickup board draws
    QList<CalledNumber> callNumberList;
    Pages<QueueOrder> showQueueOrderList; // queues with waiting tickets, 6 a page
    std::optional<QueueCall> lastCall; // the last call pushed by the cashier PC
    qint64 callEventNonce = 0; // calls received since creation or reset

    bool operator==(const KqdState &) const = default;
};

// The pickup and queue boards' state holder. Each setter replaces one field and publishes; a board
// announces a call when callEventNonce moves, so two equal calls are two events.
class KDS_APP_EXPORT KqdStateNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const KqdState &state() const { return m_state; }

    const KqdState &updateKqdSalesh(QList<Salesh> list);
    const KqdState &updateKqdQueue(QList<Salesh> list);
    const KqdState &updateKqdProduct(QList<Salesh> list);
    const KqdState &updateKqdCrossout(QList<Salesh> list);
    const KqdState &updateKqdList(QList<QList<Salesh>> lists);
    const KqdState &updateCallNumberList(QList<CalledNumber> list);
    const KqdState &updateShowQueueOrderList(Pages<QueueOrder> pages);
    // Stores the call as the last one and counts it (always published, even for an equal call).
    const KqdState &notifyCall(QueueCall call);
    const KqdState &reset();

Q_SIGNALS:
    void changed();

private:
    template <typename T> const KqdState &set(T KqdState::*field, T value);

    KqdState m_state;
};

} // namespace kds
