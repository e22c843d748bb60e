#pragma once

#include "core/app_export.h"
#include "records/item_trace.h"
#include "records/sales_detail.h"

#include <QList>
#include <atomic>

namespace merrow {
class SqliteAdapterBase;
}

namespace kds {

// The item trace row of a dish line at ms (text: the same instant as "yyyy-MM-dd HH:mm:ss"): the event and the
// line's own columns (line, dish, order, table id and the table name as shown); the rest is the writer's.
KDS_APP_EXPORT ItemTraceLog itemTraceRowOf(const SalesDetail &line, qint64 ms, const QString &text,
                                           const QString &event);
// The line's quantities as the push trace keeps them: made and out never below 0.
KDS_APP_EXPORT TraceQtyDetail traceQtyOf(const SalesDetail &line);

// What one push's trace writes beside each line's own values, read once for the whole push: the moment, the
// logged-in staff member's name, the production display mode's code, the board grouping and this device.
struct PushTraceContext
{
    qint64 ms = 0;
    QString timeText;
    std::optional<QString> operatorName;
    QString outModel;
    QString displayMode;
    QString deviceId;
};

// What one push's trace wrote.
struct PushTraceCounts
{
    qint64 rows = 0; // of item_trace_log
    qint64 states = 0; // of item_trace_state
};

// The item trace of one push's dish lines, written synchronously over db (a connection of the thread that calls
// it). The lines with an id, each once, in the order their ids first came, with the last values sent for it:
// a line without a "push" row gets one (and a "make" or "crossout" row with result "sync" for a quantity in
// making or served that has no such row yet); a line with one gets a "state" row when its stored quantities
// differ from what came, and nothing at all when they are the same; every line but the unchanged ones has its
// quantities stored. What the tables hold of the lines is read kPushTraceLinesPerRead lines at a time, in two
// queries outside any transaction; what is to be written goes through one prepared statement per table, in
// transactions of at most kPushTraceWritesPerTransaction statements (a line's writes never split): a repeat push
// takes no write lock at all, and a write of db's first connection (the UI thread's) waits for one short transaction
// at most (merrow::WriteGate). stop, when set, ends it between two transactions. Throws merrow::DatabaseError; the
// transactions done before stay.
inline constexpr qsizetype kPushTraceLinesPerRead = 500;
// A few milliseconds of writing in an encrypted file here (bench/push_trace_bench): within a frame on a slower PC too.
inline constexpr qsizetype kPushTraceWritesPerTransaction = 200;
KDS_APP_EXPORT PushTraceCounts writePushTrace(merrow::SqliteAdapterBase &db, const QList<KdsLine> &lines,
                                              const PushTraceContext &context, const std::atomic_bool *stop = nullptr);

} // namespace kds
