#include "records/kds_database.h"

#include "core/log/log.h"
#include "merrow/database/adapters/sqlite_adapter_base.h"
#include "merrow/database/database_error.h"
#include "merrow/utils/clock.h"

namespace kds {

KdsDatabase::KdsDatabase(std::shared_ptr<merrow::DatabaseAdapter> adapter, merrow::Clock &clock)
    : m_adapter(std::move(adapter))
    , m_clock(clock)
    , m_printerDao(m_adapter)
    , m_printJobDao(m_adapter)
    , m_displayScopeDao(m_adapter)
    , m_itemTraceLogDao(m_adapter)
    , m_itemTraceStateDao(m_adapter)
{ }

qint64 KdsDatabase::cutoffMs(int days) const
{
    return m_clock.nowMs() - qint64(days) * kDayMs;
}

merrow::Task<QList<Printer>> KdsDatabase::getPrinters()
{
    co_return co_await m_printerDao.getAll();
}

merrow::Task<qint64> KdsDatabase::insertPrinter(Printer printer)
{
    co_return co_await m_printerDao.insert(printer);
}

merrow::Task<qint64> KdsDatabase::updatePrinter(Printer printer)
{
    co_return co_await m_printerDao.update(printer);
}

merrow::Task<qint64> KdsDatabase::deletePrinter(QString id)
{
    co_return co_await m_printerDao.deleteById(Json(id));
}

merrow::Task<qint64> KdsDatabase::insertPrintJob(PrintJob job)
{
    co_return co_await m_printJobDao.insert(job);
}

merrow::Task<qint64> KdsDatabase::updatePrintJob(PrintJob job)
{
    co_return co_await m_printJobDao.update(job);
}

merrow::Task<QList<PrintJob>> KdsDatabase::getRecentPrintJobs()
{
    co_return co_await m_printJobDao.getRecent();
}

merrow::Task<qint64> KdsDatabase::deletePrintJobsOlderThanDays(int days)
{
    co_return co_await m_printJobDao.deleteOlderThan(cutoffMs(days));
}

merrow::Task<qint64> KdsDatabase::appendItemTrace(ItemTraceLog log)
{
    // The callers go on without the row (a trace never stops a write); the log says what was lost.
    const QString event = log.eventType;
    const std::optional<QString> item = log.itemId;
    try {
        co_return co_await m_itemTraceLogDao.insert(log);
    } catch (const std::exception &e) {
        Log::warning(QStringLiteral("[TRACE] 商品操作流水写入失败"),
                     Json{{"event", event}, {"itemId", item.value_or(QString())}, {"error", e.what()}});
        throw;
    }
}

merrow::Task<QList<ItemTraceLog>> KdsDatabase::searchItemTraces(QString item, std::optional<qint64> fromMs,
                                                                QString salesNo, QString table)
{
    co_return co_await m_itemTraceLogDao.search(std::move(item), fromMs, std::move(salesNo), std::move(table));
}

merrow::Task<qint64> KdsDatabase::deleteItemTracesOlderThanDays(int days)
{
    const qint64 cutoff = cutoffMs(days);
    const qint64 removed = co_await m_itemTraceLogDao.deleteOlderThan(cutoff);
    // A line's last quantities go with its trace: the push trace reads them only beside the line's "push" row,
    // which is never younger than they are, so a snapshot past the cut-off has lost that row already. Kept,
    // they grew by every line ever pushed.
    co_await m_itemTraceStateDao.deleteOlderThan(cutoff);
    co_return removed;
}

merrow::Task<QHash<QString, TraceQtyDetail>> KdsDatabase::getItemTraceStates(QStringList itemIds)
{
    co_return co_await m_itemTraceStateDao.getStates(std::move(itemIds));
}

merrow::Task<PushTraceCounts> KdsDatabase::tracePushedLines(QList<KdsLine> lines, PushTraceContext context)
{
    if (!m_traceConnection)
        m_traceConnection = m_adapter->newConnection();
    if (!m_traceConnection)
        throw merrow::DatabaseError(QStringLiteral("no second connection to ") + m_adapter->path());
    // Named, not a temporary inside co_await: GCC 12 would destroy the temporary's captures twice.
    auto job = [connection = m_traceConnection, lines = std::move(lines), context = std::move(context),
                stopping = m_aside.stopping()] { return writePushTrace(*connection, lines, context, stopping.get()); };
    co_return co_await m_aside.run(std::move(job));
}

merrow::Task<void> KdsDatabase::pushTracesWritten()
{
    co_await m_aside.run([] {});
}

merrow::Task<void> KdsDatabase::saveDisplayScopes(QList<DisplayScope> rows)
{
    co_await m_displayScopeDao.upsertAll(std::move(rows));
}

} // namespace kds
