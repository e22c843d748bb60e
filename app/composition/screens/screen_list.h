#pragma once

#include "core/app_export.h"

class QObject;

namespace kds {

class AppDrawerController;
class KdsTopBarController;
class ScreenRegistry;
struct ScreenContext;

// The screen list: one file per feature in this folder registers each of its screens (path, name, QML page,
// controller factory), which makes the router's table; registerAppScreens (app_screens.cpp) calls them all. Adding a
// screen is one line in its feature's file; adding a feature is its file and one call.

// The other platforms' pages (login, order list and detail, queue ...): routes kept for their links, each
// showing a placeholder page with its text.
KDS_APP_EXPORT void registerPlaceholderScreens(ScreenRegistry &screens);
// The shell: the splash ("/"), mode selection, home and about.
KDS_APP_EXPORT void registerShellScreens(ScreenRegistry &screens);
// The login screen ("/kds/login").
KDS_APP_EXPORT void registerLoginScreens(ScreenRegistry &screens);
// The kitchen boards (normal and split) and the dashboard.
KDS_APP_EXPORT void registerKdsScreens(ScreenRegistry &screens);
// Mode TV: the queue-calling board and its settings page.
KDS_APP_EXPORT void registerTvScreens(ScreenRegistry &screens);
// The pickup board ("/kds/fast-foods"), the whole home screen of the pickup-board mode.
KDS_APP_EXPORT void registerKqdScreens(ScreenRegistry &screens);
// The dish monitor ("/kds/dish-monitor"), the screen of the kitchen-management mode.
KDS_APP_EXPORT void registerKsmScreens(ScreenRegistry &screens);
// The take-number kiosk.
KDS_APP_EXPORT void registerTnScreens(ScreenRegistry &screens);
// The digital menu board.
KDS_APP_EXPORT void registerKdmScreens(ScreenRegistry &screens);
// The settings screens: the full settings page, the display-scope pages and the quick settings.
KDS_APP_EXPORT void registerSettingsScreens(ScreenRegistry &screens);
// The printer management and edit pages, and the cashier PC's printer forms.
KDS_APP_EXPORT void registerPrinterScreens(ScreenRegistry &screens);
// The item trace ("/kds/item-trace"), the search over the local trace of every dish line.
KDS_APP_EXPORT void registerItemTraceScreens(ScreenRegistry &screens);
// The operations assistant ("/kds/ops") and remote assistance ("/kds/remote-assist").
KDS_APP_EXPORT void registerOpsScreens(ScreenRegistry &screens);
// The print-job list ("/kds/print-job-list").
KDS_APP_EXPORT void registerPrintJobScreens(ScreenRegistry &screens);
// The ticket template list ("/kds/print-template") with its editor.
KDS_APP_EXPORT void registerTemplateScreens(ScreenRegistry &screens);
// The display scope screens: categories, tables and dishes this display shows.
KDS_APP_EXPORT void registerScopeScreens(ScreenRegistry &screens);
// The back-office pages of served dishes: the served-dish history ("/kds/history-out"), the sold-out list
// ("/kds/commodity-stock") and the return page ("/kds/retreat-food").
KDS_APP_EXPORT void registerServedDishScreens(ScreenRegistry &screens);

// Parts several screens show, over the application's services.
// The side drawer of a board or guest screen; owned by parent.
KDS_APP_EXPORT AppDrawerController *createAppDrawer(const ScreenContext &context, QObject *parent);
// The top bar of a kitchen board; the board takes it.
KDS_APP_EXPORT KdsTopBarController *createKdsTopBar(const ScreenContext &context);

} // namespace kds
