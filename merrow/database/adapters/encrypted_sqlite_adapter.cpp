#include "encrypted_sqlite_adapter.h"

#include "merrow/database/database_error.h"
#include "merrow/log/console.h"
#include "merrow/log/log_service.h"

#include <sqlite3.h>

namespace merrow {

EncryptedSqliteAdapter::EncryptedSqliteAdapter(QString path, QString key)
    : SqliteAdapterBase(std::move(path))
    , m_key(std::move(key))
{ }

std::shared_ptr<SqliteAdapterBase> EncryptedSqliteAdapter::newConnection() const
{
    auto connection = std::make_shared<EncryptedSqliteAdapter>(path(), m_key);
    connection->joinAside(*this);
    return connection;
}

void EncryptedSqliteAdapter::openHandle()
{
    static const bool libraryLoaded = (sqlite3_libversion(), true);
    Q_UNUSED(libraryLoaded);

    m_db = openFile();
    try {
        const QByteArray key = m_key.toUtf8();
        const int rc = sqlite3_key(m_db, key.constData(), int(key.size()));
        if (rc != SQLITE_OK)
            throwEngineError(rc);
        run("PRAGMA cipher_compatibility = 4;");
        run("PRAGMA cipher_page_size = 4096;");
        // Nothing can be read without the right key: the probe fails on a wrong key or a plain file.
        select("SELECT count(*) FROM sqlite_master;");
    } catch (const DatabaseError &e) {
        closeHandle();
        // Say what went wrong: a full disk or a damaged file is no wrong key. A failure the result code
        // does not explain keeps the key as its likely cause.
        const DatabaseFailure failure =
            e.failure() == DatabaseFailure::other ? DatabaseFailure::wrongKeyOrNotEncrypted : e.failure();
        throw DatabaseError(databaseFailureMessage(failure, path(), e.message()), e.code());
    }

    applyConnectionPragmas();
    if (m_quiet)
        return;

    QString version = QStringLiteral("unknown");
    try {
        const SqlRows rows = select("SELECT sqlite_version() AS v");
        if (!rows.empty() && rows.front().contains("v"))
            version = jsonTextForm(rows.front().at("v"));
    } catch (const DatabaseError &e) {
        printConsoleLine(QStringLiteral("[DB] 查询 SQLite 版本失败（加密）: ") + e.message());
        return;
    }
    const QString opened = QStringLiteral("[DB] SQLite 引擎已打开（加密/SQLCipher） path=") + path()
        + QStringLiteral(" version=") + version;
    printConsoleLine(opened);
    LogService::instance().info(opened);
}

} // namespace merrow
