#pragma once

#include "core/router/router.h"
#include "core/theme/app_settings.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "features/kds/state/kds_config_notifier.h"
#include "features/shell/kds_init_notifier.h"
#include "features/shell/shell_hooks.h"
#include "features/shell/shell_screens.h"
#include "l10n/kds_texts.h"
#include "manual_clock.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/window_utils.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/log_capture.h"

#include <QStringList>
#include <memory>

namespace kdstest {

// Device information that is there at once.
class InstantDeviceInfo final : public merrow::DeviceInfoSource
{
public:
    QCoro::Task<merrow::DeviceInfo> collectAll() override;
};

// The shell wired as the application wires it, on fakes and one manual clock: configuration holder,
// texts (Simplified Chinese), dialog service, router with the shell's screens, splash progress, window
// utilities over a fake host, and hooks into a display state kept here. Errors of detached work are
// recorded instead of reaching the crash handler.
class ShellRig
{
public:
    ShellRig();
    ~ShellRig();

    ManualClock clock;
    std::shared_ptr<LogCapture> logs;
    merrow::MemoryPreferencesStore prefs;
    FakeProtectedStore protection;
    InstantDeviceInfo deviceInfo;
    std::unique_ptr<kds::KdsConfigNotifier> config;
    kds::KdsTexts texts;
    kds::DialogService dialogs;
    kds::ShellHooks hooks;
    std::unique_ptr<kds::Router> router;
    std::unique_ptr<kds::KdsInitNotifier> init;
    FakeWindowChannel channel;
    FakeWindowControl control;
    FakeProcessStarter starter;
    QList<int> endedWith;
    std::unique_ptr<merrow::WindowUtils> windowUtils;
    kds::SettingsNotifier settings;
    kds::AppTheme theme;

    // The display state behind the hooks.
    bool authenticated = false;
    QList<kds::KdsLine> lines;
    std::optional<kds::ShellStaff> staff;
    std::optional<QString> serverUrl;
    std::optional<QString> mainIp = QStringLiteral("192.168.1.23");
    bool mainIpFails = false;
    int resets = 0;
    int refreshStarts = 0;
    int diskChecks = 0;
    int closeRequests = 0;
    QStringList uncaught;

    std::unique_ptr<kds::ShellScreens> screens;

    // Changes the display state's login flag and tells the shell.
    void setAuthenticated(bool on);
    // Replaces the configuration as a whole (no save).
    void setMode(kds::SysModelType mode, const QString &key);
    // Presses the button with this text on the dialog on top; false when there is none.
    bool answer(const QString &buttonText);
    QString currentDialogTitle() const;
    // Log lines of the router and observer ("[UI] ...", "[SECURITY] ...", "[PERFORMANCE] ...").
    QStringList routeLog() const;
    // Fires what is due now and lets queued events (deleteLater) run.
    void settle();
};

} // namespace kdstest
