/*
 * Settles once, by finish() or by the clock's timer, whichever comes first, and lets a coroutine
 * wait for that.
 */
#include "deadline.h"

#include <qcoro/qcorosignal.h>

namespace merrow {

Deadline::Deadline(Clock &clock, qint64 limitMs, QObject *parent)
    : QObject(parent)
{
    if (limitMs > 0) {
        m_timer = clock.createTimer();
        m_timer->setSingleShot(true);
        connect(m_timer.get(), &ClockTimer::timeout, this, [this] { settle(true); });
        m_timer->start(limitMs);
    }
}

Deadline::~Deadline() = default;

void Deadline::finish()
{
    settle(false);
}

void Deadline::settle(bool expired)
{
    if (m_done)
        return;
    // Both flags are set before done() is emitted, because a waiter resumed by it reads m_expired.
    m_done = true;
    m_expired = expired;
    if (m_timer)
        m_timer->stop();
    Q_EMIT done();
}

merrow::Task<bool> Deadline::wait()
{
    // done() is not repeated, so a wait begun after settling must not await it.
    if (!m_done)
        co_await qCoro(this, &Deadline::done);
    co_return !m_expired;
}

} // namespace merrow
