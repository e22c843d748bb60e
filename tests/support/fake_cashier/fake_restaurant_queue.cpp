/*
 * Keeps queues and tickets as JSON rows, in the shape in which they are sent. The constructor
 * fills the queues first and then makes its starting tickets through takeNumber and callNext, the
 * same methods that serve later requests. Tickets are appended as they are taken and stay in the
 * list after a call, so list order is waiting order and "callNum" alone tells the called from the
 * waiting.
 */
#include "fake_restaurant_queue.h"

#include "core/utils/date_utils.h"
#include "merrow/utils/clock.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

struct QueueSpec
{
    const char *id;
    const char *name;
    const char *prefix;
};
// The order of the rows matters: queueIdFor and the constructor pick a queue by its index here.
const QueueSpec queueSpecs[] = {{"Q1", "小桌(1-2人)", "A"}, {"Q2", "中桌(3-4人)", "B"}, {"Q3", "大桌(5人以上)", "C"}};

} // namespace

FakeQueues::FakeQueues(merrow::Clock &clock)
    : m_clock(clock)
{
    for (const QueueSpec &q : queueSpecs)
        m_queues.push_back(
            Json{{"id", q.id}, {"queueName", QString::fromUtf8(q.name)}, {"queueNum", q.prefix}, {"beginNo", "1"}});
    // A morning's tickets: the first of each queue already called, the others waiting for a few minutes.
    const int persons[] = {2, 1, 2, 3, 4, 3, 6, 8};
    const int queueOf[] = {0, 0, 0, 1, 1, 1, 2, 2};
    for (int i = 0; i < 8; ++i) {
        // The queues must be filled by now, because takeNumber looks up the prefix in them.
        Json ticket = takeNumber(QString::fromUtf8(queueSpecs[queueOf[i]].id), QString::number(persons[i]));
        // The waits run from 14 minutes for the first ticket down to 7 for the last. takeNumber
        // returned a copy, so the changed row is written back over the one it stored.
        ticket["createdTime"] = kds::DateUtils::formatDateTime(m_clock.now().addSecs(-60 * (14 - i)));
        m_tickets.back() = ticket;
    }
    // Calls go by list order across the queues, so these two mark A001 and A002.
    for (int i = 0; i < 2; ++i)
        callNext();
}

Json FakeQueues::queueData() const
{
    return Json{{"pos_queueOrder", m_queues}, {"pos_queueOrderDetail", m_tickets}};
}

// Zero and negative counts fall into the small-table queue as well.
QString FakeQueues::queueIdFor(int persons) const
{
    return QString::fromUtf8(queueSpecs[persons <= 2 ? 0 : persons <= 4 ? 1 : 2].id);
}

QString FakeQueues::queueName(const QString &queueId) const
{
    for (const Json &q : m_queues)
        if (q.value("id", std::string()) == queueId.toStdString())
            return QString::fromStdString(q.value("queueName", std::string()));
    return {};
}

Json FakeQueues::takeNumber(const QString &queueId, const QString &personNum)
{
    QString prefix = u"A"_s;
    for (const Json &q : m_queues)
        if (q.value("id", std::string()) == queueId.toStdString())
            prefix = QString::fromStdString(q.value("queueNum", std::string("A")));
    // Each queue counts on its own, from 1 on first use, while "id" below counts over all queues.
    // After the three starting tickets of Q2, the next one there is B004.
    const int number = ++m_lastNumber[queueId];
    const QString now = kds::DateUtils::formatDateTime(m_clock.now());
    Json ticket{{"id", QString(u"QD%1"_s.arg(++m_ticketSeq))},
                {"queueId", queueId},
                {"queueNo", QString(prefix + u"%1"_s.arg(number, 3, 10, QLatin1Char('0')))},
                {"personNum", personNum},
                {"callNum", 0},
                {"isDelete", 0},
                {"createdTime", now},
                {"lastUpdateTime", now}};
    m_tickets.push_back(ticket);
    return ticket;
}

std::optional<Json> FakeQueues::callNext()
{
    // Taken by reference, so that the marking below changes the stored ticket and not a copy.
    for (Json &ticket : m_tickets) {
        if (ticket.value("callNum", 0) != 0)
            continue;
        ticket["callNum"] = 1;
        ticket["lastUpdateTime"] = kds::DateUtils::formatDateTime(m_clock.now());
        Json queue = Json::object();
        for (const Json &q : m_queues)
            if (q.value("id", std::string()) == ticket.value("queueId", std::string()))
                queue = q;
        return Json{{"pos_queueOrderDetail", Json::array({ticket})}, {"pos_queueOrder", Json::array({queue})}};
    }
    return std::nullopt;
}

// The ticket is marked called before the push goes out, so a second call moves on to the next
// ticket.
bool FakeQueues::pushNextCall(FakeCashier &cashier)
{
    const std::optional<Json> call = callNext();
    if (!call)
        return false;
    cashier.pushTo(displayModes, cashier.pushFrame(u"UPDATEQUEUECALLNO"_s, *call, u"MobileKqd"_s));
    return true;
}

} // namespace kdstest
