#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace merrow {

// A text used as a hash key, hashed by our own function when it is short. Qt 6.4's string hash runs its
// short-key path (under 8 characters) in legacy SSE code entered with the AVX state dirty: on AVX-512 machines
// each such hash costs about 130 ns against 4 ns for a longer key, and the order engine's keys (order and line
// ids, category and table codes) are mostly short and hashed for every line of every recomputation.
class KeyText
{
public:
    KeyText() = default;
    KeyText(const QString &text)
        : m_text(text)
    { }
    KeyText(QString &&text)
        : m_text(std::move(text))
    { }

    const QString &text() const { return m_text; }
    operator const QString &() const { return m_text; }

    friend bool operator==(const KeyText &a, const KeyText &b) { return a.m_text == b.m_text; }

private:
    QString m_text;
};

// Seeded like Qt's own: the seed is the hash table's, random for each run.
size_t hashText(QStringView text, size_t seed) noexcept;

inline size_t qHash(const KeyText &key, size_t seed) noexcept
{
    return hashText(key.text(), seed);
}

template <typename Value> using TextHash = QHash<KeyText, Value>;
using TextSet = QSet<KeyText>;

} // namespace merrow
