/*
 * Converts a staff record from and to a map; a missing text is written as null under its key.
 */
#include "records/staff.h"

namespace kds {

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
