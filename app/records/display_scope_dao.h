#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"
#include "records/display_scope.h"

namespace kds {

// The display_scope table: one visibility row per type and target.
class KDS_APP_EXPORT DisplayScopeDao final : public merrow::BaseDao<DisplayScope>
{
public:
    explicit DisplayScopeDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "display_scope")
    { }
    Json toMap(const DisplayScope &record) const override { return record.toMap(); }
    DisplayScope fromMap(const Json &row) const override { return DisplayScope::fromMap(row); }

    [[nodiscard]] merrow::Task<std::optional<DisplayScope>> getOne(QString type, QString targetId);
    // The rows of one type code, in table order.
    [[nodiscard]] merrow::Task<QList<DisplayScope>> getByType(QString type);
    // Inserts the row (giving its new id) or updates name, code, visibility and last update time of the
    // existing row of its type and target (giving the changed count); created_time is never changed.
    [[nodiscard]] merrow::Task<qint64> upsert(DisplayScope row);
    // upsert of each row in order, each finished before the next; the first failure ends it and the rows
    // before it stay written.
    [[nodiscard]] merrow::Task<void> upsertAll(QList<DisplayScope> rows);
};

} // namespace kds
