/*
 * Keeps one process-wide set of injected providers and settings and answers lookups from it, with
 * built-in fallbacks for the logger and the database folder. init merges new values into the set,
 * while initWithDefaults replaces the schema and database providers, then awaits the folder paths
 * to print them. Because init drops the database provider, a custom one has to be set after it.
 */
#include "toolkit_bridge.h"

#include "merrow/core/exception_text.h"
#include "merrow/log/console.h"

#include <QCoreApplication>
#include <QDir>
#include <filesystem>

namespace merrow {

namespace {

// Prints one console line per call; data and stack traces are not printed.
class DefaultLogger final : public ToolkitLogger
{
public:
    void debug(const QString &message, std::optional<Json>) override { print("[DEBUG] ", message); }
    void info(const QString &message) override { print("[INFO] ", message); }
    void warning(const QString &message) override { print("[WARN] ", message); }
    void error(const QString &message, std::optional<Json>, const QString &) override { print("[ERROR] ", message); }

private:
    static void print(const char *prefix, const QString &message) { printConsoleLine(QLatin1String(prefix) + message); }
};

// The folder of the running executable + "/databases", created when missing.
class DefaultDatabasePathProvider final : public DatabasePathProvider
{
public:
    // The folder is made on each call rather than at construction, so a provider that is never
    // asked leaves nothing on disk.
    merrow::Task<QString> basePath() override
    {
        const QString path = executableDir() + QStringLiteral("/databases");
        std::error_code error;
        // The error_code form reports failure without throwing, and a folder that already exists
        // is no error. Passing UTF-16 keeps non-ASCII folder names intact whatever the narrow
        // encoding is.
        std::filesystem::create_directories(std::filesystem::path(path.toStdU16String()), error);
        if (error)
            printConsoleLine(QStringLiteral("[MERROW] 数据库目录创建失败（") + path + QStringLiteral("）: ")
                             + QString::fromStdString(error.message()));
        // Returned even when creation failed: the caller gets the path and only the console tells
        // of the failure.
        co_return path;
    }
};

struct BridgeState
{
    std::shared_ptr<ToolkitLogger> logger;
    std::shared_ptr<LogDirProvider> logDirProvider;
    std::shared_ptr<DatabasePathProvider> dbPathProvider;
    std::shared_ptr<SchemaProvider> schemaProvider;
    std::shared_ptr<OssTokenProvider> ossTokenProvider;
    DbEncryptionConfig dbEncryption;
};

BridgeState &state()
{
    static BridgeState s;
    return s;
}

} // namespace

QString executableDir()
{
    // applicationDirPath() needs an application object and gives an empty string without one,
    // which would turn "/logs" into a folder at the root.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

merrow::Task<QString> DefaultLogDirProvider::logDirPath()
{
    co_return executableDir() + QStringLiteral("/logs");
}

// QCoro 0.8 moves from an lvalue given to co_return, so members are returned as copies.
merrow::Task<QString> FixedDirProvider::logDirPath()
{
    co_return QString(m_path);
}

merrow::Task<QString> FixedDirProvider::basePath()
{
    co_return QString(m_path);
}

QString DbEncryptionConfig::defaultKey()
{
    // Every database file of the existing installations was written with this key.
    return QStringLiteral("mild-yarrows-benches-quay-1993-e0b5d8c1a6f2e9b3");
}

DbEncryptionConfig DbEncryptionConfig::enabledWithDefaultKey()
{
    // The key is already filled in by its member initialiser, so only the switch has to be set.
    DbEncryptionConfig config;
    config.enabled = true;
    return config;
}

// A null or absent argument means "keep what is there", so init can't be used to clear a provider.
void ToolkitBridge::init(InitArgs args)
{
    BridgeState &s = state();
    if (args.logger)
        s.logger = std::move(args.logger);
    if (args.logDirProvider)
        s.logDirProvider = std::move(args.logDirProvider);
    if (args.schemaProvider)
        s.schemaProvider = std::move(args.schemaProvider);
    if (args.ossTokenProvider)
        s.ossTokenProvider = std::move(args.ossTokenProvider);
    // Replaced as a whole: the key given here, default or not, overrides the earlier one along
    // with the switch.
    if (args.dbEncryption)
        s.dbEncryption = *args.dbEncryption;
    // Left empty rather than filled: the next dbPathProvider() call makes the default.
    s.dbPathProvider.reset();
}

merrow::Task<void> ToolkitBridge::initWithDefaults(std::shared_ptr<SchemaProvider> schemaProvider,
                                                   std::shared_ptr<DatabasePathProvider> databaseFolder)
{
    BridgeState &s = state();
    // Unlike init, both are overwritten even with null. A null folder leads to the default
    // provider, a null schema leaves none.
    s.dbPathProvider = std::move(databaseFolder);
    s.schemaProvider = std::move(schemaProvider);

    std::exception_ptr dbFailure;
    QString dbPath;
    try {
        // Goes through the accessor, not s.dbPathProvider, since that may be null here and the
        // accessor fills it. With the default provider this call also creates the folder.
        dbPath = co_await dbPathProvider()->basePath();
    } catch (...) {
        // Kept for the printed line and not rethrown, so a failing database folder neither stops
        // the log folder from being reported nor fails the task.
        dbFailure = std::current_exception();
    }
    // Both arms are made QString explicitly: where + builds QStringBuilder expressions, the two
    // sums would have different types and the conditional would not compile.
    printConsoleLine(
        dbFailure ? QString(QStringLiteral("[MERROW] 数据库存放目录: 获取失败 (") + exceptionText(dbFailure) + u')')
                  : QString(QStringLiteral("[MERROW] 数据库存放目录: ") + dbPath));

    if (!s.logDirProvider) {
        printConsoleLine(QStringLiteral("[MERROW] 日志存放目录: 未配置（仅控制台输出）"));
        co_return;
    }
    std::exception_ptr logFailure;
    QString logPath;
    try {
        logPath = co_await s.logDirProvider->logDirPath();
    } catch (...) {
        logFailure = std::current_exception();
    }
    printConsoleLine(
        logFailure ? QString(QStringLiteral("[MERROW] 日志存放目录: 获取失败 (") + exceptionText(logFailure) + u')')
                   : QString(QStringLiteral("[MERROW] 日志存放目录: ") + logPath));
}

std::shared_ptr<ToolkitLogger> ToolkitBridge::logger()
{
    // The fallback is made anew on each call and not stored; it holds no state, and a logger
    // installed later is picked up by the next call.
    return state().logger ? state().logger : std::make_shared<DefaultLogger>();
}

std::shared_ptr<LogDirProvider> ToolkitBridge::logDirProvider()
{
    return state().logDirProvider;
}

std::shared_ptr<DatabasePathProvider> ToolkitBridge::dbPathProvider()
{
    // Made on first use and then kept, so callers share one instance until init, initWithDefaults
    // or a setter replaces it.
    if (!state().dbPathProvider)
        state().dbPathProvider = std::make_shared<DefaultDatabasePathProvider>();
    return state().dbPathProvider;
}

std::shared_ptr<SchemaProvider> ToolkitBridge::schemaProvider()
{
    return state().schemaProvider;
}

std::shared_ptr<OssTokenProvider> ToolkitBridge::ossTokenProvider()
{
    return state().ossTokenProvider;
}

DbEncryptionConfig ToolkitBridge::dbEncryption()
{
    return state().dbEncryption;
}

void ToolkitBridge::setDbPathProvider(std::shared_ptr<DatabasePathProvider> provider)
{
    // Null is accepted and brings back the default on the next lookup.
    state().dbPathProvider = std::move(provider);
}

void ToolkitBridge::resetForTests()
{
    // Also turns encryption off and restores the default key, as in a fresh state.
    state() = BridgeState{};
}

} // namespace merrow
