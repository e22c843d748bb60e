#include "sqlite_database_adapter.h"

#include <sqlite3.h>

namespace merrow {

SqliteDatabaseAdapter::SqliteDatabaseAdapter(QString path)
    : SqliteAdapterBase(std::move(path))
{ }

void SqliteDatabaseAdapter::openHandle()
{
    static const bool initialized = (sqlite3_initialize(), true);
    Q_UNUSED(initialized);
    m_db = openFile();
    applyConnectionPragmas();
}

} // namespace merrow
