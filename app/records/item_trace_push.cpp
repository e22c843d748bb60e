/*
 * Records in the trace tables what one push changed for each dish line. writePushTrace reduces the
 * push to one line per id and takes the ids in chunks: it reads which events and quantities the
 * database already holds, decides from both which rows a line needs, and collects them until a
 * transaction is full. The event rows tell whether a line is new, the stored quantities whether a
 * known line changed, so a line's rows and quantities are written together.
 */
#include "records/item_trace_push.h"

#include "merrow/database/adapters/sqlite_adapter_base.h"
#include "records/map_read.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The events a line already has that the push trace asks about.
enum KnownEvent { knownPush = 1, knownMake = 2, knownCrossout = 4 };

// The events of the ids among push, make and crossout, in one query.
QHash<QString, int> knownEventsOf(merrow::SqliteAdapterBase &db, const QStringList &ids)
{
    // The ids are the only bound values, since the event names stand in the statement itself. A
    // full chunk of 500 ids thus stays below the 999 values SQLite binds.
    merrow::SqlArgs args;
    for (const QString &id : ids)
        args.push_back(id);
    const merrow::SqlRows rows =
        db.select(merrow::SqlText("SELECT DISTINCT item_id, event_type FROM item_trace_log WHERE item_id IN (")
                      + merrow::SqlText::placeholders(int(ids.size()))
                      + merrow::SqlText(") AND event_type IN ('push', 'make', 'crossout')"),
                  args);
    QHash<QString, int> known;
    for (const Json &row : rows) {
        const QString id = lenient::text(row, "item_id").value_or(QString());
        const std::optional<ItemTraceEventType> event =
            itemTraceEventFromCode(lenient::text(row, "event_type").value_or(QString()));
        if (id.isEmpty() || !event)
            continue;
        // An id not yet in the hash starts at 0 and each row adds its bit: a push and a crossout
        // row give 1 | 4 = 5. The last branch takes any other event as crossout, which holds only
        // while the query asks for just these three.
        known[id] |= *event == ItemTraceEventType::push ? knownPush
            : *event == ItemTraceEventType::make        ? knownMake
                                                        : knownCrossout;
    }
    return known;
}

QHash<QString, TraceQtyDetail> storedStatesOf(merrow::SqliteAdapterBase &db, const QStringList &ids)
{
    merrow::SqlArgs args;
    for (const QString &id : ids)
        args.push_back(id);
    QHash<QString, TraceQtyDetail> states;
    for (const Json &row : db.select(ItemTraceStateDao::statesQuery(int(ids.size())), args))
        if (const std::optional<std::pair<QString, TraceQtyDetail>> state = ItemTraceStateDao::stateOfRow(row))
            states.insert(state->first, state->second);
    return states;
}

// The columns of a new row, in the order of its map form.
const QList<merrow::SqlText> &rowColumns()
{
    static const QList<merrow::SqlText> columns = [] {
        QList<merrow::SqlText> names;
        // A default row has no id, so toMap leaves that key out. The other 25 keys are there even
        // when null, which keeps the list the same for every new row and lets the insert be
        // prepared once.
        const Json map = ItemTraceLog().toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            names.append(merrow::SqlText::identifier(QString::fromStdString(it.key())));
        return names;
    }();
    return columns;
}

// Walks the map in the same key order as rowColumns, so that each value meets its column. The row
// must have no id, or there would be one value more than columns.
merrow::SqlArgs rowValues(const ItemTraceLog &row)
{
    const Json map = row.toMap();
    merrow::SqlArgs values;
    values.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        values.push_back(it.value());
    return values;
}

} // namespace

ItemTraceLog itemTraceRowOf(const SalesDetail &line, qint64 ms, const QString &text, const QString &event)
{
    ItemTraceLog row;
    row.traceTime = ms;
    row.traceTimeText = text;
    row.eventType = event;
    row.itemId = line.id;
    row.spuId = line.spuId;
    row.itemCode = line.itemCode;
    row.itemName = line.itemName;
    row.salesId = line.salesId;
    row.salesNo = line.salesNo;
    row.tableId = line.tableId;
    // A showTableName that is set wins even when it is empty.
    row.tableName = line.showTableName ? line.showTableName : line.tableName;
    return row;
}

TraceQtyDetail traceQtyOf(const SalesDetail &line)
{
    return TraceQtyDetail{line.salesQty, line.returnQty, line.productionNum > 0 ? line.productionNum : 0,
                          line.crossoutNum > 0 ? line.crossoutNum : 0};
}

PushTraceCounts writePushTrace(merrow::SqliteAdapterBase &db, const QList<KdsLine> &lines,
                               const PushTraceContext &context, const std::atomic_bool *stop)
{
    // For the ids A, B, A the order is A, B and byId points to the second A. The pointers borrow
    // from lines, which must stay alive and unchanged until the function returns.
    QStringList order;
    QHash<QString, const SalesDetail *> byId;
    for (const KdsLine &line : lines) {
        if (!line->id || line->id->isEmpty())
            continue;
        const auto known = byId.find(*line->id);
        if (known != byId.end()) {
            *known = line.get(); // the last values sent, in the place of the first
            continue;
        }
        byId.insert(*line->id, line.get());
        order.append(*line->id);
    }
    PushTraceCounts counts;
    if (order.isEmpty())
        return counts;

    // Prepared at the first write and kept for the later transactions; a push that changes nothing
    // never prepares them.
    std::optional<merrow::SqliteAdapterBase::Prepared> insertRow;
    std::optional<merrow::SqliteAdapterBase::Prepared> storeState;
    // What one line writes: its new rows, then its quantities.
    struct LineWrites
    {
        std::vector<merrow::SqlArgs> rows;
        merrow::SqlArgs state;
    };
    const auto writeAll = [&](const std::vector<LineWrites> &lines) {
        if (!insertRow) {
            insertRow.emplace(
                db.prepareStatement(merrow::SqlText("INSERT INTO item_trace_log (")
                                    + merrow::SqlText::join(rowColumns(), ", ") + merrow::SqlText(") VALUES (")
                                    + merrow::SqlText::placeholders(int(rowColumns().size())) + merrow::SqlText(")")));
            storeState.emplace(db.prepareStatement(ItemTraceStateDao::upsertStatement()));
        }
        db.inTransaction([&] {
            for (const LineWrites &line : lines) {
                // Quantities stored without their state row would make the next push see no
                // difference, and the change would never be traced; hence one transaction for
                // both.
                for (const merrow::SqlArgs &row : line.rows)
                    insertRow->run(row);
                storeState->run(line.state);
            }
        });
        for (const LineWrites &line : lines)
            counts.rows += qint64(line.rows.size());
        counts.states += qint64(lines.size());
    };
    const QString push = itemTraceEventCode(ItemTraceEventType::push);
    const QString state = itemTraceEventCode(ItemTraceEventType::state);
    for (qsizetype start = 0; start < order.size(); start += kPushTraceLinesPerRead) {
        if (stop && stop->load())
            break;
        const QStringList ids = order.mid(start, kPushTraceLinesPerRead);
        // Read outside any transaction: what is known of a line is written by this trace alone (one push after
        // another), and the write lock is taken only for what is to be written.
        const QHash<QString, int> known = knownEventsOf(db, ids);
        const QHash<QString, TraceQtyDetail> stored = storedStatesOf(db, ids);
        std::vector<LineWrites> pending;
        qsizetype statements = 0;
        for (const QString &id : ids) {
            const SalesDetail &line = *byId.value(id);
            const TraceQtyDetail snapshot = traceQtyOf(line);
            const QString detail = snapshot.toJsonText();
            LineWrites writes;
            // Only make and crossout rows pass a stage, and the stage brings the result with it;
            // push and state rows leave both unset.
            auto write = [&](const QString &event, double qty, std::optional<QString> stage = std::nullopt) {
                ItemTraceLog row = itemTraceRowOf(line, context.ms, context.timeText, event);
                row.stage = std::move(stage);
                row.outModel = context.outModel;
                row.displayMode = context.displayMode;
                row.qty = qty;
                if (row.stage)
                    row.result = u"sync"_s;
                row.operatorName = context.operatorName;
                row.deviceId = context.deviceId;
                row.qtyDetail = detail;
                writes.rows.push_back(rowValues(row));
            };
            const int events = known.value(id);
            if (events & knownPush) {
                const auto last = stored.constFind(id);
                // Equal quantities leave the line without any write. A known line without stored
                // quantities has nothing to be compared with, so it gets no state row, only the
                // snapshot for the next push.
                if (last != stored.cend() && *last == snapshot)
                    continue;
                if (last != stored.cend())
                    write(state, snapshot.total);
            } else {
                write(push, snapshot.total);
                // A new line with made 2 and out 1 gives three rows, or just the push row when its
                // make and crossout rows exist already.
                if (snapshot.made > 0 && !(events & knownMake))
                    write(itemTraceEventCode(ItemTraceEventType::make), snapshot.made, u"make"_s);
                if (snapshot.out > 0 && !(events & knownCrossout))
                    write(itemTraceEventCode(ItemTraceEventType::crossout), snapshot.out, u"out"_s);
            }
            writes.state = ItemTraceStateDao::stateValues(id, snapshot, context.ms);
            // A line's writes stay together; a transaction ends once it holds the budget, so that a write of
            // the UI thread waits for a short one at most.
            if (statements + qsizetype(writes.rows.size()) + 1 > kPushTraceWritesPerTransaction && !pending.empty()) {
                // At 198 collected statements a line with three rows and its quantities would make
                // 202, so the 198 are written first and the line opens the next transaction.
                writeAll(pending);
                pending.clear();
                statements = 0;
                // The current line is not in pending yet, so stopping here drops it whole and the
                // tables stay as they were for it.
                if (stop && stop->load())
                    return counts;
            }
            statements += qsizetype(writes.rows.size()) + 1;
            pending.push_back(std::move(writes));
        }
        if (!pending.empty())
            writeAll(pending);
    }
    return counts;
}

} // namespace kds
