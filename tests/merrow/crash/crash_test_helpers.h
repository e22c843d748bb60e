#pragma once

#include <QString>
#include <QStringList>

// A stack trace of n numbered frames.
inline QString stackOf(int lines)
{
    QStringList out;
    for (int i = 0; i < lines; ++i)
        out.append(QStringLiteral("#%1 frame").arg(i));
    return out.join(u'\n');
}
