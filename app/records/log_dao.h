#pragma once

#include "core/app_export.h"
#include "core/log/log_entry.h"
#include "merrow/database/database_adapter.h"

#include <QList>

namespace kds {

// Writes the application log queue's entries into app_logs of the log database. The entry's fields
// that the table has no column for (category, details, order id, synced flag) travel in its data column
// as one JSON object; the time is stored in epoch milliseconds.
class KDS_APP_EXPORT LogDao
{
public:
    static QStringList columns(); // level, message, data, timestamp
    // One row in the order of columns().
    static merrow::SqlArgs rowOf(const LogEntry &entry);

    // Nothing for an empty list; otherwise one transaction on the log database (opened on first use);
    // throws merrow::DatabaseError when the batch is refused (and nothing of it is kept).
    [[nodiscard]] static merrow::Task<void> insertBatch(QList<LogEntry> entries);
    // The same on a given adapter.
    [[nodiscard]] static merrow::Task<void> insertBatch(merrow::DatabaseAdapter &adapter, QList<LogEntry> entries);
};

} // namespace kds
