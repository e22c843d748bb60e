/*
 * Reads and writes dish lines by expanding one field list, so a field added there reaches the key
 * table, the reader, the text copier and the map writers together. The add-on kind gets its own
 * macros here because its entries are dish lines themselves, which makes reading and text copying
 * recurse through them.
 */
#include "records/sales_detail.h"

namespace kds {

namespace {

const Json &readAddListEntry(const Json &e)
{
    if (!e.is_object())
        throw TypeError(QStringLiteral("addList"), QStringLiteral("a list of maps"), e);
    return e;
}

std::vector<SalesDetail> readAddList(const Json *v)
{
    // An absent or null list reads as empty, while another non-array value throws; a null entry
    // inside an array throws too and fails the whole line.
    if (!v || v->is_null())
        return {};
    if (!v->is_array())
        throw TypeError(QStringLiteral("addList"), QStringLiteral("a list of maps"), *v);
    std::vector<SalesDetail> list;
    list.reserve(v->size());
    for (const Json &e : *v)
        list.push_back(SalesDetail::fromMap(readAddListEntry(e)));
    return list;
}

// Each add-on line in its plain map form (the 59 keys), as the call request expects it.
Json writeAddList(const std::vector<SalesDetail> &list)
{
    Json arr = Json::array();
    for (const SalesDetail &d : list)
        arr.push_back(d.toMap());
    return arr;
}

} // namespace

const FieldKeys &SalesDetail::fieldKeys()
{
    // Built once, on the first call, in the order of the field list.
    static const FieldKeys keys{KDS_FIELD_KEYS_TABLE(KDS_SALES_DETAIL_FIELDS)};
    return keys;
}

SalesDetail SalesDetail::fromMap(const Json &map)
{
    return fromFields(FieldValues(map, fieldKeys()));
}

SalesDetail SalesDetail::fromFields(const FieldValues &fields)
{
    KDS_FIELD_KEYS_OF(KDS_SALES_DETAIL_FIELDS)
    SalesDetail d;
#define KDS_READ_AddList(name) d.name = readAddList(fields[key_##name]);
    KDS_SALES_DETAIL_FIELDS(KDS_READ_FIELD)
    return d;
}

void SalesDetail::ownTexts(TextCopies &texts)
{
    KDS_FIELD_KEYS_OF(KDS_SALES_DETAIL_FIELDS)
#define KDS_OWN_AddList(name)                                                                                          \
    for (SalesDetail & entry : name)                                                                                   \
        entry.ownTexts(texts);
    KDS_SALES_DETAIL_FIELDS(KDS_OWN_FIELD)
#undef KDS_OWN_AddList
}

Json SalesDetail::toMap() const
{
    Json m = Json::object();
#define KDS_WRITE_AddList(name) m[#name] = writeAddList(name);
    KDS_SALES_DETAIL_FIELDS(KDS_WRITE_FIELD)
    return m;
}

Json SalesDetail::toFullMap() const
{
    Json m = toMap();
    KDS_SALES_DETAIL_FIELDS(KDS_WRITE_UNWRITTEN)
    return m;
}

const std::optional<QString> &SalesDetail::effectiveCateId() const
{
    // An empty cateId2 counts as absent: "" with cateId "12" gives "12". The reference points into
    // this record, so it must not outlive it.
    if (cateId2 && !cateId2->isEmpty())
        return cateId2;
    return cateId;
}

} // namespace kds
