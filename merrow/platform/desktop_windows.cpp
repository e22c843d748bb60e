/*
 * Picks the window service for the running platform and uses it to bring another program's window
 * to the front. ProcessActivation::fromArgument() turns a loosely typed argument into names and a
 * folder, and activateProcessWindow() compares these with the image path behind each top-level
 * window until a visible one matches. Separately, showFullScreen() and showNormal() switch a
 * QWindow of this application and share one dynamic property on it, which carries the earlier
 * geometry from the first to the second.
 */
#include "desktop_windows.h"

#if defined(KDS_HAVE_XCB)
#include "desktop_windows_x11.h"
#endif

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>
#include <QWindow>

namespace merrow {

#if defined(Q_OS_WIN)
std::unique_ptr<DesktopWindows> createWin32DesktopWindows(); // desktop_windows_win.cpp
#endif

namespace {

// A desktop without windows: what a system without a windowing service offers.
class NoDesktopWindows final : public DesktopWindows
{
public:
    QList<Handle> topLevelWindows() override { return {}; }
    // 0 stands for "no known process"; activateProcessWindow() skips such windows.
    qint64 processIdOf(Handle) override { return 0; }
    std::optional<QString> imagePathOf(qint64) override { return std::nullopt; }
    bool isVisible(Handle) override { return false; }
    bool isMinimized(Handle) override { return false; }
    void restore(Handle) override { }
    void show(Handle) override { }
    bool setForeground(Handle) override { return false; }
    void flash(Handle) override { }
    qint64 currentProcessId() override { return QCoreApplication::applicationPid(); }
};

// Accepts a map or a hash. Another type gives an empty map, which fromArgument() then reports as
// no request.
QVariantMap activationArgumentMap(const QVariant &argument)
{
    if (argument.typeId() == QMetaType::QVariantMap)
        return argument.toMap();
    if (argument.typeId() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = argument.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return {};
}

// The part of a path after its last "\" or "/".
QString programFileName(const QString &path)
{
    // A missing separator counts as -1, so the later of the two wins. In "C:\Apps\pos.exe" the cut
    // is 7 and "pos.exe" remains; a bare "pos.exe" gives -1 and is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return cut < 0 ? path : path.mid(cut + 1);
}

} // namespace

std::unique_ptr<DesktopWindows> createSystemDesktopWindows()
{
#if defined(Q_OS_WIN)
    return createWin32DesktopWindows();
#elif defined(KDS_HAVE_XCB)
    auto x11 = std::make_unique<X11DesktopWindows>();
    // Without a connection to the X server control falls through to the windowless desktop, so
    // callers still get a usable object.
    if (x11->isConnected())
        return x11;
#endif
    return std::make_unique<NoDesktopWindows>();
}

bool platformComposesTranslucentWindows()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows") || platform == QLatin1String("cocoa")
        || platform.startsWith(QLatin1String("wayland")))
        return true;
#if defined(KDS_HAVE_XCB)
    // Under X11 translucency depends on a compositing manager, which can start or stop at run
    // time, so the answer is asked for anew on each call.
    if (platform == QLatin1String("xcb")) {
        const X11DesktopWindows x11;
        return x11.hasCompositingManager();
    }
#endif
    return false;
}

namespace {
// The window's geometry from before it went full screen, for its way back.
constexpr char kGeometryBeforeFullScreen[] = "merrowNormalGeometry";
} // namespace

void showFullScreen(QWindow &window)
{
    // Recorded only on the way in: a second call while already full screen would otherwise
    // overwrite the normal geometry with the full-screen one.
    if (!(window.windowStates() & Qt::WindowFullScreen))
        window.setProperty(kGeometryBeforeFullScreen, window.geometry());
    window.showFullScreen();
    // The state change alone may leave the window at another size, so the screen's geometry is
    // then set directly.
    if (const QScreen *screen = window.screen(); screen && window.geometry() != screen->geometry())
        window.setGeometry(screen->geometry());
}

void showNormal(QWindow &window)
{
    window.showNormal();
    // A window that never passed through showFullScreen() has no such property; that reads as a
    // null rectangle, which is not valid, and the geometry is left alone.
    const QRect normal = window.property(kGeometryBeforeFullScreen).toRect();
    if (normal.isValid())
        window.setGeometry(normal);
}

std::optional<ProcessActivation> ProcessActivation::fromArgument(const QVariant &argument)
{
    ProcessActivation request;
    const QVariantMap map = activationArgumentMap(argument);
    const QVariant names = map.value(QStringLiteral("processNames"));
    if (names.typeId() == QMetaType::QStringList) {
        request.names = names.toStringList();
    } else if (names.typeId() == QMetaType::QVariantList) {
        // Entries that are not strings are dropped: ["pos.exe", 5] leaves just "pos.exe".
        for (const QVariant &name : names.toList())
            if (name.typeId() == QMetaType::QString)
                request.names.append(name.toString());
    }
    const QVariant dir = map.value(QStringLiteral("dir"));
    if (dir.typeId() == QMetaType::QString)
        request.folder = dir.toString();
    // Names or a folder alone are enough; with neither, there is nothing to search for.
    if (request.names.isEmpty() && request.folder.isEmpty())
        return std::nullopt;
    return request;
}

// Either the folder or one of the names is enough, and case is ignored. Separators are compared as
// they stand, so the folder "C:/Apps" does not match "C:\Apps\pos.exe".
bool ProcessActivation::matches(const QString &imagePath) const
{
    // A plain prefix: a sibling folder whose name begins with the folder's last name matches too.
    if (!folder.isEmpty() && imagePath.size() >= folder.size()
        && imagePath.left(folder.size()).compare(folder, Qt::CaseInsensitive) == 0)
        return true;
    // The whole file name must be equal, extension included: "pos" does not match "pos.exe".
    const QString fileName = programFileName(imagePath);
    for (const QString &name : names)
        if (fileName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Returns true when a visible matching window was found, even if the system refused to bring it
// forward and it was only flashed.
bool activateProcessWindow(DesktopWindows &desktop, const ProcessActivation &request)
{
    const qint64 self = desktop.currentProcessId();
    std::optional<DesktopWindows::Handle> visibleMatch;
    std::optional<DesktopWindows::Handle> firstMatch;
    for (const DesktopWindows::Handle window : desktop.topLevelWindows()) {
        const qint64 pid = desktop.processIdOf(window);
        // This application's own windows are passed over, since its program may well lie in the
        // requested folder.
        if (pid == 0 || pid == self)
            continue;
        const std::optional<QString> path = desktop.imagePathOf(pid);
        if (!path || !request.matches(*path))
            continue;
        // Remembers the first match as a fallback while the search goes on for a visible one. If A
        // is hidden and B, further on, is visible, B is activated and A stays hidden.
        if (!firstMatch)
            firstMatch = window;
        if (desktop.isVisible(window)) {
            visibleMatch = window;
            break;
        }
    }
    if (visibleMatch) {
        if (desktop.isMinimized(*visibleMatch))
            desktop.restore(*visibleMatch);
        if (!desktop.setForeground(*visibleMatch))
            desktop.flash(*visibleMatch);
        return true;
    }
    if (firstMatch) {
        // Every matching window is hidden: show the first, but that is no success yet.
        if (desktop.isMinimized(*firstMatch))
            desktop.restore(*firstMatch);
        else
            desktop.show(*firstMatch);
    }
    return false;
}

} // namespace merrow
