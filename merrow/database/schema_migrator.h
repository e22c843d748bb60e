#pragma once

#include "merrow/database/database_category.h"
#include "merrow/database/database_error.h"
#include "merrow/database/sql_text.h"

#include <optional>

namespace merrow {

class SchemaProvider;
class SqliteAdapterBase;

// Gives a freshly opened database its tables and brings it to the schema's version. Every failing
// statement is logged through the toolkit logger; a file whose tables cannot all be made, or that
// cannot be brought to the schema's version, is not usable, so the first such failure is thrown.
class SchemaMigrator
{
public:
    SchemaMigrator(SqliteAdapterBase &adapter, DatabaseCategory category);

    // Folds a legacy version table in, then, with a schema, runs the table and index statements and
    // the migrations. Throws DatabaseError (after logging) when a table or index cannot be made or a
    // migration fails.
    void createTables(const SchemaProvider *schema);

    // The file's user_version; 0 when it cannot be read.
    int currentVersion();

private:
    void foldLegacyVersionTable();
    // Runs every statement, logging each failure; returns the first one.
    std::optional<DatabaseError> runStatements(const QList<SqlText> &statements, const QString &failureMessage);
    void migrate(const SchemaProvider &schema);
    bool setVersion(int version);

    SqliteAdapterBase &m_adapter;
    DatabaseCategory m_category;
};

} // namespace merrow
