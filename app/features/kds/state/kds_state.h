#pragma once

#include "app_entry.h"
#include "database/printer.h"
#include "models/kds_config.h"
#include "models/kds_models.h"
#include "models/queue_models.h"
#include "models/sales_detail.h"
#include "models/sales_table.h"
#include "models/salesh.h"

#include <QList>
#include <map>
#include <optional>

namespace kds {

// The sale-type filter of the boards.
enum class TakeoutFilter { all, dineIn, takeout, packing };
// The dish-status filter of the boards.
enum class DishStatusFilter { all, overdue, waiting, called, urged, addDish };
KDS_APP_EXPORT QString textForm(TakeoutFilter filter);    // "TakeoutFilter.all", ...
KDS_APP_EXPORT QString textForm(DishStatusFilter filter); // "DishStatusFilter.all", ...

// The logged-in staff member or the cashier named in the login reply.
struct KDS_APP_EXPORT Staff
{
    std::optional<QString> id;
    std::optional<QString> staffCode;
    std::optional<QString> staffName;

    // From the login reply's keys of the same names (texts through their text form).
    static Staff fromMap(const Json &map);
    // {"id", "staffCode", "staffName"}, nulls for missing values.
    Json toMap() const;
    bool operator==(const Staff &) const = default;
};

// Pages: a list of pages, each a list of cards, every page full but the last.
template<typename T>
using Pages = QList<QList<T>>;

// The one display state of the kitchen feature: the cashier's lists as loaded and merged, the logged-in
// staff and store, the printers, the last announcement, the search and filter choices and the pages the
// boards render. Immutable: the holder replaces it whole. Never persisted.
struct KDS_APP_EXPORT KdsState
{
    QList<SalesDetail> salesDetailList;
    QList<Salesh> saleshList;
    QList<SalesTable> salesTableList;
    QList<Json> categoryList; // "pos_category" maps
    QList<Json> comSpuList;   // "pos_item_spu"
    QList<Json> comSkuList;   // "pos_item_sku"
    QList<Json> tableList;    // "pos_store_table"
    QList<Json> areaList;     // "pos_store_area"
    QList<Json> kdsDeviceItems; // "pos_kdsDeviceItems": itemId, timeout, devName
    std::optional<Staff> staff;
    std::optional<Staff> cashier;
    QList<StorePrinter> posPrinterList;
    QList<Printer> localPrinterList;
    std::optional<CallInfo> callInfo;
    QString printerTitle;
    std::optional<QString> pcDeviceVersion;
    qint64 differenceTime = 0; // ms, cashier minus device
    QString searchText;
    QString normalHomeBarcodeValue;
    DisplayItemMode showItemMode = DisplayItemMode::byDish;
    DisplayItemMode showItemOutMode = DisplayItemMode::byDish;
    bool isKeyboardVisible = false;
    bool isRefreshing = false;
    bool isAuthenticated = false;
    std::optional<Json> store; // the store record of the login reply
    Pages<SalesDetail> showOutSalesDetailList;
    Pages<SalesTable> showSalesTableList;
    Pages<SalesTable> showSalesMakeTableList;
    Pages<SalesTable> showOutSalesTableList;
    Pages<Salesh> showSalesOrderList;
    Pages<Salesh> showOutSalesOrderList;
    Pages<Salesh> showSalesMakeList;
    QList<Json> showSplitCateList;
    QList<Json> showSplitAreaList;
    QList<Json> showPagingCateList;
    Pages<SalesDetail> makeOutDetail;
    TakeoutFilter selectedTakeoutFilter = TakeoutFilter::all;
    DishStatusFilter selectedDishStatusFilter = DishStatusFilter::all;
    std::map<DishStatusFilter, int> dishStatusCounts; // never an entry for all

    bool operator==(const KdsState &) const = default;
};

} // namespace kds
