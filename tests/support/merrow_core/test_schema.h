#pragma once

#include "merrow/database/schema_provider.h"

#include <map>

namespace kdstest {

// A schema that tests fill in as they need: table and index statements per category, a version and
// one migration map.
class TestSchema final : public merrow::SchemaProvider
{
public:
    QList<merrow::SqlText> tableStatements(merrow::DatabaseCategory category) const override
    {
        const auto it = tables.find(category);
        return it == tables.end() ? QList<merrow::SqlText>{} : it->second;
    }
    QList<merrow::SqlText> indexStatements(merrow::DatabaseCategory category) const override
    {
        const auto it = indexes.find(category);
        return it == indexes.end() ? QList<merrow::SqlText>{} : it->second;
    }
    int schemaVersion() const override { return version; }
    std::map<int, QList<merrow::SqlText>> migrations() const override { return migrationMap; }

    std::map<merrow::DatabaseCategory, QList<merrow::SqlText>> tables;
    std::map<merrow::DatabaseCategory, QList<merrow::SqlText>> indexes;
    int version = 0;
    std::map<int, QList<merrow::SqlText>> migrationMap;
};

} // namespace kdstest
