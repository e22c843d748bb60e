#include "records/salesh.h"

namespace kds {

Salesh Salesh::fromMap(const Json &map)
{
    Salesh d;
    KDS_READ_FIELDS_OF(KDS_SALESH_FIELDS)
    KDS_SALESH_FIELDS(KDS_READ_FIELD)
    return d;
}

Json Salesh::toMap() const
{
    Json m = Json::object();
    KDS_SALESH_FIELDS(KDS_WRITE_FIELD)
    return m;
}

} // namespace kds
