#pragma once

#include "core/app_export.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kds {

// What a guard is asked about: the matched location (path without query).
struct RouteGuardState
{
    QString location;
};

class KDS_APP_EXPORT RouteGuard
{
public:
    virtual ~RouteGuard() = default;
    // A path to send the display to instead, or nothing to let it through.
    virtual std::optional<QString> onGuard(const RouteGuardState &state) = 0;
};

// Keeps a display that has not logged in on the login screen.
class KDS_APP_EXPORT AuthRouteGuard final : public RouteGuard
{
public:
    AuthRouteGuard(std::function<bool()> isAuthenticated, QString loginPath);
    std::optional<QString> onGuard(const RouteGuardState &state) override;

private:
    std::function<bool()> m_isAuthenticated;
    QString m_loginPath;
};

// Asks its guards in order; the first redirect wins.
class KDS_APP_EXPORT RouteGuardChain
{
public:
    void add(std::unique_ptr<RouteGuard> guard) { m_guards.push_back(std::move(guard)); }
    std::optional<QString> execute(const RouteGuardState &state) const;

private:
    std::vector<std::unique_ptr<RouteGuard>> m_guards;
};

} // namespace kds
