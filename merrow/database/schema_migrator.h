#pragma once

#include "merrow/database/database_category.h"
#include "merrow/database/sql_text.h"

namespace merrow {

class SchemaProvider;
class SqliteAdapterBase;

// Gives a freshly opened database its tables and brings it to the schema's version. Never throws:
// failures are logged through the toolkit logger.
class SchemaMigrator
{
public:
    SchemaMigrator(SqliteAdapterBase &adapter, DatabaseCategory category);

    // Folds a legacy version table in, then, with a schema, runs the table and index statements and
    // the migrations.
    void createTables(const SchemaProvider *schema);

    // The file's user_version; 0 when it cannot be read.
    int currentVersion();

private:
    void foldLegacyVersionTable();
    void runStatements(const QList<SqlText> &statements, const QString &failureMessage);
    void migrate(const SchemaProvider &schema);
    bool setVersion(int version);

    SqliteAdapterBase &m_adapter;
    DatabaseCategory m_category;
};

} // namespace merrow
