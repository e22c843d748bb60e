/*
 * Keeps the registered routes and turns a location into the chain of pages it stands for. Patterns
 * and locations are cut into segments by the same helper and compared one by one. Registration
 * accepts patterns in normal form only, while a location is normalised by pathOf before it is
 * matched.
 */
#include "core/router/route_table.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Empty parts are dropped, so "/" gives an empty list and "/kds//home" gives two segments.
QStringList segmentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

QString pathOfSegments(const QStringList &segments)
{
    return u'/' + segments.join(u'/');
}

// The pattern's segments against the location's: literals equal, parameters taken.
bool matchSegments(const QStringList &pattern, const QStringList &given, QVariantMap &params)
{
    // A mismatch further on can leave params partly filled, so the caller passes a fresh map for
    // each route.
    if (pattern.size() != given.size())
        return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &part = pattern.at(i);
        if (part.startsWith(u':'))
            params.insert(part.mid(1), given.at(i));
        else if (part != given.at(i))
            return false;
    }
    return true;
}

} // namespace

QString RouteTable::add(RouteDef route)
{
    // Refuses a query, a fragment, a trailing "/" and empty segments: "/kds//home" rejoins as
    // "kds/home", which differs from "kds//home".
    if (!route.pattern.startsWith(u'/') || pathOf(route.pattern) != route.pattern
        || segmentsOf(route.pattern).join(u'/') != route.pattern.mid(1))
        return u"not a path: "_s + route.pattern;
    if (route.name.isEmpty())
        return u"no name for "_s + route.pattern;
    for (const RouteDef &known : std::as_const(m_routes)) {
        if (known.pattern == route.pattern)
            return u"path registered already: "_s + route.pattern;
        if (known.name == route.name)
            return u"name registered already: "_s + route.name + u" ("_s + known.pattern + u")"_s;
    }
    // Appending can move the elements, so pointers from match or byPattern must not be kept across
    // an add.
    m_routes.append(std::move(route));
    return {};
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

std::optional<RouteMatch> RouteTable::match(const QString &location) const
{
    const QString path = pathOf(location);
    // Without this check "kds/home" would match, since splitting hides the missing slash.
    if (!path.startsWith(u'/'))
        return std::nullopt;
    const QStringList segments = segmentsOf(path);
    for (const RouteDef &route : m_routes) {
        const QStringList own = segmentsOf(route.pattern);
        RouteMatch match;
        if (!matchSegments(own, segments, match.params))
            continue;
        match.location = path;
        // The pages under it: each shorter pattern that leads to it and is a route ("/" leads to none).
        for (qsizetype depth = 1; depth < own.size(); ++depth) {
            // For "/orders/42", depth 1 looks up "/orders" and takes the level's location from the
            // given segments. An unregistered prefix is skipped.
            const QString prefix = pathOfSegments(own.first(depth));
            if (const RouteDef *parent = byPattern(prefix))
                match.levels.append(RouteLevel{parent, pathOfSegments(segments.first(depth)), prefix});
        }
        match.levels.append(RouteLevel{&route, path, route.pattern});
        return match;
    }
    return std::nullopt;
}

const RouteDef *RouteTable::byPattern(const QString &pattern) const
{
    for (const RouteDef &route : m_routes) {
        if (route.pattern == pattern)
            return &route;
    }
    return nullptr;
}

} // namespace kds
