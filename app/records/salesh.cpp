/*
 * Builds an order head from a map and back through one field list; channel is read but left out by
 * toMap, and the display lists stay empty on reading.
 */
#include "records/salesh.h"

namespace kds {

const FieldKeys &Salesh::fieldKeys()
{
    static const FieldKeys keys{KDS_FIELD_KEYS_TABLE(KDS_SALESH_FIELDS)};
    return keys;
}

Salesh Salesh::fromMap(const Json &map)
{
    return fromFields(FieldValues(map, fieldKeys()));
}

Salesh Salesh::fromFields(const FieldValues &fields)
{
    KDS_FIELD_KEYS_OF(KDS_SALESH_FIELDS)
    Salesh d;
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
