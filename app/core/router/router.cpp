/*
 * Turns locations into pages and keeps those pages as a stack. Both go and push pass the location
 * through the guard, match it against the table, build pages with their controllers and change
 * m_stack before the observer and the QML signals report it. Each change then goes through settle,
 * which holds the taps and announces the new top, and pages that left the stack are released last.
 * Routes have to be registered before they are navigated to, because an unknown path yields the
 * not-found page. Embedded pages share the building step but skip the guard, the stack and the
 * observer.
 */
#include "core/router/router.h"

#include "core/log/log.h"
#include "core/router/route_paths.h"
#include "core/ui/dialog_service.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/utils/clock.h"

#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace kds {

namespace {
// Compared as whole paths, so a location below one of these is still guarded.
const QStringList kOpenLocations = {routes::splash, routes::kdsLogin, routes::kdsSelectModel};
const QString kPageKind = u"PageRoute"_s;
} // namespace

RoutePage::RoutePage(Init init, QObject *parent)
    : QObject(parent)
    , m_init(std::move(init))
{
    // Keeps the QML engine's garbage collector from deleting the page; its lifetime belongs to the
    // router or its parent.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

void RoutePage::setController(QObject *controller)
{
    // A factory may return null, which leaves the page without a controller. Otherwise the
    // controller becomes a child and is deleted with the page.
    m_controller = controller;
    if (m_controller) {
        m_controller->setParent(this);
        QJSEngine::setObjectOwnership(m_controller, QJSEngine::CppOwnership);
    }
}

bool RoutePage::isCurrent() const
{
    // An embedded page normally has no router set, so it is never current and its goBack does
    // nothing.
    return m_router && m_router->current() == this;
}

void RoutePage::goBack()
{
    if (isCurrent())
        m_router->pop();
}

Router::Router(merrow::Clock &clock, std::function<bool()> isAuthenticated, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_taps(clock)
    , m_isAuthenticated(std::move(isAuthenticated))
    , m_observer(clock)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_guards.add(std::make_unique<AuthRouteGuard>(m_isAuthenticated, routes::kdsLogin));
}

// QObject would delete its children only after this class's members are gone, so the stacked pages
// are deleted here while those members still exist.
Router::~Router()
{
    // Pages (and their controllers) go before the observer and the guards they may reach.
    qDeleteAll(m_stack);
    m_stack.clear();
}

QUrl Router::placeholderSource()
{
    return QUrl(u"qrc:/qt/qml/Kds/core/router/PlaceholderPage.qml"_s);
}

bool Router::addRoute(RouteDef route)
{
    const QString refused = m_table.add(std::move(route));
    if (refused.isEmpty())
        return true;
    Log::error(u"[ROUTER] 路由注册被拒绝: "_s + refused);
    return false;
}

bool Router::registerScreen(const QString &pattern, const QString &name, const QUrl &source, ControllerFactory factory)
{
    // The table decides first, so a refused duplicate cannot overwrite the component and factory
    // of the screen registered earlier.
    if (!addRoute(RouteDef{pattern, name, QString()}))
        return false;
    m_screens.insert(pattern, Screen{source, std::move(factory)});
    return true;
}

bool Router::registerPlaceholder(const QString &pattern, const QString &name, const QString &text)
{
    // RouteDef treats an empty text as "not a placeholder", so such a route could not be told from
    // a screen.
    if (text.isEmpty()) {
        Log::error(u"[ROUTER] 路由注册被拒绝: no text for "_s + pattern);
        return false;
    }
    return addRoute(RouteDef{pattern, name, text});
}

std::optional<QString> Router::redirectFor(const QString &matchedLocation) const
{
    if (kOpenLocations.contains(matchedLocation))
        return std::nullopt;
    return m_guards.execute(RouteGuardState{matchedLocation});
}

QString Router::resolve(const QString &location) const
{
    QString path = RouteTable::pathOf(location);
    // A redirect target is checked again; the login screen is always open, so this ends at once.
    for (int hop = 0; hop < 3; ++hop) {
        const std::optional<QString> target = redirectFor(path);
        // Unredirected, the location comes back with its query intact; after a redirect it is the
        // bare target path. Logged out, "/kds/home?tab=1" becomes "/kds/login".
        if (!target)
            return hop == 0 ? location : path;
        path = RouteTable::pathOf(*target);
    }
    // Reached after three redirects in a row; the last target is taken without another check.
    return path;
}

RoutePage *Router::makePage(const RouteLevel *level, const RouteMatch *match, const QString &location,
                            const QVariant &extra, bool canGoBack, QObject *parent)
{
    RoutePage::Init init;
    init.id = m_nextId++;
    init.location = level ? level->location : RouteTable::pathOf(location);
    init.kind = kPageKind;
    init.canGoBack = canGoBack;
    const Screen *screen = nullptr;
    if (level) {
        const RouteDef &route = *level->route;
        init.pattern = level->pattern;
        init.name = route.name;
        // A valid extra from the caller wins; otherwise the default set for this pattern is used,
        // also for lower and embedded pages.
        init.extra = extra.isValid() ? extra : m_defaultExtras.value(level->pattern);
        init.params = match->params;
        // A route without an entry here is a placeholder and takes its title from the table.
        const auto found = m_screens.constFind(level->pattern);
        if (found != m_screens.constEnd()) {
            screen = &found.value();
        } else {
            init.title = route.placeholderText;
            // A placeholder ending in a parameter names it ("订单详情: A-17").
            const QString last = route.pattern.section(u'/', -1);
            if (last.startsWith(u':'))
                init.title += match->params.value(last.mid(1)).toString();
        }
    } else {
        init.title = RouteTable::notFoundText;
    }
    init.source = screen ? screen->source : placeholderSource();
    auto *page = new RoutePage(std::move(init), parent);
    if (parent == this)
        page->setRouter(this);
    if (screen && screen->factory) {
        // An exception from the factory becomes the page's buildError, so the navigation still
        // completes. The context is read back from the page, so the factory also sees a default
        // extra.
        try {
            page->setController(screen->factory(RouteContext{page->location(), page->params(), page->extra()}));
        } catch (const std::exception &e) {
            page->setBuildError(QString::fromUtf8(e.what()));
        } catch (...) {
            page->setBuildError(u"unknown error"_s);
        }
        if (!page->buildError().isEmpty())
            Log::error(u"[ROUTER] 页面构建失败: "_s + page->location(), Json{{"error", page->buildError()}});
    }
    return page;
}

QList<RoutePage *> Router::build(const QString &location, const QVariant &extra, bool onTop)
{
    const std::optional<RouteMatch> match = m_table.match(location);
    // No match still gives one page, so callers can rely on a non-empty list.
    if (!match)
        return {makePage(nullptr, nullptr, location, extra, onTop, this)};
    QList<RoutePage *> pages;
    const qsizetype first = onTop ? match->levels.size() - 1 : 0;
    for (qsizetype i = first; i < match->levels.size(); ++i) {
        const bool top = i == match->levels.size() - 1;
        // The extra is meant for the target, so lower pages get none. Going to "/orders/42" over a
        // registered "/orders" gives the lower page no back arrow and the upper one an arrow; a
        // pushed page has one in any case.
        pages.append(makePage(&match->levels.at(i), &*match, location, top ? extra : QVariant(), onTop || i > 0, this));
    }
    return pages;
}

void Router::start(const QString &initialLocation)
{
    go(initialLocation);
}

void Router::go(const QString &location, const QVariant &extra)
{
    const QString target = resolve(location);
    // Only the paths are compared, so a query does not count as a redirect. After a redirect the
    // extra is dropped, because it was meant for another screen.
    const bool redirected = RouteTable::pathOf(target) != RouteTable::pathOf(location);
    // Going where the display already is changes nothing.
    if (const std::optional<RouteMatch> match = m_table.match(target); match && !extra.isValid()) {
        QStringList wanted;
        for (const RouteLevel &level : match->levels)
            wanted.append(level.location);
        QStringList shown;
        for (const RoutePage *page : std::as_const(m_stack))
            shown.append(page->location());
        // The whole stack has to agree, not just the top. Page locations carry no query, so going
        // from "/kds/home" to "/kds/home?tab=1" changes nothing, whereas a valid extra skips this
        // check and rebuilds the page.
        if (wanted == shown)
            return;
    }
    replaceStack(build(target, redirected ? QVariant() : extra, false));
}

// Unlike go, this does not check what is already shown: pushing the same location twice stacks two
// pages.
void Router::push(const QString &location, const QVariant &extra)
{
    const QString target = resolve(location);
    const bool redirected = RouteTable::pathOf(target) != RouteTable::pathOf(location);
    const QList<RoutePage *> pages = build(target, redirected ? QVariant() : extra, true);
    RoutePage *page = pages.constLast();
    RoutePage *previous = current();
    // Appended before anyone is told, so the observer and signal handlers already find the new
    // page as current.
    m_stack.append(page);
    const ObservedRoute previousRoute = previous ? previous->observed() : ObservedRoute();
    m_observer.didPush(page->observed(), previous ? &previousRoute : nullptr);
    Q_EMIT pagePushed(page);
    settle(previous);
}

bool Router::pop()
{
    // The last page stays, which also guarantees that current() is not null below.
    if (m_stack.size() <= 1)
        return false;
    RoutePage *page = m_stack.takeLast();
    const ObservedRoute below = current()->observed();
    m_observer.didPop(page->observed(), &below);
    Q_EMIT pagePopped();
    settle(page);
    // Released after settle, which still emits a signal on the closed page.
    release(page);
    return true;
}

void Router::replaceStack(QList<RoutePage *> pages)
{
    // The old list is kept aside, because its pages are still reported and signalled after m_stack
    // has changed.
    const QList<RoutePage *> old = m_stack;
    m_stack = pages;
    if (old.isEmpty()) {
        for (RoutePage *page : std::as_const(pages))
            m_observer.didPush(page->observed());
    } else {
        // With old pages A, B and new pages C, D the observer hears: push C, replace B with D,
        // remove A. Old lower pages are removed from the top down.
        for (qsizetype i = 0; i + 1 < pages.size(); ++i)
            m_observer.didPush(pages.at(i)->observed());
        const ObservedRoute newTop = pages.constLast()->observed();
        const ObservedRoute oldTop = old.constLast()->observed();
        m_observer.didReplace(&newTop, &oldTop);
        for (qsizetype i = old.size() - 2; i >= 0; --i)
            m_observer.didRemove(old.at(i)->observed());
    }
    Q_EMIT stackReset();
    settle(old.isEmpty() ? nullptr : old.constLast());
    // The old pages go last, after stackReset has given the view the chance to drop them.
    for (RoutePage *page : old)
        release(page);
}

void Router::settle(RoutePage *previousTop)
{
    // The hold starts before the signals, so taps are already refused while handlers switch
    // screens.
    m_taps.hold();
    Q_EMIT currentChanged();
    // Both pages are notified: isCurrent has turned false for the old top and true for the new
    // one.
    if (previousTop && previousTop != current())
        Q_EMIT previousTop->isCurrentChanged();
    if (current() && current() != previousTop)
        Q_EMIT current()->isCurrentChanged();
}

void Router::release(RoutePage *page)
{
    // The view lets go of the page's item in the same turn; the page (and its controller) goes after it.
    page->deleteLater();
}

void Router::refreshAuth()
{
    const bool now = m_isAuthenticated && m_isAuthenticated();
    if (now == m_lastAuthenticated)
        return;
    // Stored before navigating, and also while the stack is empty, so a repeated call with the
    // same flag does nothing.
    m_lastAuthenticated = now;
    if (m_stack.isEmpty())
        return;
    // This matters at logout: a guarded screen is replaced by the login screen, while an open one
    // stays. After a login the guard lets the location through, so the move away from the login
    // screen has to come from elsewhere.
    if (const std::optional<QString> target = redirectFor(currentLocation()))
        go(*target);
}

RoutePage *Router::buildEmbedded(const QString &location, QObject *parent)
{
    const std::optional<RouteMatch> match = m_table.match(location);
    if (!match)
        return makePage(nullptr, nullptr, location, QVariant(), false, parent);
    // Takes the last level alone; routes above it in the path are not built.
    return makePage(&match->levels.constLast(), &*match, location, QVariant(), false, parent);
}

QList<QObject *> Router::pageObjects() const
{
    QList<QObject *> list;
    for (RoutePage *page : m_stack)
        list.append(page);
    return list;
}

void Router::observeDialogs(DialogService &dialogs)
{
    connect(&dialogs, &DialogService::dialogOpened, this, [this](const QString &kind) {
        m_taps.hold();
        // Opening and closing each draw a new id, so the two reports of one dialog agree in kind
        // but not in id.
        m_observer.didPush(ObservedRoute{m_nextId++, QString(), kind, true});
    });
    connect(&dialogs, &DialogService::dialogClosed, this, [this](const QString &kind) {
        m_taps.hold();
        m_observer.didPop(ObservedRoute{m_nextId++, QString(), kind, true});
    });
}

void Router::attachView(QQuickItem *stackView)
{
    // Otherwise the former view's window changes would keep redirecting the tap gate.
    if (m_view)
        disconnect(m_view, &QQuickItem::windowChanged, this, nullptr);
    m_view = stackView;
    m_taps.watch(stackView ? stackView->window() : nullptr);
    // The view may be attached before it has a window, or move to another, so the gate follows the
    // signal.
    if (stackView)
        connect(stackView, &QQuickItem::windowChanged, this, [this](QQuickWindow *window) { m_taps.watch(window); });
}

QQuickItem *Router::currentItem() const
{
    // Read by property name, so a view without a "currentItem" item gives null.
    return m_view ? m_view->property("currentItem").value<QQuickItem *>() : nullptr;
}

QString Router::pageFailed(RoutePage *page, const QString &error)
{
    // A blank message is replaced, so the error card always has text.
    const QString text = error.trimmed().isEmpty() ? u"unknown error"_s : error.trimmed();
    Log::error(u"[ROUTER] 页面加载失败: "_s + (page ? page->location() : QString()),
               Json{{"source", page ? page->source().toString() : QString()}, {"error", text}});
    return text;
}

void Router::showBuildError(QQuickItem *holder, const QString &error)
{
    if (holder)
        merrow::CrashHandler::createErrorCard(holder, error);
}

void Router::installCrashHooks()
{
    // The hooks are handed to the crash handler and may be called after the router is gone; they
    // then answer null, an empty name and false.
    QPointer<Router> self(this);
    merrow::CrashHandler::setScreenContextProvider(
        [self]() -> QQuickItem * { return self ? self->currentItem() : nullptr; });
    merrow::CrashHandler::setRouteNameLookup([self] { return self ? self->currentName() : QString(); });
    merrow::CrashHandler::setNavigatorBack([self] { return self && self->pop(); });
}

} // namespace kds
