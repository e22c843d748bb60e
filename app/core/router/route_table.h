#pragma once

#include "core/app_export.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace kds {

// One entry of the route table. A path starting with ":" is a child's parameter segment.
struct RouteDef
{
    QString path;
    QString name;
    // The text of a route that only ever shows a placeholder page (the order list, the login of the
    // other platforms); empty for the display's screens.
    QString placeholderText;
    QList<RouteDef> children;

    bool isPlaceholder() const { return !placeholderText.isEmpty(); }
};

// One page of a matched location: the route and the location up to it.
struct RouteLevel
{
    const RouteDef *route = nullptr;
    QString location; // "/orders/42"
    QString pattern; // "/orders/:orderId"
};

// A location matched against the table: the pages it builds (a child route stands on its parent) and the
// path parameters.
struct RouteMatch
{
    QString location; // the path without query, trailing "/" removed
    QList<RouteLevel> levels;
    QVariantMap params;

    const RouteDef &route() const { return *levels.constLast().route; }
};

// Every screen of the system by path. Paths are matched exactly, in table order.
class KDS_APP_EXPORT RouteTable
{
public:
    static const QList<RouteDef> &routes();
    // The path of a location, without query or fragment and without a trailing "/".
    static QString pathOf(const QString &location);
    // Nothing when no route matches.
    static std::optional<RouteMatch> match(const QString &location);
    // A route by its full pattern ("/kds/home", "/orders/:orderId").
    static const RouteDef *byPattern(const QString &pattern);

    // Every route with its full pattern, parents before their children, in table order.
    static QList<QPair<QString, const RouteDef *>> allPatterns();

    static inline const QString notFoundText = QStringLiteral("页面不存在");
};

} // namespace kds
