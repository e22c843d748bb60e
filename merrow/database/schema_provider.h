#pragma once

#include "merrow/database/database_category.h"
#include "merrow/database/sql_text.h"

#include <QList>
#include <map>

namespace merrow {

// The application's database schema, installed through ToolkitBridge. The manager runs the table and
// index statements on every start (they must be CREATE ... IF NOT EXISTS), then the migrations above
// the file's user_version.
class SchemaProvider
{
public:
    virtual ~SchemaProvider() = default;
    virtual QList<SqlText> tableStatements(DatabaseCategory category) const = 0;
    virtual QList<SqlText> indexStatements(DatabaseCategory category) const = 0;
    // The version a fully migrated file has.
    virtual int schemaVersion() const = 0;
    // Version -> the statements that bring a file from the previous version to it; one map serves
    // every category.
    virtual std::map<int, QList<SqlText>> migrations() const = 0;
    // The migrations run on one category's file. A schema whose files hold different tables gives each
    // file only the statements for tables it has, so that a statement meant for another file does not
    // count as a failed migration there. The shared map unless overridden.
    virtual std::map<int, QList<SqlText>> migrationsFor(DatabaseCategory category) const
    {
        Q_UNUSED(category);
        return migrations();
    }
};

} // namespace merrow
