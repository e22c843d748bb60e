#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/boards/customer_display_states.h"
#include "features/shared/guest_gate/staff_password_gate.h"
#include "records/kds_config.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

namespace merrow {
class NetworkCollector;
class WindowUtils;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;
class KdsConnectionNotifier;
class KdsStateNotifier;

// The side drawer of the boards: who is logged in on which device and cashier PC, the settings and
// service screens of the configured mode, and logout, back to the desktop and exit.
class KDS_APP_EXPORT AppDrawerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the shell")
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QString avatarText READ avatarText NOTIFY changed)
    Q_PROPERTY(QString staffName READ staffName NOTIFY changed)
    Q_PROPERTY(QString staffCodeLine READ staffCodeLine NOTIFY changed)
    Q_PROPERTY(QString uniqueIdLine READ uniqueIdLine NOTIFY changed)
    Q_PROPERTY(QString localIpLine READ localIpLine NOTIFY changed)
    Q_PROPERTY(QString serverLine READ serverLine NOTIFY changed)
    // [{label, icon, route}] for the configured mode.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(QString logoutText READ logoutText NOTIFY changed)
    Q_PROPERTY(QString backToDesktopText READ backToDesktopText NOTIFY changed)
    Q_PROPERTY(QString exitAppText READ exitAppText NOTIFY changed)

public:
    struct Entry
    {
        const char *textKey;
        QString icon;
        QString route;
    };
    // The entries for a mode, in the drawer's order.
    static QList<Entry> entriesFor(SysModelType mode);

    // state: who is logged in, and what logout resets with the customer displays' states; connection: the
    // cashier PC in use.
    AppDrawerController(ScreenTools tools, KdsConfigNotifier &config, KdsStateNotifier &state,
                        CustomerDisplayStates displays, KdsConnectionNotifier &connection,
                        merrow::WindowUtils &windowUtils, merrow::NetworkCollector &network, QObject *parent = nullptr);

    // On screens that guests can touch, the entries, logout, back to the desktop and exit pass the gate
    // first; without one they go on at once.
    void setGate(StaffPasswordGate gate) { m_gate = std::move(gate); }

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QString avatarText() const;
    QString staffName() const;
    QString staffCodeLine() const;
    QString uniqueIdLine() const;
    QString localIpLine() const;
    QString serverLine() const;
    QVariantList entries() const;
    QString logoutText() const;
    QString backToDesktopText() const;
    QString exitAppText() const;

    Q_INVOKABLE void openDrawer() { setOpen(true); }
    Q_INVOKABLE void closeDrawer() { setOpen(false); }
    // A tap on the list entry at index: closes the drawer, pushes its route.
    Q_INVOKABLE void activate(int index);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void backToDesktop();
    Q_INVOKABLE void exitApp();

Q_SIGNALS:
    void openChanged();
    void changed();

private:
    [[nodiscard]] merrow::Task<void> lookUpLocalIp();
    [[nodiscard]] merrow::Task<void> runLogout();
    [[nodiscard]] merrow::Task<void> runExit();
    // Runs next once the gate (if any) lets it; dropped when this drawer is gone by then.
    void guarded(std::function<merrow::Task<void>(AppDrawerController &)> next);
    [[nodiscard]] merrow::Task<void> runGuarded(std::function<merrow::Task<void>(AppDrawerController &)> next);
    QString line(QString label, const QString &value) const;
    // The logged-in staff member's name and code, empty when nobody is logged in.
    QString staffNameText() const;
    QString staffCodeText() const;

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    CustomerDisplayStates m_displays;
    KdsConnectionNotifier &m_connection;
    merrow::WindowUtils &m_windowUtils;
    merrow::NetworkCollector &m_network; // this device's address for the drawer's line
    bool m_open = false;
    QString m_localIp;
    std::optional<StaffPasswordGate> m_gate;
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
