/*
 * Collects log entries in m_pending and hands them to the writer in batches. log appends, trims to
 * the cap and starts a flush once enough entries wait; flush takes the whole list, awaits the
 * writer, then either tells the listeners or puts the batch back. m_flushing spans the await, so
 * entries logged during a write gather in m_pending for a later flush.
 */
#include "core/log/app_log_queue.h"

#include "core/log/log.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/log/console.h"
#include "merrow/utils/clock.h"

namespace kds {

AppLogQueue::AppLogQueue(merrow::Clock &clock, Writer writer)
    : m_clock(clock)
    , m_writer(std::move(writer))
{ }

void AppLogQueue::addListener(Listener listener)
{
    m_listeners.append(std::move(listener));
}

void AppLogQueue::log(LogLevel level, LogCategory category, const QString &message,
                      const std::optional<QString> &details, const std::optional<QString> &screenName)
{
    LogEntry entry;
    entry.timestamp = m_clock.now();
    entry.level = level;
    entry.category = category;
    entry.message = message;
    entry.details = details;
    m_pending.append(entry);
    // This early call is in addition to the one flush makes once the entry's batch is written.
    if (screenName)
        notifyListeners(entry);
    enforceCap();
    if (m_pending.size() >= kFlushThreshold)
        // Not awaited: the flush finishes on its own and handles its own failures.
        merrow::runDetached(flush(), merrow::logErrors(QStringLiteral("[AppLog] 批量写入异常")));
}

void AppLogQueue::info(const QString &message, const std::optional<QString> &details,
                       const std::optional<QString> &screenName)
{
    log(LogLevel::info, LogCategory::system, message, details, screenName);
}

void AppLogQueue::printerLog(const QString &message, LogLevel level)
{
    log(level, LogCategory::printer, message);
}

void AppLogQueue::notifyListeners(const LogEntry &entry)
{
    // Each listener has its own try block, so one that throws neither stops the others nor reaches
    // the caller of log or flush.
    for (const Listener &listener : m_listeners) {
        try {
            listener(entry);
        } catch (...) {
            merrow::printConsoleLine(QStringLiteral("LogService: 监听器执行失败 - ")
                                     + merrow::exceptionText(std::current_exception()));
        }
    }
}

void AppLogQueue::enforceCap()
{
    // With 5050 entries waiting and a limit of 5000, excess is 50 and the 50 at the front, the
    // oldest, go. The warning goes to the toolkit logger and not into this queue, so it cannot
    // call back into this method.
    const qsizetype excess = m_pending.size() - kMaxQueued;
    if (excess <= 0)
        return;
    m_pending.remove(0, excess);
    Log::warning(QStringLiteral("[AppLog] 日志队列超出上限，已丢弃最早的日志"),
                 Json{{"dropped", qint64(excess)}, {"limit", kMaxQueued}});
}

merrow::Task<void> AppLogQueue::flush()
{
    if (m_flushing)
        co_return;
    // Set before the first suspension: a flush started while the writer is still busy returns at
    // once and leaves m_pending alone.
    m_flushing = true;
    QList<LogEntry> batch;
    batch.swap(m_pending);
    if (batch.isEmpty()) {
        m_flushing = false;
        co_return;
    }
    std::exception_ptr failure;
    try {
        // The writer takes its list by value, so batch stays intact here for the listeners or for
        // the way back into the queue.
        co_await m_writer(batch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        for (const LogEntry &entry : batch)
            notifyListeners(entry);
        merrow::printConsoleLine(QStringLiteral("LogService: 批量写入 %1 条日志").arg(batch.size()));
    } else {
        merrow::printConsoleLine(QStringLiteral("LogService: 批量写入失败 - ") + merrow::exceptionText(failure));
        // The batch goes back ahead of what was logged while it was being written.
        batch.append(m_pending);
        m_pending.swap(batch);
        // The failed batch and the entries logged meanwhile can exceed the limit together, though
        // each was within it alone.
        enforceCap();
    }
    m_flushing = false;
}

} // namespace kds
