/*
 * Follows page routes in m_stack, each with the monotonic time it was entered, and writes a log
 * line for every route event. Pushing a page adds an entry; popping, removing or replacing one
 * takes its entry out and logs the length of the stay. Pop-ups are logged but not put on the
 * stack, so currentPageName gives the page beneath them.
 */
#include "core/router/app_route_observer.h"

#include "core/log/log.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/utils/clock.h"

using namespace Qt::StringLiterals;

namespace kds {

AppRouteObserver::AppRouteObserver(merrow::Clock &clock)
    : m_clock(clock)
{ }

void AppRouteObserver::enter(const ObservedRoute &route)
{
    m_stack.append(Entry{route, m_clock.monotonicMs()});
    merrow::CrashHandler::setCurrentRoute(route.name.isEmpty() ? u"unknown"_s : route.name);
}

void AppRouteObserver::trackLeft(const ObservedRoute &route)
{
    // Searched by id from the top, because a removed page may lie below others and two pages may
    // share a name. A route that was never entered matches nothing and logs no stay.
    for (qsizetype i = m_stack.size() - 1; i >= 0; --i) {
        if (m_stack.at(i).route.id != route.id)
            continue;
        // Entered at 1000 and left at 4500, a page stayed 3500 ms. The monotonic clock keeps this
        // right when the wall clock is changed.
        const qint64 stayed = m_clock.monotonicMs() - m_stack.at(i).enteredMs;
        m_stack.removeAt(i);
        Log::i(LogType::performance, u"页面停留: "_s + route.displayName() + u' ' + QString::number(stayed) + u"ms"_s);
        return;
    }
}

void AppRouteObserver::didPush(const ObservedRoute &route, const ObservedRoute *)
{
    if (route.popup) {
        logUI(u"弹窗打开: "_s + route.displayName() + u"（当前页: "_s + currentPageName() + u"）"_s);
        return;
    }
    enter(route);
    logUI(u"页面进入: "_s + route.displayName());
}

void AppRouteObserver::didPop(const ObservedRoute &route, const ObservedRoute *)
{
    if (route.popup) {
        logUI(u"弹窗关闭: "_s + route.displayName() + u"（当前页: "_s + currentPageName() + u"）"_s);
        return;
    }
    trackLeft(route);
    logUI(u"页面退出: "_s + route.displayName());
}

void AppRouteObserver::didRemove(const ObservedRoute &route, const ObservedRoute *)
{
    if (route.popup) {
        logUI(u"弹窗移除: "_s + route.displayName());
        return;
    }
    trackLeft(route);
    logUI(u"页面移除: "_s + route.displayName());
}

void AppRouteObserver::didReplace(const ObservedRoute *newRoute, const ObservedRoute *oldRoute)
{
    // The old page leaves before the new one enters, so the search by id cannot hit the new entry.
    // Either pointer may be null, and a pop-up on either side leaves the stack alone for that
    // side.
    if (oldRoute && !oldRoute->popup)
        trackLeft(*oldRoute);
    if (newRoute && !newRoute->popup)
        enter(*newRoute);
    logUI(u"页面替换: "_s + (oldRoute ? oldRoute->displayName() : u"-"_s) + u" -> "_s
          + (newRoute ? newRoute->displayName() : u"-"_s));
}

QString AppRouteObserver::currentPageName() const
{
    return m_stack.isEmpty() ? u"-"_s : m_stack.constLast().route.displayName();
}

} // namespace kds
