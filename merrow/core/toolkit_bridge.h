#pragma once

#include "merrow/utils/json.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace merrow {

class SchemaProvider;   // merrow/database
class OssTokenProvider; // merrow/upload
class OssPathProvider;  // merrow/upload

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
    virtual QCoro::Task<QString> logDirPath() = 0;
};

class DatabasePathProvider
{
public:
    virtual ~DatabasePathProvider() = default;
    virtual QCoro::Task<QString> basePath() = 0;
};

struct DbEncryptionConfig
{
    bool enabled = false;
    QString key;
};

// What the application injects into the toolkit, with built-in defaults. The toolkit never calls
// application code by name: only through these.
class ToolkitBridge
{
public:
    struct InitArgs
    {
        std::shared_ptr<ToolkitLogger> logger;
        std::shared_ptr<LogDirProvider> logDirProvider;
        std::shared_ptr<SchemaProvider> schemaProvider;
        std::shared_ptr<OssTokenProvider> ossTokenProvider;
        std::shared_ptr<OssPathProvider> ossPathProvider; // accepted, not kept
        std::optional<DbEncryptionConfig> dbEncryption;
    };

    // Stores what is given, keeps the rest; always resets the database path provider to the default.
    static void init(InitArgs args);
    // Default database folder plus the given schema; prints where databases and logs go.
    static QCoro::Task<void> initWithDefaults(std::shared_ptr<SchemaProvider> schemaProvider);

    static std::shared_ptr<ToolkitLogger> logger();
    static std::shared_ptr<LogDirProvider> logDirProvider(); // may be null
    static std::shared_ptr<DatabasePathProvider> dbPathProvider();
    static std::shared_ptr<SchemaProvider> schemaProvider(); // may be null
    static std::shared_ptr<OssTokenProvider> ossTokenProvider();
    static DbEncryptionConfig dbEncryption();

    // Tests point the database folder elsewhere.
    static void setDbPathProvider(std::shared_ptr<DatabasePathProvider> provider);
    static void resetForTests();
};

} // namespace merrow
