/*
 * Holds the process-wide log queue behind instance() and writes it to the log database through
 * LogDao unless another writer is set. Entries pass from log into m_pending, from there as one
 * batch through flush to the writer, and after a successful write to the listeners. A failed batch
 * returns to the front of m_pending, where enforceCap bounds the growth. Writer and clock can be
 * exchanged, and resetForTests discards the instance with its queue and listeners.
 */
#include "app_log_service.h"

#include "database/log_dao.h"
#include "merrow/log/console.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

namespace kds {

namespace {
// The instance lives in a function-local static, created on first use. It is a pointer and not the
// object itself so that resetForTests can destroy it and the next instance() can build a fresh
// one; references taken before a reset must not be used after it.
std::unique_ptr<LogService> &slot()
{
    static std::unique_ptr<LogService> s;
    return s;
}

QCoro::Task<void> writeToLogDatabase(QList<LogEntry> entries)
{
    return LogDao::insertBatch(std::move(entries));
}

// Turns a captured exception into text by throwing it again and catching it by type. The pointer
// must not be null, because rethrowing a null one is undefined.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
} // namespace

LogService::LogService()
    : m_writer(&writeToLogDatabase)
    , m_clock(&merrow::SystemClock::instance())
{
}

LogService &LogService::instance()
{
    if (!slot())
        slot().reset(new LogService());
    return *slot();
}

void LogService::resetForTests()
{
    slot().reset();
}

void LogService::setWriter(Writer writer)
{
    // An empty function brings back the database writer, so m_writer can be called without a
    // check.
    m_writer = writer ? std::move(writer) : Writer(&writeToLogDatabase);
}

void LogService::setClock(merrow::Clock *clock)
{
    // Null brings back the system clock. The clock is not owned and must live as long as it is set
    // here.
    m_clock = clock ? clock : &merrow::SystemClock::instance();
}

void LogService::addListener(Listener listener)
{
    m_listeners.append(std::move(listener));
}

void LogService::log(LogLevel level, LogCategory category, const QString &message,
                     const std::optional<QString> &details, const std::optional<QString> &screenName)
{
    LogEntry entry;
    entry.timestamp = m_clock->now();
    entry.level = level;
    entry.category = category;
    entry.message = message;
    entry.details = details;
    m_pending.append(entry);
    if (screenName)
        notifyListeners(entry);
    // The cap is applied before the threshold check, so the queue is within its limit even when a
    // running flush makes the call below return at once.
    enforceCap();
    if (m_pending.size() >= kFlushThreshold)
        flush(); // not awaited: the flush finishes on its own and never throws
}

void LogService::info(const QString &message, const std::optional<QString> &details,
                      const std::optional<QString> &screenName)
{
    log(LogLevel::info, LogCategory::system, message, details, screenName);
}

void LogService::printerLog(const QString &message, LogLevel level)
{
    log(level, LogCategory::printer, message);
}

void LogService::notifyListeners(const LogEntry &entry)
{
    for (const Listener &listener : m_listeners) {
        try {
            listener(entry);
        } catch (...) {
            merrow::printConsoleLine(QStringLiteral("LogService: 监听器执行失败 - ")
                                     + errorText(std::current_exception()));
        }
    }
}

void LogService::enforceCap()
{
    const qsizetype excess = m_pending.size() - kMaxQueued;
    if (excess <= 0)
        return;
    // Entries are appended in logging order, so removing from the front drops the oldest.
    m_pending.remove(0, excess);
    merrow::LogService::instance().warning(QStringLiteral("[AppLog] 日志队列超出上限，已丢弃最早的日志"),
                                           Json{{"dropped", qint64(excess)}, {"limit", kMaxQueued}});
}

QCoro::Task<void> LogService::flush()
{
    if (m_flushing)
        co_return;
    m_flushing = true;
    QList<LogEntry> batch;
    // Swapping empties m_pending in one step; whatever is logged during the await lands in the new
    // list and is not part of this batch.
    batch.swap(m_pending);
    if (batch.isEmpty()) {
        m_flushing = false;
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_writer(batch);
    } catch (...) {
        failure = std::current_exception();
    }
    // Listeners run while m_flushing is still set, so an entry they log is queued without starting
    // a nested write.
    if (!failure) {
        for (const LogEntry &entry : batch)
            notifyListeners(entry);
        merrow::printConsoleLine(QStringLiteral("LogService: 批量写入 %1 条日志").arg(batch.size()));
    } else {
        merrow::printConsoleLine(QStringLiteral("LogService: 批量写入失败 - ") + errorText(failure));
        // The batch goes back ahead of what was logged while it was being written.
        batch.append(m_pending);
        m_pending.swap(batch);
        // The rejoined list may be over the limit, and the entries that go first are those of the
        // failed batch.
        enforceCap();
    }
    m_flushing = false;
}

} // namespace kds
