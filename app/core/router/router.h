#pragma once

#include "core/app_export.h"
#include "core/router/app_route_observer.h"
#include "core/router/route_guard.h"
#include "core/router/route_table.h"
#include "core/ui/tap_gate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>
#include <functional>
#include <stdexcept>

#include <QQuickItem>

namespace merrow {
class Clock;
}

namespace kds {

class DialogService;
class Router;

// One screen of the route stack as QML shows it: the component to load, its controller and what the
// route says about it. Every page component declares `required property RoutePage route`.
class KDS_APP_EXPORT RoutePage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by Router")
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    // Text of a placeholder page ("订单列表", "页面不存在"); empty for real screens.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(QObject *controller READ controller CONSTANT)
    Q_PROPERTY(QVariant extra READ extra CONSTANT)
    Q_PROPERTY(QVariantMap params READ params CONSTANT)
    // The title bar shows a back arrow: the page was pushed over another.
    Q_PROPERTY(bool canGoBack READ canGoBack CONSTANT)
    // Set when the screen's controller could not be made; the view shows an error card instead.
    Q_PROPERTY(QString buildError READ buildError CONSTANT)
    // The page is the top of its router's stack.
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY isCurrentChanged)

public:
    struct Init
    {
        quint64 id = 0;
        QString location;
        QString pattern;
        QString name;
        QString kind;
        QString title;
        QUrl source;
        QVariant extra;
        QVariantMap params;
        bool canGoBack = false;
    };
    explicit RoutePage(Init init, QObject *parent = nullptr);

    quint64 id() const { return m_init.id; }
    QString location() const { return m_init.location; }
    // The route's full pattern ("/orders/:orderId"), empty for a location that matched no route.
    QString pattern() const { return m_init.pattern; }
    QString name() const { return m_init.name; }
    QString title() const { return m_init.title; }
    QUrl source() const { return m_init.source; }
    QObject *controller() const { return m_controller; }
    QVariant extra() const { return m_init.extra; }
    QVariantMap params() const { return m_init.params; }
    bool canGoBack() const { return m_init.canGoBack; }
    QString buildError() const { return m_buildError; }
    ObservedRoute observed() const { return ObservedRoute{m_init.id, m_init.name, m_init.kind, false}; }

    void setController(QObject *controller);
    void setBuildError(const QString &error) { m_buildError = error; }
    void setRouter(Router *router) { m_router = router; }
    bool isCurrent() const;

    // The title bar's back arrow: closes this page when it is on top.
    Q_INVOKABLE void goBack();

Q_SIGNALS:
    void isCurrentChanged();

private:
    Init m_init;
    QPointer<Router> m_router;
    QObject *m_controller = nullptr;
    QString m_buildError;
};

// What a screen's factory gets: where the display goes and what the navigating code passed.
struct RouteContext
{
    QString location;
    QVariantMap params;
    QVariant extra;
};

// Makes the controller of a screen for one visit; the page owns it (its parent is set by the router).
using ControllerFactory = std::function<QObject *(const RouteContext &)>;

// A registration that cannot work: a screen whose page is not in the QML module.
class KDS_APP_EXPORT RouteRegistrationError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The one navigator of the display. It holds the stack of screens, resolves a location through the route
// table, applies the login guard, tells the observer what opens and closes, and lets QML mirror the
// stack in a StackView (RouterView.qml). Going to a location replaces the stack; pushing puts the target
// on top. The table is filled by the registrations: a screen brings its path, name, page and controller
// (ScreenRegistry), a placeholder route its path, name and text; a location no route matches shows the
// placeholder page "页面不存在".
class KDS_APP_EXPORT Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(RoutePage *current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString currentLocation READ currentLocation NOTIFY currentChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentChanged)
    // The pages, bottom first.
    Q_PROPERTY(QList<QObject *> pages READ pageObjects NOTIFY currentChanged)
    // Refuses the window's taps while the screens settle.
    Q_PROPERTY(kds::TapGate *taps READ tapGate CONSTANT)

public:
    // isAuthenticated reads the display state's flag at the moment of asking.
    Router(merrow::Clock &clock, std::function<bool()> isAuthenticated, QObject *parent = nullptr);
    ~Router() override;

    // Adds a screen to the table: its path, its name, the QML component and the factory of its controller.
    // A pattern that is not a path, or a path or name registered already, is refused and logged (false).
    bool registerScreen(const QString &pattern, const QString &name, const QUrl &source,
                        ControllerFactory factory = {});
    // Adds a route that shows the placeholder page with text (the other platforms' pages); refused like a
    // screen, and for an empty text.
    bool registerPlaceholder(const QString &pattern, const QString &name, const QString &text);
    const RouteTable &table() const { return m_table; }
    // What a screen of the table receives when the navigating code passes nothing (the dish detail: an empty
    // dish line).
    void setDefaultExtra(const QString &pattern, QVariant extra) { m_defaultExtras.insert(pattern, std::move(extra)); }
    bool hasScreen(const QString &pattern) const { return m_screens.contains(pattern); }

    // The first navigation: the platform's default route unless another is given.
    void start(const QString &initialLocation = QStringLiteral("/"));
    // Replaces the stack with the target (after the guard's redirect).
    Q_INVOKABLE void go(const QString &location, const QVariant &extra = QVariant());
    // Puts the target (after the guard's redirect) on top.
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = QVariant());
    // Closes the top screen; false when it is the only one.
    Q_INVOKABLE bool pop();
    Q_INVOKABLE bool canPop() const { return m_stack.size() > 1; }

    // Where the guard sends a matched location, nothing to let it through. The splash, the login screen and
    // mode selection are always open; everything else needs a login.
    std::optional<QString> redirectFor(const QString &matchedLocation) const;
    // The display state changed: runs the redirect for the current location again when the
    // authentication flag differs from the one last seen (false before the first call).
    Q_INVOKABLE void refreshAuth();

    // A screen shown inside another screen (the home screen's board): built like a page, not stacked,
    // not observed and not guarded. Owned by parent.
    RoutePage *buildEmbedded(const QString &location, QObject *parent);

    RoutePage *current() const { return m_stack.isEmpty() ? nullptr : m_stack.constLast(); }
    QString currentLocation() const { return current() ? current()->location() : QString(); }
    // The route name of the top screen, empty when none.
    QString currentName() const { return current() ? current()->name() : QString(); }
    int depth() const { return int(m_stack.size()); }
    const QList<RoutePage *> &stack() const { return m_stack; }
    QList<QObject *> pageObjects() const;

    AppRouteObserver &observer() { return m_observer; }
    // Dialogs of the service are logged as pop-ups, and the screens settle as one opens or closes.
    void observeDialogs(DialogService &dialogs);
    // Every route change holds the taps of the view's window for the settle time; so does a controller that
    // changes what its screen shows as a route would (an editor opened over a list).
    TapGate &taps() { return m_taps; }
    TapGate *tapGate() { return &m_taps; }

    // The StackView that mirrors the stack, so that the crash handler can find the current screen; its window's
    // taps go through the gate.
    Q_INVOKABLE void attachView(QQuickItem *stackView);
    QQuickItem *currentItem() const;
    // The view could not load or make a page's QML: logged; returns what the error card shows.
    Q_INVOKABLE QString pageFailed(kds::RoutePage *page, const QString &error);
    // Puts the crash handler's error card into holder (a page that could not be built).
    Q_INVOKABLE void showBuildError(QQuickItem *holder, const QString &error);
    // Connects the crash handler's navigator hooks (screen context, route name, back).
    void installCrashHooks();

    static QUrl placeholderSource();

Q_SIGNALS:
    // The stack changed; QML mirrors it. A reset replaces every page, a push adds one, a pop removes one.
    void stackReset();
    void pagePushed(RoutePage *page);
    void pagePopped();
    void currentChanged();

private:
    QList<RoutePage *> build(const QString &location, const QVariant &extra, bool onTop);
    RoutePage *makePage(const RouteLevel *level, const RouteMatch *match, const QString &location,
                        const QVariant &extra, bool canGoBack, QObject *parent);
    QString resolve(const QString &location) const;
    bool addRoute(RouteDef route);
    void replaceStack(QList<RoutePage *> pages);
    void release(RoutePage *page);
    void settle(RoutePage *previousTop);

    struct Screen
    {
        QUrl source;
        ControllerFactory factory;
    };

    merrow::Clock &m_clock;
    TapGate m_taps;
    std::function<bool()> m_isAuthenticated;
    RouteGuardChain m_guards;
    AppRouteObserver m_observer;
    RouteTable m_table;
    QHash<QString, Screen> m_screens;
    QHash<QString, QVariant> m_defaultExtras;
    QList<RoutePage *> m_stack;
    bool m_lastAuthenticated = false;
    quint64 m_nextId = 1;
    QPointer<QQuickItem> m_view;
};

} // namespace kds
