#pragma once

#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace merrow {

class Clock;
class FileLogOutput;

// Severity, ascending; the position picks the console colour and is what the service compares.
enum class LogLevel { verbose = 0, debug = 1, info = 2, warning = 3, error = 4, fatal = 5 };
// The kind of a record, shown in the line by its name.
enum class LogType { system = 0, user = 1, network = 2, operation = 3 };

QString levelName(LogLevel level); // "debug", "info", ...
QString typeName(LogType type); // "system", "operation", ...

// One log record, made by the service for each call.
struct LogRecord
{
    QString id;
    qint64 timestampMicros = 0; // wall time, microseconds since the epoch
    LogLevel level = LogLevel::info;
    LogType type = LogType::system;
    QString message;
    std::optional<Json> data;
    QString stackTrace;

    // "[yyyy-MM-dd HH:mm:ss.mmm(uuu)] LEVEL [type]: message - {compact json}"
    QString toLine() const;
    Json toJson() const;
};

// The local time of a stamp as the log line writes it: yyyy-MM-dd HH:mm:ss.mmm, plus three digits of
// microseconds when they are not zero. The crash log uses the same form.
QString formatLogTime(qint64 timestampMicros);

// Where records go: the console, a memory buffer, the daily files.
class LogOutput
{
public:
    virtual ~LogOutput() = default;
    virtual merrow::Task<void> output(LogRecord record) = 0;
};

// What the toolkit start-up hands to initialize.
struct LogInitOptions
{
    bool enableFileLog = false;
    LogLevel minLevel = LogLevel::debug;
    qint64 maxFileSize = 104857600; // bytes at which a daily segment is rotated (100 MiB)
    int retentionDays = 15;
    bool enableConsole = true;
};

// The one logger of the whole system. Callers pass a message that begins with a bracketed tag
// ("[DB] ...") and optional JSON data; they never wait for it, except for flush and initialize.
class LogService
{
public:
    static LogService &instance();
    // Puts the process-wide instance back to its first state (tests only).
    static void resetForTests();

    // Time source of record stamps, ids and file dates; the system clock unless set.
    void setClock(Clock *clock);
    Clock &clock() const;

    // Installs console and memory output, and the daily file output when enableFileLog.
    merrow::Task<void> initialize(bool enableFileLog);
    // Same, with the level, file size and retention of the toolkit start-up. Throws
    // std::invalid_argument for a non-positive file size or retention.
    merrow::Task<void> initialize(LogInitOptions options);
    bool outputsInstalled() const;
    LogLevel minLevel() const;

    void log(LogLevel level, LogType type, const QString &message, std::optional<Json> data = std::nullopt,
             const QString &stackTrace = QString());
    void debug(const QString &message, std::optional<Json> data = std::nullopt);
    void info(const QString &message, std::optional<Json> data = std::nullopt, LogType type = LogType::system);
    void warning(const QString &message, std::optional<Json> data = std::nullopt);
    void error(const QString &message, std::optional<Json> data = std::nullopt, const QString &stackTrace = QString());

    // Writes a marker record and completes once every output has taken it.
    merrow::Task<void> flush();

    // Adds an output at the end (tests use it to capture records).
    void addOutput(std::shared_ptr<LogOutput> output);
    const QList<std::shared_ptr<LogOutput>> &outputs() const;

    // How initialize makes the file output; tests swap in one that fails or waits.
    using FileOutputFactory = std::function<std::shared_ptr<FileLogOutput>(const LogInitOptions &, Clock &)>;
    static void setFileOutputFactory(FileOutputFactory factory);

private:
    LogService();
    LogRecord makeRecord(LogLevel level, LogType type, const QString &message, std::optional<Json> data,
                         const QString &stackTrace) const;
    struct Private;
    std::unique_ptr<Private> d;

public:
    ~LogService();
};

} // namespace merrow
