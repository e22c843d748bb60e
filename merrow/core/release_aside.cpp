#include "merrow/core/release_aside.h"
#include "merrow/core/aside_thread.h"
#include "merrow/core/thread_handover.h"

#include <QThreadPool>

namespace merrow {

namespace {

QThreadPool &pool()
{
    // One thread, below the UI thread's priority: freeing memory is never urgent. At exit it finishes what it
    // holds before it goes (freeing is bounded work; values dropped unfreed would be reported as leaks).
    static QThreadPool instance;
    static const bool configured = [] {
        instance.setMaxThreadCount(1);
        instance.setThreadPriority(QThread::LowPriority);
        return true;
    }();
    Q_UNUSED(configured);
    return instance;
}

} // namespace

void detail::runReleaseJob(std::function<void()> job)
{
    startHanded(pool(), [job = std::move(job)] {
        AsideThread::lowerThisThread();
        job();
    });
}

void waitForReleases()
{
    pool().waitForDone();
}

} // namespace merrow
