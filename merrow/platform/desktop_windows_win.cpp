// The desktop's windows on Windows, over the Win32 functions of the platform layer.
#include "desktop_windows.h"
#include "win32/win32_platform.h"

namespace merrow {

namespace {

// A Handle is the window's native handle held as an integer. quintptr is as wide as a pointer, so
// casting there and back loses nothing.
void *hwnd(DesktopWindows::Handle window)
{
    return reinterpret_cast<void *>(window);
}

// Keeps no state: every call asks the platform layer afresh, so two calls about one window can
// differ if it changes in between.
class Win32DesktopWindows final : public DesktopWindows
{
public:
    QList<Handle> topLevelWindows() override
    {
        QList<Handle> windows;
        // The order is passed on as received, so the topmost-first rule rests on the platform
        // layer's enumeration.
        for (void *window : win32::topLevelWindows())
            windows.append(reinterpret_cast<Handle>(window));
        return windows;
    }
    qint64 processIdOf(Handle window) override { return qint64(win32::windowProcessId(hwnd(window))); }
    std::optional<QString> imagePathOf(qint64 pid) override
    {
        std::wstring path;
        // The path comes back through the out parameter and counts only when the call reports
        // success. The cast narrows to 32 bits, the width of a Windows process id.
        if (!win32::processImagePath(static_cast<unsigned long>(pid), path))
            return std::nullopt;
        return QString::fromStdWString(path);
    }
    bool isVisible(Handle window) override { return win32::isWindowVisible(hwnd(window)); }
    bool isMinimized(Handle window) override { return win32::isWindowMinimized(hwnd(window)); }
    void restore(Handle window) override { win32::restoreWindow(hwnd(window)); }
    void show(Handle window) override { win32::showWindow(hwnd(window)); }
    bool setForeground(Handle window) override { return win32::setForegroundWindow(hwnd(window)); }
    void flash(Handle window) override { win32::flashWindowOnce(hwnd(window)); }
    qint64 currentProcessId() override { return qint64(win32::currentProcessId()); }
};

} // namespace

std::unique_ptr<DesktopWindows> createWin32DesktopWindows()
{
    return std::make_unique<Win32DesktopWindows>();
}

} // namespace merrow
