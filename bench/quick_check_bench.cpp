// What the page check at a database's opening (PRAGMA quick_check) costs on a year of data: an encrypted
// file with the base database's trace table and indexes, filled with the item traces of a busy kitchen
// (2,000 rows a day), then checked on a fresh connection as at a start.
//   quick_check_bench [days, default 365]
#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/adapters/encrypted_sqlite_adapter.h"
#include "merrow/database/sql_text.h"
#include "merrow/log/console.h"

#include "merrow/core/task.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace merrow;

namespace {

// With the default 365 days this makes 730,000 rows.
constexpr int rowsPerDay = 2000;

// One day's rows for batchInsert(). The values stand in the order of the column list in main(),
// and the two must change together.
std::vector<SqlArgs> dayOfTraces(int day)
{
    std::vector<SqlArgs> rows;
    rows.reserve(rowsPerDay);
    // Rows are 30 s apart, so 2,000 of them span 16 h 40 min and stay within their day of
    // 86,400,000 ms. Trace times therefore rise through the whole table.
    const qint64 dayMs = 1'765'000'000'000LL + qint64(day) * 86'400'000;
    for (int i = 0; i < rowsPerDay; ++i) {
        // Four rows in a row share an item id, one for each event type: rows 0 to 3 are D0-0, rows
        // 4 to 7 are D0-1. The sales number changes every 16 rows, which gives four items an order
        // and 125 orders a day.
        const QString line = QStringLiteral("D%1-%2").arg(day).arg(i / 4);
        rows.push_back({dayMs + i * 30'000, QStringLiteral("2026-12-14 09:30:00"),
                        QStringList{QStringLiteral("push"), QStringLiteral("make"), QStringLiteral("crossout"),
                                    QStringLiteral("print")}
                            .at(i % 4),
                        line, QStringLiteral("SPU%1").arg(i % 120), QStringLiteral("宫保鸡丁（大份）"),
                        QStringLiteral("S%1-%2").arg(day).arg(i / 16), QStringLiteral("大厅 08 桌"), 1.0,
                        QStringLiteral("success"), QStringLiteral("张师傅"),
                        QStringLiteral("{\"total\":2,\"returned\":0,\"made\":1,\"out\":1}")});
    }
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setConsoleSink([](const QString &) {});
    // Zero, a negative number or text that is not a number becomes one day.
    const int days = argc > 1 ? std::max(1, atoi(argv[1])) : 365;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos_base.db"));
    {
        // The trace table and its indexes as the base database has them.
        EncryptedSqliteAdapter base(path, DbEncryptionConfig::defaultKey());
        // The adapter's open is a task; waitFor runs an event loop until it ends, so the
        // application object must exist by now.
        QCoro::waitFor(base.open());
        // Columns that the inserts leave out stay NULL; the two required ones, trace_time and
        // event_type, are filled.
        base.run("CREATE TABLE IF NOT EXISTS item_trace_log (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "trace_time INTEGER NOT NULL, trace_time_text TEXT, event_type TEXT NOT NULL, stage TEXT, "
                 "item_id TEXT, spu_id TEXT, item_code TEXT, item_name TEXT, sales_id TEXT, sales_no TEXT, "
                 "table_id TEXT, table_code TEXT, table_name TEXT, sales_table_id TEXT, out_model TEXT, "
                 "display_mode TEXT, qty REAL, result TEXT, printer_name TEXT, printer_link_type TEXT, "
                 "error TEXT, operator TEXT, device_id TEXT, job_id INTEGER, qty_detail TEXT)");
        // Made before the rows, so each index grows insert by insert as in use, instead of being
        // built in one sorted pass. The item_code index holds only NULL keys here, but still one
        // entry a row.
        for (const SqlText &index : {SqlText("CREATE INDEX idx_item_trace_time ON item_trace_log(trace_time)"),
                                     SqlText("CREATE INDEX idx_item_trace_item_id ON item_trace_log(item_id)"),
                                     SqlText("CREATE INDEX idx_item_trace_item_code ON item_trace_log(item_code)"),
                                     SqlText("CREATE INDEX idx_item_trace_spu_id ON item_trace_log(spu_id)"),
                                     SqlText("CREATE INDEX idx_item_trace_sales_no ON item_trace_log(sales_no)")})
            base.run(index);
        const QStringList columns = {
            QStringLiteral("trace_time"), QStringLiteral("trace_time_text"), QStringLiteral("event_type"),
            QStringLiteral("item_id"),    QStringLiteral("spu_id"),          QStringLiteral("item_name"),
            QStringLiteral("sales_no"),   QStringLiteral("table_name"),      QStringLiteral("qty"),
            QStringLiteral("result"),     QStringLiteral("operator"),        QStringLiteral("qty_detail")};
        // One batch a day keeps no more than 2,000 rows in memory at a time.
        for (int day = 0; day < days; ++day)
            QCoro::waitFor(base.batchInsert("item_trace_log", columns, dayOfTraces(day)));
    }
    std::vector<qint64> times;
    for (int round = 0; round < 3; ++round) {
        // A new connection each round starts with an empty SQLite page cache, so the check has to
        // read the pages again. The system's file cache may still hold them.
        EncryptedSqliteAdapter fresh(path, DbEncryptionConfig::defaultKey());
        QCoro::waitFor(fresh.open());
        // Started after the open, so that opening the file is not counted.
        QElapsedTimer timer;
        timer.start();
        // SQLite answers a single row, ok, for a sound database. Several rows or none end the
        // program with code 1 before a figure is printed.
        const SqlRows rows = fresh.select("PRAGMA quick_check");
        times.push_back(timer.elapsed());
        if (rows.size() != 1)
            return 1;
    }
    // Of three sorted times the middle one is the median and the first the best: 812, 790 and
    // 1,005 ms give 812 and 790.
    std::sort(times.begin(), times.end());
    std::printf("quick_check, %d days x %d trace rows (%.0f MB): median %lld ms (best %lld ms)\n", days, rowsPerDay,
                QFileInfo(path).size() / 1e6, static_cast<long long>(times[1]), static_cast<long long>(times[0]));
    return 0;
}
