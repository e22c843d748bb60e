#pragma once

// Where the last hold on a large store of records goes (a replaced day of dish lines: tens of thousands of
// records of sixty texts each), freeing it costs the UI thread tens of milliseconds. Handing the value to
// releaseAside frees it on a thread of its own instead, and once a large one is freed and nothing else waits, gives
// the memory the allocator then holds free back to the system. Only for plain values whose parts are shared with
// atomic counts (records, Qt containers, std::shared_ptr): nothing that belongs to a thread, no QObject.

#include <QtGlobal>
#include <functional>
#include <utility>

namespace merrow {

namespace detail {
// Runs the freeing on the release thread, one after another; waits for the rest when the program ends.
void runReleaseJob(std::function<void()> job);
} // namespace detail

template <typename T> void releaseAside(T &&value)
{
    // Owned by the job alone, so the last hold is dropped there, whatever the caller keeps of its lambda.
    auto *held = new std::decay_t<T>(std::forward<T>(value));
    detail::runReleaseJob([held] { delete held; });
}

// Gives the memory the allocator holds free back to the system on the release thread, once what was handed over
// before is freed: for work aside that lets go of much memory piece by piece, none of it large alone.
void releaseFreeMemoryAside();

// Waits until everything handed over so far is freed (for the measures of resident memory).
void waitForReleases();
// How many values were handed over so far (each wakes the release thread).
quint64 releasesHandedOver();
// How many times the free memory was asked back so far.
quint64 freeMemoryReleasesAsked();

} // namespace merrow
