#pragma once

#include "merrow/core/toolkit_bridge.h"
#include "merrow/log/log_service.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace kdstest {

// Keeps the records of the log service while the test holds it (the service only reaches it through a
// weak link, so a capture that goes out of scope stops collecting).
//   install(): resets the log service so that it writes here only, and routes the toolkit logger into the
//              log service as the application does, so that both paths end in this one list;
//   attach():  collects beside whatever the log service already writes to.
class LogCapture final
{
public:
    [[nodiscard]] static std::shared_ptr<LogCapture> install();
    [[nodiscard]] static std::shared_ptr<LogCapture> attach();

    const QList<merrow::LogRecord> &records() const { return m_records; }
    QStringList messages() const;
    // Records whose message starts with the prefix.
    QList<merrow::LogRecord> starting(const QString &prefix) const;
    // Records whose message contains the text.
    QList<merrow::LogRecord> matching(const QString &text) const;
    bool contains(const QString &text) const { return !matching(text).isEmpty(); }
    // True when some record's message or data contains the text (for checks that a secret never leaks).
    bool anywhere(const QString &text) const;
    void clear() { m_records.clear(); }

private:
    friend class CaptureOutput;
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
