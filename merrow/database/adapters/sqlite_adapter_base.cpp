/*
 * Runs SQL over one SQLite connection that is opened on first use, binding JSON values to
 * placeholders and reading rows back as JSON maps. A statement goes from prepare through bindAll
 * to stepToEnd, or to collectRows when its rows are wanted; the table operations build their text
 * and then take that same path through run or select. Both stepping methods take the shared write
 * gate before a writing statement and offer to give it back afterwards. It is really released once
 * SQLite reports no open transaction, so a transaction keeps it from before BEGIN until COMMIT or
 * ROLLBACK has ended.
 */
#include "sqlite_adapter_base.h"

#include "merrow/database/database_error.h"
#include "merrow/log/console.h"

#include <sqlite3.h>

namespace merrow {

namespace {

// The handle is null when sqlite3_open_v2 could not even allocate a connection, which leaves no
// engine text to read.
QString engineMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Also true for null or empty text, so a statement with nothing after it passes.
bool onlyWhitespace(const char *text)
{
    for (; text && *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

} // namespace

// A prepared statement, finalised when it goes out of scope.
class SqliteAdapterBase::Statement
{
public:
    explicit Statement(sqlite3_stmt *s)
        : handle(s)
    { }
    // The source is left with null, and sqlite3_finalize(nullptr) does nothing, so the handle is
    // finalised once however often it moves.
    Statement(Statement &&other) noexcept
        : handle(std::exchange(other.handle, nullptr))
    { }
    Statement(const Statement &) = delete;
    ~Statement() { sqlite3_finalize(handle); }
    sqlite3_stmt *handle;
};

// Keeps a bare pointer to the adapter, so a Prepared must not be run after its adapter is gone.
SqliteAdapterBase::Prepared::Prepared(SqliteAdapterBase &adapter, Statement statement)
    : m_adapter(&adapter)
    , m_statement(std::make_unique<Statement>(std::move(statement)))
{ }

// Defaulted here and not in the header, because unique_ptr needs the complete Statement to destroy
// it.
SqliteAdapterBase::Prepared::Prepared(Prepared &&other) noexcept = default;

SqliteAdapterBase::Prepared::~Prepared() = default;

void SqliteAdapterBase::Prepared::run(const SqlArgs &args)
{
    // SQLite refuses to bind to a statement that has been stepped and not reset, so this comes
    // first. Clearing the bindings then makes a shorter argument list leave nulls instead of the
    // values of the run before.
    sqlite3_reset(m_statement->handle);
    sqlite3_clear_bindings(m_statement->handle);
    m_adapter->bindAll(*m_statement, args);
    m_adapter->stepToEnd(*m_statement);
}

SqliteAdapterBase::SqliteAdapterBase(QString path)
    : m_path(std::move(path))
{ }

SqliteAdapterBase::~SqliteAdapterBase()
{
    closeHandle();
}

// Call it before the first statement: opening the connection reads m_quiet and m_priority to
// decide on printing and on the log hook.
void SqliteAdapterBase::joinAside(const SqliteAdapterBase &other)
{
    m_quiet = true;
    m_gate = other.m_gate;
    m_priority = WriteGate::Priority::aside;
}

void SqliteAdapterBase::holdGate()
{
    // When acquire gives false the write goes ahead without the gate and nothing is released for
    // it later; SQLite's busy timeout then settles who writes.
    if (!m_holdsGate)
        m_holdsGate = m_gate->acquire(m_priority, kWriteGateWait);
}

void SqliteAdapterBase::holdGateFor(sqlite3_stmt *statement)
{
    // COMMIT and ROLLBACK count as read-only to SQLite, so they never wait here; the gate they end
    // under was taken by transaction.
    if (!m_holdsGate && !sqlite3_stmt_readonly(statement))
        holdGate();
}

void SqliteAdapterBase::letGoOfGateWhenDone()
{
    // Held through a transaction: another connection's write would wait for its end in SQLite's busy handler.
    if (!m_db || !sqlite3_get_autocommit(m_db))
        return;
    // The gate goes back before the checkpoint below, so a waiting writer is not held up by the
    // copying.
    if (m_holdsGate) {
        m_holdsGate = false;
        m_gate->release();
    }
    // A passive checkpoint takes no write lock: the UI thread's writes go on beside it.
    if (m_walPages >= kAsideCheckpointPages) {
        // Set to zero so that later reads don't start the checkpoint again; the next commit
        // reports a fresh count. With 620 pages in the log one passive checkpoint runs here, with
        // 300 none. Without the hook the count stays 0.
        m_walPages = 0;
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

void SqliteAdapterBase::setStatementObserver(std::function<void(const QString &)> observer)
{
    m_observer = std::move(observer);
}

sqlite3 *SqliteAdapterBase::openFile()
{
    sqlite3 *db = nullptr;
    const int rc =
        sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open usually still yields a handle that has to be closed. Its message is copied
    // first, since it belongs to that handle.
    if (rc != SQLITE_OK) {
        const QString message = engineMessage(db);
        sqlite3_close_v2(db);
        throw DatabaseError(databaseFailureMessage(databaseFailureOf(rc), m_path, message), rc);
    }
    // Keeps result codes primary: a broken UNIQUE constraint arrives as 19, not as the extended
    // 2067.
    sqlite3_extended_result_codes(db, 0);
    return db;
}

void SqliteAdapterBase::closeHandle()
{
    if (m_db) {
        // The v2 form accepts statements that are not yet finalised: the connection is freed when
        // the last of them goes, so a Prepared may still be destroyed afterwards.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    letGoOfGateWhenDone();
}

// m_db must be set before this runs: select calls ensureOpen, which would otherwise call
// openHandle again.
void SqliteAdapterBase::applyConnectionPragmas()
{
    // Apart from the journal mode, these settings belong to the connection and not to the file, so
    // each new connection applies them again. A negative cache_size counts KiB: -8000 is about 8
    // MB.
    static const SqlText pragmas[] = {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
                                      "PRAGMA busy_timeout = 5000", "PRAGMA cache_size = -8000",
                                      "PRAGMA foreign_keys = ON"};
    for (const SqlText &pragma : pragmas) {
        try {
            select(pragma);
        } catch (const DatabaseError &e) {
            if (!m_quiet)
                printConsoleLine(QStringLiteral("[DB] 应用 PRAGMA 失败 (") + pragma.text() + QStringLiteral("): ")
                                 + e.message());
        }
    }
    // Aside, the log is copied into the file by letGoOfGateWhenDone, not by the commit (the hook replaces
    // SQLite's automatic checkpoint).
    if (m_priority == WriteGate::Priority::aside)
        sqlite3_wal_hook(
            m_db,
            [](void *self, sqlite3 *, const char *, int pages) {
                // Notes the size and nothing more, because the hook runs inside the commit while
                // the gate is still held. A result other than SQLITE_OK would reach the caller as
                // an error of the committing statement.
                static_cast<SqliteAdapterBase *>(self)->m_walPages = pages;
                return SQLITE_OK;
            },
            this);
}

void SqliteAdapterBase::throwEngineError(int code) const
{
    throw DatabaseError(engineMessage(m_db), code);
}

// A failed open throws and leaves m_db null, so the next call tries again.
void SqliteAdapterBase::ensureOpen()
{
    if (!m_db)
        openHandle();
}

SqliteAdapterBase::Statement SqliteAdapterBase::prepare(const SqlText &statement)
{
    // Has to outlive the check below, because tail points into this buffer.
    const QByteArray sql = statement.text().toUtf8();
    sqlite3_stmt *handle = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &handle, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(handle);
        throwEngineError(rc);
    }
    // Owned before the tail is checked, so the throw below finalises it.
    Statement stmt(handle);
    // One statement per call: a second one would otherwise be dropped without a word.
    if (!onlyWhitespace(tail))
        throw DatabaseError(QStringLiteral("more than one statement in one call: ") + statement.text());
    return stmt;
}

// Binds the values to consecutive placeholders from firstIndex on; SQLite counts them from 1. One
// value too many fails with a range error, while placeholders left without a value read as NULL.
void SqliteAdapterBase::bindAll(Statement &stmt, const SqlArgs &args, int firstIndex)
{
    int index = firstIndex;
    for (const Json &value : args) {
        int rc = SQLITE_OK;
        switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            rc = sqlite3_bind_null(stmt.handle, index);
            break;
        case Json::value_t::boolean:
            rc = sqlite3_bind_int64(stmt.handle, index, value.get<bool>() ? 1 : 0);
            break;
        case Json::value_t::number_integer:
            rc = sqlite3_bind_int64(stmt.handle, index, value.get<qint64>());
            break;
        case Json::value_t::number_unsigned:
            // SQLite integers are signed 64-bit, so values up to 2^63 - 1 are stored unchanged.
            rc = sqlite3_bind_int64(stmt.handle, index, qint64(value.get<quint64>()));
            break;
        case Json::value_t::number_float:
            rc = sqlite3_bind_double(stmt.handle, index, value.get<double>());
            break;
        case Json::value_t::string: {
            const std::string &text = value.get_ref<const std::string &>();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the arguments need not live until
            // the step. The explicit length keeps zero bytes inside the text.
            rc = sqlite3_bind_text64(stmt.handle, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case Json::value_t::binary: {
            const auto &bytes = value.get_binary();
            rc = sqlite3_bind_blob64(stmt.handle, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        case Json::value_t::object:
        case Json::value_t::array:
            throw DatabaseError(QStringLiteral("a list or map is no column value (argument %1)").arg(index));
        }
        if (rc != SQLITE_OK)
            throwEngineError(rc);
        ++index;
    }
}

void SqliteAdapterBase::stepToEnd(Statement &stmt)
{
    // The gate comes before the first step, because stepping is what asks SQLite for the write
    // lock.
    holdGateFor(stmt.handle);
    if (m_observer)
        m_observer(QString::fromUtf8(sqlite3_sql(stmt.handle)));
    int rc;
    // Rows are passed over, so a statement that returns some still runs to its end.
    while ((rc = sqlite3_step(stmt.handle)) == SQLITE_ROW) { }
    // A failure ends the statement (or its transaction) like its end.
    letGoOfGateWhenDone();
    if (rc != SQLITE_DONE)
        throwEngineError(rc);
}

// Steps like stepToEnd but keeps the rows. It takes the gate as well, so a writing statement that
// returns rows can go through select.
SqlRows SqliteAdapterBase::collectRows(Statement &stmt)
{
    holdGateFor(stmt.handle);
    if (m_observer)
        m_observer(QString::fromUtf8(sqlite3_sql(stmt.handle)));
    SqlRows rows;
    const int columns = sqlite3_column_count(stmt.handle);
    int rc;
    while ((rc = sqlite3_step(stmt.handle)) == SQLITE_ROW) {
        Json row = Json::object();
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(stmt.handle, c);
            // Cells are keyed by column name: two result columns of the same name share one cell
            // and the later value stays. Give them aliases in a join.
            Json &cell = row[name ? name : ""];
            switch (sqlite3_column_type(stmt.handle, c)) {
            case SQLITE_INTEGER:
                cell = qint64(sqlite3_column_int64(stmt.handle, c));
                break;
            case SQLITE_FLOAT:
                cell = sqlite3_column_double(stmt.handle, c);
                break;
            case SQLITE_TEXT: {
                // Read the text before its size: sqlite3_column_text may convert the value, and
                // sqlite3_column_bytes then gives the length of the converted form.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt.handle, c));
                cell = std::string(text, size_t(sqlite3_column_bytes(stmt.handle, c)));
                break;
            }
            case SQLITE_BLOB: {
                // A blob of no bytes comes back as a null pointer with size 0, which gives an
                // empty binary and not a JSON null.
                const auto *data = static_cast<const std::uint8_t *>(sqlite3_column_blob(stmt.handle, c));
                const int size = sqlite3_column_bytes(stmt.handle, c);
                cell = Json::binary(std::vector<std::uint8_t>(data, data + size));
                break;
            }
            default:
                cell = nullptr;
            }
        }
        rows.push_back(std::move(row));
    }
    letGoOfGateWhenDone();
    // An error after some rows throws, so a caller never gets a partial result.
    if (rc != SQLITE_DONE)
        throwEngineError(rc);
    return rows;
}

SqlRows SqliteAdapterBase::select(const SqlText &statement, const SqlArgs &args)
{
    ensureOpen();
    Statement stmt = prepare(statement);
    bindAll(stmt, args);
    return collectRows(stmt);
}

void SqliteAdapterBase::run(const SqlText &statement, const SqlArgs &args)
{
    ensureOpen();
    Statement stmt = prepare(statement);
    bindAll(stmt, args);
    stepToEnd(stmt);
}

SqliteAdapterBase::Prepared SqliteAdapterBase::prepareStatement(const SqlText &statement)
{
    ensureOpen();
    return Prepared(*this, prepare(statement));
}

void SqliteAdapterBase::inTransaction(const std::function<void()> &work)
{
    // IMMEDIATE asks for the write lock at once, so a busy database fails here before any of the
    // work has run.
    transaction("BEGIN IMMEDIATE", work);
}

void SqliteAdapterBase::transaction(const SqlText &begin, const std::function<void()> &work)
{
    // Does not nest: SQLite refuses a BEGIN inside an open transaction.
    ensureOpen();
    // Held from before BEGIN (a deferred one reads as read-only) to the end of COMMIT or ROLLBACK.
    holdGate();
    try {
        run(begin);
    } catch (...) {
        // run gives the gate back when the step fails, but not when prepare does. If BEGIN failed
        // because a transaction was already open, the gate stays with that one.
        letGoOfGateWhenDone();
        throw;
    }
    try {
        work();
        // Inside the try because a COMMIT that fails can leave the transaction open, and it then
        // has to be rolled back.
        run("COMMIT");
    } catch (...) {
        // After some errors, such as a full disk, SQLite may have rolled back by itself; ROLLBACK
        // then fails for want of a transaction.
        try {
            run("ROLLBACK");
        } catch (...) {
            // the work's own failure is the one to report
        }
        letGoOfGateWhenDone();
        throw;
    }
}

merrow::Task<void> SqliteAdapterBase::open()
{
    ensureOpen();
    co_return;
}

merrow::Task<SqlRows> SqliteAdapterBase::query(SqlText table, QueryOptions options)
{
    SqlText sql = SqlText("SELECT * FROM ") + table;
    if (!options.where.isEmpty())
        sql += SqlText(" WHERE ") + options.where;
    if (!options.orderBy.isEmpty())
        sql += SqlText(" ORDER BY ") + options.orderBy;
    // A limit of 0 is still a set limit and gives no rows; an unset one adds no clause.
    if (options.limit)
        sql += SqlText(" LIMIT ") + SqlText::integer(*options.limit);
    co_return select(sql, options.whereArgs);
}

merrow::Task<SqlRows> SqliteAdapterBase::rawQuery(SqlText statement, SqlArgs args)
{
    co_return select(statement, args);
}

// Names and values are gathered in one loop, so the nth placeholder belongs to the nth column. An
// empty map makes a statement SQLite rejects.
merrow::Task<qint64> SqliteAdapterBase::insert(SqlText table, Json values)
{
    QList<SqlText> columns;
    SqlArgs args;
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns.append(SqlText::identifier(QString::fromStdString(it.key())));
        args.push_back(it.value());
    }
    const SqlText sql = SqlText("INSERT INTO ") + table + SqlText(" (") + SqlText::join(columns, ", ")
        + SqlText(") VALUES (") + SqlText::placeholders(int(columns.size())) + SqlText(")");
    run(sql, args);
    // The row id is kept per connection, so it must be read before another insert runs on this
    // one.
    co_return qint64(sqlite3_last_insert_rowid(m_db));
}

merrow::Task<qint64> SqliteAdapterBase::update(SqlText table, Json values, SqlText where, SqlArgs whereArgs)
{
    QList<SqlText> assignments;
    SqlArgs args;
    for (auto it = values.begin(); it != values.end(); ++it) {
        assignments.append(SqlText::identifier(QString::fromStdString(it.key())) + SqlText(" = ?"));
        args.push_back(it.value());
    }
    SqlText sql = SqlText("UPDATE ") + table + SqlText(" SET ") + SqlText::join(assignments, ", ");
    // Without a condition the statement changes every row of the table.
    if (!where.isEmpty())
        sql += SqlText(" WHERE ") + where;
    // Placeholders are numbered from left to right, so the SET values go first: with two columns
    // and one condition value, 1 and 2 are the columns and 3 is the condition.
    args.insert(args.end(), whereArgs.begin(), whereArgs.end());
    run(sql, args);
    // Counts the rows matched, including those that already held the new values.
    co_return qint64(sqlite3_changes(m_db));
}

merrow::Task<qint64> SqliteAdapterBase::remove(SqlText table, SqlText where, SqlArgs whereArgs)
{
    SqlText sql = SqlText("DELETE FROM ") + table;
    // An empty condition deletes every row of the table.
    if (!where.isEmpty())
        sql += SqlText(" WHERE ") + where;
    run(sql, whereArgs);
    co_return qint64(sqlite3_changes(m_db));
}

merrow::Task<qint64> SqliteAdapterBase::rawUpdate(SqlText statement, SqlArgs args)
{
    run(statement, args);
    // SQLite updates this count for INSERT, UPDATE and DELETE; after another kind of statement it
    // is still the count of an earlier one.
    co_return qint64(sqlite3_changes(m_db));
}

merrow::Task<void> SqliteAdapterBase::execute(SqlText statement, SqlArgs args)
{
    run(statement, args);
    co_return;
}

merrow::Task<void> SqliteAdapterBase::batchInsert(SqlText table, QStringList columns, std::vector<SqlArgs> rows)
{
    if (rows.empty())
        co_return;
    const int columnCount = int(columns.size());
    // The lower bound prevents a division by zero below, and the upper one keeps at least one row
    // in each statement, without which the loop would not advance. These checks come before BEGIN,
    // so bad input writes nothing.
    if (columnCount < 1 || columnCount > 999)
        throw DatabaseError(QStringLiteral("batchInsert needs 1 to 999 columns, got %1").arg(columnCount));
    QList<SqlText> names;
    for (const QString &column : columns)
        names.append(SqlText::identifier(column));
    for (const SqlArgs &row : rows)
        if (int(row.size()) != columnCount)
            throw DatabaseError(
                QStringLiteral("batchInsert row of %1 values for %2 columns").arg(row.size()).arg(columnCount));

    // With 4 columns this is 249 rows, or 996 values, so 600 rows go in as 249, 249 and 102.
    const int rowsPerStatement = 999 / columnCount;
    const SqlText head =
        SqlText("INSERT INTO ") + table + SqlText(" (") + SqlText::join(names, ", ") + SqlText(") VALUES ");
    const SqlText group = SqlText("(") + SqlText::placeholders(columnCount) + SqlText(")");
    auto statementFor = [&](int rowCount) {
        QList<SqlText> groups(rowCount, group);
        return head + SqlText::join(groups, ", ");
    };

    // The statements live inside the lambda, so they are finalised before COMMIT or ROLLBACK runs.
    transaction("BEGIN", [&] {
        std::optional<Statement> full; // reused for every full chunk
        for (size_t start = 0; start < rows.size(); start += size_t(rowsPerStatement)) {
            const size_t count = std::min(rows.size() - start, size_t(rowsPerStatement));
            std::optional<Statement> partial;
            Statement *stmt;
            if (int(count) == rowsPerStatement) {
                if (!full)
                    full.emplace(prepare(statementFor(rowsPerStatement)));
                else
                    sqlite3_reset(full->handle);
                // No clearing of bindings is needed: a full chunk binds every placeholder again.
                stmt = &*full;
            } else {
                // Only the last chunk can be short, so this happens at most once per batch.
                partial.emplace(prepare(statementFor(int(count))));
                stmt = &*partial;
            }
            // Row r starts at r * columnCount + 1: with 4 columns, rows 0, 1 and 2 start at 1, 5
            // and 9.
            for (size_t r = 0; r < count; ++r)
                bindAll(*stmt, rows[start + r], int(r) * columnCount + 1);
            stepToEnd(*stmt);
        }
    });
    co_return;
}

} // namespace merrow
