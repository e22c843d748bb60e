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
    std::optional<QString> cateCode; // stored with the display scope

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

// A size of a dish ("pos_item_sku"): the dish settings screen and the sold-out list show it. Texts are kept as
// the cashier sent them (the flags and quantities are read as numbers where they are used); the map as the
// cashier sent it is kept whole, as the dish settings screen sends the list back with every key the cashier gave.
struct KDS_APP_EXPORT ItemSku
{
    std::optional<QString> id;
    std::optional<QString> spuId; // the dish's display-scope key
    std::optional<QString> itemId; // the key of the per-dish timeout
    std::optional<QString> itemName;
    std::optional<QString> itemCode;
    std::optional<QString> cateId; // as text, whether the cashier sent a number or a text
    std::optional<QString> cateName;
    std::optional<QString> soldoutStatus;
    std::optional<QString> currentNum;
    std::optional<QString> isSys;
    std::optional<QString> useType;
    std::optional<qint64> timeout; // whole minutes, read like a device item's timeout
    Json raw = Json::object();

    static ItemSku fromMap(const Json &map);
    bool operator==(const ItemSku &) const = default;
};

// A table of the store ("pos_store_table"): the device's display scope names it.
struct KDS_APP_EXPORT StoreTable
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> tableName;
    std::optional<QString> tableCode;
    std::optional<QString> areaCode;
    std::optional<QString> areaName;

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

// A text of the store record: what the login reply's store holds under one key. The store's readers differ
// on a value of another kind: some take its text form, others refuse it (see StoreInfo).
struct KDS_APP_EXPORT StoreText
{
    std::optional<QString> form; // the text, or another value's text form; nothing when absent or null
    bool isText = true; // false for a value that is not a text

    static StoreText read(const Json &map, const char *key);
    bool present() const { return form.has_value(); }
    // The text of a text value, empty for anything else.
    QString textOnly() const { return isText ? form.value_or(QString()) : QString(); }
    bool operator==(const StoreText &) const = default;
};

// The store of the login reply ("store"), decoded once where the login receives it: the entries this system
// reads. A store that is not a map reads as an empty one. The diagnostics folder and the cloud token refuse an
// entry that is not a text; the ticket and the printer id take its text form; the operations screen shows
// texts only.
struct KDS_APP_EXPORT StoreInfo
{
    StoreText id;
    StoreText storeId;
    StoreText storeName;
    StoreText storeNameAlias;
    StoreText storeSysCode;
    StoreText userName;
    StoreText staffCode;
    StoreText password; // the cloud login of the store; never shown or logged

    static StoreInfo fromMap(const Json &map);
    bool operator==(const StoreInfo &) const = default;
};

} // namespace kds
