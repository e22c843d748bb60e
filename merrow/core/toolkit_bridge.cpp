#include "toolkit_bridge.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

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
    static void print(const char *prefix, const QString &message)
    {
        std::fprintf(stderr, "%s%s\n", prefix, message.toUtf8().constData());
    }
};

QString executableDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

// The folder of the running executable + "/databases", created when missing.
class DefaultDatabasePathProvider final : public DatabasePathProvider
{
public:
    QCoro::Task<QString> basePath() override
    {
        const QString path = executableDir() + QStringLiteral("/databases");
        if (!QDir().mkpath(path))
            std::fprintf(stderr, "[MERROW] 数据库目录创建失败（%s）: %s\n", path.toUtf8().constData(),
                         "mkpath failed");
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
    if (args.dbEncryption)
        s.dbEncryption = *args.dbEncryption;
    s.dbPathProvider.reset();
}

QCoro::Task<void> ToolkitBridge::initWithDefaults(std::shared_ptr<SchemaProvider> schemaProvider)
{
    BridgeState &s = state();
    s.dbPathProvider.reset();
    s.schemaProvider = std::move(schemaProvider);
    const QString dbPath = co_await dbPathProvider()->basePath();
    std::fprintf(stderr, "[MERROW] 数据库存放目录: %s\n", dbPath.toUtf8().constData());
    if (!s.logDirProvider) {
        std::fprintf(stderr, "[MERROW] 日志存放目录: 未配置（仅控制台输出）\n");
    } else {
        const QString logPath = co_await s.logDirProvider->logDirPath();
        std::fprintf(stderr, "[MERROW] 日志存放目录: %s\n", logPath.toUtf8().constData());
    }
}

std::shared_ptr<ToolkitLogger> ToolkitBridge::logger()
{
    return state().logger ? state().logger : std::make_shared<DefaultLogger>();
}

std::shared_ptr<LogDirProvider> ToolkitBridge::logDirProvider()
{
    return state().logDirProvider;
}

std::shared_ptr<DatabasePathProvider> ToolkitBridge::dbPathProvider()
{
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
    state().dbPathProvider = std::move(provider);
}

void ToolkitBridge::resetForTests()
{
    state() = BridgeState{};
}

} // namespace merrow
