/*
 * Gives each database category its word and builds the file names on it: business becomes
 * "business", "pos_business" and "pos_business.db".
 */
#include "database_category.h"

namespace merrow {

QList<DatabaseCategory> allDatabaseCategories()
{
    // A list kept by hand: a new category has to be added here and in categoryWord.
    return {DatabaseCategory::base, DatabaseCategory::business, DatabaseCategory::print, DatabaseCategory::log};
}

QString categoryWord(DatabaseCategory category)
{
    switch (category) {
    case DatabaseCategory::base:
        return QStringLiteral("base");
    case DatabaseCategory::business:
        return QStringLiteral("business");
    case DatabaseCategory::print:
        return QStringLiteral("print");
    case DatabaseCategory::log:
        return QStringLiteral("log");
    }
    // Reached by a value outside the enum, such as a cast integer.
    return QString();
}

QString categoryFileWord(DatabaseCategory category)
{
    return QStringLiteral("pos_") + categoryWord(category);
}

QString categoryFileName(DatabaseCategory category)
{
    return categoryFileWord(category) + QStringLiteral(".db");
}

} // namespace merrow
