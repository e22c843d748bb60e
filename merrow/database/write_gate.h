#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace merrow {

// Lets the connections of this process to one database file write one at a time, the UI thread's first. SQLite
// alone lets a waiting writer poll in its busy handler and favours none: a writer aside that commits batch after
// batch keeps a UI thread's write waiting until it is done, or until the busy timeout fails it. Through the gate a
// first-priority write waits for the batch in progress at most; a writer aside takes the gate again only when no
// first-priority write waits for it.
class WriteGate
{
public:
    enum class Priority { first, aside };

    // Waits for the gate, at most limit; false when it was not had by then (the caller goes on without it, and
    // SQLite's own busy handling decides).
    bool acquire(Priority priority, std::chrono::milliseconds limit);
    void release();

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held = false;
    int m_firstWaiting = 0;
};

} // namespace merrow
