#pragma once

#include "fake_cashier.h"

#include <optional>

namespace kdstest {

// The restaurant's take-a-number queues as the cashier PC holds them: three queues by table size with a
// few tickets waiting and a few already called. Tickets can be taken and called, and a call is sent to
// the displays as the cashier sends it (UPDATEQUEUECALLNO), so the queue boards have moving data.
class FakeQueues
{
public:
    // The displays that take the queue's pushes: the queue board and the kiosk. The pickup board would act
    // on a queue call too, but it is not sent one: its own calls come in its sales pushes.
    static inline const QStringList displayModes = {QStringLiteral("TV"), QStringLiteral("TN")};

    explicit FakeQueues(merrow::Clock &clock);

    // LOADDATA ["pos_queueOrder"]: the queues and their live tickets.
    Json queueData() const;
    const Json &queues() const { return m_queues; }
    const Json &tickets() const { return m_tickets; }

    // A new waiting ticket of the queue (by id) for the person count; its row.
    Json takeNumber(const QString &queueId, const QString &personNum);
    // The queue that seats this many persons ("1".."4" small and middle tables, more: large tables).
    QString queueIdFor(int persons) const;
    // The name of the queue with this id, empty when there is none.
    QString queueName(const QString &queueId) const;
    // Calls the oldest waiting ticket: it is marked called, and the content of its UPDATEQUEUECALLNO push
    // is returned (the ticket under "pos_queueOrderDetail", its queue under "pos_queueOrder"); nothing when
    // no ticket waits.
    std::optional<Json> callNext();
    // Pushes that call to the queue displays; false when no ticket waited.
    bool pushNextCall(FakeCashier &cashier);

private:
    merrow::Clock &m_clock;
    Json m_queues = Json::array();
    Json m_tickets = Json::array();
    QHash<QString, int> m_lastNumber;
    int m_ticketSeq = 0;
};

} // namespace kdstest
