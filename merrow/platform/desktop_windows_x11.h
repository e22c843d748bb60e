#pragma once

#include "desktop_windows.h"

#include <QByteArray>
#include <array>

struct xcb_connection_t;

namespace merrow {

// The windows of an X server, over a connection of its own (so it works whatever Qt platform the
// process runs on). Without a reachable server it has no windows and does nothing.
class X11DesktopWindows final : public DesktopWindows
{
public:
    // The display of $DISPLAY unless one is named (":99").
    explicit X11DesktopWindows(const QByteArray &displayName = {});
    ~X11DesktopWindows() override;

    bool isConnected() const { return m_connection != nullptr; }
    // Whether a compositing manager owns the screen's _NET_WM_CM_S<n> selection.
    bool hasCompositingManager() const;

    QList<Handle> topLevelWindows() override;
    qint64 processIdOf(Handle window) override;
    std::optional<QString> imagePathOf(qint64 pid) override;
    bool isVisible(Handle window) override;
    bool isMinimized(Handle window) override;
    void restore(Handle window) override;
    void show(Handle window) override;
    bool setForeground(Handle window) override;
    void flash(Handle window) override;
    qint64 currentProcessId() override;

private:
    quint32 atom(const char *name);
    QList<quint32> cardinals(quint32 window, quint32 property, quint32 type);
    bool supports(const char *hint);
    bool isViewable(Handle window);
    void sendToRoot(quint32 window, quint32 type, const std::array<quint32, 5> &data);

    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
    quint32 m_root = 0;
};

} // namespace merrow
