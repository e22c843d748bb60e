/*
 * Turns the two board filters into prefixed names and converts a staff record from and to its JSON
 * map.
 */
#include "kds_state.h"

#include "models/map_read.h"

namespace kds {

QString textForm(TakeoutFilter filter)
{
    // The order must follow the enumerators, since the value is the index: takeout is 2 and gives
    // "TakeoutFilter.takeout".
    static const char *const names[] = {"all", "dineIn", "takeout", "packing"};
    return QStringLiteral("TakeoutFilter.") + QString::fromLatin1(names[int(filter)]);
}

QString textForm(DishStatusFilter filter)
{
    static const char *const names[] = {"all", "overdue", "waiting", "called", "urged", "addDish"};
    return QStringLiteral("DishStatusFilter.") + QString::fromLatin1(names[int(filter)]);
}

Staff Staff::fromMap(const Json &map)
{
    return Staff{lenient::text(map, "id"), lenient::text(map, "staffCode"), lenient::text(map, "staffName")};
}

Json Staff::toMap() const
{
    Json m = Json::object();
    m["id"] = toJson(id);
    m["staffCode"] = toJson(staffCode);
    m["staffName"] = toJson(staffName);
    return m;
}

} // namespace kds
