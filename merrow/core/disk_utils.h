#pragma once

#include <QString>
#include <optional>

namespace merrow {

class DiskUtils
{
public:
    // The drive of the running executable ("C:"), none when it has no drive letter (as on Linux).
    static std::optional<QString> appDiskPrefix();
    // The path up to and including its first ":" when that colon is not the first character, upper-cased.
    static std::optional<QString> diskPrefixOf(const QString &path);
};

} // namespace merrow
