/*
 * Builds log records, formats them as text or JSON and hands each to a list of outputs. log()
 * drops records below the minimum level, stamps the rest from the service's clock and does not
 * wait for the outputs, while flush() sends a marker and awaits them. The state sits in one
 * Private object behind a process-wide instance; the file output factory is a separate static. Set
 * the clock before initialize, because the file output is given the clock in force at that moment.
 */
#include "log_service.h"

#include "merrow/log/file_log_output.h"
#include "merrow/log/log_outputs.h"
#include "merrow/trace/trace_context.h"
#include "merrow/utils/clock.h"

#include <QDateTime>
#include <limits>
#include <stdexcept>

namespace merrow {

namespace {
const char *const levelNames[] = {"verbose", "debug", "info", "warning", "error", "fatal"};
const char *const typeNames[] = {"system", "user", "network", "operation"};
const char *const idAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int idAlphabetSize = 62;

QString microsSuffix(qint64 timestampMicros)
{
    // The second modulo keeps the result within 0..999 for stamps before the epoch: -1 gives -1 +
    // 1000 = 999, where a plain % would give -1.
    const int micros = int(((timestampMicros % 1000) + 1000) % 1000);
    return micros == 0 ? QString() : QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
}

QDateTime localTimeOf(qint64 timestampMicros)
{
    // Rounds down, not towards zero, to match microsSuffix: -1 µs becomes -1 ms plus 999 µs.
    return QDateTime::fromMSecsSinceEpoch(timestampMicros >= 0 ? timestampMicros / 1000
                                                               : (timestampMicros - 999) / 1000);
}

LogService::FileOutputFactory &fileOutputFactory()
{
    // Built on first use, so a factory can be set even from another file's static initialiser.
    static LogService::FileOutputFactory factory;
    return factory;
}
} // namespace

QString levelName(LogLevel level)
{
    const int pos = int(level);
    // Clamped, so a value outside the enum takes the nearest name instead of reading past the
    // table.
    return QString::fromLatin1(levelNames[pos < 0 ? 0 : (pos > 5 ? 5 : pos)]);
}

QString typeName(LogType type)
{
    return QString::fromLatin1(typeNames[int(type)]);
}

QString formatLogTime(qint64 timestampMicros)
{
    const qint64 ms = timestampMicros >= 0 ? timestampMicros / 1000 : (timestampMicros - 999) / 1000;
    // Rounded down again, so that ms - second * 1000 below stays within 0..999: ms = -1 gives
    // second -1 and a rest of 999.
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    // Working out a local time costs microseconds, and a busy second writes dozens of lines: the date and time to
    // the second are formatted once a second on each thread that writes lines (a change of the offset from UTC
    // falls on a whole second).
    thread_local qint64 formattedSecond = std::numeric_limits<qint64>::min();
    thread_local QString formatted;
    // The starting value is one that no stamp can reach, so the first call on a thread formats its
    // second.
    if (second != formattedSecond) {
        formatted = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        formattedSecond = second;
    }
    // 1234005 µs is second 1 with 234 ms left and ends in ".234005"; 1234000 µs ends in ".234".
    return formatted + u'.' + QStringLiteral("%1").arg(ms - second * 1000, 3, 10, QLatin1Char('0'))
        + microsSuffix(timestampMicros);
}

QString LogRecord::toLine() const
{
    QString line = u'[' + formatLogTime(timestampMicros) + QStringLiteral("] ") + levelName(level).toUpper()
        + QStringLiteral(" [") + typeName(type) + QStringLiteral("]: ") + message;
    // Presence decides, not content: data that holds JSON null is still written.
    if (data)
        line += QStringLiteral(" - ") + jsonDump(*data);
    return line;
}

Json LogRecord::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["timestamp"] = QString(localTimeOf(timestampMicros).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                             + microsSuffix(timestampMicros));
    j["level"] = levelName(level);
    j["type"] = typeName(type);
    j["message"] = message;
    // Absent data and an empty stack trace become null, so both keys are in every object.
    j["data"] = data ? *data : Json(nullptr);
    j["stackTrace"] = stackTrace.isEmpty() ? Json(nullptr) : Json(stackTrace);
    return j;
}

struct LogService::Private
{
    Clock *clock = nullptr;
    QList<std::shared_ptr<LogOutput>> outputs;
    LogLevel minLevel = LogLevel::debug;
    // Set by initialize, or by log() when it installs the default outputs itself; from then on
    // log() adds none.
    bool installed = false;
    bool lazyWarned = false;
};

LogService::LogService()
    : d(std::make_unique<Private>())
{ }

LogService::~LogService() = default;

LogService &LogService::instance()
{
    static LogService service;
    return service;
}

void LogService::resetForTests()
{
    // A new Private drops clock, outputs, level and flags together, so a reference got earlier
    // from outputs() dangles. The factory lives outside it and is cleared separately.
    instance().d = std::make_unique<Private>();
    fileOutputFactory() = {};
}

void LogService::setClock(Clock *clock)
{
    // Kept as a plain pointer that is not owned, so the clock must outlive its use here; null
    // brings back the system clock.
    d->clock = clock;
}

Clock &LogService::clock() const
{
    return d->clock ? *d->clock : static_cast<Clock &>(SystemClock::instance());
}

void LogService::setFileOutputFactory(FileOutputFactory factory)
{
    fileOutputFactory() = std::move(factory);
}

merrow::Task<void> LogService::initialize(bool enableFileLog)
{
    LogInitOptions options;
    options.enableFileLog = enableFileLog;
    co_await initialize(options);
}

merrow::Task<void> LogService::initialize(LogInitOptions options)
{
    // Checked before any state changes, so a rejected call leaves the present outputs and level
    // alone. Without file logging the two values are not used and not checked.
    if (options.enableFileLog && (options.maxFileSize <= 0 || options.retentionDays <= 0))
        throw std::invalid_argument("log file size and retention must be positive");
    // Verbose is raised to debug, so verbose records never pass the check in log().
    d->minLevel = options.minLevel < LogLevel::debug ? LogLevel::debug : options.minLevel;
    // Set before the await below: a record logged while the file output is still opening goes to
    // the outputs already listed.
    d->installed = true;
    d->outputs.clear();
    if (options.enableConsole)
        d->outputs.append(std::make_shared<ConsoleOutput>());
    d->outputs.append(std::make_shared<MemoryOutput>(1000));
    if (options.enableFileLog) {
        FileLogOptions fileOptions;
        fileOptions.maxFileSize = options.maxFileSize;
        fileOptions.retentionDays = options.retentionDays;
        std::shared_ptr<FileLogOutput> file = fileOutputFactory()
            ? fileOutputFactory()(options, clock())
            : std::make_shared<FileLogOutput>(fileOptions, clock());
        // The file output joins the list only once init is done, so it gets no records from before
        // that; if init throws, the outputs added above stay installed.
        co_await file->init();
        d->outputs.append(std::move(file));
    }
}

bool LogService::outputsInstalled() const
{
    return d->installed;
}

LogLevel LogService::minLevel() const
{
    return d->minLevel;
}

LogRecord LogService::makeRecord(LogLevel level, LogType type, const QString &message, std::optional<Json> data,
                                 const QString &stackTrace) const
{
    LogRecord record;
    record.timestampMicros = clock().nowMicros();
    // The id is the stamp in milliseconds, a dash and six characters. A character comes from the
    // microseconds within the millisecond: 125 % 62 = 1 gives 'b'. One record therefore reads the
    // clock seven times, which matters for a clock that moves on at each reading.
    record.id = QString::number(record.timestampMicros / 1000) + u'-';
    // Each character is taken afresh from the clock, as the record ids have always been made.
    for (int i = 0; i < 6; ++i)
        record.id += QLatin1Char(idAlphabet[(clock().nowMicros() % 1000) % idAlphabetSize]);
    record.level = level;
    record.type = type;
    record.message = message;
    record.data = std::move(data);
    record.stackTrace = stackTrace;
    return record;
}

void LogService::log(LogLevel level, LogType type, const QString &message, std::optional<Json> data,
                     const QString &stackTrace)
{
    if (level < d->minLevel)
        return;
    // An output added before initialize is enough to prevent the default installation.
    if (!d->installed && d->outputs.isEmpty()) {
        // Nobody called initialize: log to the console and memory, and say so once.
        d->installed = true;
        d->outputs.append(std::make_shared<ConsoleOutput>());
        d->outputs.append(std::make_shared<MemoryOutput>(1000));
        if (!d->lazyWarned) {
            // The nested call cannot come back into this branch, as installed is already true. It
            // passes the level check because only initialize changes the level, and the notice
            // reaches the outputs ahead of the record that caused it.
            d->lazyWarned = true;
            log(LogLevel::warning, LogType::system,
                QStringLiteral("[merrow] 懒加载已启用（仅控制台+内存输出）。建议调用 Merrow.init(config: "
                               "MerrowConfig(logDirProvider: ..., enableFileLog: true)) 启用文件日志"));
        }
    }
    LogRecord record = makeRecord(level, type, TraceContext::decorate(message), std::move(data), stackTrace);
    // The copy keeps the outputs alive and the loop bounds fixed if an output's call changes the
    // list.
    const auto outputs = d->outputs;
    // Not awaited, and with no sink: an output handles its own failures (the logger cannot log them). The last one
    // takes the record over: a record with much data is not copied once more than needed.
    for (qsizetype i = 0; i < outputs.size(); ++i)
        (void)outputs[i]->output(i + 1 == outputs.size() ? std::move(record) : record);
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

merrow::Task<void> LogService::flush()
{
    // Made directly and not through log(), so the minimum level cannot filter it out. An output
    // that serves records in arrival order, as the file output does, completes the marker only
    // after the records before it.
    const LogRecord marker =
        makeRecord(LogLevel::info, LogType::system, QStringLiteral("[merrow] flush 标记"), std::nullopt, QString());
    // Start every output first, then wait for all of them.
    std::vector<merrow::Task<void>> pending;
    // Copied, because the list may change during the awaits and the pending tasks still need their
    // outputs.
    const auto outputs = d->outputs;
    for (const auto &out : outputs)
        pending.push_back(out->output(marker));
    for (auto &task : pending)
        co_await task;
}

void LogService::addOutput(std::shared_ptr<LogOutput> output)
{
    // An output added before initialize is lost when initialize clears the list, so add it
    // afterwards.
    d->outputs.append(std::move(output));
}

const QList<std::shared_ptr<LogOutput>> &LogService::outputs() const
{
    return d->outputs;
}

} // namespace merrow
