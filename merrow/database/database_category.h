#pragma once

#include <QList>
#include <QString>

namespace merrow {

// The local databases, each a file of its own.
enum class DatabaseCategory { base = 0, business = 1, print = 2, log = 3 };

// The only engine in use.
enum class DatabaseType { sqlite };

QList<DatabaseCategory> allDatabaseCategories();
// "base", "business", "print", "log"
QString categoryWord(DatabaseCategory category);
// "pos_base.db", ...
QString categoryFileName(DatabaseCategory category);
// "pos_base", ...: the file name without its extension
QString categoryFileWord(DatabaseCategory category);

} // namespace merrow
