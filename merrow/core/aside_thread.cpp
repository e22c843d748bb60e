#include "merrow/core/aside_thread.h"

namespace merrow {

AsideThread::AsideThread()
{
    // One thread: the jobs run one after another, in the order asked.
    m_pool.setMaxThreadCount(1);
}

AsideThread::~AsideThread()
{
    m_stopping->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

} // namespace merrow
