/*
 * Spells a board filter as type name, dot and enumerator; the enumerator's number is the index, so
 * each array must keep its enum's order.
 */
#include "engine/state/kds_filters.h"

namespace kds {

QString textForm(TakeoutFilter filter)
{
    static const char *const names[] = {"all", "dineIn", "takeout", "packing"};
    return QStringLiteral("TakeoutFilter.") + QString::fromLatin1(names[int(filter)]);
}

QString textForm(DishStatusFilter filter)
{
    static const char *const names[] = {"all", "overdue", "waiting", "called", "urged", "addDish"};
    return QStringLiteral("DishStatusFilter.") + QString::fromLatin1(names[int(filter)]);
}

} // namespace kds
