#include "merrow/core/aside_thread.h"

#include <QThread>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace merrow {

namespace {

// The stop flag of the job running on this thread, if any.
thread_local const std::atomic_bool *t_stopping = nullptr;

} // namespace

AsideThread::AsideThread()
{
    // One thread: the jobs run one after another, in the order asked.
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
    // The same thread for the owner's life: a pool thread that expires after 30 s idle gives the next job a thread,
    // and an allocator arena, that the blocks of the last job were not freed into.
    m_pool.setExpiryTimeout(-1);
}

AsideThread::~AsideThread()
{
    m_stopping->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void AsideThread::checkpoint()
{
    if (t_stopping && t_stopping->load(std::memory_order_relaxed))
        throw AsideStopped();
}

void AsideThread::lowerThisThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
#if defined(Q_OS_LINUX)
    // Under Linux's default scheduler Qt's thread priorities change nothing: the thread's own nice value does. Five
    // steps leave it about a quarter of a core the UI thread also wants: more would slow a push's merge and
    // redisplay several times over whenever other programs keep the cores busy. It only goes down: no right needed.
    const auto tid = id_t(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, tid, qMin(nice + 5, 19));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

AsideThread::JobScope::JobScope(const std::atomic_bool &stopping)
{
    lowerThisThread();
    t_stopping = &stopping;
}

AsideThread::JobScope::~JobScope()
{
    t_stopping = nullptr;
}

} // namespace merrow
