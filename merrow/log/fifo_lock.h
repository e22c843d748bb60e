#pragma once

#include <coroutine>
#include <deque>

namespace merrow {

// An asynchronous lock for one thread: waiters get it in the order in which they asked. Release hands
// it straight to the next waiter; a chain of waiters that each release at once is served in a loop,
// not by nesting, so a long queue cannot exhaust the stack.
class FifoLock
{
public:
    struct Awaiter
    {
        FifoLock &lock;
        bool await_ready() noexcept
        {
            if (lock.m_locked)
                return false;
            lock.m_locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { lock.m_waiters.push_back(h); }
        void await_resume() const noexcept { }
    };

    // co_await lock.acquire(); then release() exactly once.
    Awaiter acquire() { return Awaiter{*this}; }

    void release()
    {
        if (m_waiters.empty()) {
            m_locked = false;
            return;
        }
        if (m_handingOver) {
            m_releasedDuringHandover = true;
            return;
        }
        m_handingOver = true;
        do {
            m_releasedDuringHandover = false;
            const std::coroutine_handle<> next = m_waiters.front();
            m_waiters.pop_front();
            next.resume(); // the lock stays held: it now belongs to next
        } while (m_releasedDuringHandover && !m_waiters.empty());
        if (m_releasedDuringHandover)
            m_locked = false;
        m_handingOver = false;
    }

    bool isLocked() const { return m_locked; }

private:
    bool m_locked = false;
    bool m_handingOver = false;
    bool m_releasedDuringHandover = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

// Releases a held FifoLock when it goes out of scope.
class FifoLockHolder
{
public:
    explicit FifoLockHolder(FifoLock &lock)
        : m_lock(lock)
    { }
    ~FifoLockHolder() { m_lock.release(); }
    FifoLockHolder(const FifoLockHolder &) = delete;
    FifoLockHolder &operator=(const FifoLockHolder &) = delete;

private:
    FifoLock &m_lock;
};

} // namespace merrow
