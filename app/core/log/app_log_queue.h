#pragma once

#include "core/app_export.h"
#include "core/log/log_entry.h"

#include "merrow/core/task.h"
#include <QList>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

// The application's own log queue (not the toolkit logger): structured entries (so far the printer's)
// kept in memory and written to the app_logs table of the log database in batches of at least 100.
// Writes that keep failing cannot grow it without end: beyond kMaxQueued entries the oldest are dropped
// (and that is logged). The application container owns the one queue.
class KDS_APP_EXPORT AppLogQueue
{
public:
    static constexpr int kFlushThreshold = 100;
    static constexpr int kMaxQueued = 5000;

    using Writer = std::function<merrow::Task<void>(QList<LogEntry>)>;
    using Listener = std::function<void(const LogEntry &)>;

    // Entries are stamped with the clock's time; batches go to the writer (the application's: LogDao).
    AppLogQueue(merrow::Clock &clock, Writer writer);

    void addListener(Listener listener);

    // Queues an entry; a screen name hands it to the listeners at once; from kFlushThreshold queued
    // entries on, a flush is started without waiting for it.
    void log(LogLevel level, LogCategory category, const QString &message,
             const std::optional<QString> &details = std::nullopt,
             const std::optional<QString> &screenName = std::nullopt);
    void info(const QString &message, const std::optional<QString> &details = std::nullopt,
              const std::optional<QString> &screenName = std::nullopt);
    void printerLog(const QString &message, LogLevel level);

    // Writes everything queued as one batch; one flush at a time. A failed batch goes back to the head
    // of the queue. Never throws.
    [[nodiscard]] merrow::Task<void> flush();

    const QList<LogEntry> &pending() const { return m_pending; }
    bool isFlushing() const { return m_flushing; }

private:
    void notifyListeners(const LogEntry &entry);
    void enforceCap();

    QList<LogEntry> m_pending;
    bool m_flushing = false;
    QList<Listener> m_listeners;
    merrow::Clock &m_clock;
    Writer m_writer;
};

} // namespace kds
