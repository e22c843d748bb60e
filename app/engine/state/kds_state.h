#pragma once

#include "core/app_export.h"
#include "engine/state/kds_board_records.h"
#include "engine/state/kds_filters.h"
#include "records/kds_config.h"
#include "records/kds_models.h"
#include "records/printer.h"
#include "records/queue_models.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"
#include "records/staff.h"
#include "records/store_master.h"

#include <QList>
#include <map>
#include <optional>

namespace kds {

// The parts of the display state that a screen can watch apart: the cashier's lists, the computed pages,
// the board's own controls, the printers and the session. Each write of the holder belongs to one slice.
enum class KdsStateSlice : unsigned {
    orders = 1, // the cashier's order lists and the store's master data
    pages = 2, // everything the board computation publishes
    boardUi = 4, // search, scanner, views, filters, keyboard, reload mask
    printers = 8, // store and local printers
    session = 16, // login, staff, store, clock difference, cashier version, last call
};

// The one display state of the kitchen feature: the cashier's lists as loaded and merged, the logged-in
// staff and store, the printers, the last announcement, the search and filter choices and the pages the
// boards render. Immutable: the holder replaces it whole. Never persisted. Dish lines, order heads and
// tables are shared records, so that a push or a page copies pointers, not records.
struct KDS_APP_EXPORT KdsState
{
    // --- orders ---
    QList<KdsLine> salesDetailList; // raw lines as loaded and merged (never enriched)
    QList<Shared<Salesh>> saleshList;
    QList<Shared<SalesTable>> salesTableList;
    QList<Category> categoryList; // "pos_category"
    QList<ItemSpu> comSpuList; // "pos_item_spu"
    QList<ItemSku> comSkuList; // "pos_item_sku"
    QList<StoreTable> tableList; // "pos_store_table"
    QList<StoreArea> areaList; // "pos_store_area"
    QList<KdsDeviceItem> kdsDeviceItems; // "pos_kdsDeviceItems"

    // --- session ---
    std::optional<Staff> staff;
    std::optional<Staff> cashier;
    std::optional<CallInfo> callInfo;
    std::optional<QString> pcDeviceVersion;
    qint64 differenceTime = 0; // ms, cashier minus device
    bool isAuthenticated = false;
    std::optional<StoreInfo> store; // the store of the login reply

    // --- printers ---
    QList<StorePrinter> posPrinterList;
    QList<Printer> localPrinterList;

    // --- board UI ---
    QString searchText;
    QString normalHomeBarcodeValue;
    DisplayItemMode showItemMode = DisplayItemMode::byDish;
    DisplayItemMode showItemOutMode = DisplayItemMode::byDish;
    bool isKeyboardVisible = false;
    bool isRefreshing = false;
    TakeoutFilter selectedTakeoutFilter = TakeoutFilter::all;
    DishStatusFilter selectedDishStatusFilter = DishStatusFilter::all;

    // --- pages ---
    Pages<KdsLine> showOutSalesDetailList; // served lines, newest first (history by dish)
    Pages<SalesTable> showSalesTableList;
    Pages<SalesTable> showSalesMakeTableList;
    Pages<SalesTable> showOutSalesTableList;
    Pages<Salesh> showSalesOrderList;
    Pages<Salesh> showOutSalesOrderList;
    Pages<Salesh> showSalesMakeList;
    QList<KdsSplitCategory> showSplitCateList;
    QList<KdsSplitArea> showSplitAreaList;
    QList<KdsCategoryPages> showPagingCateList;
    Pages<KdsLine> makeOutDetail; // lines in making, newest first
    std::map<DishStatusFilter, int> dishStatusCounts; // never an entry for all

    bool operator==(const KdsState &) const = default;
};

} // namespace kds
