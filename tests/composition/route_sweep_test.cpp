// Every route of the table over the production assembly of the screens, authenticated, in each mode its
// screen belongs to, at both screen sizes of the review: the page renders without a QML warning, every
// item model its controller exposes (and those of the top bar, drawer, guard ... it exposes) passes the
// model tester, and the controller matches its golden snapshot (expected/route_<name>_<mode>_<w>x<h>.json).
// At both sizes every visible item of the page lies inside the window, and so does every item of the
// manager screens' scenes (printers, templates, jobs, settings, scopes, history, sold-out, operations, item
// trace, dish settings). A placeholder route shows the placeholder page with its text. Every route and scene is
// then left as a switch of the device's mode leaves it, with no warning either.
#include "audio_fakes/voice_scenes.h"
#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "features/scope/kds_sku_item_set_controller.h"
#include "features/soldout/kds_sold_out_controller.h"
#include "golden/golden.h"
#include "guest_fakes/tv_scenes.h"
#include "history_fakes/history_scenes.h"
#include "ops_fakes/ops_scenes.h"
#include "printer_fakes/printer_scenes.h"
#include "printing_fakes/printing_scenes.h"
#include "records/kds_config.h"
#include "scope_fakes/scope_scenes.h"
#include "settings_fakes/settings_scenes.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QBluetoothLocalDevice>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The routes registered as placeholders; a screen registered for one of them must leave this list, so that
// it is swept like the others.
const QStringList kPlaceholderRoutes = {
    u"/login"_s,     u"/home"_s,     u"/orders"_s,   u"/orders/:orderId"_s, u"/queue"_s,
    u"/dashboard"_s, u"/printing"_s, u"/settings"_s, u"/inventory"_s,       u"/history"_s,
};

// The modes in which a registered screen is shown; a route not named here belongs to the kitchen mode.
// The home screen holds the pickup board and the menu board in their modes, the kitchen board otherwise.
QList<SysModelType> modesOf(const QString &pattern)
{
    static const QHash<QString, QList<SysModelType>> modes = {
        {u"/kds/home"_s, {SysModelType::kds, SysModelType::kqd, SysModelType::kdm}},
        {u"/kds/call-number"_s, {SysModelType::tv}},
        {u"/kds/call-settings"_s, {SysModelType::tv}},
        {u"/kds/take-number"_s, {SysModelType::tn}},
        {u"/kds/fast-foods"_s, {SysModelType::kqd}},
        {u"/kds/screen-menus"_s, {SysModelType::kdm}},
        {u"/kds/dish-monitor"_s, {SysModelType::ksm}},
        {u"/kds/settings"_s, {SysModelType::kds, SysModelType::tv}},
        {u"/kds/fast-setting"_s, {SysModelType::kqd, SysModelType::ksm}},
        {u"/kds/category-set"_s, {SysModelType::kds, SysModelType::ksm}},
    };
    return modes.value(pattern, {SysModelType::kds});
}

// Screens that today lay items outside the window (rows "<route>:<mode>@<w>x<h>", scenes "<list>/<scene>@<w>x<h>"),
// with the reason; another change mends them. A row listed here that fits fails as an unexpected pass.
const QHash<QString, const char *> kOutsideTheWindow = {};

// Screens over the base database: the sweep opens it before it goes there, as the start-up has by then.
const QStringList kWithDatabase = {u"/kds/item-trace"_s, u"/kds/print-job-list"_s};

// Path parameters of the sweep's locations.
QString locationOf(const QString &pattern)
{
    QString location = pattern;
    return location.replace(u":orderId"_s, u"42"_s);
}

// The objects a controller exposes through its properties, itself first, each once.
void collectExposed(QObject *object, QList<QObject *> &found, QSet<QObject *> &seen, int depth)
{
    if (!object || seen.contains(object) || depth > 4)
        return;
    seen.insert(object);
    found.append(object);
    if (qobject_cast<QAbstractItemModel *>(object))
        return;
    const QMetaObject *meta = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable() || !(property.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        collectExposed(property.read(object).value<QObject *>(), found, seen, depth + 1);
    }
}

// Runs the model tester (failures reported to Qt Test) over every item model the controller exposes; the
// testers live as long as their models. Returns how many it attached.
int testModelsOf(QObject *controller)
{
    QList<QObject *> exposed;
    QSet<QObject *> seen;
    collectExposed(controller, exposed, seen, 0);
    int attached = 0;
    for (QObject *object : std::as_const(exposed)) {
        if (auto *model = qobject_cast<QAbstractItemModel *>(object)) {
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
            ++attached;
        }
    }
    return attached;
}

bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

// Visible items with a size that reach outside the window, as "objectName or type: rect" lines. The content
// of a Flickable (and so of a ListView or GridView) scrolls, and that of a clipping item is cut to it: both
// are left out.
void collectOutside(QQuickItem *item, const QRectF &window, QStringList &outside)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    if (item->width() > 0 && item->height() > 0) {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Half a pixel for rounding of fractional layouts.
        if (!window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect)) {
            const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                              : item->objectName();
            outside.append(
                u"%1 (%2,%3 %4x%5)"_s.arg(name).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
        }
    }
    // What a clipping item holds cannot show beyond it.
    if (isFlickable(item) || item->clip())
        return;
    for (QQuickItem *child : item->childItems())
        collectOutside(child, window, outside);
}

// The part of the window where an item shows: the window cut by every clipping item above it.
QRectF shownArea(const QQuickItem *item, const QRectF &window)
{
    QRectF area = window;
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->clip())
            area &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
    }
    return area;
}

bool isShown(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    for (; item; item = item->parentItem()) {
        if (item->opacity() <= 0.0)
            return false;
    }
    return true;
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Nothing of the frame lies outside the window, unless kOutsideTheWindow names the row with its reason.
void checkInsideTheWindow(QQuickItem *root, const QSize &size, const QString &row)
{
    QStringList outside;
    collectOutside(root, QRectF(QPointF(0, 0), size), outside);
    if (const char *reason = kOutsideTheWindow.value(row))
        QEXPECT_FAIL("", reason, Continue);
    QVERIFY2(outside.isEmpty(), qPrintable(u"outside the window: "_s + outside.join(u", "_s)));
}

QString placeOf(const QQuickItem *item)
{
    const QRectF r = sceneRect(item);
    return u"%1 (%2,%3 %4x%5)"_s.arg(item->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<QQuickItem *> shownItems(kdstest::ShellStage &stage, const QString &name)
{
    QList<QQuickItem *> items;
    for (QObject *object : stage.find(name)) {
        if (auto *item = qobject_cast<QQuickItem *>(object); item && isShown(item))
            items.append(item);
    }
    return items;
}

// What a crowded screen must still show: nothing outside the window; its controls, titles, queue cards
// and headings whole where they show (not cut by the window or by a scrolling area) and title bars'
// titles centred; each dish card's foot inside its card; every mode title in full; as many of an order
// card's rows as fit, and the rows that do not announced by its sign.
void checkFit(kdstest::ShellStage &stage, const QImage &)
{
    const QRectF window(QPointF(0, 0), QSizeF(stage.window()->size()));
    QStringList faults;
    collectOutside(stage.window()->contentItem(), window, faults);
    for (const QString &name :
         {u"takeButton"_s, u"kioskTitle"_s, u"pickupTitle"_s, u"tvQueueCard"_s, u"tvQueueHeading"_s,
          u"tvTicketDetails"_s, u"retryButton"_s, u"clearDataButton"_s, u"copyDetailsButton"_s, u"modeTitle"_s}) {
        for (QQuickItem *item : shownItems(stage, name)) {
            if (!shownArea(item, window).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(item)))
                faults.append(u"cut: "_s + placeOf(item));
            if (item->property("truncated").toBool())
                faults.append(u"elided: "_s + item->property("text").toString());
        }
    }
    // Title bars centre their titles.
    for (const QString &name : {u"kioskTitle"_s, u"pickupTitle"_s}) {
        for (QQuickItem *title : shownItems(stage, name)) {
            const QRectF bar = sceneRect(title->parentItem());
            if (qAbs(sceneRect(title).center().x() - bar.center().x()) > 1)
                faults.append(u"off centre: "_s + placeOf(title));
        }
    }
    for (QQuickItem *foot : shownItems(stage, u"dishFooter"_s)) {
        QQuickItem *card = foot->parentItem();
        while (card && card->objectName() != u"dishCard"_s)
            card = card->parentItem();
        if (!card || !sceneRect(card).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(foot)))
            faults.append(u"out of its card: "_s + placeOf(foot));
    }
    for (QQuickItem *lines : shownItems(stage, u"cardLines"_s)) {
        const int hidden = lines->property("hiddenBelow").toInt();
        const int count = lines->property("count").toInt();
        auto *content = lines->property("contentItem").value<QQuickItem *>();
        const qreal top = lines->property("contentY").toReal();
        const qreal bottom = top + lines->height();
        QList<QQuickItem *> rows;
        // A view sets its rows at z 1; the other items in its content are its own.
        for (QQuickItem *row : content ? content->childItems() : QList<QQuickItem *>())
            if (row->isVisible() && row->height() > 0 && row->z() >= 1)
                rows.append(row);
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        // The rows below the last whole one, counted from the rows as placed (the list is at its top).
        const auto ending = [bottom](QQuickItem *row) { return row->y() + row->height() <= bottom + 1; };
        const int below = top > 0 ? hidden : count - int(std::count_if(rows.begin(), rows.end(), ending));
        QQuickItem *sign = nullptr;
        for (QQuickItem *sibling : lines->parentItem()->childItems())
            if (sibling->objectName() == u"moreRowsSign"_s)
                sign = sibling;
        if (!sign || isShown(sign) != (below > 0) || hidden != below)
            faults.append(u"%1 of %2 rows below, %3 counted, the sign %4"_s.arg(below).arg(count).arg(hidden).arg(
                sign && isShown(sign) ? u"shown"_s : u"not shown"_s));
        // As many rows as there is room for: the first row left out would not fit in the space below the
        // last one shown.
        qreal lastShownBottom = top;
        for (QQuickItem *row : rows) {
            if (row->y() + row->height() <= top)
                continue;
            if (row->y() + row->height() <= bottom + 1) {
                lastShownBottom = row->y() + row->height();
                continue;
            }
            if (row->opacity() <= 0.0
                && row->height() + lines->property("spacing").toReal() <= bottom - lastShownBottom)
                faults.append(u"a row of %1 px left out above %2 px of free room"_s.arg(row->height())
                                  .arg(bottom - lastShownBottom));
            break;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

// The history: as the crowded screens, and every card of two or more served lines shows two of them whole even
// with three rows of cards on a small screen (its call and complete take no row of their own).
void checkHistory(kdstest::ShellStage &stage, const QImage &frame)
{
    checkFit(stage, frame);
    QStringList faults;
    for (QQuickItem *lines : shownItems(stage, u"cardLines"_s)) {
        const int count = lines->property("count").toInt();
        const int whole = count - lines->property("hiddenBelow").toInt();
        if (count >= 2 && whole < 2)
            faults.append(u"%1 of %2 rows shown in %3 px"_s.arg(whole).arg(count).arg(lines->height()));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

// The settings screens: nothing outside the window, the group list's titles whole, each description drawn
// once and inside its row, and no form row taller than its label, description and control need.
void checkSettingsFit(kdstest::ShellStage &stage, const QImage &)
{
    const QRectF window(QPointF(0, 0), QSizeF(stage.window()->size()));
    QStringList faults;
    collectOutside(stage.window()->contentItem(), window, faults);
    for (QQuickItem *title : shownItems(stage, u"settingsGroupTitle"_s)) {
        if (title->property("truncated").toBool())
            faults.append(u"elided: "_s + title->property("text").toString());
    }
    QHash<QQuickItem *, QStringList> described;
    for (QQuickItem *description : shownItems(stage, u"formDescription"_s)) {
        QQuickItem *row = description->parentItem();
        while (row && !row->objectName().startsWith(u"form_"_s))
            row = row->parentItem();
        if (!row)
            continue;
        const QString text = description->property("text").toString();
        if (described[row].contains(text))
            faults.append(u"described twice: "_s + text);
        described[row].append(text);
        if (!sceneRect(row).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(description)))
            faults.append(u"spills out of its row: "_s + text);
    }
    // Rows of a form drawn by its kind: a label with a short description beside a control (a page's own row, the
    // voice panel, is as tall as it needs).
    const std::function<void(QQuickItem *)> measure = [&](QQuickItem *item) {
        if (!isShown(item))
            return;
        if (item->objectName().startsWith(u"form_"_s) && item->property("drawn").toString() != u"custom"_s
            && item->height() > 120)
            faults.append(u"a row of %1 px: %2"_s.arg(item->height()).arg(item->objectName()));
        for (QQuickItem *child : item->childItems())
            measure(child);
    };
    measure(stage.window()->contentItem());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

// The scenes of the screens beyond their routes' first state (the screenshot tool renders the same), at the
// sizes of their review, each with what its frame must show.
struct SceneList
{
    const char *name;
    const QList<kdstest::ShellScene> &(*scenes)();
    QList<QSize> sizes;
    std::function<void(kdstest::ShellStage &, const QImage &)> check;
    // A manager screen: nothing of it outside the window.
    bool inside = false;
};

void checkDrawn(kdstest::ShellStage &, const QImage &frame)
{
    QVERIFY(kdstest::drawnPixels(frame) > 500);
}

// The login screen: its card, and on a kitchen screen an open keypad that covers none of the page's buttons (a
// tap meant for one would only close the keypad). A narrow upright window has no room beside its one column.
void checkLogin(kdstest::ShellStage &stage, const QImage &)
{
    QCOMPARE(stage.visibleTexts(u"loginCard"_s).size(), 1); // a visible item, whatever its text
    if (stage.window()->width() < 1280)
        return;
    QStringList faults;
    for (QObject *keypad : stage.find(u"keypad"_s)) {
        if (!keypad->property("opened").toBool())
            continue;
        auto *content = keypad->property("contentItem").value<QQuickItem *>();
        QQuickItem *pad = content ? content->parentItem() : nullptr;
        QVERIFY(pad);
        for (const QString &name : {u"connectButton"_s, u"lanDetectButton"_s, u"loginButton"_s, u"scanLanButton"_s}) {
            for (QQuickItem *button : shownItems(stage, name))
                if (sceneRect(button).intersects(sceneRect(pad)))
                    faults.append(u"covered by the keypad: "_s + placeOf(button));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

// The ticket screens: the add cell's plus and text in the middle of the cell, and the editor's selected line
// framed around its text, never over it.
void checkTemplates(kdstest::ShellStage &stage, const QImage &frame)
{
    checkDrawn(stage, frame);
    QStringList faults;
    for (QQuickItem *content : shownItems(stage, u"templateAddContent"_s)) {
        QQuickItem *cell = content->parentItem() ? content->parentItem()->parentItem() : nullptr;
        QVERIFY(cell);
        if (qAbs(sceneRect(content).center().y() - sceneRect(cell).center().y()) > 2)
            faults.append(u"off the middle of its cell: "_s + placeOf(content));
    }
    for (QQuickItem *highlight : shownItems(stage, u"previewHighlight"_s)) {
        const qreal border = highlight->property("border").value<QObject *>()->property("width").toReal();
        const QRectF inside = sceneRect(highlight).adjusted(border, border, -border, -border);
        QQuickItem *content = nullptr;
        for (QQuickItem *sibling : highlight->parentItem()->childItems())
            if (sibling->objectName() == u"previewLineContent"_s)
                content = sibling;
        QVERIFY(content);
        const std::function<void(QQuickItem *)> within = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (item->width() > 0 && item->height() > 0 && !inside.contains(sceneRect(item)))
                faults.append(u"under the selection's frame: "_s + item->property("text").toString());
            for (QQuickItem *child : item->childItems())
                within(child);
        };
        for (QQuickItem *child : content->childItems())
            within(child);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

// The printer pages: the chips of one choice (paper, link) line up, whatever their labels' script or weight.
void checkPrinters(kdstest::ShellStage &stage, const QImage &frame)
{
    checkDrawn(stage, frame);
    QHash<QString, QList<QQuickItem *>> rows;
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (!isShown(item))
            return;
        for (const QString &prefix : {u"link_"_s, u"paper"_s})
            if (item->objectName().startsWith(prefix))
                rows[prefix].append(item);
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(stage.window()->contentItem());
    QStringList faults;
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        for (QQuickItem *chip : row.value()) {
            const QRectF first = sceneRect(row.value().constFirst());
            if (qAbs(sceneRect(chip).top() - first.top()) > 0.5 || qAbs(chip->height() - first.height()) > 0.5)
                faults.append(u"out of line: "_s + placeOf(chip));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

// The demo cashier's store on the screens that list its dishes: named tiles and rows, every one.
void checkNamedDishes(kdstest::ShellStage &stage, const QImage &frame)
{
    checkDrawn(stage, frame);
    RoutePage *page = stage.rig().router->current();
    QObject *controller = page ? page->controller() : nullptr;
    QStringList names;
    if (auto *soldOut = qobject_cast<KdsSoldOutController *>(controller)) {
        for (const QVariant &tile : soldOut->tiles())
            names.append(tile.toMap().value(u"name"_s).toString());
        // The working list's controls stay inside its panel in every language.
        QQuickItem *panel = shownItems(stage, u"workingPanel"_s).value(0);
        QVERIFY(panel);
        QStringList outside;
        for (const QString &name : {u"enterButton"_s, u"refreshButton"_s, u"recoverBox"_s, u"clearButton"_s,
                                    u"saveButton"_s, u"quantityField"_s, u"deleteEntry"_s}) {
            for (QQuickItem *item : shownItems(stage, name))
                if (!sceneRect(panel).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(item)))
                    outside.append(placeOf(item));
        }
        QVERIFY2(outside.isEmpty(), qPrintable(u"out of the working list: "_s + outside.join(u", "_s)));
    } else if (auto *dishes = qobject_cast<KdsSkuItemSetController *>(controller)) {
        for (const DishScopeRow &row : dishes->tabRows())
            names.append(row.itemName);
    }
    QVERIFY2(names.size() >= 10, qPrintable(names.join(u", "_s)));
    QVERIFY2(!names.contains(QString()), qPrintable(names.join(u", "_s)));
}

// The screen left as a switch of the device's mode leaves it: the mode changes (the engine empties the boards and
// the customer displays), the display state is emptied and the login screen opens. A screen that warns as its
// data goes (a binding loop as its list empties) fails the row as one that warns on the way in does.
void leaveForAnotherMode(kdstest::ShellRig &rig, kdstest::ShellStage &stage)
{
    const SysModelType other =
        rig.config->state().sysModelType == SysModelType::tn ? SysModelType::kds : SysModelType::tn;
    rig.setMode(other, toCode(other));
    rig.settle();
    stage.grab();
    rig.state.resetData();
    rig.router->go(routes::kdsLogin);
    rig.settle();
    stage.grab();
    QCOMPARE(rig.router->currentLocation(), routes::kdsLogin);
    QVERIFY2(rig.uncaught.isEmpty(), qPrintable(rig.uncaught.join(u'\n')));
}

const QList<SceneList> &sceneLists()
{
    static const QList<SceneList> lists = {
        {"shell", &kdstest::shellScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkDrawn},
        {"login", &kdstest::loginScenes, {QSize(1280, 720), QSize(1920, 1080), QSize(480, 800)}, &checkLogin},
        {"tv", &kdstest::tvScenes, {QSize(1920, 1080), QSize(1280, 720), QSize(1080, 1920)}, &checkDrawn},
        {"itemTrace", &kdstest::itemTraceScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkDrawn, true},
        {"printing",
         &kdstest::printingScenes,
         {QSize(1280, 720), QSize(1920, 1080), QSize(900, 700), QSize(480, 800)},
         &checkTemplates,
         true},
        {"printers", &kdstest::printerScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkPrinters, true},
        {"demo", &kdstest::demoStoreScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkNamedDishes, true},
        {"voice",
         &kdstest::voiceScenes,
         {QSize(1280, 720), QSize(1920, 1080)},
         [](kdstest::ShellStage &stage, const QImage &) {
             QCOMPARE(stage.visibleTexts(u"voiceEnabledSwitch"_s).size(), 1);
         }},
        {"fit", &kdstest::fitScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkFit},
        // The history's table and order cards show whole rows and count the rest, as the board's do.
        {"history", &kdstest::historyScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkHistory, true},
        {"settings", &kdstest::settingsScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkSettingsFit, true},
        {"scope", &kdstest::scopeScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkSettingsFit, true},
        {"ops", &kdstest::opsScenes, {QSize(1280, 720), QSize(1920, 1080)}, &checkDrawn, true},
    };
    return lists;
}

} // namespace

class RouteSweepTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // The printer pages look for Bluetooth printers; on a machine without an adapter (as here) Qt Bluetooth
        // says so itself, once per process for its check of the system's stack. Those are the platform's lines,
        // not the screens': the check is made here, before warnings fail a row.
        QLoggingCategory::setFilterRules(u"qt.bluetooth*=false"_s);
        const QBluetoothLocalDevice adapter;
        Q_UNUSED(adapter);
    }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    // Every route of the table has its screen or is a known placeholder, and every known placeholder is a
    // route of the table.
    void placeholderList_matchesTheTable()
    {
        kdstest::ShellRig rig;
        QStringList patterns;
        for (const RouteDef &route : rig.router->table().routes()) {
            const QString &pattern = route.pattern;
            patterns.append(pattern);
            if (rig.router->hasScreen(pattern))
                QVERIFY2(!kPlaceholderRoutes.contains(pattern),
                         qPrintable(pattern + u" has its screen now: take it off the placeholder list"_s));
            else
                QVERIFY2(kPlaceholderRoutes.contains(pattern),
                         qPrintable(pattern + u" has no screen: register it or list it as a placeholder"_s));
        }
        for (const QString &pattern : kPlaceholderRoutes)
            QVERIFY2(patterns.contains(pattern), qPrintable(pattern));
    }

    void routes_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("size");
        // The table is the registrations': the production assembly's.
        kdstest::ShellRig rig;
        for (const RouteDef &route : rig.router->table().routes()) {
            const QString &pattern = route.pattern;
            const QList<SysModelType> modes =
                kPlaceholderRoutes.contains(pattern) ? QList<SysModelType>{SysModelType::kds} : modesOf(pattern);
            for (const SysModelType mode : modes) {
                for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
                    const QString row =
                        u"%1:%2@%3x%4"_s.arg(route.name, toCode(mode).toLower()).arg(size.width()).arg(size.height());
                    QTest::newRow(qPrintable(row)) << pattern << int(mode) << size;
                }
            }
        }
    }
    void routes()
    {
        QFETCH(QString, pattern);
        QFETCH(int, mode);
        QFETCH(QSize, size);
        const auto sysMode = SysModelType(mode);
        kdstest::ShellRig rig;
        rig.setMode(sysMode, toCode(sysMode));
        rig.setAuthenticated(true);
        rig.setConnected(true);
        if (kWithDatabase.contains(pattern))
            rig.openDatabase();
        kdstest::ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const QString location = locationOf(pattern);
        rig.router->go(location);
        rig.settle();
        QCOMPARE(stage.grab().size(), size);
        QVERIFY2(rig.uncaught.isEmpty(), qPrintable(rig.uncaught.join(u'\n')));

        RoutePage *page = rig.router->current();
        QVERIFY(page);
        QCOMPARE(page->location(), location);
        QVERIFY2(page->buildError().isEmpty(), qPrintable(page->buildError()));
        const RouteDef *route = rig.router->table().byPattern(pattern);
        QVERIFY(route);
        if (!rig.router->hasScreen(pattern)) {
            QCOMPARE(page->source(), Router::placeholderSource());
            QCOMPARE(stage.visibleTexts(u"placeholderText"_s), QStringList{page->title()});
            QVERIFY(!page->title().isEmpty());
            QVERIFY(!page->controller());
            return;
        }
        QVERIFY(page->source() != Router::placeholderSource());
        QObject *controller = page->controller();
        QVERIFY(controller);
        testModelsOf(controller);
        // Lets the testers see the models change as the page settles once more.
        rig.settle();
        stage.grab();
        KDS_VERIFY_GOLDEN(
            u"route_%1_%2_%3x%4"_s.arg(route->name, toCode(sysMode).toLower()).arg(size.width()).arg(size.height()),
            kdstest::snapshot(controller));

        QQuickItem *item = rig.router->currentItem();
        QVERIFY(item);
        checkInsideTheWindow(
            item, size,
            u"%1:%2@%3x%4"_s.arg(route->name, toCode(sysMode).toLower()).arg(size.width()).arg(size.height()));
        leaveForAnotherMode(rig, stage);
    }

    // Each scene renders without a warning or an uncaught error, and shows what its list expects.
    void scenes_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("scene");
        QTest::addColumn<QSize>("size");
        for (int l = 0; l < sceneLists().size(); ++l) {
            const SceneList &list = sceneLists().at(l);
            const QList<kdstest::ShellScene> &scenes = list.scenes();
            for (int i = 0; i < scenes.size(); ++i) {
                for (const QSize size : list.sizes) {
                    const QString row = u"%1/%2@%3x%4"_s.arg(QLatin1String(list.name), scenes.at(i).name)
                                            .arg(size.width())
                                            .arg(size.height());
                    QTest::newRow(qPrintable(row)) << l << i << size;
                }
            }
        }
    }
    void scenes()
    {
        QFETCH(int, list);
        QFETCH(int, scene);
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const SceneList &scenes = sceneLists().at(list);
        scenes.scenes().at(scene).act(rig, stage);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const QImage frame = stage.grab();
        QCOMPARE(frame.size(), size);
        QVERIFY2(rig.uncaught.isEmpty(), qPrintable(rig.uncaught.join(u'\n')));
        scenes.check(stage, frame);
        if (scenes.inside)
            checkInsideTheWindow(stage.window()->contentItem(), size,
                                 u"%1/%2@%3x%4"_s.arg(QLatin1String(scenes.name), scenes.scenes().at(scene).name)
                                     .arg(size.width())
                                     .arg(size.height()));
        leaveForAnotherMode(rig, stage);
        rig.drain();
    }
};

KDS_TEST_CLASS(RouteSweepTest)
#include "route_sweep_test.moc"
