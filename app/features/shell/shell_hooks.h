#pragma once

#include "app_entry.h"
#include "models/sales_detail.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace kds {

// The logged-in staff as the drawer shows it.
struct ShellStaff
{
    QString staffCode;
    QString staffName;
};

// What the shell's screens read from and do to state that other parts own: the display state, the
// customer-board states, the cashier link's connection, the board refresh and the disk alert. The
// application fills the functions once and calls notifyChanged() whenever the display state or the
// connection state changes. A function left empty reads as nothing (not logged in, no lines, no staff,
// no server) or does nothing.
class KDS_APP_EXPORT ShellHooks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Display state: isAuthenticated, salesDetailList, staff.
    std::function<bool()> isAuthenticated;
    std::function<QList<KdsLine>()> salesDetailList;
    std::function<std::optional<ShellStaff>()> staff;
    // Logout: the display state back to its initial value, then the pickup-board, dish-monitor and
    // menu-board states emptied.
    std::function<void()> resetDisplayStates;
    // Connection state: the cashier PC's address with its port while the link knows one.
    std::function<std::optional<QString>()> serverUrl;
    // The board refresh service's periodic refresh (restarts it when it runs).
    std::function<void()> startAutoRefresh;
    // The disk-space alert's one check per process (not awaited).
    std::function<void()> checkDiskOnce;

    bool authenticated() const { return isAuthenticated && isAuthenticated(); }
    QList<KdsLine> lines() const { return salesDetailList ? salesDetailList() : QList<KdsLine>(); }
    std::optional<ShellStaff> currentStaff() const { return staff ? staff() : std::nullopt; }
    std::optional<QString> currentServerUrl() const { return serverUrl ? serverUrl() : std::nullopt; }

    void notifyChanged() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

} // namespace kds
