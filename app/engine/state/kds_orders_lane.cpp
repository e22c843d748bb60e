#include "engine/state/kds_orders_lane.h"

#include <QScopeGuard>
#include <algorithm>

namespace kds {

KdsOrdersTurn::KdsOrdersTurn(KdsOrdersLane &lane, quint64 ticket, merrow::SharedOutcome<> granted)
    : m_lane(&lane)
    , m_ticket(ticket)
    , m_granted(std::move(granted))
{ }

KdsOrdersTurn::KdsOrdersTurn(KdsOrdersTurn &&other) noexcept
    : m_lane(std::exchange(other.m_lane, nullptr))
    , m_ticket(other.m_ticket)
    , m_granted(other.m_granted)
{ }

KdsOrdersTurn::~KdsOrdersTurn()
{
    if (m_lane)
        m_lane->leave(m_ticket);
}

void KdsOrdersTurn::write(const std::function<void()> &writes) const
{
    Q_ASSERT_X(m_lane && m_granted.isDone(), "KdsOrdersTurn::write", "written before the turn came");
    m_lane->writeAs(m_ticket, writes);
}

KdsOrdersLane::~KdsOrdersLane()
{
    // A change still waiting goes with its owner (the engine shuts down): it never runs.
    m_waiting.clear();
}

KdsOrdersTurn KdsOrdersLane::take()
{
    const quint64 ticket = ++m_lastTicket;
    merrow::SharedOutcome<> granted;
    if (isFree()) {
        m_holder = ticket;
        granted.resolve();
    } else {
        m_waiting.push_back({ticket, granted, {}, {}});
    }
    return KdsOrdersTurn(*this, ticket, std::move(granted));
}

void KdsOrdersLane::run(std::function<void()> change, merrow::ErrorSink errors)
{
    if (writing()) {
        change();
        return;
    }
    const quint64 ticket = ++m_lastTicket;
    if (!isFree()) {
        m_waiting.push_back({ticket, {}, std::move(change), std::move(errors)});
        return;
    }
    m_holder = ticket;
    const auto handOn = qScopeGuard([this, ticket] { leave(ticket); });
    writeAs(ticket, change);
}

void KdsOrdersLane::writeAs(quint64 ticket, const std::function<void()> &writes)
{
    Q_ASSERT_X(m_holder == ticket, "KdsOrdersLane", "written by a change that does not hold the turn");
    ++m_writing;
    const auto closed = qScopeGuard([this] { --m_writing; });
    writes();
}

void KdsOrdersLane::leave(quint64 ticket)
{
    if (m_holder != ticket) {
        // Its turn never came: its place goes.
        const auto at =
            std::find_if(m_waiting.begin(), m_waiting.end(), [ticket](const Waiting &w) { return w.ticket == ticket; });
        if (at != m_waiting.end())
            m_waiting.erase(at);
        return;
    }
    m_holder = 0;
    // Inside grantNext (a change it started ended at once) its loop goes on with the next.
    if (!m_granting)
        grantNext();
}

void KdsOrdersLane::grantNext()
{
    m_granting = true;
    const auto done = qScopeGuard([this] { m_granting = false; });
    while (!busy() && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_holder = next.ticket;
        if (!next.change) {
            // The waiting coroutine goes on inside this call, and may end its turn in it, or hold it across a wait.
            next.granted.resolve();
            continue;
        }
        try {
            writeAs(next.ticket, next.change);
        } catch (...) {
            if (next.errors)
                next.errors(std::current_exception());
        }
        m_holder = 0;
    }
}

} // namespace kds
