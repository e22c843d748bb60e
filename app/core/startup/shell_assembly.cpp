/*
 * Builds the objects of the screen tree in dependency order, then shows them. The constructor
 * fills the hooks with lambdas over the container's notifiers, then makes the router, theme,
 * screens and root from what already exists. load hands texts and theme to the engine before
 * Main.qml is read, and starts the router once a root object exists. buildApp runs both steps.
 */
#include "shell_assembly.h"

#include "app_entry.h"
#include "core/di/app_container.h"
#include "core/router/router.h"
#include "core/theme/app_settings.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "core/ui/shell_root.h"
#include "features/kds/state/kds_connection_notifier.h"
#include "features/kdm/kdm_state_notifier.h"
#include "features/kds/state/kds_refresh_service.h"
#include "features/kds/state/kds_state_notifier.h"
#include "features/kqd/kqd_state_notifier.h"
#include "features/ksm/ksm_state_notifier.h"
#include "features/shell/kds_init_notifier.h"
#include "features/shell/shell_hooks.h"
#include "features/shell/shell_screens.h"
#include "l10n/kds_texts.h"
#include "merrow/device/device_info_service.h"

#include <QQmlApplicationEngine>
#include <QUrl>
#include <stdexcept>

namespace kds {

// The engine is the QObject parent and so deletes the assembly. The hooks keep references into the
// container, which must outlive them.
ShellAssembly::ShellAssembly(AppContainer &container, QQmlApplicationEngine &engine)
    : QObject(&engine)
    , m_container(container)
    , m_hooks(std::make_unique<ShellHooks>())
    , m_dialogs(std::make_unique<DialogService>())
{
    KdsStateNotifier &state = container.state();
    KdsConnectionNotifier &connection = container.connection();
    m_hooks->isAuthenticated = [&state] { return state.state().isAuthenticated; };
    m_hooks->salesDetailList = [&state] { return state.state().salesDetailList; };
    // No staff gives nullopt, while staff without a code or name gives an empty string for that
    // field, so a caller can tell the two apart.
    m_hooks->staff = [&state]() -> std::optional<ShellStaff> {
        const auto &staff = state.state().staff;
        if (!staff)
            return std::nullopt;
        return ShellStaff{staff->staffCode.value_or(QString()), staff->staffName.value_or(QString())};
    };
    m_hooks->resetDisplayStates = [&container] {
        container.state().resetData();
        container.kqdState().reset();
        container.ksmState().reset();
        container.kdmState().reset();
    };
    m_hooks->startAutoRefresh = [&container] { container.refresh().startAutoRefresh(); };
    m_hooks->serverUrl = [&connection] { return connection.state().serverUrl; };
    connect(&state, &KdsStateNotifier::changed, m_hooks.get(), &ShellHooks::notifyChanged);
    connect(&connection, &KdsConnectionNotifier::changed, m_hooks.get(), &ShellHooks::notifyChanged);

    // The router's lambda keeps a plain pointer; m_hooks is declared before m_router and therefore
    // destroyed after it.
    ShellHooks *hooks = m_hooks.get();
    m_router = std::make_unique<Router>(container.clock(), [hooks] { return hooks->authenticated(); });
    m_router->observeDialogs(*m_dialogs);
    m_router->installCrashHooks();
    m_init = std::make_unique<KdsInitNotifier>(container.clock(), container.config());
    m_settings = std::make_unique<SettingsNotifier>();
    m_theme = std::make_unique<AppTheme>(m_settings.get());

    merrow::DeviceInfoService &deviceInfo = container.deviceInfo();
    m_screens = std::make_unique<ShellScreens>(ShellScreenDeps{
        container.preferences(), container.config(), container.texts(), container.windowUtils(), *m_router,
        *m_dialogs, *m_init, *m_hooks, [&deviceInfo] { return deviceInfo.network().getMainIp(); }});
    m_screens->registerScreens();
    m_root = std::make_unique<ShellRoot>(*m_router, *m_dialogs);
}

// Defined here, where the types held by unique_ptr are complete. Members go in reverse order of
// declaration: root and screens before the router, dialogs and hooks they were given.
ShellAssembly::~ShellAssembly() = default;

void ShellAssembly::load(QQmlApplicationEngine &engine)
{
    KdsTexts::install(&engine, &m_container.texts());
    AppTheme::install(&engine, m_theme.get());
    kdsRegisterQmlModule(&engine);
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_root.get())}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kds/Main.qml")));
    // QQmlApplicationEngine::load returns nothing, so an empty root list is how a failed load
    // shows.
    if (engine.rootObjects().isEmpty())
        throw std::runtime_error("the root of the screen tree could not be created");
    m_router->start();
}

void ShellAssembly::buildApp(AppContainer &container, QQmlApplicationEngine &engine)
{
    auto *assembly = new ShellAssembly(container, engine);
    try {
        assembly->load(engine);
    } catch (...) {
        // Without this the engine would keep the failed assembly as its child until its own end.
        delete assembly;
        throw;
    }
}

} // namespace kds
