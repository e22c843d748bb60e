#pragma once

#include "core/app_export.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace kds {

// One route: its full pattern (a segment starting with ":" is a parameter) and its name.
struct RouteDef
{
    QString pattern; // "/kds/home", "/orders/:orderId"
    QString name;
    // The text of a route that only ever shows a placeholder page (the order list, the login of the
    // other platforms); empty for the display's screens.
    QString placeholderText;

    bool isPlaceholder() const { return !placeholderText.isEmpty(); }
};

// One page of a matched location: the route and the location up to it.
struct RouteLevel
{
    const RouteDef *route = nullptr;
    QString location; // "/orders/42"
    QString pattern; // "/orders/:orderId"
};

// A location matched against the table: the pages it builds (a route stands on the routes whose patterns
// lead to it: "/orders/:orderId" on "/orders") and the path parameters.
struct RouteMatch
{
    QString location; // the path without query, trailing "/" removed
    QList<RouteLevel> levels;
    QVariantMap params;

    const RouteDef &route() const { return *levels.constLast().route; }
};

// The routes registered so far, by path. Paths are matched exactly, in the order of registration.
class KDS_APP_EXPORT RouteTable
{
public:
    // Empty when the route is taken in; otherwise why it is refused (a pattern that is not a path, a path
    // or a name registered already).
    QString add(RouteDef route);

    const QList<RouteDef> &routes() const { return m_routes; }
    // Nothing when no route matches.
    std::optional<RouteMatch> match(const QString &location) const;
    // A route by its full pattern ("/kds/home", "/orders/:orderId").
    const RouteDef *byPattern(const QString &pattern) const;

    // The path of a location, without query or fragment and without a trailing "/".
    static QString pathOf(const QString &location);

    static inline const QString notFoundText = QStringLiteral("页面不存在");

private:
    QList<RouteDef> m_routes;
};

} // namespace kds
