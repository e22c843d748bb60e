/*
 * Runs the schema's statements against an open adapter and moves the file's version forward.
 * createTables() drives it: it first folds in an old schema_version table, because migrate() goes
 * by user_version, then makes tables and indexes, then migrates. Database errors are handled in
 * two ways: those in the folding and the version helpers are logged and passed over, while those
 * in tables, indexes and migrations are logged and end in a thrown DatabaseError. Progress is kept
 * in the file's user_version, not in this object.
 */
#include "schema_migrator.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/crash/stack_trace.h"
#include "merrow/database/adapters/sqlite_adapter_base.h"
#include "merrow/database/database_error.h"
#include "merrow/database/schema_provider.h"

namespace merrow {

namespace {

Json errorData(const QString &message)
{
    return Json{{"error", message}};
}

// A statement whose effect is already there: the column or the table exists. Only these count as
// applied; any other failure is a real one.
bool alreadyApplied(const DatabaseError &e)
{
    // Told apart by message text, because SQLite reports both cases with its general error code;
    // "already exists" matches indexes as well as tables.
    return e.message().contains(QLatin1String("duplicate column name"))
        || e.message().contains(QLatin1String("already exists"));
}

} // namespace

SchemaMigrator::SchemaMigrator(SqliteAdapterBase &adapter, DatabaseCategory category)
    : m_adapter(adapter)
    , m_category(category)
{ }

void SchemaMigrator::createTables(const SchemaProvider *schema)
{
    foldLegacyVersionTable();
    // Without a schema the folding is all that happens, and the file keeps whatever tables it has.
    if (!schema)
        return;
    const QString word = categoryWord(m_category);
    std::optional<DatabaseError> failed =
        runStatements(schema->tableStatements(m_category), QStringLiteral("建表失败(") + word + u')');
    // Index statements run even after a table failed, so one opening logs every failing statement.
    // When both lists fail, the table error is the one thrown, since a missing table can itself
    // make an index fail.
    const std::optional<DatabaseError> indexFailed =
        runStatements(schema->indexStatements(m_category), QStringLiteral("创建索引失败(") + word + u')');
    if (!failed)
        failed = indexFailed;
    if (failed)
        throw DatabaseError(databaseFailureText(failed->failure()) + QStringLiteral("，无法建立数据表(") + word
                                + QStringLiteral("): ") + m_adapter.path() + QStringLiteral(" (") + failed->message()
                                + u')',
                            failed->code());
    // A new file has version 0, so all migrations with a positive number run over the tables just
    // made. Where a table statement already includes a column that a migration adds, the ALTER
    // fails as a duplicate and is skipped as applied.
    migrate(*schema);
}

std::optional<DatabaseError> SchemaMigrator::runStatements(const QList<SqlText> &statements,
                                                           const QString &failureMessage)
{
    // No transaction is opened here: a failing statement does not stop the later ones or undo the
    // earlier ones.
    std::optional<DatabaseError> first;
    for (const SqlText &statement : statements) {
        try {
            m_adapter.run(statement);
        } catch (const DatabaseError &e) {
            ToolkitBridge::logger()->error(failureMessage, Json{{"sql", statement.text()}, {"error", e.message()}},
                                           captureStackTrace());
            if (!first)
                first = e;
        }
    }
    return first;
}

void SchemaMigrator::foldLegacyVersionTable()
{
    try {
        // Asked of sqlite_master first, because selecting from a missing table would raise an
        // error and log it on each ordinary opening.
        const SqlRows tables =
            m_adapter.select("SELECT name FROM sqlite_master WHERE type='table' AND name='schema_version'");
        if (tables.empty())
            return;
        const SqlRows rows = m_adapter.select("SELECT MAX(version) AS v FROM schema_version");
        int legacy = 0;
        // MAX over an empty table gives one row holding NULL, which is not a number, so legacy
        // stays 0.
        if (!rows.empty() && rows.front().contains("v") && rows.front().at("v").is_number())
            legacy = int(rows.front().at("v").get<double>());
        // An existing user_version is never overwritten: with a legacy value of 7, a file at 0
        // goes to 7, while a file at 9 stays at 9.
        if (currentVersion() == 0 && legacy > 0) {
            setVersion(legacy);
            ToolkitBridge::logger()->info(QStringLiteral("迁移旧 schema_version -> user_version: ")
                                          + QString::number(legacy));
        }
        m_adapter.run("DROP TABLE IF EXISTS schema_version");
    } catch (const DatabaseError &e) {
        ToolkitBridge::logger()->error(QStringLiteral("迁移旧 schema_version 表失败"), errorData(e.message()),
                                       captureStackTrace());
    }
}

int SchemaMigrator::currentVersion()
{
    try {
        const SqlRows rows = m_adapter.select("PRAGMA user_version");
        if (rows.empty() || !rows.front().contains("user_version"))
            return 0;
        const Json &v = rows.front().at("user_version");
        if (v.is_number_integer())
            return int(v.get<qint64>());
        // Reached when the adapter gives the value in a form other than an integer; text that is
        // no number becomes 0.
        return jsonTextForm(v).toInt();
    } catch (const DatabaseError &e) {
        ToolkitBridge::logger()->error(QStringLiteral("读取 user_version 失败"), errorData(e.message()));
        return 0;
    }
}

bool SchemaMigrator::setVersion(int version)
{
    try {
        m_adapter.run(SqlText("PRAGMA user_version = ") + SqlText::integer(version));
        return true;
    } catch (const DatabaseError &e) {
        ToolkitBridge::logger()->error(QStringLiteral("更新 user_version 失败"),
                                       Json{{"version", version}, {"error", e.message()}});
        return false;
    }
}

void SchemaMigrator::migrate(const SchemaProvider &schema)
{
    const QString word = categoryFileWord(m_category);
    const int found = currentVersion();
    // A file at or above the schema's version is left alone, so a newer file is not taken back.
    if (found >= schema.schemaVersion())
        return;
    // std::map keeps the versions in ascending numeric order, whatever order the provider built it in.
    const std::map<int, QList<SqlText>> migrations = schema.migrationsFor(m_category);
    // upper_bound() starts at the first version strictly above the file's: found 3 with migrations
    // 2, 3, 5 and 6 runs 5 and then 6, each in its own transaction.
    for (auto it = migrations.upper_bound(found); it != migrations.end(); ++it) {
        const int version = it->first;
        const QString versionText = QStringLiteral("迁移 v") + QString::number(version);
        // Each version is all or nothing: a real failure rolls it back and ends the opening, so the
        // file keeps its version and the next opening tries again.
        SqlText current = "BEGIN";
        try {
            m_adapter.run(current);
            for (const SqlText &statement : it->second) {
                // Remembered so that the outer handler can log the statement that failed, be it
                // BEGIN, one of these or COMMIT.
                current = statement;
                try {
                    m_adapter.run(statement);
                } catch (const DatabaseError &e) {
                    // Rethrown to the outer handler, which rolls the version back; an already
                    // applied statement leaves the transaction open and the loop goes on to the
                    // next one.
                    if (!alreadyApplied(e))
                        throw;
                    ToolkitBridge::logger()->debug(versionText + QStringLiteral(" 跳过（列已存在，幂等）"),
                                                   Json{{"sql", statement.text()}});
                }
            }
            // Set before COMMIT because user_version is part of the file's transactional state: a
            // ROLLBACK takes the number back together with the statements.
            setVersion(version);
            current = "COMMIT";
            m_adapter.run(current);
        } catch (const DatabaseError &e) {
            ToolkitBridge::logger()->error(versionText + QStringLiteral(" 执行失败"),
                                           Json{{"category", word}, {"sql", current.text()}, {"error", e.message()}},
                                           captureStackTrace());
            try {
                m_adapter.run("ROLLBACK");
            } catch (const DatabaseError &) {
                // nothing was begun, or the engine rolled back already
            }
            // Versions committed earlier in this loop stay, so the next opening resumes at the one
            // that failed.
            throw DatabaseError(databaseFailureText(e.failure()) + QStringLiteral("，无法迁移到 v")
                                    + QString::number(version) + QStringLiteral(": ") + m_adapter.path()
                                    + QStringLiteral(" (") + e.message() + u')',
                                e.code());
        }
        ToolkitBridge::logger()->info(QStringLiteral("迁移完成: ") + word + QStringLiteral(" v")
                                      + QString::number(found) + QStringLiteral(" -> v") + QString::number(version));
    }
}

} // namespace merrow
