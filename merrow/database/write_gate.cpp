/*
 * Grants the gate to one holder at a time, with a count of waiting first-priority callers holding
 * back the others; release() clears m_held unchecked, so only a caller whose acquire() returned
 * true may call it.
 */
#include "write_gate.h"

namespace merrow {

bool WriteGate::acquire(Priority priority, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    const bool first = priority == Priority::first;
    // Counted before the wait, so writers aside see it while this one waits.
    if (first)
        ++m_firstWaiting;
    const bool had = m_released.wait_for(lock, limit, [&] { return !m_held && (first || m_firstWaiting == 0); });
    if (first)
        --m_firstWaiting;
    if (had)
        m_held = true;
    else if (first && m_firstWaiting == 0)
        m_released.notify_all(); // a writer aside held back for this one may go on
    return had;
}

void WriteGate::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_released.notify_all();
}

} // namespace merrow
