#pragma once

#include "merrow/database/database_adapter.h"

#include <functional>
#include <map>

struct sqlite3;
struct sqlite3_stmt;

namespace merrow {

// The operations shared by the encrypted and the plain adapter, over one SQLite handle. The engine
// calls are synchronous; the asynchronous operations complete at once.
class SqliteAdapterBase : public DatabaseAdapter
{
public:
    explicit SqliteAdapterBase(QString path);
    ~SqliteAdapterBase() override;

    merrow::Task<void> open() override;
    merrow::Task<SqlRows> query(SqlText table, QueryOptions options = {}) override;
    merrow::Task<SqlRows> rawQuery(SqlText statement, SqlArgs args = {}) override;
    merrow::Task<qint64> insert(SqlText table, Json values) override;
    merrow::Task<qint64> update(SqlText table, Json values, SqlText where, SqlArgs whereArgs) override;
    merrow::Task<qint64> remove(SqlText table, SqlText where, SqlArgs whereArgs) override;
    merrow::Task<qint64> rawUpdate(SqlText statement, SqlArgs args = {}) override;
    merrow::Task<void> execute(SqlText statement, SqlArgs args = {}) override;
    merrow::Task<void> batchInsert(SqlText table, QStringList columns, std::vector<SqlArgs> rows) override;

    QString path() const override { return m_path; }
    bool isOpen() const { return m_db != nullptr; }

    // Sees the text of every statement run (texts only: values are bound, never part of them).
    void setStatementObserver(std::function<void(const QString &)> observer);

    // Synchronous forms, for the manager's migrations and the operations above.
    void ensureOpen();
    SqlRows select(const SqlText &statement, const SqlArgs &args = {});
    void run(const SqlText &statement, const SqlArgs &args = {});

protected:
    // Opens m_db or throws; on failure m_db stays null.
    virtual void openHandle() = 0;
    // Opens the file (created when missing) and returns the handle; throws on failure.
    sqlite3 *openFile();
    void closeHandle();
    // Runs the connection PRAGMAs; a failing one is printed and the next runs.
    void applyConnectionPragmas();
    [[noreturn]] void throwEngineError(int code) const;

    sqlite3 *m_db = nullptr;

private:
    class Statement;
    Statement prepare(const SqlText &statement);
    void bindAll(Statement &stmt, const SqlArgs &args, int firstIndex = 1);
    void stepToEnd(Statement &stmt);
    SqlRows collectRows(Statement &stmt);

    QString m_path;
    std::function<void(const QString &)> m_observer;
};

} // namespace merrow
