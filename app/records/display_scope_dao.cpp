/*
 * Reads and writes display_scope rows, treating type and target id together as the key. An upsert
 * asks getOne for that pair first, then either inserts the given row or updates the stored one.
 * Because upsertAll waits for each upsert before starting the next, a later row with the same pair
 * finds and updates what an earlier one inserted.
 */
#include "records/display_scope_dao.h"

#include "records/map_read.h"

namespace kds {

merrow::Task<std::optional<DisplayScope>> DisplayScopeDao::getOne(QString type, QString targetId)
{
    merrow::QueryOptions options;
    options.where = "type = ? AND target_id = ?";
    options.whereArgs.push_back(type);
    options.whereArgs.push_back(targetId);
    options.limit = 1;
    const QList<DisplayScope> rows = co_await query(std::move(options));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

merrow::Task<QList<DisplayScope>> DisplayScopeDao::getByType(QString type)
{
    merrow::QueryOptions options;
    options.where = "type = ?";
    options.whereArgs.push_back(type);
    co_return co_await query(std::move(options));
}

merrow::Task<qint64> DisplayScopeDao::upsert(DisplayScope row)
{
    const std::optional<DisplayScope> existing = co_await getOne(row.type, row.targetId);
    if (!existing)
        co_return co_await insert(row);
    // Bound values follow the order of the question marks: four for SET, then type and target id
    // for WHERE. Adding a column means changing both in step.
    merrow::SqlArgs args;
    args.push_back(toJson(row.targetName));
    args.push_back(toJson(row.targetCode));
    args.push_back(row.isShow ? 1 : 0);
    args.push_back(toJson(row.lastUpdateTime));
    args.push_back(row.type);
    args.push_back(row.targetId);
    co_return co_await rawUpdate("UPDATE display_scope SET target_name = ?, target_code = ?, is_show = ?, "
                                 "last_update_time = ? WHERE type = ? AND target_id = ?",
                                 std::move(args));
}

merrow::Task<void> DisplayScopeDao::upsertAll(QList<DisplayScope> rows)
{
    for (const DisplayScope &row : rows)
        co_await upsert(row);
}

} // namespace kds
