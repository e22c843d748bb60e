#include "multi_database_manager.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/adapters/encrypted_sqlite_adapter.h"
#include "merrow/database/adapters/sqlite_database_adapter.h"
#include "merrow/database/database_error.h"
#include "merrow/database/schema_migrator.h"

#include <QDir>

namespace merrow {

namespace {
std::unique_ptr<MultiDatabaseManager> &slot()
{
    static std::unique_ptr<MultiDatabaseManager> manager;
    return manager;
}

QString categoryLabel(DatabaseCategory category)
{
    return QStringLiteral("DatabaseCategory.") + categoryWord(category);
}
} // namespace

MultiDatabaseManager &MultiDatabaseManager::instance()
{
    if (!slot())
        slot().reset(new MultiDatabaseManager());
    return *slot();
}

void MultiDatabaseManager::resetForTests()
{
    slot().reset();
}

QCoro::Task<std::shared_ptr<DatabaseAdapter>> MultiDatabaseManager::getAdapter(DatabaseCategory category)
{
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the map's entry.
    if (const auto it = m_adapters.find(category); it != m_adapters.end())
        co_return std::shared_ptr<DatabaseAdapter>(it->second);
    if (const auto it = m_opening.find(category); it != m_opening.end()) {
        const SharedOutcome<std::shared_ptr<DatabaseAdapter>> opening = it->second;
        co_return co_await opening.wait();
    }
    co_return co_await openCategory(category);
}

QCoro::Task<std::shared_ptr<DatabaseAdapter>> MultiDatabaseManager::openCategory(DatabaseCategory category)
{
    SharedOutcome<std::shared_ptr<DatabaseAdapter>> outcome;
    m_opening.emplace(category, outcome);
    try {
        const QString folder = co_await ToolkitBridge::dbPathProvider()->basePath();
        const QString path =
            folder.isEmpty() ? categoryFileName(category) : QDir(folder).filePath(categoryFileName(category));
        const DbEncryptionConfig encryption = ToolkitBridge::dbEncryption();
        std::shared_ptr<SqliteAdapterBase> adapter;
        if (encryption.enabled) {
            ToolkitBridge::logger()->info(QStringLiteral("数据库 [") + path + QStringLiteral("] 使用 SQLCipher 加密"));
            adapter = std::make_shared<EncryptedSqliteAdapter>(path, encryption.key);
        } else {
            adapter = std::make_shared<SqliteDatabaseAdapter>(path);
        }
        co_await adapter->open();
        SchemaMigrator(*adapter, category).createTables(ToolkitBridge::schemaProvider().get());
        m_adapters.emplace(category, adapter);
        m_opening.erase(category);
        outcome.resolve(adapter);
        co_return adapter;
    } catch (...) {
        m_opening.erase(category);
        outcome.fail(std::current_exception());
        throw;
    }
}

QCoro::Task<void> MultiDatabaseManager::checkpointAll()
{
    for (const auto &[category, adapter] : m_adapters) {
        try {
            adapter->select("PRAGMA wal_checkpoint(TRUNCATE)");
            ToolkitBridge::logger()->debug(QStringLiteral("WAL checkpoint 完成: ") + categoryLabel(category));
        } catch (const std::exception &e) {
            ToolkitBridge::logger()->debug(QStringLiteral("WAL checkpoint 跳过/失败(") + categoryLabel(category) + u')',
                                           Json{{"error", QString::fromUtf8(e.what())}});
        }
    }
    co_return;
}

} // namespace merrow
