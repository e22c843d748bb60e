/*
 * Sorts SQLite result codes into kinds of failure, once for using a database file and once for
 * writing to it, and builds the message for a failed open. Both sortings look at the low byte,
 * which holds the primary code. The overload for exceptions unwraps a DatabaseError and passes its
 * code to the integer one.
 */
#include "database_error.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace merrow {

DatabaseFailure databaseFailureOf(int code)
{
    // SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR, so it counts as diskFullOrIo.
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return DatabaseFailure::cannotOpen;
    case SQLITE_FULL:
    case SQLITE_IOERR:
        return DatabaseFailure::diskFullOrIo;
    case SQLITE_CORRUPT:
        return DatabaseFailure::malformed;
    // The engine could not read the file as a database, which looks the same for a wrong key and
    // for a file of another format.
    case SQLITE_NOTADB:
        return DatabaseFailure::wrongKeyOrNotEncrypted;
    default:
        return DatabaseFailure::other;
    }
}

QString databaseFailureText(DatabaseFailure failure)
{
    switch (failure) {
    case DatabaseFailure::cannotOpen:
        return QStringLiteral("无法打开数据库文件或所在文件夹");
    case DatabaseFailure::diskFullOrIo:
        return QStringLiteral("磁盘已满或读写出错，无法使用数据库");
    case DatabaseFailure::malformed:
        return QStringLiteral("数据库文件已损坏");
    case DatabaseFailure::wrongKeyOrNotEncrypted:
        return QStringLiteral("SQLCipher 打开数据库失败，密钥可能不正确或文件非加密格式");
    case DatabaseFailure::other:
        break;
    }
    return QStringLiteral("数据库打开失败");
}

QString databaseFailureMessage(DatabaseFailure failure, const QString &path, const QString &detail)
{
    return databaseFailureText(failure) + QStringLiteral(": ") + path + QStringLiteral(" (") + detail + u')';
}

WriteFailure writeFailureOf(int code)
{
    // Unlike databaseFailureOf, this keeps a full disk apart from other I/O errors.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return WriteFailure::diskFull;
    // A journal that cannot be created in a folder that refuses writes is a failed open.
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return WriteFailure::readOnly;
    case SQLITE_IOERR:
        return WriteFailure::io;
    default:
        return WriteFailure::other;
    }
}

WriteFailure writeFailureOf(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. A null one must not be
    // rethrown, so it falls through to other.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DatabaseError &e) {
        return writeFailureOf(e.code());
    } catch (...) { }
    return WriteFailure::other;
}

} // namespace merrow
