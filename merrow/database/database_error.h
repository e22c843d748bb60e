#pragma once

#include <QString>
#include <stdexcept>

namespace merrow {

// What the database layer throws to its callers: the engine's message, and its result code when the
// engine gave one (0 otherwise).
class DatabaseError : public std::runtime_error
{
public:
    explicit DatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_code(code)
    {
    }
    const QString &message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

} // namespace merrow
