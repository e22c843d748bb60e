#pragma once

#include "merrow/database/sql_text.h"
#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace merrow {

class SqliteAdapterBase;

// Bound values: null, integers, reals, texts (UTF-8), booleans (as 0/1) and blobs (Json::binary).
using SqlArgs = std::vector<Json>;
// Result rows: maps from column name to value, columns in the order of the result.
using SqlRows = std::vector<Json>;

struct QueryOptions
{
    SqlText where = {}; // empty: no WHERE
    SqlArgs whereArgs = {};
    SqlText orderBy = {}; // empty: no ORDER BY
    std::optional<qint64> limit = std::nullopt;
};

// One open database file seen through a few operations on table names, column maps and statements.
// Every operation opens the file first when needed; statement failures throw DatabaseError.
class DatabaseAdapter
{
public:
    virtual ~DatabaseAdapter() = default;

    virtual merrow::Task<void> open() = 0;
    virtual merrow::Task<SqlRows> query(SqlText table, QueryOptions options = {}) = 0;
    virtual merrow::Task<SqlRows> rawQuery(SqlText statement, SqlArgs args = {}) = 0;
    // Inserts one row (the map's keys are the columns); gives the new row id.
    virtual merrow::Task<qint64> insert(SqlText table, Json values) = 0;
    // Gives the number of changed rows.
    virtual merrow::Task<qint64> update(SqlText table, Json values, SqlText where, SqlArgs whereArgs) = 0;
    // DELETE; gives the number of deleted rows.
    virtual merrow::Task<qint64> remove(SqlText table, SqlText where, SqlArgs whereArgs) = 0;
    virtual merrow::Task<qint64> rawUpdate(SqlText statement, SqlArgs args = {}) = 0;
    virtual merrow::Task<void> execute(SqlText statement, SqlArgs args = {}) = 0;
    // Inserts many rows in one transaction, as few statements as the 999-value limit allows; a failure
    // rolls the whole batch back.
    virtual merrow::Task<void> batchInsert(SqlText table, QStringList columns, std::vector<SqlArgs> rows) = 0;

    virtual QString path() const = 0;
    // Another connection to the same file, for work on a thread of its own; none when this adapter has none.
    virtual std::shared_ptr<SqliteAdapterBase> newConnection() const { return {}; }
};

} // namespace merrow
