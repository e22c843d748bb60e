#pragma once

#include "core/app_export.h"

#include <QString>
#include <QStringView>
#include <concepts>

namespace kds {

// A key of the text tables whose text takes no arguments. The constants live in the generated
// l10n/kds_text_keys.h as kds::tk::<key>; the index is the key's place in that list.
struct TextKey
{
    int index;
};

// A key whose text is a message with N numbered placeholders {0}..{N-1}.
template <int N> struct MessageKey
{
    static constexpr int arity = N;
    int index;
};

// One argument of a message: a text inserted unchanged, or an integer shown in plain decimal (no
// grouping, no locale digits). Reals are refused: the caller writes them with the precision it needs.
class TextArg
{
public:
    TextArg(const QString &text)
        : m_text(text)
    { }
    TextArg(QStringView text)
        : m_text(text.toString())
    { }
    TextArg(const char16_t *text)
        : m_text(QString::fromUtf16(text))
    { }
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>) TextArg(T number)
        : m_text(QString::number(number))
    { }
    TextArg(double) = delete;
    TextArg(float) = delete;
    TextArg(bool) = delete;

    const QString &text() const { return m_text; }

private:
    QString m_text;
};

namespace tk {
// The name of the key at an index ("print_job_empty"), and the number of arguments its message takes
// (0 for a plain text); both from the catalogue's Simplified Chinese file.
KDS_APP_EXPORT QStringView keyName(int index);
KDS_APP_EXPORT int keyArity(int index);
// The index of a key name, or -1 when the catalogue has no such key.
KDS_APP_EXPORT int indexOf(QStringView name);
} // namespace tk

} // namespace kds
