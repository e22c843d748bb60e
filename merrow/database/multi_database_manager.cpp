/*
 * Opens one SQLite file per category on demand and hands out shared adapters to it. getAdapter()
 * looks among the open adapters, then among the openings in progress, and only then calls
 * openCategory(), which finds the path, opens the file, checks its pages, runs the schema work and
 * records the adapter. The two maps are the shared state: a category stays in m_opening until its
 * opening ends either way, and enters m_adapters only after all these steps succeeded.
 */
#include "multi_database_manager.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/adapters/encrypted_sqlite_adapter.h"
#include "merrow/database/adapters/sqlite_database_adapter.h"
#include "merrow/database/database_error.h"
#include "merrow/database/schema_migrator.h"

#include <QDir>
#include <QElapsedTimer>

namespace merrow {

namespace {
// A function-local static, so the pointer is made on first use; resetForTests() empties it and the
// next instance() call builds a new manager.
std::unique_ptr<MultiDatabaseManager> &slot()
{
    static std::unique_ptr<MultiDatabaseManager> manager;
    return manager;
}

QString categoryLabel(DatabaseCategory category)
{
    return QStringLiteral("DatabaseCategory.") + categoryWord(category);
}

// Reads every page once (no index cross-check): a damaged page is found at the start, where the start-up
// error page offers to clear the data, not by some later write in the middle of service. It costs about
// 50 ms on the 30 days of traces kept by default and 0.6 s on a year of them (bench/quick_check_bench).
void checkDatabasePages(SqliteAdapterBase &adapter, const QString &path)
{
    constexpr int corrupt = 11; // SQLITE_CORRUPT
    QElapsedTimer timer;
    timer.start();
    SqlRows rows;
    try {
        rows = adapter.select("PRAGMA quick_check");
    } catch (const DatabaseError &e) {
        // When the check itself fails without a more specific kind, the file counts as damaged,
        // and a missing code (0) becomes 11.
        const DatabaseFailure failure =
            e.failure() == DatabaseFailure::other ? DatabaseFailure::malformed : e.failure();
        throw DatabaseError(databaseFailureMessage(failure, path, e.message()), e.code() ? e.code() : corrupt);
    }
    QStringList problems;
    // SQLite answers a sound file with the single row "ok" and a damaged one with rows describing
    // the problems, of which the message carries at most five.
    for (const Json &row : rows)
        for (const auto &[column, value] : row.items())
            if (value.is_string() && value.get_ref<const std::string &>() != "ok")
                problems.append(QString::fromStdString(value.get<std::string>()));
    if (!problems.isEmpty())
        throw DatabaseError(databaseFailureMessage(DatabaseFailure::malformed, path, problems.mid(0, 5).join(u"; ")),
                            corrupt);
    ToolkitBridge::logger()->debug(QStringLiteral("数据库页检查通过: ") + path, Json{{"ms", timer.elapsed()}});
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

merrow::Task<std::shared_ptr<DatabaseAdapter>> MultiDatabaseManager::getAdapter(DatabaseCategory category)
{
    // A copy: QCoro 0.8 moves from an lvalue given to co_return, which would empty the map's entry.
    if (const auto it = m_adapters.find(category); it != m_adapters.end())
        co_return std::shared_ptr<DatabaseAdapter>(it->second);
    if (const auto it = m_opening.find(category); it != m_opening.end()) {
        // A copy of the shared outcome, since openCategory() erases the map entry while this
        // coroutine may still be waiting on it.
        const SharedOutcome<std::shared_ptr<DatabaseAdapter>> opening = it->second;
        co_return co_await opening.wait();
    }
    co_return co_await openCategory(category);
}

merrow::Task<std::shared_ptr<DatabaseAdapter>> MultiDatabaseManager::openCategory(DatabaseCategory category)
{
    SharedOutcome<std::shared_ptr<DatabaseAdapter>> outcome;
    // Registered before the first co_await, where other requests for the category can run and must
    // find this opening instead of starting a second one on the same file.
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
        checkDatabasePages(*adapter, path);
        SchemaMigrator(*adapter, category).createTables(ToolkitBridge::schemaProvider().get());
        // Recorded before the opening is erased, with no co_await between, so a request cannot
        // find the category in neither map and open the file twice.
        m_adapters.emplace(category, adapter);
        m_opening.erase(category);
        outcome.resolve(adapter);
        co_return adapter;
    } catch (...) {
        // Erased before the waiters are told, so one that asks again at once starts a new opening
        // rather than joining the failed one.
        m_opening.erase(category);
        outcome.fail(std::current_exception());
        throw;
    }
}

merrow::Task<void> MultiDatabaseManager::checkpointAll()
{
    for (const auto &[category, adapter] : m_adapters) {
        // Caught per database, so one failure does not keep the rest from their checkpoint.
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
