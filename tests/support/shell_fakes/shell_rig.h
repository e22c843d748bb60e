#pragma once

#include "audio_fakes/fake_tts_engine.h"
#include "composition/app_container.h"
#include "composition/shell_assembly.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/session/kds_init_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "link/web_socket_manager.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "mdns_fakes/fake_mdns_transport.h"
#include "merrow/platform/preferences_store.h"
#include "platform_fakes/fake_device_environment.h"
#include "platform_fakes/fake_system.h"
#include "shell_fakes/shell_fixture.h"

#include <QStringList>
#include <memory>

namespace kds {
class KdsDatabase;
}

namespace kdstest {

class FakeCashier;
struct ShellDatabases;

// The production assembly of the screens (ShellAssembly: router with every registered screen, dialogs,
// theme) over an application container of fakes on one manual clock: the preferences in memory, a fake
// machine and window host, the cashier link's transport on the manual clock (never connected), texts in
// Simplified Chinese and a 1920x1080 screen. Screen tests so run the application's own wiring. Errors of
// detached work are recorded instead of reaching the crash handler; the hooks of services not built yet
// count their calls.
class ShellRig
{
public:
    // registerFirst: registrations that run before the application's own (a test's extra screen); platform:
    // changes to the fakes the container is given (a test's own printer links).
    explicit ShellRig(std::function<void(kds::ScreenRegistry &)> registerFirst = {},
                      std::function<void(kds::AppContainer::Platform &)> platform = {});
    ~ShellRig();

    ManualClock clock;
    std::shared_ptr<LogCapture> logs;

private:
    // Made here, handed to the container, and reached through the references below.
    std::unique_ptr<merrow::MemoryPreferencesStore> m_prefs;
    std::unique_ptr<FakeProtectedStore> m_protection;
    std::unique_ptr<FakeDeviceEnvironment> m_environment;
    std::unique_ptr<FakeWindowChannel> m_channel;
    std::unique_ptr<FakeWindowControl> m_control;
    std::unique_ptr<FakeProcessStarter> m_starter;
    kds::WebSocketManager m_transport{clock};
    // The base database of the screens that keep records (the printer pages, the item trace), in a
    // temporary folder; it outlives the container that holds references to it.
    std::unique_ptr<ShellDatabases> m_databases;
    bool m_databaseOpened = false;

public:
    merrow::MemoryPreferencesStore &prefs;
    FakeProtectedStore &protection;
    FakeDeviceEnvironment &environment; // its interfaces give the drawer's local address
    FakeWindowChannel &channel;
    FakeWindowControl &control;
    FakeProcessStarter &starter;
    QList<int> endedWith; // exit codes of the process ends that the window utilities asked for
    int refreshStarts = 0;
    QStringList uncaught;
    // The LAN the login screen searches: nothing answers unless a test scripts it.
    FakeMdnsTransport::Shared lan;
    // The speech engine and the alarm player of the voice service, once it has made them.
    FakeTtsEngine *tts = nullptr;
    FakeAlarmPlayer *alarm = nullptr;

    kds::AppContainer container;
    kds::ShellAssembly assembly;

    // What the screens are given.
    kds::KdsConfigNotifier *const config;
    kds::KdsStateNotifier &state;
    kds::KdsConnectionNotifier &connection;
    kds::KdsInitNotifier *const init;
    kds::KdsTexts &texts;
    kds::DialogService &dialogs;
    kds::Router *const router;
    kds::AppTheme &theme;

    // The display state's login flag: set as a login sets it, cleared as a logout does.
    void setAuthenticated(bool on);
    // The link to the cashier PC up (a board behind the login), or down.
    void setConnected(bool on);
    void setLines(QList<kds::SalesDetail> lines);
    // The store's master lists (goods, categories, tables, areas, device items) from the content of a LOADDATA
    // "*" reply, as the order engine takes them after a login.
    void setStore(const Json &content);
    void setStaff(const QString &code, const QString &name);
    // The cashier PC in use as the connection state shows it.
    void setServerUrl(const QString &url);
    // Replaces the configuration as a whole (no save).
    void setMode(kds::SysModelType mode, const QString &key);
    // The side drawer of a board, made as a board makes it.
    kds::AppDrawerController *createDrawer(QObject *parent) { return assembly.createDrawer(parent); }
    // Presses the button with this text on the dialog on top; false when there is none.
    bool answer(const QString &buttonText);
    QString currentDialogTitle() const;
    // Log lines of the router and observer ("[UI] ...", "[SECURITY] ...", "[PERFORMANCE] ...").
    QStringList routeLog() const;
    // Opens the base database in a temporary folder and hands it to the container as the start-up does
    // (the screens over the item trace, printers and scopes need it); the same database on a second call.
    kds::KdsDatabase &openDatabase();
    // Connects the container's link to the cashier (listening on loopback), as a login leaves it: what the
    // screens send reaches the cashier and its answers come back. False when it did not connect.
    bool connectCashier(FakeCashier &cashier);
    // Fires what is due now and lets queued events (deleteLater) run.
    void settle();
    // Lets the screens settle before a tap, as a person looks before tapping: the clock moves on until the
    // router's tap gate opens (not at all when it is open), then settle().
    void waitForTaps();
    // Lets what a scene left in flight end while everything it touches is alive: a connection attempt or a
    // timed wait still pending would otherwise resume after the rig is gone (a socket that connects late).
    // Runs a minute of the clock past every request's time limit.
    void drain();

private:
    kds::AppContainer::Platform platform(const std::function<void(kds::AppContainer::Platform &)> &change);
    kds::ShellAssembly::Options options(std::function<void(kds::ScreenRegistry &)> registerFirst);
};

} // namespace kdstest
