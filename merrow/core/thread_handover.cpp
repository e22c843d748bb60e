#include "merrow/core/thread_handover.h"

#include <QRunnable>
#include <QThreadPool>

namespace merrow {

#ifdef MERROW_THREAD_SANITIZER
namespace {

// A job made here rather than by QRunnable::create: Qt's own wrapper is stored where the job's first reads happen
// before any of our code runs on the pooled thread. Here the job's own address is the edge, known to run() without
// reading anything.
class HandedJob final : public QRunnable
{
public:
    explicit HandedJob(std::function<void()> job)
        : m_job(std::move(job))
    {
        handOver(this);
    }
    // Also where a job dropped unstarted (QThreadPool::clear) ends.
    ~HandedJob() override { takeOver(this); }

    void run() override
    {
        takeOver(this);
        m_job();
    }

private:
    std::function<void()> m_job;
};

} // namespace
#endif

void startHanded(QThreadPool &pool, std::function<void()> job)
{
#ifdef MERROW_THREAD_SANITIZER
    pool.start(new HandedJob(std::move(job)));
#else
    pool.start(std::move(job));
#endif
}

} // namespace merrow
