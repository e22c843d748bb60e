#pragma once

#include <QList>
#include <QString>
#include <cstddef>

namespace merrow {

// SQL text that can only come from the program itself: string literals, validated identifiers,
// integers, placeholder lists, and joins of these. Runtime text (a QString, a const char *) does not
// convert, so table names, where clauses and orderings cannot carry outside input; values always
// travel as bound arguments.
class SqlText
{
public:
    SqlText() = default;
    template <std::size_t N>
    SqlText(const char (&literal)[N]) // NOLINT: implicit on purpose, literals only
        : m_text(QString::fromUtf8(literal, qsizetype(qstrnlen(literal, N))))
    { }

    // A table or column name: letters, digits and underscores, not starting with a digit. Anything
    // else throws DatabaseError.
    static SqlText identifier(const QString &name);
    static SqlText integer(qint64 value);
    // "?, ?, ?" for count 3.
    static SqlText placeholders(int count);
    static SqlText join(const QList<SqlText> &parts, const SqlText &separator);

    SqlText operator+(const SqlText &other) const { return SqlText(m_text + other.m_text); }
    SqlText &operator+=(const SqlText &other)
    {
        m_text += other.m_text;
        return *this;
    }
    bool operator==(const SqlText &other) const = default;

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.trimmed().isEmpty(); }

private:
    explicit SqlText(QString text)
        : m_text(std::move(text))
    { }
    QString m_text;
};

} // namespace merrow
