// Rows per second of batchInsert: 10,000 rows of 8 columns into an encrypted (and, for comparison, a
// plain) database file, one transaction per batch.
#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/adapters/encrypted_sqlite_adapter.h"
#include "merrow/database/adapters/sqlite_database_adapter.h"
#include "merrow/log/console.h"

#include "merrow/core/task.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace merrow;

namespace {

constexpr int rowCount = 10000;
// Odd, so that the median is a time really measured.
constexpr int rounds = 7;

std::vector<SqlArgs> makeRows()
{
    std::vector<SqlArgs> rows;
    rows.reserve(rowCount);
    // The values must follow the order of columns in measure(). Row 4 gets kind 1 (4 % 3) and
    // amount 50.0, and the last column is always null.
    for (int i = 0; i < rowCount; ++i)
        rows.push_back({i, "2026-12-14 09:30:00", "INFO", "[KDS] 出品完成",
                        "{\"orderId\":\"SO-" + std::to_string(i) + "\"}", i % 3, 12.5 * i, nullptr});
    return rows;
}

void measure(const char *what, SqliteAdapterBase &adapter)
{
    // The table and the rows are made before any timer starts, so the times cover batchInsert
    // alone.
    QCoro::waitFor(adapter.execute("CREATE TABLE IF NOT EXISTS app_log (seq INTEGER, created TEXT, level TEXT, "
                                   "message TEXT, data TEXT, kind INTEGER, amount REAL, extra TEXT)"));
    const std::vector<SqlArgs> rows = makeRows();
    const QStringList columns = {QStringLiteral("seq"),     QStringLiteral("created"), QStringLiteral("level"),
                                 QStringLiteral("message"), QStringLiteral("data"),    QStringLiteral("kind"),
                                 QStringLiteral("amount"),  QStringLiteral("extra")};
    std::vector<qint64> times;
    // Rounds append the same rows without clearing the table, so later ones insert into a fuller
    // file; 70,000 rows stand at the end.
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(adapter.batchInsert("app_log", columns, rows));
        times.push_back(timer.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    // With 7 rounds this is index 3, the fourth fastest, so one slow round does not shift the
    // result much.
    const qint64 median = times[times.size() / 2];
    // Times are in nanoseconds: a median of 50,000,000 prints as 50.0 ms and gives 10000 / 0.05 =
    // 200000 rows/s.
    std::printf("%-34s %d rows x 8 columns: median %7.1f ms (best %7.1f ms) = %9.0f rows/s\n", what, rowCount,
                median / 1e6, times.front() / 1e6, rowCount / (median / 1e9));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the text handed to the console sink, keeping it out of the printed results.
    setConsoleSink([](const QString &) {});
    QTemporaryDir dir;
    {
        // The block destroys the adapter before dir, declared earlier, removes the folder with the
        // database file.
        EncryptedSqliteAdapter encrypted(dir.filePath(QStringLiteral("pos_log.db")), DbEncryptionConfig::defaultKey());
        QCoro::waitFor(encrypted.open());
        measure("batchInsert, SQLCipher file", encrypted);
    }
    {
        SqliteDatabaseAdapter plain(dir.filePath(QStringLiteral("plain.db")));
        measure("batchInsert, plain file", plain);
    }
    return 0;
}
