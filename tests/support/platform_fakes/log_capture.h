#pragma once

#include "merrow/core/toolkit_bridge.h"
#include "merrow/log/log_service.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace kdstest {

// Captures what the system logs. install() resets the log service, makes it write here only, and
// installs a toolkit logger that forwards to the log service (as the application does), so that both
// paths end in one list.
class LogCapture final : public merrow::LogOutput
{
public:
    static std::shared_ptr<LogCapture> install();

    QCoro::Task<void> output(merrow::LogRecord record) override;

    const QList<merrow::LogRecord> &records() const { return m_records; }
    QStringList messages() const;
    // Records whose message contains the text.
    QList<merrow::LogRecord> matching(const QString &text) const;
    bool contains(const QString &text) const { return !matching(text).isEmpty(); }
    // True when some record's message or data contains the text (for checks that a secret never leaks).
    bool anywhere(const QString &text) const;
    void clear() { m_records.clear(); }

private:
    QList<merrow::LogRecord> m_records;
};

// The application's logger for the toolkit: forwards every call to the log service.
class ForwardingToolkitLogger final : public merrow::ToolkitLogger
{
public:
    void debug(const QString &message, std::optional<Json> data) override;
    void info(const QString &message) override;
    void warning(const QString &message) override;
    void error(const QString &message, std::optional<Json> data, const QString &stackTrace) override;
};

} // namespace kdstest
