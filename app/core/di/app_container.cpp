/*
 * Creates the application's settings, platform services, state holders and order services on
 * request and hands out references to them. A getter typically tests its own member, fills it when
 * empty and returns it; where it needs another holder it calls that getter, so one call can build
 * a whole chain. Empty entries in the Platform value select the real implementations. The database
 * and cashier-link facades are not made here: they come from the service locator and must be
 * registered before they are asked for.
 */
#include "app_container.h"

#include "core/maintenance/daily_maintenance_service.h"
#include "core/network/kds_token_refresher.h"
#include "core/ui/detached.h"
#include "database/display_scope_sync.h"
#include "database/kds_database.h"
#include "features/kds/state/kds_config_notifier.h"
#include "features/kds/state/kds_connection_notifier.h"
#include "features/kdm/kdm_state_notifier.h"
#include "features/kds/state/kds_push_handler.h"
#include "features/kds/state/kds_refresh_service.h"
#include "features/kds/state/kds_shopping_service.h"
#include "features/kds/state/kds_state_notifier.h"
#include "features/kds/state/kds_unwired_ports.h"
#include "features/kqd/kqd_state_notifier.h"
#include "features/ksm/ksm_state_notifier.h"
#include "l10n/kds_texts.h"
#include "merrow/device/device_environment.h"
#include "merrow/device/device_info_service.h"
#include "merrow/network/http_framework.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"
#include "merrow/platform/system_services.h"
#include "merrow/platform/window_channel.h"
#include "merrow/platform/window_utils.h"
#include "merrow/utils/clock.h"
#include "services/websocket/kds_ws_service.h"
#include "services/websocket/ws_api_service.h"

namespace kds {

AppContainer::AppContainer(QObject *parent)
    : AppContainer(Platform(), parent)
{
}

// m_platform is declared before m_clock and m_texts, so it already holds the moved value when
// their initialisers read it. A supplied clock is kept as a bare pointer and must outlive the
// container.
AppContainer::AppContainer(Platform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_clock(m_platform.clock ? m_platform.clock : &merrow::SystemClock::instance())
    , m_texts(std::make_unique<KdsTexts>(m_platform.deviceLocale.value_or(QLocale::system())))
{
}

// The holders go before what they were built on.
AppContainer::~AppContainer()
{
    // Members not reset here are destroyed afterwards in reverse order of declaration, so the
    // preferences, the texts and the locator still exist while these holders go.
    m_metricSampler.reset();
    m_refresh.reset();
    // The push handler was built from the shopping service, the configuration and the link, so it
    // goes before all three.
    m_pushes.reset();
    m_shopping.reset();
    m_connection.reset();
    m_ws.reset();
    m_config.reset();
    m_state.reset();
}

const CloudSettings &AppContainer::cloudSettings()
{
    // Read once and kept: a change to the settings file after the first call is not seen by this
    // container.
    if (!m_cloud)
        m_cloud = m_platform.cloud ? *m_platform.cloud : CloudSettings::load(CloudSettings::defaultFilePath());
    return *m_cloud;
}

merrow::PreferencesStore &AppContainer::preferences()
{
    if (!m_preferences)
        m_preferences = m_platform.preferences ? m_platform.preferences()
                                               : std::make_unique<merrow::FilePreferencesStore>(
                                                     merrow::FilePreferencesStore::defaultFilePath());
    return *m_preferences;
}

merrow::ProtectedStore &AppContainer::protectedStore()
{
    if (!m_protectedStore)
        m_protectedStore = m_platform.protectedStore ? m_platform.protectedStore() : merrow::createSystemProtectedStore();
    return *m_protectedStore;
}

merrow::DeviceInfoService &AppContainer::deviceInfo()
{
    if (!m_deviceInfo) {
        // Kept in a member because the service is built on it; being declared earlier, the
        // environment is also destroyed later.
        m_deviceEnvironment = m_platform.deviceEnvironment
                                  ? m_platform.deviceEnvironment(*m_clock)
                                  : std::make_unique<merrow::SystemDeviceEnvironment>(*m_clock);
        m_deviceInfo = std::make_unique<merrow::DeviceInfoService>(*m_deviceEnvironment, preferences());
    }
    return *m_deviceInfo;
}

merrow::WindowUtils &AppContainer::windowUtils()
{
    // m_windowUtils alone guards all four objects. If making one of them throws, it stays empty
    // and the next call makes the parts again.
    if (!m_windowUtils) {
        m_windowChannel = m_platform.windowChannel ? m_platform.windowChannel()
                                                   : std::make_unique<merrow::QtWindowChannel>();
        m_windowControl = m_platform.windowControl ? m_platform.windowControl()
                                                   : std::make_unique<merrow::QtWindowControl>();
        m_processStarter = m_platform.processStarter ? m_platform.processStarter()
                                                     : merrow::createSystemProcessStarter();
        m_windowUtils = std::make_unique<merrow::WindowUtils>(*m_windowChannel, *m_windowControl, *m_processStarter,
                                                              *m_clock);
    }
    return *m_windowUtils;
}

KdsDatabase &AppContainer::database()
{
    return m_locator.get<KdsDatabase>();
}

DisplayScopeSync &AppContainer::displayScopes()
{
    // database() runs before the member is assigned, so if that lookup throws, the member stays
    // empty and a later call can still succeed.
    if (!m_displayScopes)
        m_displayScopes = std::make_unique<DisplayScopeSync>(database(), *m_clock);
    return *m_displayScopes;
}

KdsConfigNotifier &AppContainer::config()
{
    if (!m_config) {
        KdsConfigNotifier::Hooks hooks;
        // Looked up when the load runs: without an open base database (no facade registered) the load
        // fails inside and ends silently, as any failure of it does.
        hooks.displayScopeLoad = [this](KdsConfigNotifier &config) -> QCoro::Task<void> {
            // The holder arrives as a parameter because a load begun inside its constructor would
            // find m_config still empty, and config() would then start building a second holder.
            co_await displayScopes().load(config);
        };
        m_config = std::make_unique<KdsConfigNotifier>(preferences(), protectedStore(), *m_clock, deviceInfo(),
                                                       std::move(hooks));
        // The screens' language follows the configuration.
        m_texts->setLangset(m_config->state().langset);
        KdsConfigNotifier *config = m_config.get();
        // The language loaded by the constructor was applied by hand above, since this connection
        // did not exist yet. Qt drops the connection when either object is destroyed, so the bare
        // config pointer is not used after its holder is gone.
        connect(config, &KdsConfigNotifier::changed, m_texts.get(),
                [texts = m_texts.get(), config] { texts->setLangset(config->state().langset); });
    }
    return *m_config;
}

KdsStateNotifier &AppContainer::state()
{
    if (!m_state)
        m_state = std::make_unique<KdsStateNotifier>();
    return *m_state;
}

KdsWsService &AppContainer::ws()
{
    if (!m_ws) {
        // The context is made of functions, not values, so each call reads the configuration,
        // staff and device version of that moment, including a login made after the link was
        // built.
        KdsWsContext context;
        context.config = [this]() -> const KdsConfig & { return config().state(); };
        context.staff = [this]() -> Json {
            const std::optional<Staff> &staff = state().state().staff;
            // With no staff member in the state the result is a JSON null, not an empty object.
            return staff ? staff->toMap() : Json(nullptr);
        };
        context.pcDeviceVersion = [this]() { return state().state().pcDeviceVersion; };
        m_ws = std::make_unique<KdsWsService>(m_locator.get<WsApiService>(), *m_clock, std::move(context));
        // This must follow the assignment of m_ws: pushes() and the shopping() it calls both ask
        // for ws(), and would recurse if the member were still empty.
        pushes().attach();
    }
    return *m_ws;
}

KdsConnectionNotifier &AppContainer::connection()
{
    if (!m_connection) {
        // Asking for ws() also attaches the push handler if the link was not built before, so
        // pushes are wired up before this notifier exists.
        m_connection = std::make_unique<KdsConnectionNotifier>(ws(), *m_clock);
        // Orders taken while the link was down are not announced one by one when it comes back.
        m_connection->setSalesDataUnsyncedHook([this] { shopping().markSalesDataUnsynced(); });
    }
    return *m_connection;
}

KqdStateNotifier &AppContainer::kqdState()
{
    if (!m_kqd)
        m_kqd = std::make_unique<KqdStateNotifier>();
    return *m_kqd;
}

KsmStateNotifier &AppContainer::ksmState()
{
    if (!m_ksm)
        m_ksm = std::make_unique<KsmStateNotifier>();
    return *m_ksm;
}

KdmStateNotifier &AppContainer::kdmState()
{
    if (!m_kdm)
        m_kdm = std::make_unique<KdmStateNotifier>();
    return *m_kdm;
}

KdsShoppingService &AppContainer::shopping()
{
    if (!m_shopping) {
        // Both objects belong to the container and are declared before m_shopping, so they outlive
        // the service that is given them.
        if (!m_announcements)
            m_announcements = std::make_unique<KdsSilentAnnouncements>();
        if (!m_ticketPrinting)
            m_ticketPrinting = std::make_unique<KdsNoTicketPrinting>();
        KdsShoppingService::Deps deps{state(),    config(),      ws(),        *m_announcements, *m_ticketPrinting,
                                      kqdState(), ksmState(),    kdmState(),  *m_clock};
        deps.database = [this]() -> KdsDatabase * {
            // Registration is checked at each call, so the service gets null while the database is
            // not registered, and gets the facade once it is.
            return m_locator.isRegistered<KdsDatabase>() ? &m_locator.get<KdsDatabase>() : nullptr;
        };
        // The maintenance service is not made until this function first runs.
        deps.dailyMaintenance = [this](int days) { return dailyMaintenance().runIfNeeded(days); };
        deps.errors = crashHandlerSink();
        m_shopping = std::make_unique<KdsShoppingService>(std::move(deps));
    }
    return *m_shopping;
}

KdsPushHandler &AppContainer::pushes()
{
    if (!m_pushes)
        m_pushes = std::make_unique<KdsPushHandler>(shopping(), config(), ws(), kqdState(), crashHandlerSink());
    return *m_pushes;
}

KdsRefreshService &AppContainer::refresh()
{
    if (!m_refresh)
        m_refresh = std::make_unique<KdsRefreshService>(shopping(), *m_clock);
    return *m_refresh;
}

DailyMaintenanceService &AppContainer::dailyMaintenance()
{
    // Built from the locator instead of database(), so this getter does not itself need the facade
    // to be registered.
    if (!m_dailyMaintenance)
        m_dailyMaintenance = std::make_unique<DailyMaintenanceService>(m_locator, *m_clock);
    return *m_dailyMaintenance;
}

KdsTokenRefresher &AppContainer::tokenRefresher()
{
    if (!m_tokenRefresher) {
        // State and configuration are passed as functions so that the refresher reads current
        // values when it asks; the cloud settings, by contrast, are loaded right here.
        KdsTokenRefresher::Sources sources;
        sources.state = [this]() -> const KdsState & { return state().state(); };
        sources.config = [this]() -> const KdsConfig & { return config().state(); };
        m_tokenRefresher = std::make_unique<KdsTokenRefresher>(std::move(sources), cloudSettings(),
                                                               merrow::HttpFramework::instance(), *m_clock);
    }
    return *m_tokenRefresher;
}

void AppContainer::readMetricSamplerRunner()
{
    if (m_metricSamplerRead)
        return;
    // Set before the factory runs, so a factory that calls back into this method returns at once,
    // and one that throws is not tried again. The first read counts even without a factory: one
    // installed later is not used, and metricSamplerRunner() stays null.
    m_metricSamplerRead = true;
    if (m_metricSamplerFactory)
        m_metricSampler = m_metricSamplerFactory(*this);
}

} // namespace kds
