#pragma once

#include "merrow/database/database_adapter.h"
#include "merrow/database/write_gate.h"

#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace merrow {

// The operations shared by the encrypted and the plain adapter, over one SQLite handle. The engine
// calls are synchronous; the asynchronous operations complete at once. One thread at a time uses a handle: work
// on a thread of its own takes a connection of its own (newConnection). The connections made from one adapter
// write through one WriteGate: a statement that writes, or a transaction, holds it until the connection is back out
// of its transaction; the adapter's own connection (the UI thread's) goes before those made by newConnection.
class SqliteAdapterBase : public DatabaseAdapter
{
    class Statement;

public:
    // A statement prepared once and run many times with other values, finalised when it goes.
    class Prepared
    {
    public:
        Prepared(Prepared &&other) noexcept;
        ~Prepared();
        // Runs it to its end once with these values.
        void run(const SqlArgs &args);

    private:
        friend class SqliteAdapterBase;
        Prepared(SqliteAdapterBase &adapter, Statement statement);
        SqliteAdapterBase *m_adapter;
        std::unique_ptr<Statement> m_statement;
    };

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
    // Opened, like this one, by its first statement, on the thread that uses it.
    std::shared_ptr<SqliteAdapterBase> newConnection() const override = 0;

    // Sees the text of every statement run (texts only: values are bound, never part of them).
    void setStatementObserver(std::function<void(const QString &)> observer);

    // Synchronous forms, for the manager's migrations, the operations above and work on a thread of its own.
    void ensureOpen();
    SqlRows select(const SqlText &statement, const SqlArgs &args = {});
    void run(const SqlText &statement, const SqlArgs &args = {});
    Prepared prepareStatement(const SqlText &statement);
    // Runs work in one transaction that takes the write lock at its start (another connection's write waits
    // for its end); a failure rolls it back and is rethrown.
    void inTransaction(const std::function<void()> &work);

    // How long a write waits for the gate, as long as SQLite's busy timeout: then SQLite's busy handling decides.
    static constexpr std::chrono::milliseconds kWriteGateWait{5000};
    // A connection aside copies the log into the file itself once it holds this many pages (half of SQLite's own
    // 1,000), after its transaction and outside the gate: inside, the copy would hold a UI write tens of
    // milliseconds, and past 1,000 pages the UI thread's next commit would make it.
    static constexpr int kAsideCheckpointPages = 500;

protected:
    // Opens m_db or throws; on failure m_db stays null.
    virtual void openHandle() = 0;
    // Opens the file (created when missing) and returns the handle; throws on failure.
    sqlite3 *openFile();
    void closeHandle();
    // Runs the connection PRAGMAs; a failing one is printed (unless quiet) and the next runs.
    void applyConnectionPragmas();
    [[noreturn]] void throwEngineError(int code) const;
    // Makes this a connection of a thread of its own beside other: quiet, writing through other's gate after the
    // writes of other's own connection.
    void joinAside(const SqliteAdapterBase &other);

    sqlite3 *m_db = nullptr;
    // A second connection prints and logs nothing: it may serve a thread other than the logs'.
    bool m_quiet = false;

private:
    Statement prepare(const SqlText &statement);
    void transaction(const SqlText &begin, const std::function<void()> &work);
    void bindAll(Statement &stmt, const SqlArgs &args, int firstIndex = 1);
    void stepToEnd(Statement &stmt);
    SqlRows collectRows(Statement &stmt);
    // The gate for a statement that writes, or for a transaction about to begin; let go once out of a transaction.
    void holdGateFor(sqlite3_stmt *statement);
    void holdGate();
    void letGoOfGateWhenDone();

    QString m_path;
    std::function<void(const QString &)> m_observer;
    std::shared_ptr<WriteGate> m_gate = std::make_shared<WriteGate>();
    WriteGate::Priority m_priority = WriteGate::Priority::first;
    bool m_holdsGate = false;
    int m_walPages = 0; // pages in the log after this connection's last commit (aside only)
};

} // namespace merrow
