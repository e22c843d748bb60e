/*
 * Takes the drive prefix from a path, so "c:/apps/x" gives "C:"; the application's own path goes
 * through the same rule.
 */
#include "disk_utils.h"

#include <QCoreApplication>

namespace merrow {

std::optional<QString> DiskUtils::appDiskPrefix()
{
    if (!QCoreApplication::instance())
        return std::nullopt;
    return diskPrefixOf(QCoreApplication::applicationFilePath());
}

std::optional<QString> DiskUtils::diskPrefixOf(const QString &path)
{
    const qsizetype colon = path.indexOf(u':');
    // indexOf gives -1 when there is no colon and 0 for a leading one.
    if (colon <= 0)
        return std::nullopt;
    return path.left(colon + 1).toUpper();
}

} // namespace merrow
