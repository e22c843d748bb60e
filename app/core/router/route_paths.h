/*
 * Holds the route patterns as shared constants, used both to register routes and to name
 * navigation targets. The variables are inline, so the files that include this header share one
 * definition. They are initialised before a namespace-scope constant defined further down in an
 * including file, which lets router.cpp build its list of open locations from them.
 */
#pragma once

#include <QString>

// Every path of the route table, named after its route. Code navigates and registers screens only through
// these names, so a mistyped path fails to compile.
namespace kds::routes {

// Splits into no segments, so it matches just the root location and never becomes a page beneath
// another route.
inline const QString splash = QStringLiteral("/");
// Not the guard's target and not open: going here while logged out ends on kdsLogin.
inline const QString login = QStringLiteral("/login");
inline const QString home = QStringLiteral("/home");
// Its pattern leads to orderDetail, so once both are registered, going to "/orders/42" also builds
// this page underneath.
inline const QString orders = QStringLiteral("/orders");
// A pattern, not a location to go to: "/orders/42" matches it with orderId "42".
inline const QString orderDetail = QStringLiteral("/orders/:orderId");
inline const QString queue = QStringLiteral("/queue");
inline const QString dashboard = QStringLiteral("/dashboard");
inline const QString printing = QStringLiteral("/printing");
inline const QString settings = QStringLiteral("/settings");
inline const QString inventory = QStringLiteral("/inventory");
inline const QString history = QStringLiteral("/history");
// The guard sends a display without a login here. It is on the router's open list, so the redirect
// settles after one hop.
inline const QString kdsLogin = QStringLiteral("/kds/login");
inline const QString kdsHome = QStringLiteral("/kds/home");
inline const QString kdsNormalMode = QStringLiteral("/kds/normal");
inline const QString kdsSplitMode = QStringLiteral("/kds/split");
inline const QString kdsDashboard = QStringLiteral("/kds/dashboard");
inline const QString kdsSettings = QStringLiteral("/kds/settings");
inline const QString kdsHistoryOut = QStringLiteral("/kds/history-out");
inline const QString kdsPrintJobList = QStringLiteral("/kds/print-job-list");
inline const QString kdsSalesDetail = QStringLiteral("/kds/sales-detail");
// Open without a login, like splash and kdsLogin.
inline const QString kdsSelectModel = QStringLiteral("/kds/select-model");
inline const QString kdsPrinterDevice = QStringLiteral("/kds/printer-device");
inline const QString kdsPrinterEdit = QStringLiteral("/kds/printer-edit");
inline const QString kdsPrintTemplate = QStringLiteral("/kds/print-template");
inline const QString kdsDishMonitor = QStringLiteral("/kds/dish-monitor");
inline const QString kdsCategorySet = QStringLiteral("/kds/category-set");
inline const QString kdsItemTrace = QStringLiteral("/kds/item-trace");
inline const QString kdsCommodityStock = QStringLiteral("/kds/commodity-stock");
inline const QString kdsFastSetting = QStringLiteral("/kds/fast-setting");
inline const QString kdsTableSet = QStringLiteral("/kds/table-set");
inline const QString kdsCallNumber = QStringLiteral("/kds/call-number");
inline const QString kdsCallSettings = QStringLiteral("/kds/call-settings");
inline const QString kdsTakeNumber = QStringLiteral("/kds/take-number");
inline const QString kdsRetreatFood = QStringLiteral("/kds/retreat-food");
inline const QString kdsFastFoods = QStringLiteral("/kds/fast-foods");
inline const QString kdsScreenMenus = QStringLiteral("/kds/screen-menus");
inline const QString kdsPrinterWifi = QStringLiteral("/kds/printer-wifi");
inline const QString kdsPrinterBluetooth = QStringLiteral("/kds/printer-bluetooth");
inline const QString kdsAbout = QStringLiteral("/kds/about");
inline const QString kdsOps = QStringLiteral("/kds/ops");
inline const QString kdsSkuItemSet = QStringLiteral("/kds/sku-item-set");
inline const QString kdsTableSlabSet = QStringLiteral("/kds/table-slab-set");
inline const QString kdsRemoteAssist = QStringLiteral("/kds/remote-assist");

} // namespace kds::routes
