#pragma once

#include "merrow/database/database_adapter.h"

#include "merrow/core/task.h"
#include <QList>
#include <memory>

namespace merrow {

// The generic table class: a table's class names its table and says how a record becomes a column
// map and back; insert, update, delete, queries and counts come from here. The record needs an `id`
// (or the table class overrides idOf) for update. Statement failures reach the caller as
// DatabaseError.
template <typename T> class BaseDao
{
public:
    BaseDao(std::shared_ptr<DatabaseAdapter> adapter, SqlText tableName)
        : m_adapter(std::move(adapter))
        , m_tableName(std::move(tableName))
    { }
    virtual ~BaseDao() = default;

    virtual Json toMap(const T &record) const = 0;
    virtual T fromMap(const Json &row) const = 0;
    virtual Json idOf(const T &record) const
    {
        if constexpr (requires { record.id.has_value(); }) {
            return record.id ? Json(*record.id) : Json(nullptr);
        } else if constexpr (requires { Json(record.id); }) {
            return Json(record.id);
        } else {
            static_assert(sizeof(T) == 0, "the record has no id: override idOf");
        }
    }

    merrow::Task<qint64> insert(const T &record) { co_return co_await m_adapter->insert(m_tableName, toMap(record)); }

    // (No braced lists inside these coroutines: GCC 12 fails on their backing arrays in templates.)
    merrow::Task<qint64> update(const T &record)
    {
        SqlArgs byIdArgs;
        byIdArgs.push_back(idOf(record));
        co_return co_await m_adapter->update(m_tableName, toMap(record), "id = ?", std::move(byIdArgs));
    }

    merrow::Task<qint64> remove(SqlText where, SqlArgs whereArgs = {})
    {
        co_return co_await m_adapter->remove(m_tableName, std::move(where), std::move(whereArgs));
    }

    merrow::Task<qint64> deleteById(Json id)
    {
        SqlArgs byIdArgs;
        byIdArgs.push_back(std::move(id));
        co_return co_await m_adapter->remove(m_tableName, "id = ?", std::move(byIdArgs));
    }

    merrow::Task<QList<T>> getAll() { co_return toRecords(co_await m_adapter->query(m_tableName)); }

    merrow::Task<QList<T>> query(QueryOptions options)
    {
        co_return toRecords(co_await m_adapter->query(m_tableName, std::move(options)));
    }

    merrow::Task<QList<T>> rawQuery(SqlText statement, SqlArgs args = {})
    {
        co_return toRecords(co_await m_adapter->rawQuery(std::move(statement), std::move(args)));
    }

    merrow::Task<qint64> rawUpdate(SqlText statement, SqlArgs args = {})
    {
        co_return co_await m_adapter->rawUpdate(std::move(statement), std::move(args));
    }

    // SELECT COUNT(*) over the table, or over the rows matching where.
    merrow::Task<qint64> count(SqlText where = {}, SqlArgs whereArgs = {})
    {
        SqlText sql = SqlText("SELECT COUNT(*) as cnt FROM ") + m_tableName;
        if (!where.isEmpty())
            sql += SqlText(" WHERE ") + where;
        const SqlRows rows = co_await m_adapter->rawQuery(sql, std::move(whereArgs));
        if (rows.empty() || !rows.front().contains("cnt") || !rows.front().at("cnt").is_number())
            co_return 0;
        co_return rows.front().at("cnt").get<qint64>();
    }

    const std::shared_ptr<DatabaseAdapter> &adapter() const { return m_adapter; }
    const SqlText &tableName() const { return m_tableName; }

private:
    QList<T> toRecords(const SqlRows &rows) const
    {
        QList<T> records;
        records.reserve(qsizetype(rows.size()));
        for (const Json &row : rows)
            records.append(fromMap(row));
        return records;
    }

    std::shared_ptr<DatabaseAdapter> m_adapter;
    SqlText m_tableName;
};

} // namespace merrow
