/*
 * Decides whether a navigation may go on: a guard answers with a replacement path or with nothing,
 * and the chain stops at the first path it gets.
 */
#include "core/router/route_guard.h"

#include "core/log/log.h"

namespace kds {

AuthRouteGuard::AuthRouteGuard(std::function<bool()> isAuthenticated, QString loginPath)
    : m_isAuthenticated(std::move(isAuthenticated))
    , m_loginPath(std::move(loginPath))
{ }

std::optional<QString> AuthRouteGuard::onGuard(const RouteGuardState &state)
{
    // An empty function counts as not logged in, so the location is redirected.
    if (m_isAuthenticated && m_isAuthenticated())
        return std::nullopt;
    Log::i(LogType::security, QStringLiteral("路由拦截: 未认证用户访问 ") + state.location);
    return m_loginPath;
}

std::optional<QString> RouteGuardChain::execute(const RouteGuardState &state) const
{
    for (const std::unique_ptr<RouteGuard> &guard : m_guards) {
        if (std::optional<QString> target = guard->onGuard(state))
            return target;
    }
    return std::nullopt;
}

} // namespace kds
