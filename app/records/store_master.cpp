/*
 * Turns the cashier's master data maps into records, reading texts and minutes leniently. The dish
 * size also keeps its source map, and the store's entries also remember whether the value was a
 * text, for readers that refuse other kinds.
 */
#include "records/store_master.h"

namespace kds {

Category Category::fromMap(const Json &map)
{
    return Category{lenient::text(map, "id"), lenient::text(map, "cateName"), lenient::text(map, "name"),
                    lenient::text(map, "cateCode")};
}

ItemSpu ItemSpu::fromMap(const Json &map)
{
    return ItemSpu{lenient::text(map, "spuId"), lenient::text(map, "unitName")};
}

ItemSku ItemSku::fromMap(const Json &map)
{
    // Values go in by position, so their order must match the member declarations: two swapped
    // texts would still compile. A source that is not a map leaves raw an empty object.
    return ItemSku{lenient::text(map, "id"),
                   lenient::text(map, "spuId"),
                   lenient::text(map, "itemId"),
                   lenient::text(map, "itemName"),
                   lenient::text(map, "itemCode"),
                   lenient::text(map, "cateId"),
                   lenient::text(map, "cateName"),
                   lenient::text(map, "soldoutStatus"),
                   lenient::text(map, "currentNum"),
                   lenient::text(map, "isSys"),
                   lenient::text(map, "useType"),
                   lenient::minutes(map, "timeout"),
                   map.is_object() ? map : Json::object()};
}

StoreTable StoreTable::fromMap(const Json &map)
{
    return StoreTable{lenient::text(map, "id"),        lenient::text(map, "name"),     lenient::text(map, "tableName"),
                      lenient::text(map, "tableCode"), lenient::text(map, "areaCode"), lenient::text(map, "areaName")};
}

StoreArea StoreArea::fromMap(const Json &map)
{
    return StoreArea{lenient::text(map, "id"), lenient::text(map, "areaName"), lenient::text(map, "name")};
}

KdsDeviceItem KdsDeviceItem::fromMap(const Json &map)
{
    return KdsDeviceItem{lenient::text(map, "itemId"), lenient::minutes(map, "timeout"), lenient::text(map, "devName")};
}

StoreText StoreText::read(const Json &map, const char *key)
{
    // The map check lets a store that is not a map read as eight absent entries instead of being
    // searched.
    const Json *v = map.is_object() ? merrow::jsonFind(map, key) : nullptr;
    if (!v || v->is_null())
        return {};
    // The number 12 gives a form but isText false, so textOnly is empty; an absent value keeps
    // isText true, so presence must be asked of present().
    return {merrow::jsonTextForm(*v), v->is_string()};
}

StoreInfo StoreInfo::fromMap(const Json &map)
{
    return StoreInfo{StoreText::read(map, "id"),           StoreText::read(map, "storeId"),
                     StoreText::read(map, "storeName"),    StoreText::read(map, "storeNameAlias"),
                     StoreText::read(map, "storeSysCode"), StoreText::read(map, "userName"),
                     StoreText::read(map, "staffCode"),    StoreText::read(map, "password")};
}

} // namespace kds
