/*
 * Records log messages for tests to look at. The capture registers a sink with the log service and
 * reads back what the sink has stored, in order of arrival. The sink is shared and not removed at
 * the end, so it is switched off instead.
 */
#pragma once

#include "merrow/log/log_service.h"

#include <QStringList>
#include <memory>

namespace kdstest {

// Collects every record of the toolkit logger while it lives.
class LogCapture
{
public:
    LogCapture()
        : m_sink(std::make_shared<Sink>())
    {
        merrow::LogService::instance().addOutput(m_sink);
    }
    // The service may still hold the sink, so later records must find it alive but inactive.
    ~LogCapture() { m_sink->active = false; }

    // The reference follows new records and clear, and must not outlive the capture.
    const QList<merrow::LogRecord> &records() const { return m_sink->records; }
    // Records whose message starts with prefix.
    QList<merrow::LogRecord> starting(const QString &prefix) const
    {
        QList<merrow::LogRecord> out;
        for (const auto &r : m_sink->records)
            if (r.message.startsWith(prefix))
                out.append(r);
        return out;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto &r : m_sink->records)
            out.append(r.message);
        return out;
    }
    void clear() { m_sink->records.clear(); }

private:
    struct Sink : merrow::LogOutput
    {
        bool active = true;
        QList<merrow::LogRecord> records;
        // Finishes without suspending, so the record is stored by the time the call returns.
        QCoro::Task<void> output(merrow::LogRecord record) override
        {
            if (active)
                records.append(std::move(record));
            co_return;
        }
    };
    std::shared_ptr<Sink> m_sink;
};

} // namespace kdstest
