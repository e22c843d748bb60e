/*
 * Collects log records in memory for tests. The log service is given a CaptureOutput, which
 * appends each record to the LogCapture it points at; the queries then read that list.
 * ForwardingToolkitLogger passes toolkit messages to the same service, so they arrive in the list
 * too. The test owns the capture, and records arriving after its release are dropped.
 */
#include "log_capture.h"

namespace kdstest {

// What the log service holds: a weak link to the capture.
class CaptureOutput final : public merrow::LogOutput
{
public:
    explicit CaptureOutput(std::weak_ptr<LogCapture> capture)
        : m_capture(std::move(capture))
    { }
    merrow::Task<void> output(merrow::LogRecord record) override
    {
        if (const std::shared_ptr<LogCapture> capture = m_capture.lock())
            capture->m_records.append(std::move(record));
        co_return;
    }

private:
    std::weak_ptr<LogCapture> m_capture;
};

// The reset comes first, as after attach() it would take away the new output.
std::shared_ptr<LogCapture> LogCapture::install()
{
    merrow::LogService::resetForTests();
    auto capture = attach();
    merrow::ToolkitBridge::InitArgs args;
    args.logger = std::make_shared<ForwardingToolkitLogger>();
    merrow::ToolkitBridge::init(std::move(args));
    return capture;
}

// The caller must keep the returned pointer: the output holds only a weak one, so dropping it ends
// the collecting at once.
std::shared_ptr<LogCapture> LogCapture::attach()
{
    auto capture = std::make_shared<LogCapture>();
    merrow::LogService::instance().addOutput(std::make_shared<CaptureOutput>(capture));
    return capture;
}

QStringList LogCapture::messages() const
{
    QStringList list;
    for (const auto &r : m_records)
        list.append(r.message);
    return list;
}

QList<merrow::LogRecord> LogCapture::starting(const QString &prefix) const
{
    QList<merrow::LogRecord> list;
    for (const auto &r : m_records)
        if (r.message.startsWith(prefix))
            list.append(r);
    return list;
}

// Looks at messages only, and contains() rests on it; anywhere() also reads the data.
QList<merrow::LogRecord> LogCapture::matching(const QString &text) const
{
    QList<merrow::LogRecord> list;
    for (const auto &r : m_records)
        if (r.message.contains(text))
            list.append(r);
    return list;
}

// Data is searched as dumped JSON text, so key names match as well as values.
bool LogCapture::anywhere(const QString &text) const
{
    for (const auto &r : m_records)
        if (r.message.contains(text) || (r.data && merrow::jsonDump(*r.data).contains(text)))
            return true;
    return false;
}

void ForwardingToolkitLogger::debug(const QString &message, std::optional<Json> data)
{
    merrow::LogService::instance().debug(message, std::move(data));
}

void ForwardingToolkitLogger::info(const QString &message)
{
    merrow::LogService::instance().info(message);
}

void ForwardingToolkitLogger::warning(const QString &message)
{
    merrow::LogService::instance().warning(message);
}

void ForwardingToolkitLogger::error(const QString &message, std::optional<Json> data, const QString &stackTrace)
{
    merrow::LogService::instance().error(message, std::move(data), stackTrace);
}

} // namespace kdstest
