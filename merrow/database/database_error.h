#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace merrow {

// Why a database file could not be used, as far as the engine's result code tells.
enum class DatabaseFailure {
    other,
    cannotOpen, // the file or its folder cannot be opened or written
    diskFullOrIo, // the disk is full, or reading or writing failed
    malformed, // the file is damaged
    wrongKeyOrNotEncrypted, // the key does not open it, or it is not an encrypted database
};

// The kind of failure of an engine result code (primary or extended).
DatabaseFailure databaseFailureOf(int code);
// The sentence that names a kind of failure, for the log and the start-up error page.
QString databaseFailureText(DatabaseFailure failure);
// "<sentence>: <path> (<engine message>)".
QString databaseFailureMessage(DatabaseFailure failure, const QString &path, const QString &detail);

// Why a write to a store failed, in the terms a person is told: no room left, a store that may only be
// read, a failed read or write of the disk, or anything else.
enum class WriteFailure { diskFull, readOnly, io, other };
// The kind of write failure of an engine result code (primary or extended); 0 and unknown codes are other.
WriteFailure writeFailureOf(int code);
// The kind of write failure of a caught exception: a DatabaseError's result code, other for the rest.
WriteFailure writeFailureOf(const std::exception_ptr &error);

// What the database layer throws to its callers: the engine's message, and its result code when the
// engine gave one (0 otherwise).
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_code(code)
    { }
    const QString &message() const { return m_message; }
    int code() const { return m_code; }
    DatabaseFailure failure() const { return databaseFailureOf(m_code); }

private:
    QString m_message;
    int m_code;
};

} // namespace merrow
