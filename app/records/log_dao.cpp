/*
 * Turns queued log entries into app_logs rows and writes them as one batch. columns and rowOf must
 * agree in number and order, since values are matched to columns by position. One insertBatch
 * finds the log database's adapter and passes the entries to the other, which builds the rows.
 */
#include "records/log_dao.h"

#include "merrow/database/multi_database_manager.h"

namespace kds {

QStringList LogDao::columns()
{
    return {QStringLiteral("level"), QStringLiteral("message"), QStringLiteral("data"), QStringLiteral("timestamp")};
}

merrow::SqlArgs LogDao::rowOf(const LogEntry &entry)
{
    Json data = Json::object();
    data["category"] = logCategoryName(entry.category);
    // Unset details and order id are left out of the object rather than written as null.
    if (entry.details)
        data["details"] = *entry.details;
    if (entry.orderId)
        data["orderId"] = *entry.orderId;
    data["synced"] = entry.synced;
    merrow::SqlArgs row;
    row.push_back(logLevelText(entry.level));
    row.push_back(entry.message);
    row.push_back(merrow::jsonDump(data));
    row.push_back(entry.timestamp.toMSecsSinceEpoch());
    return row;
}

merrow::Task<void> LogDao::insertBatch(QList<LogEntry> entries)
{
    // Leaving before getAdapter means an empty list does not open the database.
    if (entries.isEmpty())
        co_return;
    // Held here until the write ends, because the overload takes the adapter by reference.
    const std::shared_ptr<merrow::DatabaseAdapter> adapter =
        co_await merrow::MultiDatabaseManager::instance().getAdapter(merrow::DatabaseCategory::log);
    co_await insertBatch(*adapter, std::move(entries));
}

merrow::Task<void> LogDao::insertBatch(merrow::DatabaseAdapter &adapter, QList<LogEntry> entries)
{
    if (entries.isEmpty())
        co_return;
    std::vector<merrow::SqlArgs> rows;
    rows.reserve(size_t(entries.size()));
    for (const LogEntry &entry : entries)
        rows.push_back(rowOf(entry));
    co_await adapter.batchInsert("app_logs", columns(), std::move(rows));
}

} // namespace kds
