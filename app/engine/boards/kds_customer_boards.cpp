/*
 * Builds what the customer boards show from queue tickets, order heads and kitchen lines. The
 * functions keep no state and return new lists, leaving their inputs unchanged. Tickets become
 * called numbers or pages of waiting queues. Order heads are merged by id with incoming ones and
 * are split by status and quantities into the queue, product and crossout lists. Kitchen lines
 * pass a chain of filters, and those left become rows with a timeout level, longest wait first.
 */
#include "engine/boards/kds_customer_boards.h"
#include "engine/state/kds_engine_text.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Position by id of the heads that have one (the last of an id).
QHash<QString, qsizetype> headsById(const QList<Salesh> &heads)
{
    // Heads without an id are left out, so merging never matches them and an incoming one is
    // appended.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < heads.size(); ++i)
        if (heads[i].id)
            index.insert(*heads[i].id, i);
    return index;
}

} // namespace

QList<QueueDetail> openTicketsOf(const QList<QueueDetail> &tickets)
{
    QList<QueueDetail> open;
    open.reserve(tickets.size());
    for (const QueueDetail &ticket : tickets)
        if (ticket.isDelete != 1)
            open.append(ticket);
    return open;
}

QList<CalledNumber> calledNumbersOf(const QList<QueueDetail> &tickets)
{
    QList<QueueDetail> called;
    for (const QueueDetail &t : tickets)
        if (t.callNum > 0)
            called.append(t);
    // Latest update first. The times are compared as text, which follows time only while they
    // share one format running from year down to second. The stable sort keeps the incoming order
    // for equal times.
    std::stable_sort(called.begin(), called.end(), [](const QueueDetail &a, const QueueDetail &b) {
        return engineText(a.lastUpdateTime) > engineText(b.lastUpdateTime);
    });
    QList<CalledNumber> numbers;
    QSet<QString> seen;
    for (const QueueDetail &t : called) {
        const QString number = engineText(t.queueNo);
        // As the latest call comes first, it is the one kept: a number called at 12:01 and again
        // at 12:05 appears once, with the person count of the 12:05 ticket.
        if (number.isEmpty() || seen.contains(number))
            continue;
        seen.insert(number);
        numbers.append(CalledNumber{number, engineText(t.personNum)});
    }
    return numbers;
}

Pages<QueueOrder> queuePagesOf(const QList<QueueOrder> &queues, const QList<QueueDetail> &tickets)
{
    constexpr qsizetype queuesPerPage = 6;
    Pages<QueueOrder> pages;
    // Taken by value, since the waiting tickets are added to the copy. They join any tickets the
    // queue already carries.
    for (QueueOrder queue : queues) {
        const QString id = engineText(queue.id);
        for (const QueueDetail &t : tickets)
            if (engineText(t.queueId) == id && t.callNum == 0)
                queue.queueDetailList.append(t);
        // Skipped before paging, so a queue with nobody waiting takes no place on a page.
        if (queue.queueDetailList.isEmpty())
            continue;
        pagePush(pages, std::move(queue), queuesPerPage);
    }
    return pages;
}

KqdDisplayLists kqdDisplayListsOf(const QList<Salesh> &heads)
{
    KqdDisplayLists lists;
    // The three tests are independent, so one order can be in several lists: status 1 with a queue
    // quantity of 2 is in both queue and product. A missing status counts as 0 and puts the order
    // in the queue list. Queue keeps the order of the heads, while the other two are reversed by
    // prepending. Status 3 blocks the crossout list even when a crossout quantity remains.
    for (const Salesh &head : heads) {
        const qint64 status = head.optStatus.value_or(0);
        if (head.tmpQueueQty.value_or(0) > 0 || status == 0)
            lists.queue.append(head);
        if (head.tmpProductionQty.value_or(0) > 0 || status == 1)
            lists.product.prepend(head);
        if ((head.tmpCrossoutQty.value_or(0) > 0 && status != 3) || status == 2)
            lists.crossout.prepend(head);
    }
    return lists;
}

QList<Salesh> rebuildKqdSalesh(const QList<Salesh> &current, const QList<Salesh> &pushedHeads)
{
    QList<Salesh> heads = current;
    QHash<QString, qsizetype> index = headsById(heads);
    for (Salesh pushed : pushedHeads) {
        const auto known = pushed.id ? index.constFind(*pushed.id) : index.cend();
        if (known == index.cend()) {
            // Indexed at once: a head sent twice in one push is one order, not two cards.
            if (pushed.id)
                index.insert(*pushed.id, heads.size());
            heads.append(std::move(pushed));
            continue;
        }
        Salesh &head = heads[*known];
        // Status 3 updates the known head in place: its other fields stay, and quantities change
        // only where the push carries them. With any other status, or none, the pushed head
        // replaces the known one whole, so fields it lacks are lost.
        if (pushed.optStatus == 3) {
            head.optStatus = 3;
            if (pushed.tmpQueueQty)
                head.tmpQueueQty = pushed.tmpQueueQty;
            if (pushed.tmpProductionQty)
                head.tmpProductionQty = pushed.tmpProductionQty;
            if (pushed.tmpCrossoutQty)
                head.tmpCrossoutQty = pushed.tmpCrossoutQty;
        } else {
            head = std::move(pushed);
        }
    }
    return heads;
}

QList<Salesh> mergeKqdQueueHeads(const QList<Salesh> &current, const QList<Salesh> &incoming)
{
    QList<Salesh> heads = current;
    const QHash<QString, qsizetype> index = headsById(heads);
    for (const Salesh &in : incoming) {
        const auto known = in.id ? index.constFind(*in.id) : index.cend();
        if (known == index.cend()) {
            heads.append(in);
            continue;
        }
        // Unlike rebuildKqdSalesh, a known head is never replaced: only the three quantities and
        // the status are taken over, each only when present, and an absent value keeps the old
        // one.
        Salesh &head = heads[*known];
        if (in.tmpQueueQty)
            head.tmpQueueQty = in.tmpQueueQty;
        if (in.tmpProductionQty)
            head.tmpProductionQty = in.tmpProductionQty;
        if (in.tmpCrossoutQty)
            head.tmpCrossoutQty = in.tmpCrossoutQty;
        if (in.optStatus)
            head.optStatus = in.optStatus;
    }
    return heads;
}

QList<CalledNumber> pickupCalledNumbers(const QList<Salesh> &heads)
{
    QList<CalledNumber> numbers;
    // Repeated serial numbers are kept, and a missing person count becomes an empty text.
    for (const Salesh &head : heads)
        if (head.serialNum && !head.serialNum->isEmpty())
            numbers.append(
                CalledNumber{*head.serialNum, head.personNum ? QString::number(*head.personNum) : QString()});
    return numbers;
}

// Each limit is exclusive and the highest is tested first. With d 10, s 5 and t 5, 21 minutes give
// 4, 16 give 3, 11 give 1 and 10 give 0. With s and t both 1, 9 minutes already give 2, as 12 - 9
// is 3. A d below 1 turns the levels off.
qint64 ksmLevel(qint64 minutes, qint64 d, qint64 s, qint64 t)
{
    if (d < 1)
        return 0;
    if (minutes > d + s + t)
        return 4;
    if (minutes > d + s)
        return 3;
    if (minutes > d)
        return 1;
    // The early warning: within 3 minutes of the last step. With small second and third steps it comes
    // before the first step is passed, and then gives way to level 1.
    return (d + s + t) - minutes <= 3 ? 2 : 0;
}

QList<SalesDetail> ksmRowsOf(const KsmInputs &in, const KdsConfig &config,
                             const std::function<qint64(const std::optional<QString> &)> &minutesOf)
{
    // The first entry of each id decides; one without a value leaves the line's own.
    QHash<QString, std::optional<QString>> printerOf;
    for (const KdsDeviceItem &item : in.deviceItems)
        if (!printerOf.contains(engineText(item.itemId)))
            printerOf.insert(engineText(item.itemId), item.devName);
    QHash<QString, std::optional<QString>> unitOf;
    for (const ItemSpu &spu : in.spuList)
        if (!unitOf.contains(engineText(spu.spuId)))
            unitOf.insert(engineText(spu.spuId), spu.unitName);
    QHash<QString, qint64> rushOf;
    for (const Shared<Salesh> &head : in.heads)
        if (head->id && !rushOf.contains(*head->id))
            rushOf.insert(*head->id, head->rushNum.value_or(0));

    QList<SalesDetail> rows;
    for (const KdsLine &line : in.lines) {
        if (line->itemType != u"N"_s || line->relatedType == u"A"_s)
            continue;
        // What is still to be made after crossed-out and returned portions: 5 sold, 2 crossed out
        // and 1 returned leave 2. The negated tests below also drop a line whose quantity is not a
        // number.
        const double remaining = line->salesQty - line->crossoutNum - line->returnQty;
        if (!(line->salesQty > 0) || !(remaining > 0))
            continue;
        // A category missing from the map is shown, as is one mapped to "0"; any other value hides
        // its lines.
        const auto hidden = in.hiddenCategories.constFind(engineText(line->effectiveCateId()));
        if (hidden != in.hiddenCategories.cend() && *hidden != u"0"_s)
            continue;
        if (line->status != u"0"_s && line->status != u"1"_s)
            continue;
        if (line->orgSalesFlag == u"1"_s || line->orderType == u"V"_s || line->isWaitingDish == u"Y"_s)
            continue;
        // A copy, because the line is shared and the values computed below belong to this row
        // only.
        SalesDetail row = *line;
        row.outMinutes = minutesOf(line->createdTime);
        row.outNum = remaining;
        row.outTimeFlag =
            ksmLevel(row.outMinutes, config.ksmDetailDoTime, config.secondaryTimeout, config.thirdTimeout);
        // An id without an entry gives an empty optional here, just like an entry without a value,
        // so in both cases the line's own printer name stays.
        if (const std::optional<QString> p = printerOf.value(engineText(line->itemId)))
            row.ktPrinterName = p;
        if (const std::optional<QString> u = unitOf.value(engineText(line->spuId)))
            row.unitName = u;
        // The count comes from the order's head, so all rows of one order show the same number, 0
        // when no head matches.
        row.urgeCount = rushOf.value(engineText(line->salesId), 0);
        // Nineteen characters hold "yyyy-MM-dd HH:mm:ss"; anything after them, such as fractions
        // of a second, is cut. The minutes were computed from the uncut time.
        if (row.createdTime)
            row.createdTime = row.createdTime->left(19);
        rows.append(std::move(row));
    }
    // Longest wait first; rows with equal minutes keep the order of the incoming lines, so they do
    // not swap places between refreshes of the same data.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SalesDetail &a, const SalesDetail &b) { return a.outMinutes > b.outMinutes; });
    return rows;
}

} // namespace kds
