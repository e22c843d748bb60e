// The route table, the login guard and its redirect, and the route observer's log lines.
#include "composition/screen_context.h"
#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "merrow/crash/crash_handler.h"
#include "records/sales_detail.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <array>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// A router over a small table: screens without controllers, and the placeholders with their texts.
struct BareRouter
{
    // The router is built from this clock and reads it later, so it stands before the router;
    // advancing it between two navigations sets the dwell time that gets logged.
    kdstest::ManualClock clock;
    // Installed before the router is built, so lines written during registration are captured too.
    std::shared_ptr<kdstest::LogCapture> logs = kdstest::LogCapture::install();
    // The router asks for this flag through a callback, so a test can flip it at any time after
    // construction and the next guard check sees the new value.
    bool authenticated = false;
    // The callback captures this object's address, so the flag it reads belongs to this instance;
    // a copied or moved rig would not be read through it.
    Router router{clock, [this] { return authenticated; }};

    // Fills the table before a test touches the router. The flag is still false at this point,
    // which doesn't matter, because registering passes no guard.
    BareRouter()
    {
        const QList<std::array<QString, 2>> screens = {
            {routes::splash, u"splash"_s},
            {routes::kdsLogin, u"kdsLogin"_s},
            {routes::kdsSelectModel, u"kdsSelectModel"_s},
            {routes::kdsHome, u"kdsHome"_s},
            {routes::kdsNormalMode, u"kdsNormalMode"_s},
            {routes::kdsSettings, u"kdsSettings"_s},
            {routes::kdsAbout, u"kdsAbout"_s},
            {routes::kdsHistoryOut, u"kdsHistoryOut"_s},
            {routes::kdsSalesDetail, u"kdsSalesDetail"_s},
            {routes::kdsPrinterEdit, u"kdsPrinterEdit"_s},
        };
        // The page address is derived from the pattern: "/kds/about" becomes
        // "qrc:/x/kds/about.qml". The registration tests compare against that address to tell the
        // first registration from a refused one.
        for (const auto &[pattern, name] : screens)
            QVERIFY(router.registerScreen(pattern, name, QUrl(u"qrc:/x"_s + pattern + u".qml"_s)));
        // The third column is the page's title. The one for the order detail ends in a colon and a
        // space because the order id is appended to it.
        const QList<std::array<QString, 3>> placeholders = {
            {routes::login, u"login"_s, u"登录"_s},
            {routes::orders, u"orders"_s, u"订单列表"_s},
            {routes::orderDetail, u"orderDetail"_s, u"订单详情: "_s},
            {routes::queue, u"queue"_s, u"队列管理"_s},
            {routes::history, u"history"_s, u"历史出品"_s},
        };
        for (const auto &[pattern, name, text] : placeholders)
            QVERIFY(router.registerPlaceholder(pattern, name, text));
    }

    // Keeps only the guard's and the observer's lines, in the order they were written, so that
    // whole lists can be compared. Lines starting with "[ROUTER]" are dropped here; tests for
    // those look in `logs` directly.
    QStringList log() const
    {
        QStringList lines;
        for (const QString &m : logs->messages()) {
            if (m.startsWith(u"[UI] "_s) || m.startsWith(u"[SECURITY] "_s) || m.startsWith(u"[PERFORMANCE] "_s))
                lines.append(m);
        }
        return lines;
    }
    // Bottom page first, the current one last, which is the order of the router's stack.
    QStringList locations() const
    {
        QStringList list;
        for (const RoutePage *page : router.stack())
            list.append(page->location());
        return list;
    }
};

} // namespace

// Each test builds its own router, so navigation state never passes from one to the next. What
// they do share is the crash handler's current route, which is static. Qt Test pairs a function
// with the one of the same name ending in `_data` and runs it once per row.
class RouterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The observer writes the current page into static state of the crash handler; Qt Test calls
    // this before each test and each data row, so a route left by an earlier one can't satisfy a
    // check.
    void init() { merrow::CrashHandler::resetForTests(); }
    void cleanup() { merrow::CrashHandler::resetForTests(); }

    void match_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("names"); // the pages built, bottom first; empty for no match
        QTest::addColumn<QString>("orderId");
        QTest::newRow("root") << u"/"_s << QStringList{u"splash"_s} << QString();
        QTest::newRow("kds page") << u"/kds/home"_s << QStringList{u"kdsHome"_s} << QString();
        // The matcher itself strips the query, so callers may hand it a full location.
        QTest::newRow("query dropped") << u"/kds/about?from=drawer"_s << QStringList{u"kdsAbout"_s} << QString();
        QTest::newRow("trailing slash") << u"/kds/settings/"_s << QStringList{u"kdsSettings"_s} << QString();
        // One location gives two levels: "/orders" at the bottom and the detail on top, with
        // "A-17" taken from the last segment as the parameter.
        QTest::newRow("child stands on its parent")
            << u"/orders/A-17"_s << QStringList{u"orders"_s, u"orderDetail"_s} << u"A-17"_s;
        // Sharing a prefix with "/kds/home" is not enough; segments are compared whole.
        QTest::newRow("exact match only") << u"/kds/homes"_s << QStringList() << QString();
        QTest::newRow("child without id is the parent") << u"/orders"_s << QStringList{u"orders"_s} << QString();
        // The parent and its child consume "orders" and "1"; the leftover "2" makes the whole
        // match fail instead of stopping at the detail page.
        QTest::newRow("too deep") << u"/orders/1/2"_s << QStringList() << QString();
        QTest::newRow("not a path") << u"kds/home"_s << QStringList() << QString();
    }
    void match()
    {
        QFETCH(QString, location);
        QFETCH(QStringList, names);
        QFETCH(QString, orderId);
        BareRouter r;
        // Asks the table directly, so neither the guard nor the login flag plays a part.
        const std::optional<RouteMatch> m = r.router.table().match(location);
        // An empty name list stands for "no match", and the early return below keeps the level
        // checks from reading an empty optional.
        QCOMPARE(m.has_value(), !names.isEmpty());
        if (!m)
            return;
        QStringList built;
        for (const RouteLevel &level : m->levels)
            built.append(level.route->name);
        QCOMPARE(built, names);
        // For a route without the parameter the lookup gives an invalid variant, whose string is
        // empty and equals the empty column.
        QCOMPARE(m->params.value(u"orderId"_s).toString(), orderId);
    }

    // The guard: (path, authenticated) -> where the display lands.
    void guard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("logged"); // the refusal is logged
        QTest::newRow("splash, out") << u"/"_s << false << u"/"_s << false;
        QTest::newRow("login, out") << u"/kds/login"_s << false << u"/kds/login"_s << false;
        // Choosing a model is open without a login, like the splash and the login screen.
        QTest::newRow("select model, out") << u"/kds/select-model"_s << false << u"/kds/select-model"_s << false;
        QTest::newRow("home, out") << u"/kds/home"_s << false << u"/kds/login"_s << true;
        QTest::newRow("board, out") << u"/kds/normal"_s << false << u"/kds/login"_s << true;
        // This is the placeholder at "/login", not the login screen at "/kds/login", so it is
        // guarded like other pages.
        QTest::newRow("placeholder, out") << u"/login"_s << false << u"/kds/login"_s << true;
        QTest::newRow("child, out") << u"/orders/9"_s << false << u"/kds/login"_s << true;
        // The guard comes before the not-found page: logged out, an unknown path ends at the login
        // screen, while logged in (see below) it keeps its own location.
        QTest::newRow("unknown, out") << u"/nowhere"_s << false << u"/kds/login"_s << true;
        QTest::newRow("home, in") << u"/kds/home"_s << true << u"/kds/home"_s << false;
        // The guard works one way only: a user who is logged in is not sent away from the login
        // screen.
        QTest::newRow("login, in") << u"/kds/login"_s << true << u"/kds/login"_s << false;
        QTest::newRow("placeholder, in") << u"/queue"_s << true << u"/queue"_s << false;
        QTest::newRow("unknown, in") << u"/nowhere"_s << true << u"/nowhere"_s << false;
        QTest::newRow("query, out") << u"/kds/about?x=1"_s << false << u"/kds/login"_s << true;
    }
    void guard()
    {
        QFETCH(QString, path);
        QFETCH(bool, authenticated);
        QFETCH(QString, destination);
        QFETCH(bool, logged);
        BareRouter r;
        r.authenticated = authenticated;
        r.router.go(path);
        QCOMPARE(r.router.currentLocation(), destination);
        // The && binds tighter than the conditional, so two pages are expected only for a path
        // below "/orders/" with a login. A refused "/orders/9" leaves one page, the login screen,
        // without its parent beneath it.
        QCOMPARE(r.router.depth(), path.startsWith(u"/orders/"_s) && authenticated ? 2 : 1);
        // The refusal names the path without its query: for "/kds/about?x=1" the line ends in
        // "/kds/about".
        const QString refusal = u"[SECURITY] 路由拦截: 未认证用户访问 "_s + RouteTable::pathOf(path);
        QCOMPARE(r.log().contains(refusal), logged);

        // Pushing is guarded the same way.
        BareRouter pushed;
        pushed.authenticated = authenticated;
        // The splash is open to everyone, so this gives the push a page to start from whatever the
        // flag says.
        pushed.router.go(u"/"_s);
        pushed.router.push(path);
        QCOMPARE(pushed.router.currentLocation(), destination);
    }

    void placeholders_showTheirTexts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("order list") << u"/orders"_s << u"订单列表"_s;
        // The registered text "订单详情: " with the matched id "A-17" behind it.
        QTest::newRow("order detail") << u"/orders/A-17"_s << u"订单详情: A-17"_s;
        QTest::newRow("history") << u"/history"_s << u"历史出品"_s;
        QTest::newRow("unknown") << u"/kds/nothing"_s << u"页面不存在"_s;
        // A path too deep for the table gets the same title as an unknown one; the parent
        // "/orders" is not shown in its place.
        QTest::newRow("unknown child") << u"/orders/1/2"_s << u"页面不存在"_s;
    }
    void placeholders_showTheirTexts()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        BareRouter r;
        // Without the login the guard would land each of these paths on the login screen and the
        // titles would never be reached.
        r.authenticated = true;
        r.router.go(path);
        QCOMPARE(r.router.current()->title(), title);
        // Holds for the unknown paths too: the not-found page is shown by the same source as the
        // registered placeholders and differs only in its title.
        QCOMPARE(r.router.current()->source(), Router::placeholderSource());
    }

    void goReplaces_pushStacks_popReturns()
    {
        BareRouter r;
        r.authenticated = true;
        // Attached before the first navigation, so the initial go counts as a reset as well.
        QSignalSpy resets(&r.router, &Router::stackReset);
        QSignalSpy pushes(&r.router, &Router::pagePushed);
        r.router.go(u"/kds/home"_s);
        r.router.push(u"/kds/settings"_s);
        r.router.push(u"/kds/about"_s);
        QCOMPARE(r.locations(), (QStringList{u"/kds/home"_s, u"/kds/settings"_s, u"/kds/about"_s}));
        // Whether a page can go back depends on what lies beneath it, so the bottom page says no
        // even while others are stacked above it.
        QVERIFY(r.router.current()->canGoBack());
        QVERIFY(!r.router.stack().first()->canGoBack());
        QVERIFY(r.router.pop());
        QCOMPARE(r.router.currentLocation(), u"/kds/settings"_s);
        // The stack holds home and settings here; going drops both and leaves the new page alone.
        r.router.go(u"/kds/history-out"_s);
        QCOMPARE(r.locations(), QStringList{u"/kds/history-out"_s});
        // The last page can't be popped: the call returns false and the stack stays as it is.
        QVERIFY(!r.router.pop());
        // Two resets come from the two go calls (home, history-out), two pushes from settings and
        // about. The pops add to neither count.
        QCOMPARE(resets.count(), 2);
        QCOMPARE(pushes.count(), 2);
        // Going where the display is already changes nothing.
        r.router.go(u"/kds/history-out"_s);
        QCOMPARE(resets.count(), 2);
    }

    void extras_reachTheScreen()
    {
        BareRouter r;
        r.authenticated = true;
        // The default is tied to the path and is used when a navigation brings no extra of its
        // own.
        r.router.setDefaultExtra(u"/kds/sales-detail"_s, QVariant::fromValue(SalesDetail{}));
        r.router.go(u"/kds/sales-detail"_s);
        // No dish line given: the route's default, an empty one.
        QVERIFY(r.router.current()->extra().canConvert<SalesDetail>());
        QCOMPARE(r.router.current()->extra().value<SalesDetail>().salesQty, 0.0);
        // An extra given with the call reaches the new page as it is; this path has no default.
        r.router.push(u"/kds/printer-edit"_s, QVariantMap{{u"id"_s, u"p1"_s}});
        QCOMPARE(r.router.current()->extra().toMap().value(u"id"_s).toString(), u"p1"_s);
        // The same path is pushed again without an extra. The new page must come out with an
        // invalid one, which shows that the extra belongs to a visit and is not kept for the path.
        r.router.push(u"/kds/printer-edit"_s);
        QVERIFY(!r.router.current()->extra().isValid());
    }

    void registeredScreen_getsAControllerPerVisit()
    {
        BareRouter r;
        r.authenticated = true;
        int made = 0;
        QString seenLocation;
        // The factory runs when the page is built, not at registration, and hands over a new
        // object that goes away with its page.
        r.router.registerScreen(u"/kds/trace"_s, u"trace"_s, QUrl(u"qrc:/x/Trace.qml"_s),
                                [&](const RouteContext &context) {
                                    ++made;
                                    seenLocation = context.location;
                                    return new QObject;
                                });
        r.router.go(u"/kds/trace?a=1"_s);
        QCOMPARE(made, 1);
        // The context carries the location without its query: "/kds/trace?a=1" arrives as
        // "/kds/trace".
        QCOMPARE(seenLocation, u"/kds/trace"_s);
        QCOMPARE(r.router.currentName(), u"trace"_s);
        // A QPointer turns null when its object is destroyed, which is how the check below can see
        // the controller go.
        QPointer<QObject> controller = r.router.current()->controller();
        QVERIFY(controller);
        QCOMPARE(r.router.current()->source(), QUrl(u"qrc:/x/Trace.qml"_s));
        r.router.go(u"/kds/home"_s);
        // No event loop runs inside the test, so objects released with deleteLater would still
        // exist; delivering the deferred deletes by hand destroys them before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!controller); // left with its page

        // A factory that fails leaves a page that says why instead of a screen.
        r.router.registerScreen(
            u"/kds/ops"_s, u"ops"_s, QUrl(u"qrc:/x/Ops.qml"_s),
            [](const RouteContext &) -> QObject * { throw std::runtime_error("no printer service"); });
        // The exception doesn't leave go: its text becomes the page's build error, the navigation
        // completes, and the page has no controller.
        r.router.go(u"/kds/ops"_s);
        QCOMPARE(r.router.current()->buildError(), u"no printer service"_s);
        QVERIFY(!r.router.current()->controller());
    }

    // A registration the table cannot take is refused and logged at start-up, and the route registered first
    // stays as it was; a screen whose page the module lacks fails at once, not when a cook first opens it.
    void registration_refusesWhatTheTableCannotTake_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text"); // empty: registered as a screen
        QTest::addColumn<QString>("logged");
        // The name is new here, so only the path can cause the refusal; the "name twice" row does
        // the reverse with a new path.
        QTest::newRow("path twice") << routes::kdsAbout << u"another"_s << QString()
                                    << u"path registered already: /kds/about"_s;
        QTest::newRow("path twice, placeholder")
            << routes::queue << u"queue2"_s << u"队列"_s << u"path registered already: /queue"_s;
        // The message gives the doubled name and then the path that already holds it, not the path
        // being refused.
        QTest::newRow("name twice") << u"/kds/about2"_s << u"kdsAbout"_s << QString()
                                    << u"name registered already: kdsAbout (/kds/about)"_s;
        QTest::newRow("no name") << u"/kds/about2"_s << QString() << QString() << u"no name for /kds/about2"_s;
        QTest::newRow("relative") << u"kds/about2"_s << u"a"_s << QString() << u"not a path: kds/about2"_s;
        QTest::newRow("empty segment") << u"/kds//about2"_s << u"a"_s << QString() << u"not a path: /kds//about2"_s;
        // Patterns are stricter than locations: "/kds/settings/" is accepted as a location to
        // match, but a pattern may not end in a slash.
        QTest::newRow("trailing slash") << u"/kds/about2/"_s << u"a"_s << QString() << u"not a path: /kds/about2/"_s;
        QTest::newRow("query") << u"/kds/about2?x=1"_s << u"a"_s << QString() << u"not a path: /kds/about2?x=1"_s;
    }
    void registration_refusesWhatTheTableCannotTake()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        BareRouter r;
        r.authenticated = true;
        // Taken before the attempt, so the later comparison shows that a refusal adds no half-made
        // entry.
        const qsizetype before = r.router.table().routes().size();
        // An empty text column selects the screen registration. The address "Other.qml" differs
        // from the one the rig gives its pages, so an overwritten route would show up in the
        // source check below.
        const bool taken = text.isEmpty() ? r.router.registerScreen(pattern, name, QUrl(u"qrc:/x/Other.qml"_s))
                                          : r.router.registerPlaceholder(pattern, name, text);
        QVERIFY(!taken);
        // Searches the full capture, because the rig's `log` filters out "[ROUTER]" lines.
        QVERIFY2(r.logs->contains(u"[ROUTER] 路由注册被拒绝: "_s + logged), qPrintable(r.logs->messages().join(u'\n')));
        QCOMPARE(r.router.table().routes().size(), before);
        // The first registration still answers its path.
        r.router.go(routes::kdsAbout);
        QCOMPARE(r.router.current()->source(), QUrl(u"qrc:/x/kds/about.qml"_s));
        r.router.go(routes::queue);
        QCOMPARE(r.router.current()->title(), u"队列管理"_s);
    }

    void registration_ofAPlaceholderWithoutTextOrAMissingPage_fails()
    {
        BareRouter r;
        QVERIFY(!r.router.registerPlaceholder(u"/elsewhere"_s, u"elsewhere"_s, QString()));
        QVERIFY(r.logs->contains(u"[ROUTER] 路由注册被拒绝: no text for /elsewhere"_s));
        QVERIFY(!r.router.table().byPattern(u"/elsewhere"_s));

        kdstest::ShellRig rig;
        // Registers into the bare router and takes only the context from the shell rig. The bare
        // table has no entry for this path, so the refusal can't come from a duplicate.
        ScreenRegistry screens(r.router, rig.assembly.context());
        // Unlike the router's own methods, which return false, the registry throws, and the route
        // must not be left in the table afterwards.
        QVERIFY_THROWS_EXCEPTION(RouteRegistrationError,
                                 screens.add(routes::kdsOps, u"kdsOps"_s, u"features/ops/Missing.qml"_s));
        QVERIFY(!r.router.table().byPattern(routes::kdsOps));
    }

    // The application's registrations make the whole table: every route is reached by its own path (none is
    // shadowed by one registered before it), the placeholders show their texts, the built screens their pages.
    void productionAssembly_everyRouteIsReachedByItsPath()
    {
        kdstest::ShellRig rig;
        const QList<RouteDef> &table = rig.router->table().routes();
        // The exact size of the application's table; adding or removing a route means changing
        // this number with it.
        QCOMPARE(table.size(), 43);
        for (const RouteDef &route : table) {
            // Turns a pattern into a location that can be visited: the order detail becomes
            // "/orders/42". Patterns without the parameter stay unchanged.
            const QString location = QString(route.pattern).replace(u":orderId"_s, u"42"_s);
            const std::optional<RouteMatch> m = rig.router->table().match(location);
            QVERIFY2(m, qPrintable(route.pattern));
            // `route` is the last of the matched levels, so a child route is compared with itself
            // and not with the parent it stands on.
            QCOMPARE(m->route().pattern, route.pattern);
            QCOMPARE(m->route().name, route.name);
            // Each route is either a placeholder or has a screen, never both and never neither.
            QCOMPARE(rig.router->hasScreen(route.pattern), !route.isPlaceholder());
        }
        // Looked up by the pattern as registered, parameter included, not by a visited location.
        const RouteDef *detail = rig.router->table().byPattern(routes::orderDetail);
        QVERIFY(detail);
        QCOMPARE(detail->name, u"orderDetail"_s);

        // The loop above only asked the table; from here on the router navigates, and the guard
        // would turn a logged-out visit to the inventory into the login screen.
        rig.setAuthenticated(true);
        rig.router->go(routes::inventory);
        QCOMPARE(rig.router->current()->source(), Router::placeholderSource());
        QCOMPARE(rig.router->current()->title(), u"库存管理"_s);
        QCOMPARE(rig.router->currentName(), u"inventory"_s);
        QVERIFY(!rig.router->current()->controller());
        // The built ones have their page.
        for (const QString &built : {routes::splash, routes::kdsSelectModel, routes::kdsHome, routes::kdsAbout,
                                     routes::kdsLogin, routes::kdsSalesDetail})
            QVERIFY2(rig.router->hasScreen(built), qPrintable(built));
    }

    void refresh_sendsToLoginOnlyWhenTheFlagFalls()
    {
        BareRouter r;
        r.authenticated = true;
        // Refreshing acts on a change of the flag, so the router must first have seen it true for
        // the later false to count as a fall.
        r.router.refreshAuth(); // the state now says logged in
        r.router.go(u"/kds/normal"_s);
        // Attached after the go above, so the counts below come from the refreshes alone.
        QSignalSpy resets(&r.router, &Router::stackReset);

        // A change that keeps the flag does nothing.
        r.router.refreshAuth();
        QCOMPARE(resets.count(), 0);

        r.authenticated = false;
        // The current page is put through the guard again, so the log line names the page being
        // left, "/kds/normal", and the login screen replaces the stack with a single reset.
        r.router.refreshAuth();
        QCOMPARE(r.router.currentLocation(), u"/kds/login"_s);
        QCOMPARE(resets.count(), 1);
        QVERIFY(r.log().contains(u"[SECURITY] 路由拦截: 未认证用户访问 /kds/normal"_s));

        // Logged in again: nothing moves the display away from the login screen.
        r.authenticated = true;
        r.router.refreshAuth();
        QCOMPARE(r.router.currentLocation(), u"/kds/login"_s);
        QCOMPARE(resets.count(), 1);
    }

    void refresh_onAnOpenScreen_staysThere()
    {
        BareRouter r;
        r.authenticated = true;
        r.router.refreshAuth();
        r.router.go(u"/kds/select-model"_s);
        r.authenticated = false;
        // The flag does fall here, but this page is open without a login, so the guard lets it
        // stand.
        r.router.refreshAuth();
        QCOMPARE(r.router.currentLocation(), u"/kds/select-model"_s);
    }

    void observer_logsAPushAndItsReturn()
    {
        BareRouter r;
        r.authenticated = true;
        r.router.go(u"/kds/home"_s);
        r.router.push(u"/kds/settings"_s);
        QCOMPARE(merrow::CrashHandler::currentRoute(), u"kdsSettings"_s);
        // The time between the push and the pop, which comes back as the 1234ms of the dwell line.
        r.clock.advance(1234);
        // Drops the lines of the go and the push, so that the comparison covers the pop alone.
        r.logs->clear();
        r.router.pop();
        QCOMPARE(r.log(),
                 (QStringList{u"[PERFORMANCE] 页面停留: kdsSettings 1234ms"_s, u"[UI] 页面退出: kdsSettings"_s}));
        // A pop leaves the crash handler's route as it was.
        QCOMPARE(merrow::CrashHandler::currentRoute(), u"kdsSettings"_s);
        // The observer's own page name does follow the pop back to home, so the two trackers
        // differ at this point.
        QCOMPARE(r.router.observer().currentPageName(), u"kdsHome"_s);
    }

    void observer_logsReplacementsAndRemovals()
    {
        BareRouter r;
        r.authenticated = true;
        r.router.go(u"/"_s);
        // With nothing on the stack before it, the first page is logged as entered and not as a
        // replacement.
        QCOMPARE(r.log(), QStringList{u"[UI] 页面进入: splash"_s});
        r.router.push(u"/kds/about"_s);
        // The clock stood still between the two navigations, so both pages have been open for the
        // same 20ms.
        r.clock.advance(20);
        r.logs->clear();
        r.router.go(u"/kds/home"_s);
        // Going from a stack of two logs the top page as replaced by the new one and the page
        // beneath as removed. Each line is preceded by that page's dwell time.
        QCOMPARE(r.log(),
                 (QStringList{u"[PERFORMANCE] 页面停留: kdsAbout 20ms"_s, u"[UI] 页面替换: kdsAbout -> kdsHome"_s,
                              u"[PERFORMANCE] 页面停留: splash 20ms"_s, u"[UI] 页面移除: splash"_s}));
        QCOMPARE(merrow::CrashHandler::currentRoute(), u"kdsHome"_s);
        // Only the new home page is left; an entry kept for either old page would make this
        // larger.
        QCOMPARE(r.router.observer().trackedPageCount(), 1);

        // An unnamed page is logged by its kind and leaves the crash handler's route unknown.
        r.logs->clear();
        r.router.go(u"/nowhere"_s);
        // The second line, because the dwell time of the page being left comes first.
        QCOMPARE(r.log().at(1), u"[UI] 页面替换: kdsHome -> PageRoute"_s);
        QCOMPARE(merrow::CrashHandler::currentRoute(), u"unknown"_s);
    }

    void observer_logsDialogsOverThePage()
    {
        kdstest::ShellRig rig;
        rig.setAuthenticated(true);
        rig.router->go(u"/kds/home"_s);
        rig.logs->clear();
        DialogOptions options;
        options.title = u"t"_s;
        options.buttons = {{u"OK"_s, DialogButtonStyle::text}};
        auto task = rig.dialogs.open(options);
        QVERIFY(rig.answer(u"OK"_s));
        // Both lines name home as the current page: a dialog is reported against the page under it
        // and doesn't take its place.
        QCOMPARE(rig.routeLog(),
                 (QStringList{u"[UI] 弹窗打开: DialogRoute（当前页: kdsHome）"_s,
                              u"[UI] 弹窗关闭: DialogRoute（当前页: kdsHome）"_s}));
    }

    void observer_directCalls()
    {
        kdstest::ManualClock clock;
        auto logs = kdstest::LogCapture::install();
        AppRouteObserver observer(clock);
        QCOMPARE(observer.currentPageName(), u"-"_s);
        const ObservedRoute a{1, u"a"_s, u"PageRoute"_s, false};
        // With an empty name the log falls back to the kind, and the last field, set to true,
        // selects the dialog wording over the page wording.
        const ObservedRoute sheet{2, QString(), u"ModalBottomSheetRoute"_s, true};
        // The old route may be null: the line then reads "- -> a", and the new route is tracked
        // from here on.
        observer.didReplace(&a, nullptr);
        observer.didRemove(sheet);
        // A page that was never entered is not tracked as left.
        const ObservedRoute stranger{3, u"b"_s, u"PageRoute"_s, false};
        observer.didPop(stranger);
        // The whole capture is compared, so it also shows that neither the sheet nor the page that
        // was never entered gets a dwell line.
        QCOMPARE(logs->messages(),
                 (QStringList{u"[UI] 页面替换: - -> a"_s, u"[UI] 弹窗移除: ModalBottomSheetRoute"_s,
                              u"[UI] 页面退出: b"_s}));
        // Only "a" is counted: the sheet and the stranger leave no entry behind.
        QCOMPARE(observer.trackedPageCount(), 1);
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below; without it the meta-object code wouldn't link.
KDS_TEST_CLASS(RouterTest)
#include "router_test.moc"
