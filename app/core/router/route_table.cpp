#include "core/router/route_table.h"

#include "models/sales_detail.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

RouteDef placeholder(const QString &path, const QString &name, const QString &text)
{
    return RouteDef{path, name, u"_PlaceholderPage"_s, text, RouteExtra::none, {}};
}

RouteDef screen(const QString &path, const QString &name, const QString &type, RouteExtra extra = RouteExtra::none)
{
    return RouteDef{path, name, type, QString(), extra, {}};
}

QList<RouteDef> buildTable()
{
    RouteDef orders = placeholder(u"/orders"_s, u"orders"_s, u"订单列表"_s);
    // Its text is "订单详情: " followed by the order id (see the router).
    orders.children.append(placeholder(u":orderId"_s, u"orderDetail"_s, u"订单详情: "_s));
    return {
        screen(u"/"_s, u"splash"_s, u"KdsSplashPage"_s),
        placeholder(u"/login"_s, u"login"_s, u"登录"_s),
        placeholder(u"/home"_s, u"home"_s, u"首页"_s),
        orders,
        placeholder(u"/queue"_s, u"queue"_s, u"队列管理"_s),
        placeholder(u"/dashboard"_s, u"dashboard"_s, u"仪表盘"_s),
        placeholder(u"/printing"_s, u"printing"_s, u"打印管理"_s),
        placeholder(u"/settings"_s, u"settings"_s, u"设置"_s),
        placeholder(u"/inventory"_s, u"inventory"_s, u"库存管理"_s),
        placeholder(u"/history"_s, u"history"_s, u"历史出品"_s),
        screen(u"/kds/login"_s, u"kdsLogin"_s, u"KdsLoginPage"_s),
        screen(u"/kds/home"_s, u"kdsHome"_s, u"KdsHomePage"_s),
        screen(u"/kds/normal"_s, u"kdsNormalMode"_s, u"KdsNormalModePage"_s),
        screen(u"/kds/split"_s, u"kdsSplitMode"_s, u"KdsSplitModePage"_s),
        screen(u"/kds/dashboard"_s, u"kdsDashboard"_s, u"KdsDashboardPage"_s),
        screen(u"/kds/settings"_s, u"kdsSettings"_s, u"KdsSettingsPage"_s),
        screen(u"/kds/history-out"_s, u"kdsHistoryOut"_s, u"KdsHistoryOutPage"_s),
        screen(u"/kds/print-job-list"_s, u"kdsPrintJobList"_s, u"KdsPrintJobPage"_s),
        screen(u"/kds/sales-detail"_s, u"kdsSalesDetail"_s, u"KdsSalesDetailPage"_s, RouteExtra::salesDetailOrEmpty),
        screen(u"/kds/select-model"_s, u"kdsSelectModel"_s, u"KdsSelectModelPage"_s),
        screen(u"/kds/printer-device"_s, u"kdsPrinterDevice"_s, u"KdsPrinterDevicePage"_s),
        screen(u"/kds/printer-edit"_s, u"kdsPrinterEdit"_s, u"KdsPrinterEditPage"_s, RouteExtra::optionalMap),
        screen(u"/kds/print-template"_s, u"kdsPrintTemplate"_s, u"KdsPrintTemplatePage"_s),
        screen(u"/kds/dish-monitor"_s, u"kdsDishMonitor"_s, u"KsmDishMonitorPage"_s),
        screen(u"/kds/category-set"_s, u"kdsCategorySet"_s, u"KdsCategorySetPage"_s),
        screen(u"/kds/item-trace"_s, u"kdsItemTrace"_s, u"KdsItemTracePage"_s),
        screen(u"/kds/commodity-stock"_s, u"kdsCommodityStock"_s, u"KdsCommodityStockPage"_s),
        screen(u"/kds/fast-setting"_s, u"kdsFastSetting"_s, u"KdsFastSettingPage"_s),
        screen(u"/kds/table-set"_s, u"kdsTableSet"_s, u"KdsTableSetPage"_s),
        screen(u"/kds/call-number"_s, u"kdsCallNumber"_s, u"TvCallNumberPage"_s),
        screen(u"/kds/call-settings"_s, u"kdsCallSettings"_s, u"TvCallSettingsPage"_s),
        screen(u"/kds/take-number"_s, u"kdsTakeNumber"_s, u"TnTakeNumberPage"_s),
        screen(u"/kds/retreat-food"_s, u"kdsRetreatFood"_s, u"KdsRetreatFoodPage"_s),
        screen(u"/kds/fast-foods"_s, u"kdsFastFoods"_s, u"KqdFastFoodsPage"_s),
        screen(u"/kds/screen-menus"_s, u"kdsScreenMenus"_s, u"KdmScreenMenusPage"_s),
        screen(u"/kds/printer-wifi"_s, u"kdsPrinterWifi"_s, u"KdsPrinterWifiPage"_s, RouteExtra::optionalMap),
        screen(u"/kds/printer-bluetooth"_s, u"kdsPrinterBluetooth"_s, u"KdsPrinterBluetoothPage"_s,
               RouteExtra::optionalMap),
        screen(u"/kds/about"_s, u"kdsAbout"_s, u"KdsAboutPage"_s),
        screen(u"/kds/ops"_s, u"kdsOps"_s, u"KdsOpsAssistantPage"_s),
        screen(u"/kds/sku-item-set"_s, u"kdsSkuItemSet"_s, u"KdsSkuItemSetPage"_s),
        screen(u"/kds/table-slab-set"_s, u"kdsTableSlabSet"_s, u"KdsTableSlabSetPage"_s),
        screen(u"/kds/remote-assist"_s, u"kdsRemoteAssist"_s, u"KdsRemoteAssistPage"_s),
    };
}

QString joined(const QString &parent, const QString &child)
{
    return parent.endsWith(u'/') ? QString(parent + child) : QString(parent + u'/' + child);
}

// Matches the remaining segments against a route and its children; fills levels and params.
bool matchRoute(const RouteDef &route, const QString &parentPattern, const QString &parentLocation,
                const QStringList &segments, int at, RouteMatch &out)
{
    const QStringList own = route.path.split(u'/', Qt::SkipEmptyParts);
    if (at + own.size() > segments.size())
        return false;
    QVariantMap params;
    for (int i = 0; i < own.size(); ++i) {
        const QString &part = own.at(i);
        const QString &given = segments.at(at + i);
        if (part.startsWith(u':'))
            params.insert(part.mid(1), given);
        else if (part != given)
            return false;
    }
    const int next = at + int(own.size());
    const QString pattern = route.path.startsWith(u'/') ? route.path : joined(parentPattern, route.path);
    QString location = parentLocation;
    for (int i = at; i < next; ++i)
        location = joined(location, segments.at(i));
    if (location.isEmpty())
        location = u"/"_s;
    const RouteLevel level{&route, location, pattern};
    if (next == segments.size()) {
        out.levels.append(level);
        out.params.insert(params);
        return true;
    }
    for (const RouteDef &child : route.children) {
        RouteMatch inner;
        if (matchRoute(child, pattern, location, segments, next, inner)) {
            out.levels.append(level);
            out.levels.append(inner.levels);
            out.params.insert(params);
            out.params.insert(inner.params);
            return true;
        }
    }
    return false;
}

const RouteDef *findPattern(const QList<RouteDef> &routes, const QString &parent, const QString &pattern)
{
    for (const RouteDef &route : routes) {
        const QString full = route.path.startsWith(u'/') ? route.path : joined(parent, route.path);
        if (full == pattern)
            return &route;
        if (const RouteDef *child = findPattern(route.children, full, pattern))
            return child;
    }
    return nullptr;
}

} // namespace

const QList<RouteDef> &RouteTable::routes()
{
    static const QList<RouteDef> table = buildTable();
    return table;
}

QString RouteTable::pathOf(const QString &location)
{
    QString path = location;
    for (const QChar stop : {u'?', u'#'}) {
        const qsizetype cut = path.indexOf(stop);
        if (cut >= 0)
            path.truncate(cut);
    }
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        path = u"/"_s;
    return path;
}

std::optional<RouteMatch> RouteTable::match(const QString &location)
{
    const QString path = pathOf(location);
    if (!path.startsWith(u'/'))
        return std::nullopt;
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    for (const RouteDef &route : routes()) {
        RouteMatch match;
        if (matchRoute(route, QString(), QString(), segments, 0, match)) {
            match.location = path;
            return match;
        }
    }
    return std::nullopt;
}

const RouteDef *RouteTable::byPattern(const QString &pattern)
{
    return findPattern(routes(), QString(), pattern);
}

QVariant routeExtraFor(const RouteDef &route, const QVariant &given)
{
    if (route.extra == RouteExtra::salesDetailOrEmpty && !given.isValid())
        return QVariant::fromValue(SalesDetail{});
    return given;
}

} // namespace kds
