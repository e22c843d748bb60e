#pragma once

#include "merrow/core/awaitables.h"
#include "merrow/database/database_adapter.h"
#include "merrow/database/database_category.h"

#include "merrow/core/task.h"
#include <map>
#include <memory>

namespace merrow {

class SqliteAdapterBase;

// The local databases: one file per category, opened on first use (encrypted when the toolkit's
// configuration says so), given the application's tables and brought to the schema's version. Open
// adapters stay open for the life of the process.
class MultiDatabaseManager
{
public:
    static MultiDatabaseManager &instance();
    // Closes every database and forgets them (tests only).
    static void resetForTests();

    DatabaseType databaseType() const { return DatabaseType::sqlite; }

    // The category's adapter, opened and migrated on first use. A request that arrives while the
    // category is being opened waits for that opening and gets the same adapter. Failing to open
    // throws DatabaseError; nothing is kept and the next call tries again.
    [[nodiscard]] merrow::Task<std::shared_ptr<DatabaseAdapter>> getAdapter(DatabaseCategory category);

    // Checkpoints the write-ahead log of every open database; never fails.
    [[nodiscard]] merrow::Task<void> checkpointAll();

    bool isOpen(DatabaseCategory category) const { return m_adapters.count(category) > 0; }

private:
    MultiDatabaseManager() = default;
    [[nodiscard]] merrow::Task<std::shared_ptr<DatabaseAdapter>> openCategory(DatabaseCategory category);

    std::map<DatabaseCategory, std::shared_ptr<SqliteAdapterBase>> m_adapters;
    std::map<DatabaseCategory, SharedOutcome<std::shared_ptr<DatabaseAdapter>>> m_opening;
};

} // namespace merrow
