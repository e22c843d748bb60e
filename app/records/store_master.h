#pragma once

#include "records/map_read.h"

#include <QList>

// The store's master data as the cashier PC sends it with its loads. Each record keeps only the fields
// this system reads, under their wire names; texts are read leniently (any value's text form, nothing for
// an absent or null one), as the cashier is not consistent about numbers and texts.
namespace kds {

// A menu category ("pos_category"): the boards' category bar and the device's display scope.
struct KDS_APP_EXPORT Category
{
    std::optional<QString> id;
    std::optional<QString> cateName;
    std::optional<QString> name;

    static Category fromMap(const Json &map);
    bool operator==(const Category &) const = default;
};

// A dish of the menu ("pos_item_spu"): the unit the dish monitor shows.
struct KDS_APP_EXPORT ItemSpu
{
    std::optional<QString> spuId;
    std::optional<QString> unitName;

    static ItemSpu fromMap(const Json &map);
    bool operator==(const ItemSpu &) const = default;
};

// A size of a dish ("pos_item_sku"): its identity and what the sold-out list shows of it (texts as the cashier
// sent them; the flags and quantities are read as numbers where they are used).
struct KDS_APP_EXPORT ItemSku
{
    std::optional<QString> id;
    std::optional<QString> spuId;
    std::optional<QString> itemName;
    std::optional<QString> cateId;
    std::optional<QString> cateName;
    std::optional<QString> soldoutStatus;
    std::optional<QString> currentNum;
    std::optional<QString> isSys;
    std::optional<QString> useType;

    static ItemSku fromMap(const Json &map);
    bool operator==(const ItemSku &) const = default;
};

// A table of the store ("pos_store_table"): the device's display scope names it.
struct KDS_APP_EXPORT StoreTable
{
    std::optional<QString> id;
    std::optional<QString> name;

    static StoreTable fromMap(const Json &map);
    bool operator==(const StoreTable &) const = default;
};

// An area of the store ("pos_store_area"): the split board's area bar. An area without an id stands for
// all areas.
struct KDS_APP_EXPORT StoreArea
{
    std::optional<QString> id;
    std::optional<QString> areaName;
    std::optional<QString> name;

    static StoreArea fromMap(const Json &map);
    bool operator==(const StoreArea &) const = default;
};

// A dish setting of this display ("pos_kdsDeviceItems"): the dish's own timeout in minutes and the
// output device the dish monitor names.
struct KDS_APP_EXPORT KdsDeviceItem
{
    std::optional<QString> itemId;
    std::optional<qint64> timeout; // whole minutes, read like a line's timeout
    std::optional<QString> devName;

    static KdsDeviceItem fromMap(const Json &map);
    bool operator==(const KdsDeviceItem &) const = default;
};

} // namespace kds
