#pragma once

#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <QString>
#include <memory>
#include <optional>

namespace merrow {

class SchemaProvider; // merrow/database/schema_provider.h
class OssTokenProvider; // merrow/upload
class OssPathProvider; // merrow/upload

// The logger the toolkit's own services write through; the application installs one that forwards
// to LogService.
class ToolkitLogger
{
public:
    virtual ~ToolkitLogger() = default;
    virtual void debug(const QString &message, std::optional<Json> data = std::nullopt) = 0;
    virtual void info(const QString &message) = 0;
    virtual void warning(const QString &message) = 0;
    virtual void error(const QString &message, std::optional<Json> data = std::nullopt,
                       const QString &stackTrace = QString()) = 0;
};

class LogDirProvider
{
public:
    virtual ~LogDirProvider() = default;
    virtual merrow::Task<QString> logDirPath() = 0;
};

class DatabasePathProvider
{
public:
    virtual ~DatabasePathProvider() = default;
    virtual merrow::Task<QString> basePath() = 0;
};

// The folder of the running executable + "/logs"; the folder is not created here.
class DefaultLogDirProvider final : public LogDirProvider
{
public:
    merrow::Task<QString> logDirPath() override;
};

// One fixed folder for logs or databases (tests point both at a temporary folder with it).
class FixedDirProvider final : public LogDirProvider, public DatabasePathProvider
{
public:
    explicit FixedDirProvider(QString path)
        : m_path(std::move(path))
    { }
    merrow::Task<QString> logDirPath() override;
    merrow::Task<QString> basePath() override;

private:
    QString m_path;
};

// Whether the databases are opened with SQLCipher, and with which key. The key is a setting: it
// defaults to the one every existing installation's files were written with, and is only ever handed
// to SQLCipher's key call, never put into statement text or logged.
struct DbEncryptionConfig
{
    static QString defaultKey();
    // The application's configuration: encrypted with the installations' key.
    static DbEncryptionConfig enabledWithDefaultKey();

    bool enabled = false;
    QString key = defaultKey();
};

// What the application injects into the toolkit, with built-in defaults. The toolkit never calls
// application code by name: only through these.
class ToolkitBridge
{
public:
    struct InitArgs
    {
        std::shared_ptr<ToolkitLogger> logger = nullptr;
        std::shared_ptr<LogDirProvider> logDirProvider = nullptr;
        std::shared_ptr<SchemaProvider> schemaProvider = nullptr;
        std::shared_ptr<OssTokenProvider> ossTokenProvider = nullptr;
        std::shared_ptr<OssPathProvider> ossPathProvider = nullptr; // accepted, not kept
        std::optional<DbEncryptionConfig> dbEncryption = std::nullopt;
    };

    // Stores what is given, keeps the rest; always resets the database path provider to the default.
    static void init(InitArgs args);
    // Default database folder (or the one given) plus the given schema; prints where databases and logs go.
    // A folder given here is the one printed, and none is made beside the executable.
    static merrow::Task<void> initWithDefaults(std::shared_ptr<SchemaProvider> schemaProvider,
                                               std::shared_ptr<DatabasePathProvider> databaseFolder = nullptr);

    static std::shared_ptr<ToolkitLogger> logger();
    static std::shared_ptr<LogDirProvider> logDirProvider(); // may be null
    static std::shared_ptr<DatabasePathProvider> dbPathProvider();
    static std::shared_ptr<SchemaProvider> schemaProvider(); // may be null
    static std::shared_ptr<OssTokenProvider> ossTokenProvider();
    static DbEncryptionConfig dbEncryption();

    // Tests point the database folder elsewhere (after init, which resets it).
    static void setDbPathProvider(std::shared_ptr<DatabasePathProvider> provider);
    static void resetForTests();
};

// The folder of the running executable (the working folder when no application object exists).
QString executableDir();

} // namespace merrow
