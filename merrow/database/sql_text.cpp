/*
 * Builds SQL fragments from checked names, numbers, placeholder lists and joins, each ending in
 * the private QString constructor that outside callers cannot reach.
 */
#include "sql_text.h"

#include "merrow/database/database_error.h"

namespace merrow {

SqlText SqlText::identifier(const QString &name)
{
    bool valid = !name.isEmpty() && !name.front().isDigit();
    // The limit of 128 is needed because isLetterOrNumber() also accepts letters and digits of
    // other scripts.
    for (const QChar c : name)
        valid = valid && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_');
    if (!valid)
        throw DatabaseError(QStringLiteral("not a plain SQL name: ") + name);
    return SqlText(name);
}

SqlText SqlText::integer(qint64 value)
{
    return SqlText(QString::number(value));
}

SqlText SqlText::placeholders(int count)
{
    QString text;
    // Three characters per placeholder are enough: count 3 gives 7 characters in 9 reserved.
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return SqlText(text);
}

SqlText SqlText::join(const QList<SqlText> &parts, const SqlText &separator)
{
    QString text;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            text += separator.m_text;
        text += parts[i].m_text;
    }
    return SqlText(text);
}

} // namespace merrow
