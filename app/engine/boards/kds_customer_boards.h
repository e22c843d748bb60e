#pragma once

#include "core/app_export.h"
#include "engine/boards/kdm_state_notifier.h"
#include "engine/config/kds_display_scope.h"
#include "engine/state/kds_board_records.h"
#include "records/kds_config.h"
#include "records/queue_models.h"
#include "records/store_master.h"

#include <functional>

namespace kds {

// The tickets still in their queue: deleted tickets (isDelete 1) dropped, the others in their order.
KDS_APP_EXPORT QList<QueueDetail> openTicketsOf(const QList<QueueDetail> &tickets);
// The called numbers: called tickets newest first (lastUpdateTime as text), one per non-empty number.
KDS_APP_EXPORT QList<CalledNumber> calledNumbersOf(const QList<QueueDetail> &tickets);
// The queues with their waiting tickets, 6 a page; a queue without waiting tickets is left out.
KDS_APP_EXPORT Pages<QueueOrder> queuePagesOf(const QList<QueueOrder> &queues, const QList<QueueDetail> &tickets);

// The pickup board's three lists over its heads: queuing (in order), making and ready (newest first).
struct KDS_APP_EXPORT KqdDisplayLists
{
    QList<Salesh> queue;
    QList<Salesh> product;
    QList<Salesh> crossout;
    QList<QList<Salesh>> all() const { return {queue, product, crossout}; }
};
KDS_APP_EXPORT KqdDisplayLists kqdDisplayListsOf(const QList<Salesh> &heads);

// The pickup heads after a pushed list of heads: a known head picked up (optStatus 3) keeps its fields
// but the status and the temporary quantities; another known head is replaced in place; an unknown one
// is appended once (a head repeated within the push replaces its first copy).
KDS_APP_EXPORT QList<Salesh> rebuildKqdSalesh(const QList<Salesh> &current, const QList<Salesh> &pushed);
// The queue stage of a pickup load: a known head takes the present temporary quantities and status of
// the incoming one; an unknown one is appended.
KDS_APP_EXPORT QList<Salesh> mergeKqdQueueHeads(const QList<Salesh> &current, const QList<Salesh> &incoming);
// The pickup board's numbers: every head's serial number with its number of persons.
KDS_APP_EXPORT QList<CalledNumber> pickupCalledNumbers(const QList<Salesh> &heads);

// The dish monitor's rows: ordinary dishes still to make, not of a hidden category, not waiting to be
// called, with minutes, level, output device, unit and rush count; longest wait first.
struct KsmInputs
{
    QList<KdsLine> lines;
    QList<Shared<Salesh>> heads;
    QList<ItemSpu> spuList;
    QList<KdsDeviceItem> deviceItems;
    HideMap hiddenCategories;
};
KDS_APP_EXPORT QList<SalesDetail> ksmRowsOf(const KsmInputs &in, const KdsConfig &config,
                                            const std::function<qint64(const std::optional<QString> &)> &minutesOf);
// The monitor's level: 0 when D is below 1; else 4 past D+S+T, 3 past D+S, 1 past D (strict comparisons);
// up to D, 2 within 3 minutes of D+S+T, else 0.
KDS_APP_EXPORT qint64 ksmLevel(qint64 minutes, qint64 d, qint64 s, qint64 t);

} // namespace kds
