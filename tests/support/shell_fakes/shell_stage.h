#pragma once

#include "core/ui/shell_root.h"
#include "shell_fakes/shell_rig.h"

#include <QImage>
#include <QList>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSize>
#include <QVariantMap>
#include <functional>
#include <memory>

class QQuickItem;

namespace kds {
class AppDrawerController;
class KdsNormalBoardController;
enum class DisplayItemMode;
} // namespace kds

namespace kdstest {

// The application's root window (Main.qml) over a ShellRig, offscreen: the router's screens, the dialogs
// and, on request, the side drawer as a board would show it.
class ShellStage
{
public:
    ShellStage(ShellRig &rig, QSize size);
    ~ShellStage();

    ShellRig &rig() const { return m_rig; }
    // Empty when the window was made.
    QString error() const { return m_error; }
    QQuickWindow *window() const { return m_window; }
    // Opens the side drawer over the current screen, as a board does.
    kds::AppDrawerController *openDrawer();
    // Lays an item made from the QML text over the current screen with these initial properties; nothing
    // (and error() says why) when it cannot be made. The stage owns it until the next overlay.
    QQuickItem *overlay(const QByteArray &qml, const QVariantMap &properties);
    // Lets pending events and layouts run, then renders a frame.
    QImage grab();
    // Items of the window with this object name.
    QList<QObject *> find(const QString &objectName) const;
    // The "text" of the visible items with this object name.
    QStringList visibleTexts(const QString &objectName) const;
    // The first visible item of the window with this object name, or null.
    QQuickItem *shown(const QString &objectName) const;
    // A click in the middle of the item, as a finger's tap once the screens have settled (the window must be
    // shown), then a frame.
    void tap(QQuickItem *item);
    // Two taps 80 ms apart on the item (at this fraction of its width and height; its middle unless given), as a
    // bouncing wet finger makes them, the screens settled before the first. The first tap's work may end before
    // the second comes (a quick save, a cashier on the same network): ended() tells (polled, in real time) that
    // its outcome shows; the second tap then meets it. Then what a second action would send, store or show has
    // the time to. False when the outcome never showed.
    bool doubleTap(QQuickItem *item, const std::function<bool()> &ended, QPointF at = QPointF(0.5, 0.5));

private:
    ShellRig &m_rig;
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_main;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QObject> m_overlay;
    QString m_error;
};

// Counts what the screens show from its making on: the dialogs opened and the notices shown.
class ShownOutcomes
{
public:
    explicit ShownOutcomes(kds::DialogService &dialogs);
    int dialogs() const { return m_dialogs; }
    int notices() const { return m_notices; }

private:
    QObject m_context;
    int m_dialogs = 0;
    int m_notices = 0;
};

// Pixels (every third of each third row) that differ from the colour at the right edge's middle: a blank
// frame has none.
int drawnPixels(const QImage &image);

// One situation of the shell's screens, set up on a fresh rig and stage.
struct ShellScene
{
    QString name;
    std::function<void(ShellRig &, ShellStage &)> act;
};

// Every screen of the shell in its main states: splash (progress, error, consent), mode selection,
// home, drawer, about, placeholders.
const QList<ShellScene> &shellScenes();

// The data of a scene test: columns "scene" (its index) and "size", one row "<name>@<w>x<h>" per scene and size.
void addSceneRows(const QList<ShellScene> &scenes, const QList<QSize> &sizes);
// The login screen in each state of the link, in Chinese and English, and its dialogs.
const QList<ShellScene> &loginScenes();
// The normal kitchen board over the fake restaurant's orders: each view in both stages, the overdue
// levels, full pages, an empty board and the return dialog.
const QList<ShellScene> &boardScenes();
// The split board's debug view of a long press in debug mode: on an order tile, on a panel line.
const QList<ShellScene> &splitDebugScenes();
// The normal board of a kitchen display over the fake restaurant's open orders, in the view and stage
// given. stand / production: the two stages of the kitchen.
kds::KdsNormalBoardController *openBoard(ShellRig &rig, kds::DisplayItemMode view, int orders = 6, int stage = 0,
                                         bool stand = true, bool production = true);
// The screens in the states where their parts crowd each other most, in Chinese and English: dish cards with
// taste, remark and add-on lines, order cards with more rows than fit, the mode selection, the kiosk after a
// take, the queue board with three queues, the safe-mode page.
const QList<ShellScene> &fitScenes();
// The item trace over a morning's trace of three orders, in Chinese and English: the start, timelines by
// dish and by order, only anomalies, nothing found.
const QList<ShellScene> &itemTraceScenes();

// The sold-out list and the dish settings over the demo cashier's store (the data of the fake cashier that the
// README's demo starts), in Chinese and English.
const QList<ShellScene> &demoStoreScenes();

} // namespace kdstest
