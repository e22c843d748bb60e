#pragma once

// Tells ThreadSanitizer where a value passes from one thread to another through Qt. Qt's libraries are not built
// for it, so the order their queues and locks make (a job queued for a QThreadPool, a call posted to another
// thread's loop, a thread waited for) is invisible to it, and every value handed over that way would look raced.
// The edges are marked here, at our few hand-over points, where the value is handed over and where it is taken.
// Outside a ThreadSanitizer build all of this compiles to nothing: the calls are empty and handed() returns the
// call as it is.

#include <functional>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define MERROW_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MERROW_THREAD_SANITIZER 1
#endif
#endif

#ifdef MERROW_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

class QThreadPool;

namespace merrow {

// What this thread wrote before handOver(edge) is seen by the thread that calls takeOver(edge) after it. The edge is
// any address both sides know without reading memory the other side wrote (an object's own address).
inline void handOver([[maybe_unused]] const void *edge)
{
#ifdef MERROW_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(edge));
#endif
}

inline void takeOver([[maybe_unused]] const void *edge)
{
#ifdef MERROW_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(edge));
#endif
}

#ifdef MERROW_THREAD_SANITIZER
// A call handed to another thread's loop by QMetaObject::invokeMethod. Qt moves it into the call it posts, so the
// place it ends in is the last one it was moved to: each place hands over what was written before, and the call
// (or its end, when it is dropped unrun) takes it over on the thread that runs it.
template <typename F> class HandedCall
{
public:
    explicit HandedCall(F fn)
        : m_fn(std::move(fn))
    {
        handOver(this);
    }
    HandedCall(HandedCall &&other)
        : m_fn(std::move(other.m_fn))
    {
        handOver(this);
    }
    HandedCall(const HandedCall &other)
        : m_fn(other.m_fn)
    {
        handOver(this);
    }
    HandedCall &operator=(const HandedCall &) = delete;
    ~HandedCall() { takeOver(this); }

    // Qt frees the call on whichever thread lets go of it last: what the call did is handed over to that one too.
    decltype(auto) operator()()
    {
        takeOver(this);
        const HandBack back{this};
        return m_fn();
    }

private:
    struct HandBack
    {
        const void *edge;
        ~HandBack() { handOver(edge); }
    };

    F m_fn;
};
#endif

// Wraps a call given to QMetaObject::invokeMethod for another thread: what the asking thread wrote before is seen
// by the call there.
template <typename F> auto handed(F fn)
{
#ifdef MERROW_THREAD_SANITIZER
    return HandedCall<F>(std::move(fn));
#else
    return fn;
#endif
}

// Starts job on pool: what the asking thread wrote before is seen by the job.
void startHanded(QThreadPool &pool, std::function<void()> job);

} // namespace merrow
