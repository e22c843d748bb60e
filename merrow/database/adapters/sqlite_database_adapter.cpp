/*
 * Opens a plain SQLite file for the shared base, and makes further connections that join this
 * one's write gate before their first statement opens them.
 */
#include "sqlite_database_adapter.h"

#include <sqlite3.h>

namespace merrow {

SqliteDatabaseAdapter::SqliteDatabaseAdapter(QString path)
    : SqliteAdapterBase(std::move(path))
{ }

std::shared_ptr<SqliteAdapterBase> SqliteDatabaseAdapter::newConnection() const
{
    auto connection = std::make_shared<SqliteDatabaseAdapter>(path());
    connection->joinAside(*this);
    return connection;
}

void SqliteDatabaseAdapter::openHandle()
{
    // A local static, so threads opening connections at once initialise the engine a single time.
    static const bool initialized = (sqlite3_initialize(), true);
    Q_UNUSED(initialized);
    m_db = openFile();
    applyConnectionPragmas();
}

} // namespace merrow
