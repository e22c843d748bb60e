/*
 * Loads the application's root QML over a test rig and drives it as a person would: a scene puts
 * the rig in some state, then the stage finds, taps and renders the items that result. When the
 * root turns out not to be a window, m_window stays null and lookups, overlays and frames come
 * back empty. Overlays, the drawer's host included, share one slot, so a new one replaces the
 * last. Scenes act mainly on the rig's router, clock and state; addSceneRows turns them into table
 * rows, and drawnPixels tells a drawn frame from a blank one.
 */
#include "shell_fakes/shell_stage.h"

#include "app_entry.h"
#include "core/router/route_paths.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/shell/kds_select_model_controller.h"
#include "features/shell/kds_splash_controller.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QTest>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// The empty transitions stand in for the drawer's own, so a frame taken right after opening does
// not catch it half way. The anchors take hold once overlay() gives the host its parent item.
const QByteArray kDrawerHost = "import QtQuick\n"
                               "import Kds\n"
                               "Item {\n"
                               "    id: host\n"
                               "    required property AppDrawerController controller\n"
                               "    anchors.fill: parent\n"
                               "    AppDrawer {\n"
                               "        controller: host.controller\n"
                               "        enter: Transition {}\n"
                               "        exit: Transition {}\n"
                               "    }\n"
                               "}\n";

kds::SalesDetail unservedLine()
{
    kds::SalesDetail d;
    d.salesQty = 2;
    d.outNum = 1;
    return d;
}

// The router has to start first, as its current screen is what gets asked for the splash
// controller. With another screen current, nothing more is started.
void startSplash(ShellRig &rig)
{
    rig.router->start();
    if (auto *splash = qobject_cast<kds::KdsSplashController *>(rig.router->current()->controller()))
        splash->start();
}

} // namespace

ShellStage::ShellStage(ShellRig &rig, QSize size)
    : m_rig(rig)
{
    rig.assembly.prepare(m_engine);
    QQmlComponent component(&m_engine, QUrl(u"qrc:/qt/qml/Kds/Main.qml"_s));
    // The root gets a pointer into the rig's assembly and m_rig is a reference, so the rig must
    // outlive the stage.
    m_main.reset(component.createWithInitialProperties({{u"shell"_s, QVariant::fromValue(&rig.assembly.root())}}));
    m_window = qobject_cast<QQuickWindow *>(m_main.get());
    // The cast gives null for a null object too, so one check covers both a component that made
    // nothing and a root of another type.
    if (!m_window) {
        m_error = component.errorString();
        return;
    }
    m_window->resize(size);
    // Made hidden; the window manager shows it in the program.
    m_window->show();
}

ShellStage::~ShellStage()
{
    // The overlay's item lies in the window's content item, so it goes first. Both go while the
    // engine that made them still lives: members are destroyed after this body.
    m_overlay.reset();
    m_main.reset();
}

// The controller has no parent until the host exists, so a failed overlay must delete it here.
// Afterwards it is the host's child and dies with it: the returned pointer is good only until the
// next overlay() or openDrawer().
kds::AppDrawerController *ShellStage::openDrawer()
{
    if (!m_window)
        return nullptr;
    auto *controller = m_rig.createDrawer(nullptr);
    QQuickItem *host = overlay(kDrawerHost, {{u"controller"_s, QVariant::fromValue(controller)}});
    if (!host) {
        delete controller;
        return nullptr;
    }
    controller->setParent(host);
    // Opened only now that the drawer item exists and is bound to the controller.
    controller->openDrawer();
    return controller;
}

QQuickItem *ShellStage::overlay(const QByteArray &qml, const QVariantMap &properties)
{
    if (!m_window)
        return nullptr;
    // The old overlay goes before the new one is tried, so after a failure there is none at all.
    m_overlay.reset();
    QQmlComponent component(&m_engine);
    // Nothing is loaded from this URL: it names the text in error messages and is the base for
    // relative addresses in it.
    component.setData(qml, QUrl(u"qrc:/shell_stage/Overlay.qml"_s));
    // Qt 6.4 crashes when a component that failed to load is asked to create.
    if (!component.isReady()) {
        m_error = component.errorString();
        return nullptr;
    }
    m_overlay.reset(component.createWithInitialProperties(properties));
    auto *item = qobject_cast<QQuickItem *>(m_overlay.get());
    if (!item) {
        m_error = component.errorString();
        m_overlay.reset();
        return nullptr;
    }
    // Puts the item in the scene, without which it would not be drawn. A parent item does not own
    // its children, so m_overlay remains the owner.
    item->setParentItem(m_window->contentItem());
    return item;
}

QImage ShellStage::grab()
{
    if (!m_window)
        return QImage();
    // processEvents() leaves deleteLater() objects alone when no event loop runs around it, so
    // they are deleted explicitly; otherwise items on their way out could still be in the frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return m_window->grabWindow();
}

namespace {
// Objects and items both: popups and loaded pages hang in the item tree, not always in the object tree.
void collect(QObject *object, const QString &name, QList<QObject *> &found, QSet<QObject *> &seen)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (object->objectName() == name)
        found.append(object);
    for (QObject *child : object->children())
        collect(child, name, found, seen);
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems())
            collect(child, name, found, seen);
    }
}
} // namespace

QList<QObject *> ShellStage::find(const QString &objectName) const
{
    QList<QObject *> found;
    if (!m_window)
        return found;
    // Shared by both walks below: an item is often reachable through its QObject parent and its
    // parent item alike, and must be listed once.
    QSet<QObject *> seen;
    QQuickItem *root = m_window->contentItem();
    while (root && root->parentItem())
        root = root->parentItem();
    collect(root, objectName, found, seen);
    collect(m_window, objectName, found, seen);
    return found;
}

// isVisible() is the effective state: an item under a hidden parent does not count, while one that
// is covered or fully transparent does.
QQuickItem *ShellStage::shown(const QString &objectName) const
{
    for (QObject *found : find(objectName))
        if (auto *item = qobject_cast<QQuickItem *>(found); item && item->isVisible())
            return item;
    return nullptr;
}

void ShellStage::tap(QQuickItem *item)
{
    QVERIFY(item && item->isVisible());
    m_rig.waitForTaps();
    // The click goes to scene coordinates: a 100×40 item whose corner is at (200, 300) is hit at
    // (250, 320).
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    grab();
}

bool ShellStage::doubleTap(QQuickItem *item, const std::function<bool()> &ended, QPointF at)
{
    if (!item || !item->isVisible())
        return false;
    m_rig.waitForTaps();
    // Worked out once, before the first tap. That tap may remove the item, so the second goes to
    // the same spot, whatever lies there by then, and the item is not touched again.
    const QPoint centre = item->mapToScene(QPointF(item->width() * at.x(), item->height() * at.y())).toPoint();
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    const bool shown = QTest::qWaitFor(
        [&] {
            m_rig.settle();
            return ended();
        },
        5000);
    // The gap between the taps passes on the rig's clock, whatever real time the polling took. The
    // second tap is sent even when the outcome never showed.
    m_rig.clock.advance(80);
    m_rig.settle();
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    QTest::qWait(150);
    m_rig.settle();
    grab();
    m_rig.settle();
    return shown;
}

ShownOutcomes::ShownOutcomes(kds::DialogService &dialogs)
{
    QObject::connect(&dialogs, &kds::DialogService::dialogOpened, &m_context, [this] { ++m_dialogs; });
    // The signal also comes when a notice goes away, so only a change that leaves one showing
    // counts.
    QObject::connect(&dialogs, &kds::DialogService::noticeChanged, &m_context, [this, &dialogs] {
        if (dialogs.isNoticeShown())
            ++m_notices;
    });
}

void addSceneRows(const QList<ShellScene> &scenes, const QList<QSize> &sizes)
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<QSize>("size");
    // A row holds the scene's index, so the test must look it up in the same list. Two scenes in
    // three sizes make six rows, named like "about@1280x800".
    for (int i = 0; i < scenes.size(); ++i) {
        for (const QSize size : sizes)
            QTest::newRow(
                qPrintable(QStringLiteral("%1@%2x%3").arg(scenes.at(i).name).arg(size.width()).arg(size.height())))
                << i << size;
    }
}

const QList<ShellScene> &shellScenes()
{
    static const QList<ShellScene> scenes = {
        {u"splash_progress"_s,
         [](ShellRig &rig, ShellStage &) {
             startSplash(rig);
             rig.clock.advance(200);
         }},
        {u"splash_error"_s,
         [](ShellRig &rig, ShellStage &) {
             startSplash(rig);
             rig.init->setState({kds::KdsInitStatus::error, u"初始化失败: 本地存储无法打开"_s, 0});
         }},
        {u"splash_privacy_policy"_s,
         [](ShellRig &rig, ShellStage &) {
             startSplash(rig);
             rig.clock.advance(400);
         }},
        {u"splash_privacy_reminder"_s,
         [](ShellRig &rig, ShellStage &) {
             startSplash(rig);
             rig.clock.advance(400);
             rig.answer(u"不同意"_s);
         }},
        {u"splash_privacy_exit_notice"_s,
         [](ShellRig &rig, ShellStage &) {
             startSplash(rig);
             rig.clock.advance(400);
             // Each refusal leads one dialog further: the first from the policy to the reminder,
             // the second, under another label, to the exit notice.
             rig.answer(u"不同意"_s);
             rig.answer(u"仍不同意"_s);
         }},
        {u"select_model"_s, [](ShellRig &rig, ShellStage &) { rig.router->go(u"/kds/select-model"_s); }},
        {u"select_model_confirm"_s,
         [](ShellRig &rig, ShellStage &) {
             rig.router->go(kds::routes::kdsSelectModel);
             qobject_cast<kds::KdsSelectModelController *>(rig.router->current()->controller())->choose(3);
         }},
        {u"home_kitchen"_s,
         [](ShellRig &rig, ShellStage &) {
             rig.setAuthenticated(true);
             rig.setLines(QList<kds::SalesDetail>(12, unservedLine()));
             rig.router->go(u"/kds/home"_s);
         }},
        {u"home_pickup_board"_s,
         [](ShellRig &rig, ShellStage &) {
             rig.setMode(kds::SysModelType::kqd, u"KQD"_s);
             rig.setAuthenticated(true);
             rig.router->go(u"/kds/home"_s);
         }},
        {u"drawer_kitchen"_s,
         [](ShellRig &rig, ShellStage &stage) {
             rig.setMode(kds::SysModelType::kds, u"KDS"_s);
             rig.setAuthenticated(true);
             rig.setStaff(u"1001"_s, u"alice"_s);
             rig.setServerUrl(u"192.168.1.10:10002"_s);
             rig.router->go(u"/kds/normal"_s);
             stage.openDrawer();
         }},
        {u"drawer_logout_confirm"_s,
         [](ShellRig &rig, ShellStage &stage) {
             rig.setMode(kds::SysModelType::tv, u"TV"_s);
             rig.setAuthenticated(true);
             rig.router->go(u"/kds/call-number"_s);
             // Uses the drawer's controller at once, so this scene needs a stage whose window was
             // made.
             stage.openDrawer()->logout();
         }},
        {u"about"_s,
         [](ShellRig &rig, ShellStage &) {
             rig.setAuthenticated(true);
             rig.router->go(u"/kds/home"_s);
             rig.router->push(u"/kds/about"_s);
         }},
        {u"about_black"_s,
         [](ShellRig &rig, ShellStage &) {
             kds::KdsConfig config = rig.config->state();
             config.bgBlack = true;
             rig.config->setState(config);
             rig.setAuthenticated(true);
             rig.router->go(u"/kds/about"_s);
         }},
        {u"placeholder_not_found"_s,
         [](ShellRig &rig, ShellStage &) {
             rig.setAuthenticated(true);
             rig.router->go(u"/kds/home"_s);
             rig.router->push(u"/kds/unknown-page"_s);
         }},
    };
    return scenes;
}

int drawnPixels(const QImage &image)
{
    // Needs an image that is not empty. A 300×150 one is sampled at 100×50 points, so the result
    // is at most 5000.
    const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != background)
                ++differing;
        }
    }
    return differing;
}

QStringList ShellStage::visibleTexts(const QString &objectName) const
{
    QStringList texts;
    for (QObject *item : find(objectName)) {
        // Objects that are not items have no visibility and are kept; one without a "text"
        // property adds an empty string.
        if (auto *quick = qobject_cast<QQuickItem *>(item); quick && !quick->isVisible())
            continue;
        texts.append(item->property("text").toString());
    }
    return texts;
}

} // namespace kdstest
