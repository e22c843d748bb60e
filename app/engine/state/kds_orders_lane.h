#pragma once

// The engine's turn over the order lists (the dish lines, order heads and tables of the display state, and the
// resets that empty them). Every change of them runs in its turn, one after another in the order they asked, so
// that a change that holds the turn across a wait (a large push merged on the aside thread) is never overtaken:
// what it merged is still what the display holds when it writes. The state holder's writers of these lists assert
// that they run inside a turn's writes, on the UI thread.

#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include <deque>
#include <functional>

namespace kds {

class KdsOrdersLane;

// One change's place in the lane: co_await it for the turn, write inside write(), and the turn passes on when it
// goes (its place, when it goes before its turn came). Keep it named: never a temporary inside co_await.
class KDS_APP_EXPORT KdsOrdersTurn
{
public:
    KdsOrdersTurn(KdsOrdersTurn &&other) noexcept;
    KdsOrdersTurn &operator=(KdsOrdersTurn &&) = delete;
    KdsOrdersTurn(const KdsOrdersTurn &) = delete;
    KdsOrdersTurn &operator=(const KdsOrdersTurn &) = delete;
    ~KdsOrdersTurn();

    auto operator co_await() const { return m_granted.wait(); }
    bool came() const { return m_granted.isDone(); }
    // Runs the writes with the order lists writable; only once the turn came. The writes never wait: between two
    // write() calls of one turn (across the wait for an aside merge) nothing may write the lists.
    void write(const std::function<void()> &writes) const;

private:
    friend class KdsOrdersLane;
    KdsOrdersTurn(KdsOrdersLane &lane, quint64 ticket, merrow::SharedOutcome<> granted);

    KdsOrdersLane *m_lane;
    quint64 m_ticket;
    merrow::SharedOutcome<> m_granted;
};

class KDS_APP_EXPORT KdsOrdersLane
{
public:
    KdsOrdersLane() = default;
    KdsOrdersLane(const KdsOrdersLane &) = delete;
    KdsOrdersLane &operator=(const KdsOrdersLane &) = delete;
    ~KdsOrdersLane();

    // A place for a change that waits while it holds the turn; settled at once when the turn is free.
    [[nodiscard]] KdsOrdersTurn take();
    // Runs a change that does not wait, in its turn: at once when the turn is free or when called from inside a
    // turn's writes (a change within a change), else after the changes before it (then an error goes to errors).
    void run(std::function<void()> change, merrow::ErrorSink errors);
    // Whether a change holds the turn (maybe across a wait).
    bool busy() const { return m_holder != 0; }
    // Whether a turn's writes are running now: the only place where the order lists may be written.
    bool writing() const { return m_writing > 0; }

private:
    friend class KdsOrdersTurn;
    // Nobody holds the turn and nobody waits for it: a change that comes now goes first.
    bool isFree() const { return m_holder == 0 && m_waiting.empty(); }
    struct Waiting
    {
        quint64 ticket;
        merrow::SharedOutcome<> granted; // a place taken with take()
        std::function<void()> change; // or a change given to run()
        merrow::ErrorSink errors;
    };
    void writeAs(quint64 ticket, const std::function<void()> &writes);
    void leave(quint64 ticket);
    void grantNext();

    quint64 m_lastTicket = 0;
    quint64 m_holder = 0; // the ticket that holds the turn, 0 when free
    std::deque<Waiting> m_waiting;
    int m_writing = 0;
    bool m_granting = false;
};

} // namespace kds
