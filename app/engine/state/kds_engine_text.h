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
