#include "merrow/core/release_aside.h"
#include "merrow/core/aside_thread.h"
#include "merrow/core/thread_handover.h"

#include "merrow/platform/free_memory.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

namespace merrow {

namespace {

// Freeing that took this long let a large store go (a replaced day of dish lines takes tens of milliseconds): once
// the queue is empty after it, the allocator's free memory goes back to the system. Else the pages of the freed
// store stay resident as free memory of the arena that held it, between the live blocks made since.
constexpr qint64 kLargeReleaseNs = 5'000'000;

QThreadPool &pool()
{
    // One thread, below the UI thread's priority: freeing memory is never urgent. At exit it finishes what it
    // holds before it goes (freeing is bounded work; values dropped unfreed would be reported as leaks).
    static QThreadPool instance;
    static const bool configured = [] {
        instance.setMaxThreadCount(1);
        instance.setThreadPriority(QThread::LowPriority);
        // Kept while idle: a new thread would take an arena of its own for what its frees cache.
        instance.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(configured);
    return instance;
}

std::atomic<int> queued = 0;
std::atomic<quint64> handedOver = 0;
std::atomic<quint64> freeMemoryAsked = 0;
qint64 freeingNs = 0; // since the last release of free memory; only the release thread touches it

} // namespace

void detail::runReleaseJob(std::function<void()> job)
{
    ++queued;
    ++handedOver;
    startHanded(pool(), [job = std::move(job)]() mutable {
        AsideThread::lowerThisThread();
        QElapsedTimer freeing;
        freeing.start();
        job();
        freeingNs += freeing.nsecsElapsed();
        if (--queued == 0 && freeingNs >= kLargeReleaseNs) {
            freeingNs = 0;
            releaseFreeMemory();
        }
    });
}

void releaseFreeMemoryAside()
{
    ++queued;
    ++freeMemoryAsked;
    startHanded(pool(), [] {
        AsideThread::lowerThisThread();
        if (--queued == 0) {
            freeingNs = 0;
            releaseFreeMemory();
        } else {
            freeingNs = std::max(freeingNs, kLargeReleaseNs); // by the last of the values queued meanwhile
        }
    });
}

void waitForReleases()
{
    pool().waitForDone();
}

quint64 releasesHandedOver()
{
    return handedOver;
}

quint64 freeMemoryReleasesAsked()
{
    return freeMemoryAsked;
}

} // namespace merrow
