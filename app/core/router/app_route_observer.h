#pragma once

#include "core/app_export.h"

#include <QList>
#include <QString>

namespace merrow {
class Clock;
}

namespace kds {

// A route as the observer sees it: pages of the route table and pop-ups (dialogs, menus, sheets).
struct ObservedRoute
{
    quint64 id = 0; // tells two routes of the same name apart
    QString name; // the route's name; empty for most dialogs
    QString kind; // shown when there is no name: "PageRoute", "DialogRoute"
    bool popup = false;

    QString displayName() const { return name.isEmpty() ? kind : name; }
};

// Logs every screen and dialog that opens and closes, and how long each screen stayed; keeps the
// crash handler's current-route name. The router (and the dialog service, through it) report to it.
class KDS_APP_EXPORT AppRouteObserver
{
public:
    explicit AppRouteObserver(merrow::Clock &clock);

    void didPush(const ObservedRoute &route, const ObservedRoute *previous = nullptr);
    void didPop(const ObservedRoute &route, const ObservedRoute *previous = nullptr);
    void didRemove(const ObservedRoute &route, const ObservedRoute *previous = nullptr);
    void didReplace(const ObservedRoute *newRoute, const ObservedRoute *oldRoute);

    // The display name of the top page route, "-" when none is open.
    QString currentPageName() const;
    int trackedPageCount() const { return int(m_stack.size()); }

private:
    struct Entry
    {
        ObservedRoute route;
        qint64 enteredMs;
    };
    void enter(const ObservedRoute &route);
    void trackLeft(const ObservedRoute &route);

    merrow::Clock &m_clock;
    QList<Entry> m_stack;
};

} // namespace kds
