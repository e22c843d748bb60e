#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace kds {

// The events in the life of a dish line on this device; the code is the value's name.
enum class ItemTraceEventType { push, make, crossout, print, reprint, resume, retreat, state };

KDS_APP_EXPORT QString itemTraceEventCode(ItemTraceEventType type);
// Exact, case-sensitive; nothing for an unknown code.
KDS_APP_EXPORT std::optional<ItemTraceEventType> itemTraceEventFromCode(const QString &code);
// The fixed Chinese label of a code ("推送", ...), or the code itself when no event has it.
KDS_APP_EXPORT QString itemTraceEventLabelOf(const QString &code);

// A quantity snapshot of one dish line.
struct KDS_APP_EXPORT TraceQtyDetail
{
    double total = 0;
    double returned = 0;
    double made = 0;
    double out = 0;

    // Nothing for an empty text, invalid JSON, a non-object, or a member that is present and not a
    // number; absent members read as 0.
    static std::optional<TraceQtyDetail> decode(const std::optional<QString> &text);
    // {"total":2.0,"returned":0.0,"made":1.0,"out":0.0}
    QString toJsonText() const;

    bool operator==(const TraceQtyDetail &) const = default;
};

// One row of item_trace_log; members follow the columns.
struct KDS_APP_EXPORT ItemTraceLog
{
    std::optional<qint64> id;
    qint64 traceTime = 0; // epoch milliseconds
    std::optional<QString> traceTimeText;
    QString eventType;
    std::optional<QString> stage;
    std::optional<QString> itemId;
    std::optional<QString> spuId;
    std::optional<QString> itemCode;
    std::optional<QString> itemName;
    std::optional<QString> salesId;
    std::optional<QString> salesNo;
    std::optional<QString> tableId;
    std::optional<QString> tableCode;
    std::optional<QString> tableName;
    std::optional<QString> salesTableId;
    std::optional<QString> outModel;
    std::optional<QString> displayMode;
    std::optional<double> qty;
    std::optional<QString> result;
    std::optional<QString> printerName;
    std::optional<QString> printerLinkType;
    std::optional<QString> error;
    std::optional<QString> operatorName; // column "operator"
    std::optional<QString> deviceId;
    std::optional<qint64> jobId;
    std::optional<QString> qtyDetail;

    // A non-number in id, trace_time, qty or job_id throws TypeError.
    static ItemTraceLog fromMap(const Json &row);
    // The 25 columns other than id (nulls included), then "id" only when set.
    Json toMap() const;

    bool operator==(const ItemTraceLog &) const = default;
};

// The item_trace_log table.
class KDS_APP_EXPORT ItemTraceLogDao final : public merrow::BaseDao<ItemTraceLog>
{
public:
    static constexpr qint64 kSearchLimit = 500;

    explicit ItemTraceLogDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "item_trace_log")
    {
    }
    Json toMap(const ItemTraceLog &record) const override { return record.toMap(); }
    ItemTraceLog fromMap(const Json &row) const override { return ItemTraceLog::fromMap(row); }

    // The earliest matching rows (oldest first): the item by exact line or dish id or by code or name
    // containing it, the table by name or code, the order number, from a time on. Texts are trimmed; with
    // all three empty nothing is asked and nothing is found.
    [[nodiscard]] QCoro::Task<QList<ItemTraceLog>> search(QString item, std::optional<qint64> fromMs, QString salesNo, QString table);
    // Whether the item has a row of that event; false for an empty id without asking.
    [[nodiscard]] QCoro::Task<bool> hasEvent(QString itemId, QString eventType);
    [[nodiscard]] QCoro::Task<qint64> deleteOlderThan(qint64 cutoffMs);
};

// The item_trace_state table: the last quantities seen for each pushed dish line.
class KDS_APP_EXPORT ItemTraceStateDao
{
public:
    // SQLite binds at most 999 values per statement.
    static constexpr int kMaxIdsPerQuery = 999;

    explicit ItemTraceStateDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : m_adapter(std::move(adapter))
    {
    }

    [[nodiscard]] QCoro::Task<void> upsertState(QString itemId, TraceQtyDetail detail, qint64 updatedMs);
    // The stored snapshots of the ids (an empty list asks nothing); long lists are asked in chunks of
    // at most 999 ids.
    [[nodiscard]] QCoro::Task<QHash<QString, TraceQtyDetail>> getStates(QStringList itemIds);

private:
    std::shared_ptr<merrow::DatabaseAdapter> m_adapter;
};

} // namespace kds
