#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QWindow;

namespace merrow {

// The top-level windows of the desktop, as far as the window channel needs them to bring another
// program's window to the front: Win32 on Windows, the X server elsewhere (none without one).
class DesktopWindows
{
public:
    using Handle = quintptr;

    virtual ~DesktopWindows() = default;

    // Every top-level window in the system's order, topmost first.
    virtual QList<Handle> topLevelWindows() = 0;
    // The id of the process that owns the window; 0 when unknown.
    virtual qint64 processIdOf(Handle window) = 0;
    // The full path of the program the process runs; nothing when the process cannot be opened or
    // queried.
    virtual std::optional<QString> imagePathOf(qint64 pid) = 0;
    // Shown on the desktop; a minimised window counts as visible.
    virtual bool isVisible(Handle window) = 0;
    virtual bool isMinimized(Handle window) = 0;
    virtual void restore(Handle window) = 0;
    // Shows a hidden window in its current size.
    virtual void show(Handle window) = 0;
    // Asks for the window to become the foreground window; false when the system refuses.
    virtual bool setForeground(Handle window) = 0;
    // Flashes the caption and the task-bar button once.
    virtual void flash(Handle window) = 0;
    virtual qint64 currentProcessId() = 0;
};

// The system's windows; on a system without a windowing service, a desktop with no windows.
std::unique_ptr<DesktopWindows> createSystemDesktopWindows();

// Whether the windowing system of the running GUI application composes translucent windows over what
// lies behind them: always on Windows, macOS and Wayland; on X11 only while a compositing manager runs;
// never on the offscreen, minimal and frame-buffer platforms. Elsewhere a translucent window shows black.
bool platformComposesTranslucentWindows();

// Shows the window full screen, over the whole of its screen. The full-screen state is carried out by the
// window manager; where none runs (a bare X server, a kiosk session) the window would keep its size, so it
// also takes its screen's geometry. The geometry it had is kept for showNormal.
void showFullScreen(QWindow &window);
// Leaves full screen for the geometry the window had before showFullScreen.
void showNormal(QWindow &window);

// What "activateProcess" looks for: program file names, a folder, or both.
struct ProcessActivation
{
    QStringList names;
    QString folder;

    // From the channel's argument: a map with "processNames" (a list; only its texts count) and "dir"
    // (a text). Nothing when neither gives a usable value.
    static std::optional<ProcessActivation> fromArgument(const QVariant &argument);

    // Whether a program at this path matches: its path starts with the folder (ignoring case), or else
    // its file name equals one of the names (ignoring case).
    bool matches(const QString &imagePath) const;
};

// Finds the first visible window of a matching program (never one of this process) in the desktop's
// order and brings it to the front: restored when minimised, foreground asked for, flashed when that
// is refused; true. When every matching window is hidden, the first one is shown and the answer is
// false; false too when nothing matches.
bool activateProcessWindow(DesktopWindows &desktop, const ProcessActivation &request);

} // namespace merrow
