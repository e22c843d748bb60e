#include "log_service.h"

#include "merrow/utils/clock.h"

#include <QDateTime>
#include <cstdio>

namespace merrow {

namespace {
const char *const levelNames[] = {"verbose", "debug", "info", "warning", "error", "fatal"};
const char *const typeNames[] = {"system", "user", "network", "operation"};
} // namespace

QString levelName(LogLevel level)
{
    return QString::fromLatin1(levelNames[int(level)]);
}

QString typeName(LogType type)
{
    return QString::fromLatin1(typeNames[int(type)]);
}

QString LogRecord::toLine() const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(timestampMicros / 1000);
    QString stamp = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const int micros = int(timestampMicros % 1000);
    if (micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    QString line = u'[' + stamp + QStringLiteral("] ") + levelName(level).toUpper() + QStringLiteral(" [")
        + typeName(type) + QStringLiteral("]: ") + message;
    if (data)
        line += QStringLiteral(" - ") + jsonDump(*data);
    return line;
}

Json LogRecord::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["timestamp"] = QDateTime::fromMSecsSinceEpoch(timestampMicros / 1000).toString(Qt::ISODateWithMs);
    j["level"] = levelName(level);
    j["type"] = typeName(type);
    j["message"] = message;
    j["data"] = data ? *data : Json(nullptr);
    j["stackTrace"] = stackTrace.isEmpty() ? Json(nullptr) : Json(stackTrace);
    return j;
}

namespace {

class ConsoleOutput final : public LogOutput
{
public:
    QCoro::Task<void> output(LogRecord record) override
    {
        static const char *const colours[] = {"", "", "\033[34m", "\033[33m", "\033[31m", "\033[41m"};
        const int pos = int(record.level);
        const QByteArray line = record.toLine().toUtf8();
        if (pos >= 2)
            std::fprintf(stderr, "%s%s\033[0m\n", colours[pos > 5 ? 5 : pos], line.constData());
        else
            std::fprintf(stderr, "%s\n", line.constData());
        co_return;
    }
};

class MemoryOutput final : public LogOutput
{
public:
    QCoro::Task<void> output(LogRecord record) override
    {
        m_records.append(std::move(record));
        while (m_records.size() > 1000)
            m_records.removeFirst();
        co_return;
    }

private:
    QList<LogRecord> m_records;
};

const char *const idAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

} // namespace

struct LogService::Private
{
    Clock *clock = nullptr;
    QList<std::shared_ptr<LogOutput>> outputs;
    bool installed = false;
    bool lazyWarned = false;
};

LogService::LogService()
    : d(std::make_unique<Private>())
{
}

LogService::~LogService() = default;

LogService &LogService::instance()
{
    static LogService service;
    return service;
}

void LogService::resetForTests()
{
    LogService &s = instance();
    s.d = std::make_unique<Private>();
}

void LogService::setClock(Clock *clock)
{
    d->clock = clock;
}

Clock &LogService::clock() const
{
    return d->clock ? *d->clock : static_cast<Clock &>(SystemClock::instance());
}

QCoro::Task<void> LogService::initialize(bool enableFileLog)
{
    Q_UNUSED(enableFileLog);
    d->installed = true;
    d->outputs.clear();
    d->outputs.append(std::make_shared<ConsoleOutput>());
    d->outputs.append(std::make_shared<MemoryOutput>());
    co_return;
}

bool LogService::outputsInstalled() const
{
    return d->installed;
}

void LogService::log(LogLevel level, LogType type, const QString &message, std::optional<Json> data,
                     const QString &stackTrace)
{
    if (level == LogLevel::verbose)
        return;
    if (!d->installed && d->outputs.isEmpty()) {
        d->installed = true;
        d->outputs.append(std::make_shared<ConsoleOutput>());
        d->outputs.append(std::make_shared<MemoryOutput>());
        if (!d->lazyWarned) {
            d->lazyWarned = true;
            log(LogLevel::warning, LogType::system,
                QStringLiteral("[merrow] 懒加载已启用（仅控制台+内存输出）。建议调用 Merrow.init(config: "
                               "MerrowConfig(logDirProvider: ..., enableFileLog: true)) 启用文件日志"));
        }
    }
    LogRecord record;
    record.timestampMicros = clock().nowMicros();
    record.id = QString::number(record.timestampMicros / 1000) + u'-';
    for (int i = 0; i < 6; ++i)
        record.id += QLatin1Char(idAlphabet[(clock().nowMicros() % 1000) % 62]);
    record.level = level;
    record.type = type;
    record.message = message;
    record.data = std::move(data);
    record.stackTrace = stackTrace;
    const auto outputs = d->outputs;
    for (const auto &out : outputs)
        out->output(record);
}

void LogService::debug(const QString &message, std::optional<Json> data)
{
    log(LogLevel::debug, LogType::system, message, std::move(data));
}

void LogService::info(const QString &message, std::optional<Json> data, LogType type)
{
    log(LogLevel::info, type, message, std::move(data));
}

void LogService::warning(const QString &message, std::optional<Json> data)
{
    log(LogLevel::warning, LogType::system, message, std::move(data));
}

void LogService::error(const QString &message, std::optional<Json> data, const QString &stackTrace)
{
    log(LogLevel::error, LogType::system, message, std::move(data), stackTrace);
}

QCoro::Task<void> LogService::flush()
{
    LogRecord marker;
    marker.timestampMicros = clock().nowMicros();
    marker.level = LogLevel::info;
    marker.message = QStringLiteral("[merrow] flush 标记");
    const auto outputs = d->outputs;
    for (const auto &out : outputs)
        co_await out->output(marker);
}

void LogService::addOutput(std::shared_ptr<LogOutput> output)
{
    d->outputs.append(std::move(output));
}

const QList<std::shared_ptr<LogOutput>> &LogService::outputs() const
{
    return d->outputs;
}

} // namespace merrow
