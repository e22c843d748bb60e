#pragma once

#include "core/log/log.h"
#include "merrow/utils/json.h"

#include <QString>
#include <optional>

// Small text helpers of the order engine's files, named apart so that they never meet a file's own
// helpers when the library is compiled in unity batches.
namespace kds {

// The text, or the fallback for an absent one.
inline QString engineText(const std::optional<QString> &value, const QString &fallback = QString())
{
    return value ? *value : fallback;
}

// The text, or a null one for an absent one, without a copy: for a key looked at once per line.
inline const QString &engineTextRef(const std::optional<QString> &value)
{
    static const QString none;
    return value ? *value : none;
}

// Whether the text is the one-letter code: a line's kinds and states, read for every line of every redisplay
// without a string compare.
inline bool isEngineCode(const std::optional<QString> &value, char16_t code)
{
    return value && value->size() == 1 && value->front() == code;
}

inline QString engineBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The text form of a map's value; nothing when it is absent or null.
inline std::optional<QString> engineJsonText(const Json &map, std::string_view key)
{
    const Json *v = merrow::jsonFind(map, key);
    return v && !v->is_null() ? std::optional<QString>(merrow::jsonTextForm(*v)) : std::nullopt;
}

} // namespace kds
