#pragma once

#include "core/app_export.h"
#include "merrow/core/aside_thread.h"
#include "records/display_scope_dao.h"
#include "records/item_trace.h"
#include "records/item_trace_push.h"
#include "records/print_job.h"
#include "records/printer.h"

#include <memory>

namespace merrow {
class Clock;
}

namespace kds {

// The application's facade over the base database: printers, print jobs, display scopes and the item
// trace. Built once over the opened base adapter; lives for the whole process. It catches nothing: a
// database error reaches the caller as merrow::DatabaseError. The item trace of pushes is written on a thread
// of its own, over a second connection to the file; the writes asked here go first (merrow::WriteGate) and wait
// for one short transaction of the trace at most.
class KDS_APP_EXPORT KdsDatabase
{
public:
    static constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

    // clock: "now" of the deletions by age.
    KdsDatabase(std::shared_ptr<merrow::DatabaseAdapter> adapter, merrow::Clock &clock);

    const std::shared_ptr<merrow::DatabaseAdapter> &adapter() const { return m_adapter; }
    PrinterDao &printerDao() { return m_printerDao; }
    PrintJobDao &printJobDao() { return m_printJobDao; }
    DisplayScopeDao &displayScopeDao() { return m_displayScopeDao; }
    ItemTraceLogDao &itemTraceLogDao() { return m_itemTraceLogDao; }
    ItemTraceStateDao &itemTraceStateDao() { return m_itemTraceStateDao; }

    // --- printers ---
    [[nodiscard]] merrow::Task<QList<Printer>> getPrinters();
    [[nodiscard]] merrow::Task<qint64> insertPrinter(Printer printer); // the new row id
    [[nodiscard]] merrow::Task<qint64> updatePrinter(Printer printer); // changed rows (0 when no row has its id)
    [[nodiscard]] merrow::Task<qint64> deletePrinter(QString id);

    // --- print jobs ---
    [[nodiscard]] merrow::Task<qint64> insertPrintJob(PrintJob job);
    [[nodiscard]] merrow::Task<qint64> updatePrintJob(PrintJob job);
    [[nodiscard]] merrow::Task<QList<PrintJob>> getRecentPrintJobs();
    // Deletes the jobs stamped before now minus days × 24 h (0: before now); a job stamped exactly at
    // the cut-off stays.
    [[nodiscard]] merrow::Task<qint64> deletePrintJobsOlderThanDays(int days);

    // --- item trace ---
    [[nodiscard]] merrow::Task<qint64> appendItemTrace(ItemTraceLog log);
    [[nodiscard]] merrow::Task<QList<ItemTraceLog>> searchItemTraces(QString item, std::optional<qint64> fromMs,
                                                                     QString salesNo, QString table);
    [[nodiscard]] merrow::Task<qint64> deleteItemTracesOlderThanDays(int days);
    [[nodiscard]] merrow::Task<QHash<QString, TraceQtyDetail>> getItemTraceStates(QStringList itemIds);
    // The item trace of one push's dish lines (writePushTrace), written on a thread of its own over a second
    // connection, one push after another in the order asked: however many lines came, the caller's thread only
    // waits for the end. Throws merrow::DatabaseError (also when the adapter has no second connection).
    [[nodiscard]] merrow::Task<PushTraceCounts> tracePushedLines(QList<KdsLine> lines, PushTraceContext context);
    // Waits until the traces of the pushes asked for so far are written.
    [[nodiscard]] merrow::Task<void> pushTracesWritten();

    // --- display scopes ---
    [[nodiscard]] merrow::Task<void> saveDisplayScopes(QList<DisplayScope> rows);

    // Epoch milliseconds of now minus days × 24 h.
    qint64 cutoffMs(int days) const;

private:
    std::shared_ptr<merrow::DatabaseAdapter> m_adapter;
    merrow::Clock &m_clock;
    PrinterDao m_printerDao;
    PrintJobDao m_printJobDao;
    DisplayScopeDao m_displayScopeDao;
    ItemTraceLogDao m_itemTraceLogDao;
    ItemTraceStateDao m_itemTraceStateDao;
    std::shared_ptr<merrow::SqliteAdapterBase> m_traceConnection; // made on the first push, used aside only
    merrow::AsideThread m_aside; // goes first: the trace running on it ends before the rest
};

} // namespace kds
