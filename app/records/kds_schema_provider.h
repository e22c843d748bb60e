#pragma once

#include "core/app_export.h"
#include "merrow/database/schema_provider.h"

namespace kds {

// The application's tables in every database file and the numbered migrations that bring an older file
// to the current version. Stateless; installed into the toolkit at start-up.
class KDS_APP_EXPORT KdsSchemaProvider final : public merrow::SchemaProvider
{
public:
    static constexpr int kSchemaVersion = 20;

    QList<merrow::SqlText> tableStatements(merrow::DatabaseCategory category) const override;
    // Every index is created with its table, in the table list.
    QList<merrow::SqlText> indexStatements(merrow::DatabaseCategory category) const override;
    int schemaVersion() const override { return kSchemaVersion; }
    // Versions 2 to 20, every statement of each.
    std::map<int, QList<merrow::SqlText>> migrations() const override;
    // Every version, each with the statements for the tables this category's file has (its own tables and
    // those an earlier migration creates): the log file has no printers, so the printer migrations are
    // empty there instead of failing and holding the file at an old version.
    std::map<int, QList<merrow::SqlText>> migrationsFor(merrow::DatabaseCategory category) const override;
};

} // namespace kds
