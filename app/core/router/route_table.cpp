#include "core/router/route_table.h"

#include "core/router/route_paths.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

RouteDef placeholder(const QString &path, const QString &name, const QString &text)
{
    return RouteDef{path, name, text, {}};
}

RouteDef screen(const QString &path, const QString &name)
{
    return RouteDef{path, name, QString(), {}};
}

QList<RouteDef> buildTable()
{
    RouteDef orderList = placeholder(routes::orders, u"orders"_s, u"订单列表"_s);
    // Its text is "订单详情: " followed by the order id (see the router).
    orderList.children.append(placeholder(u":orderId"_s, u"orderDetail"_s, u"订单详情: "_s));
    return {
        screen(routes::splash, u"splash"_s),
        placeholder(routes::login, u"login"_s, u"登录"_s),
        placeholder(routes::home, u"home"_s, u"首页"_s),
        orderList,
        placeholder(routes::queue, u"queue"_s, u"队列管理"_s),
        placeholder(routes::dashboard, u"dashboard"_s, u"仪表盘"_s),
        placeholder(routes::printing, u"printing"_s, u"打印管理"_s),
        placeholder(routes::settings, u"settings"_s, u"设置"_s),
        placeholder(routes::inventory, u"inventory"_s, u"库存管理"_s),
        placeholder(routes::history, u"history"_s, u"历史出品"_s),
        screen(routes::kdsLogin, u"kdsLogin"_s),
        screen(routes::kdsHome, u"kdsHome"_s),
        screen(routes::kdsNormalMode, u"kdsNormalMode"_s),
        screen(routes::kdsSplitMode, u"kdsSplitMode"_s),
        screen(routes::kdsDashboard, u"kdsDashboard"_s),
        screen(routes::kdsSettings, u"kdsSettings"_s),
        screen(routes::kdsHistoryOut, u"kdsHistoryOut"_s),
        screen(routes::kdsPrintJobList, u"kdsPrintJobList"_s),
        screen(routes::kdsSalesDetail, u"kdsSalesDetail"_s),
        screen(routes::kdsSelectModel, u"kdsSelectModel"_s),
        screen(routes::kdsPrinterDevice, u"kdsPrinterDevice"_s),
        screen(routes::kdsPrinterEdit, u"kdsPrinterEdit"_s),
        screen(routes::kdsPrintTemplate, u"kdsPrintTemplate"_s),
        screen(routes::kdsDishMonitor, u"kdsDishMonitor"_s),
        screen(routes::kdsCategorySet, u"kdsCategorySet"_s),
        screen(routes::kdsItemTrace, u"kdsItemTrace"_s),
        screen(routes::kdsCommodityStock, u"kdsCommodityStock"_s),
        screen(routes::kdsFastSetting, u"kdsFastSetting"_s),
        screen(routes::kdsTableSet, u"kdsTableSet"_s),
        screen(routes::kdsCallNumber, u"kdsCallNumber"_s),
        screen(routes::kdsCallSettings, u"kdsCallSettings"_s),
        screen(routes::kdsTakeNumber, u"kdsTakeNumber"_s),
        screen(routes::kdsRetreatFood, u"kdsRetreatFood"_s),
        screen(routes::kdsFastFoods, u"kdsFastFoods"_s),
        screen(routes::kdsScreenMenus, u"kdsScreenMenus"_s),
        screen(routes::kdsPrinterWifi, u"kdsPrinterWifi"_s),
        screen(routes::kdsPrinterBluetooth, u"kdsPrinterBluetooth"_s),
        screen(routes::kdsAbout, u"kdsAbout"_s),
        screen(routes::kdsOps, u"kdsOps"_s),
        screen(routes::kdsSkuItemSet, u"kdsSkuItemSet"_s),
        screen(routes::kdsTableSlabSet, u"kdsTableSlabSet"_s),
        screen(routes::kdsRemoteAssist, u"kdsRemoteAssist"_s),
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

namespace {
void collectPatterns(const QList<RouteDef> &routes, const QString &parent, QList<QPair<QString, const RouteDef *>> &out)
{
    for (const RouteDef &route : routes) {
        const QString full = route.path.startsWith(u'/') ? route.path : joined(parent, route.path);
        out.append({full, &route});
        collectPatterns(route.children, full, out);
    }
}
} // namespace

QList<QPair<QString, const RouteDef *>> RouteTable::allPatterns()
{
    QList<QPair<QString, const RouteDef *>> list;
    collectPatterns(routes(), QString(), list);
    return list;
}

} // namespace kds
