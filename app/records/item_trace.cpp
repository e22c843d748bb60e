/*
 * Keeps the history of dish events and the latest quantities per dish. ItemTraceLog maps log rows
 * through its field table, and its DAO searches, checks and prunes them. TraceQtyDetail carries
 * four counters, either as JSON text or as columns of item_trace_state. ItemTraceStateDao builds
 * its statements, bound values and row decoding in separate helpers, which its own write and batch
 * read then combine; the column order in those helpers must stay aligned.
 */
#include "records/item_trace.h"

#include "merrow/utils/format_quantity.h"
#include "records/field_codecs.h"
#include "records/map_read.h"

namespace kds {

namespace {

struct EventInfo
{
    ItemTraceEventType type;
    const char *code;
    const char *label;
};

// Entries must stand in the order of the ItemTraceEventType values, starting at 0, because the
// code and label lookups use the enum value as the index. Labels hold Chinese text and are decoded
// as UTF-8, while codes are plain Latin-1.
const EventInfo kEvents[] = {
    {ItemTraceEventType::push, "push", "推送"},         {ItemTraceEventType::make, "make", "制作"},
    {ItemTraceEventType::crossout, "crossout", "出品"}, {ItemTraceEventType::print, "print", "打印"},
    {ItemTraceEventType::reprint, "reprint", "重印"},   {ItemTraceEventType::resume, "resume", "回退"},
    {ItemTraceEventType::retreat, "retreat", "退菜"},   {ItemTraceEventType::state, "state", "状态变更"},
};

double numberOrZero(const Json &row, const char *key)
{
    const Json *v = merrow::jsonFind(row, key);
    // Absent, null and non-numeric values all count as 0, so a caller that must tell them apart
    // has to check first, as decode does.
    return v && v->is_number() ? v->get<double>() : 0.0;
}

} // namespace

QString itemTraceEventCode(ItemTraceEventType type)
{
    return QString::fromLatin1(kEvents[int(type)].code);
}

std::optional<ItemTraceEventType> itemTraceEventFromCode(const QString &code)
{
    for (const EventInfo &e : kEvents)
        if (code == QLatin1String(e.code))
            return e.type;
    return std::nullopt;
}

QString itemTraceEventLabelOf(const QString &code)
{
    const std::optional<ItemTraceEventType> type = itemTraceEventFromCode(code);
    // A code that is not in the table is shown as it stands, so a row with an unknown event still
    // has a label.
    return type ? QString::fromUtf8(kEvents[int(*type)].label) : code;
}

// ---- TraceQtyDetail --------------------------------------------------------------------------------------

std::optional<TraceQtyDetail> TraceQtyDetail::decode(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<Json> parsed = merrow::jsonParse(*text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    // A counter of the wrong type rejects the whole text, while a missing or null one counts as 0.
    // So {"total":3,"made":1} gives 3, 0, 1, 0, but {"total":"3"} gives nothing. Without this loop
    // numberOrZero would quietly turn the text into 0.
    for (const char *key : {"total", "returned", "made", "out"}) {
        const Json *v = merrow::jsonFind(*parsed, key);
        if (v && !v->is_null() && !v->is_number())
            return std::nullopt;
    }
    return TraceQtyDetail{numberOrZero(*parsed, "total"), numberOrZero(*parsed, "returned"),
                          numberOrZero(*parsed, "made"), numberOrZero(*parsed, "out")};
}

QString TraceQtyDetail::toJsonText() const
{
    // All four keys are written even when zero, under the names decode looks for.
    Json m = Json::object();
    m["total"] = total;
    m["returned"] = returned;
    m["made"] = made;
    m["out"] = out;
    return merrow::jsonDump(m);
}

QString TraceQtyDetail::displayText() const
{
    using merrow::formatQuantity;
    return QStringLiteral("总数量x") + formatQuantity(total) + QStringLiteral(" · 退品x") + formatQuantity(returned)
        + QStringLiteral(" · 已制作x") + formatQuantity(made) + QStringLiteral(" · 已出品x") + formatQuantity(out);
}

// ---- ItemTraceLog ----------------------------------------------------------------------------------------

const FieldTable<ItemTraceLog> &ItemTraceLog::fields()
{
    // The macro turns each entry of the field list into one table row, using only its member,
    // codec and key. Rows are built on the first call and shared afterwards; their order is the
    // order of reading and writing.
    static const FieldTable<ItemTraceLog> table = {
#define KDS_ITEM_TRACE_FIELD(type, member, init, Codec, key) fieldRow<&ItemTraceLog::member, codec::Codec>(key),
        KDS_ITEM_TRACE_LOG_FIELDS(KDS_ITEM_TRACE_FIELD)
#undef KDS_ITEM_TRACE_FIELD
    };
    return table;
}

ItemTraceLog ItemTraceLog::fromMap(const Json &row)
{
    ItemTraceLog r;
    readFields(r, row, fields());
    return r;
}

Json ItemTraceLog::toMap() const
{
    Json m = Json::object();
    writeFields(*this, m, fields());
    return m;
}

bool ItemTraceLog::operator==(const ItemTraceLog &other) const
{
    // Compares the members in the field table, so a member added outside the field list would not
    // count towards equality.
    return fieldsEqual(*this, other, fields());
}

// ---- ItemTraceLogDao -------------------------------------------------------------------------------------

merrow::Task<QList<ItemTraceLog>> ItemTraceLogDao::search(QString item, std::optional<qint64> fromMs, QString salesNo,
                                                          QString table)
{
    item = item.trimmed();
    salesNo = salesNo.trimmed();
    table = table.trimmed();
    // A start time alone is not a search: without any text the result is empty and no query runs.
    if (item.isEmpty() && salesNo.isEmpty() && table.isEmpty())
        co_return QList<ItemTraceLog>();
    QList<merrow::SqlText> conditions;
    merrow::SqlArgs args;
    // The user's texts only ever travel as bound values.
    if (!item.isEmpty()) {
        // Ids must match exactly, code and name may match in part. Each condition's values are
        // pushed in the order of its question marks, so item "12" binds 12, 12, %12%, %12%.
        conditions.append("(item_id = ? OR spu_id = ? OR item_code LIKE ? OR item_name LIKE ?)");
        const QString like = u'%' + item + u'%';
        args.push_back(item);
        args.push_back(item);
        args.push_back(like);
        args.push_back(like);
    }
    if (!table.isEmpty()) {
        conditions.append("(table_name LIKE ? OR table_code LIKE ?)");
        const QString like = u'%' + table + u'%';
        args.push_back(like);
        args.push_back(like);
    }
    if (!salesNo.isEmpty()) {
        conditions.append("sales_no LIKE ?");
        args.push_back(QString(u'%' + salesNo + u'%'));
    }
    if (fromMs) {
        conditions.append("trace_time >= ?");
        args.push_back(*fromMs);
    }
    // The limit's question mark comes last in the statement, so its value is pushed after those of
    // all conditions.
    args.push_back(kSearchLimit);
    // Conditions are joined with AND, so each filled box narrows the result. The earliest events
    // come first, with id settling equal times; when more rows match than the limit allows, the
    // latest are left out.
    const merrow::SqlText sql = merrow::SqlText("SELECT * FROM item_trace_log WHERE ")
        + merrow::SqlText::join(conditions, " AND ") + merrow::SqlText(" ORDER BY trace_time ASC, id ASC LIMIT ?");
    co_return co_await rawQuery(sql, std::move(args));
}

merrow::Task<bool> ItemTraceLogDao::hasEvent(QString itemId, QString eventType)
{
    // An empty id answers false without a query, so rows stored with an empty item_id never match.
    if (itemId.isEmpty())
        co_return false;
    merrow::SqlArgs args;
    args.push_back(itemId);
    args.push_back(eventType);
    co_return co_await count("item_id = ? AND event_type = ?", std::move(args)) > 0;
}

merrow::Task<qint64> ItemTraceLogDao::deleteOlderThan(qint64 cutoffMs)
{
    merrow::SqlArgs args;
    args.push_back(cutoffMs);
    // The comparison is strict: a row whose time equals the cutoff stays.
    co_return co_await remove("trace_time < ?", std::move(args));
}

// ---- ItemTraceStateDao -----------------------------------------------------------------------------------

merrow::SqlText ItemTraceStateDao::upsertStatement()
{
    // In SQLite, REPLACE deletes a row that conflicts on a unique key and inserts a new one, so a
    // column left out of this list would fall back to its default instead of keeping its old
    // value.
    return "INSERT OR REPLACE INTO item_trace_state (item_id, total, returned, made, out, updated_ms) "
           "VALUES (?,?,?,?,?,?)";
}

merrow::SqlArgs ItemTraceStateDao::stateValues(const QString &itemId, const TraceQtyDetail &detail, qint64 updatedMs)
{
    // The order must match the column list in upsertStatement, since values are bound by position.
    merrow::SqlArgs args;
    args.push_back(itemId);
    args.push_back(detail.total);
    args.push_back(detail.returned);
    args.push_back(detail.made);
    args.push_back(detail.out);
    args.push_back(updatedMs);
    return args;
}

merrow::SqlText ItemTraceStateDao::statesQuery(int count)
{
    return merrow::SqlText("SELECT item_id, total, returned, made, out FROM item_trace_state WHERE item_id IN (")
        + merrow::SqlText::placeholders(count) + merrow::SqlText(")");
}

std::optional<std::pair<QString, TraceQtyDetail>> ItemTraceStateDao::stateOfRow(const Json &row)
{
    const QString id = lenient::text(row, "item_id").value_or(QString());
    // A row without a usable id is dropped, as getStates would have no key to file it under.
    if (id.isEmpty())
        return std::nullopt;
    return std::pair{id,
                     TraceQtyDetail{numberOrZero(row, "total"), numberOrZero(row, "returned"),
                                    numberOrZero(row, "made"), numberOrZero(row, "out")}};
}

merrow::Task<void> ItemTraceStateDao::upsertState(QString itemId, TraceQtyDetail detail, qint64 updatedMs)
{
    co_await m_adapter->execute(upsertStatement(), stateValues(itemId, detail, updatedMs));
}

merrow::Task<QHash<QString, TraceQtyDetail>> ItemTraceStateDao::getStates(QStringList itemIds)
{
    QHash<QString, TraceQtyDetail> states;
    // Ids are split up because SQLite limits the bound values of one statement. If the maximum
    // were 500, 1200 ids would go as 500, 500 and 200, as mid shortens the last chunk. An empty
    // list runs no query, and ids without a stored row are simply missing from the result.
    for (qsizetype start = 0; start < itemIds.size(); start += kMaxIdsPerQuery) {
        const QStringList chunk = itemIds.mid(start, kMaxIdsPerQuery);
        merrow::SqlArgs args;
        for (const QString &id : chunk)
            args.push_back(id);
        const merrow::SqlRows rows = co_await m_adapter->rawQuery(statesQuery(int(chunk.size())), std::move(args));
        for (const Json &row : rows)
            if (const std::optional<std::pair<QString, TraceQtyDetail>> state = stateOfRow(row))
                states.insert(state->first, state->second);
    }
    co_return states;
}

merrow::Task<qint64> ItemTraceStateDao::deleteOlderThan(qint64 cutoffMs)
{
    merrow::SqlArgs args;
    args.push_back(cutoffMs);
    // Prunes by last update, not by first appearance: each upsert writes a new updated_ms, so a
    // dish that keeps being updated with current times stays.
    co_return co_await m_adapter->remove("item_trace_state", "updated_ms < ?", std::move(args));
}

} // namespace kds
