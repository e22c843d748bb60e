/*
 * Serves both folder-provider interfaces from one coroutine that sleeps on the given clock, so a
 * test decides when the answer or the failure arrives by moving that clock.
 */
#pragma once

#include "await.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/utils/clock.h"

#include "merrow/core/task.h"
#include <QString>
#include <stdexcept>

namespace kdstest {

// A log or database folder that answers after some virtual time, or fails then.
class SlowDirProvider final : public merrow::LogDirProvider, public merrow::DatabasePathProvider
{
public:
    SlowDirProvider(merrow::Clock &clock, QString path, qint64 delayMs, bool fail = false)
        : m_clock(clock)
        , m_path(std::move(path))
        , m_delayMs(delayMs)
        , m_fail(fail)
    { }
    merrow::Task<QString> logDirPath() override { return answer(); }
    merrow::Task<QString> basePath() override { return answer(); }
    int calls = 0;

private:
    merrow::Task<QString> answer()
    {
        // Counted before the sleep, so calls still waiting or about to fail are included.
        ++calls;
        co_await m_clock.sleep(m_delayMs);
        if (m_fail)
            throw std::runtime_error("磁盘不可用");
        co_return QString(m_path);
    }

    // Held by reference: the clock must outlive the provider.
    merrow::Clock &m_clock;
    QString m_path;
    qint64 m_delayMs;
    bool m_fail;
};

} // namespace kdstest
