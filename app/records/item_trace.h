#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"
#include "records/field_table.h"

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
    // "总数量x2 · 退品x0 · 已制作x1 · 已出品x0": whole numbers without a fraction, others in their shortest form.
    QString displayText() const;

    bool operator==(const TraceQtyDetail &) const = default;
};

// The columns of item_trace_log in the order of the map form: X(type, member, initial value, codec, key).
// Texts read leniently, numbers strictly; the row id the database assigns comes last and only when set.
#define KDS_ITEM_TRACE_LOG_FIELDS(X)                                                                                   \
    X(qint64, traceTime, 0, StrictTruncatedOr, "trace_time")                                                           \
    X(std::optional<QString>, traceTimeText, std::nullopt, LenientText, "trace_time_text")                             \
    X(QString, eventType, QString(), LenientTextOr, "event_type")                                                      \
    X(std::optional<QString>, stage, std::nullopt, LenientText, "stage")                                               \
    X(std::optional<QString>, itemId, std::nullopt, LenientText, "item_id")                                            \
    X(std::optional<QString>, spuId, std::nullopt, LenientText, "spu_id")                                              \
    X(std::optional<QString>, itemCode, std::nullopt, LenientText, "item_code")                                        \
    X(std::optional<QString>, itemName, std::nullopt, LenientText, "item_name")                                        \
    X(std::optional<QString>, salesId, std::nullopt, LenientText, "sales_id")                                          \
    X(std::optional<QString>, salesNo, std::nullopt, LenientText, "sales_no")                                          \
    X(std::optional<QString>, tableId, std::nullopt, LenientText, "table_id")                                          \
    X(std::optional<QString>, tableCode, std::nullopt, LenientText, "table_code")                                      \
    X(std::optional<QString>, tableName, std::nullopt, LenientText, "table_name")                                      \
    X(std::optional<QString>, salesTableId, std::nullopt, LenientText, "sales_table_id")                               \
    X(std::optional<QString>, outModel, std::nullopt, LenientText, "out_model")                                        \
    X(std::optional<QString>, displayMode, std::nullopt, LenientText, "display_mode")                                  \
    X(std::optional<double>, qty, std::nullopt, StrictReal, "qty")                                                     \
    X(std::optional<QString>, result, std::nullopt, LenientText, "result")                                             \
    X(std::optional<QString>, printerName, std::nullopt, LenientText, "printer_name")                                  \
    X(std::optional<QString>, printerLinkType, std::nullopt, LenientText, "printer_link_type")                         \
    X(std::optional<QString>, error, std::nullopt, LenientText, "error")                                               \
    X(std::optional<QString>, operatorName, std::nullopt, LenientText, "operator")                                     \
    X(std::optional<QString>, deviceId, std::nullopt, LenientText, "device_id")                                        \
    X(std::optional<qint64>, jobId, std::nullopt, StrictTruncated, "job_id")                                           \
    X(std::optional<QString>, qtyDetail, std::nullopt, LenientText, "qty_detail")                                      \
    X(std::optional<qint64>, id, std::nullopt, StrictTruncatedIfSet, "id")

// One row of item_trace_log (trace_time in epoch milliseconds).
struct KDS_APP_EXPORT ItemTraceLog
{
#define KDS_ITEM_TRACE_DECLARE(type, member, init, Codec, key) type member = init;
    KDS_ITEM_TRACE_LOG_FIELDS(KDS_ITEM_TRACE_DECLARE)
#undef KDS_ITEM_TRACE_DECLARE

    static const FieldTable<ItemTraceLog> &fields();
    // A non-number in id, trace_time, qty or job_id throws TypeError.
    static ItemTraceLog fromMap(const Json &row);
    // The 25 columns other than id (nulls included), then "id" only when set.
    Json toMap() const;

    bool operator==(const ItemTraceLog &other) const;
};

// The item_trace_log table.
class KDS_APP_EXPORT ItemTraceLogDao final : public merrow::BaseDao<ItemTraceLog>
{
public:
    static constexpr qint64 kSearchLimit = 500;

    explicit ItemTraceLogDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "item_trace_log")
    { }
    Json toMap(const ItemTraceLog &record) const override { return record.toMap(); }
    ItemTraceLog fromMap(const Json &row) const override { return ItemTraceLog::fromMap(row); }

    // The earliest matching rows (oldest first): the item by exact line or dish id or by code or name
    // containing it, the table by name or code, the order number, from a time on. Texts are trimmed; with
    // all three empty nothing is asked and nothing is found.
    [[nodiscard]] merrow::Task<QList<ItemTraceLog>> search(QString item, std::optional<qint64> fromMs, QString salesNo,
                                                           QString table);
    // Whether the item has a row of that event; false for an empty id without asking.
    [[nodiscard]] merrow::Task<bool> hasEvent(QString itemId, QString eventType);
    [[nodiscard]] merrow::Task<qint64> deleteOlderThan(qint64 cutoffMs);
};

// The item_trace_state table: the last quantities seen for each pushed dish line.
class KDS_APP_EXPORT ItemTraceStateDao
{
public:
    // SQLite binds at most 999 values per statement.
    static constexpr int kMaxIdsPerQuery = 999;

    explicit ItemTraceStateDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : m_adapter(std::move(adapter))
    { }

    [[nodiscard]] merrow::Task<void> upsertState(QString itemId, TraceQtyDetail detail, qint64 updatedMs);
    // The stored snapshots of the ids (an empty list asks nothing); long lists are asked in chunks of
    // at most 999 ids.
    [[nodiscard]] merrow::Task<QHash<QString, TraceQtyDetail>> getStates(QStringList itemIds);

    // The statements above as the push trace runs them itself (writePushTrace): the upsert and its values, the
    // query of count ids, and the snapshot a row of it holds (none for a row without an id).
    static merrow::SqlText upsertStatement();
    static merrow::SqlArgs stateValues(const QString &itemId, const TraceQtyDetail &detail, qint64 updatedMs);
    static merrow::SqlText statesQuery(int count);
    static std::optional<std::pair<QString, TraceQtyDetail>> stateOfRow(const Json &row);
    // Removes the snapshots last written before the cut-off; the number removed.
    [[nodiscard]] merrow::Task<qint64> deleteOlderThan(qint64 cutoffMs);

private:
    std::shared_ptr<merrow::DatabaseAdapter> m_adapter;
};

} // namespace kds
