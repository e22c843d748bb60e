#include "merrow/core/aside_thread.h"

namespace merrow {

AsideThread::AsideThread()
{
    // One thread: the jobs run one after another, in the order asked.
    m_pool.setMaxThreadCount(1);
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

} // namespace merrow
