#pragma once

#include "app_entry.h"
#include "core/network/cloud_settings.h"
#include "service_locator.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

namespace merrow {
class Clock;
class DeviceEnvironment;
class DeviceInfoService;
class PreferencesStore;
class ProcessStarter;
class ProtectedStore;
class WindowChannel;
class WindowControl;
class WindowUtils;
} // namespace merrow

namespace kds {

class DailyMaintenanceService;
class DisplayScopeSync;
class KdsConfigNotifier;
class KdsConnectionNotifier;
class KdsDatabase;
class KdsStateNotifier;
class KdsTexts;
class KdsTokenRefresher;
class KdsWsService;
class KdsAnnouncements;
class KdsTicketPrinting;
class KdsShoppingService;
class KdsPushHandler;
class KdsRefreshService;
class KqdStateNotifier;
class KsmStateNotifier;
class KdmStateNotifier;

// The one state container of the process: created at start-up, alive until the process ends, it owns
// every state holder and service of the application and the service locator. The start-up reads holders
// through it before the screen tree exists, and the screens are given this same container, so a holder
// made during start-up (the configuration) is the one the screens see. Holders are made at their first
// use.
class KDS_APP_EXPORT AppContainer : public QObject
{
    Q_OBJECT
public:
    // What the machine supplies. Every value has a production default; tests give fakes.
    struct Platform
    {
        merrow::Clock *clock = nullptr; // the system clock when none
        std::function<std::unique_ptr<merrow::PreferencesStore>()> preferences;
        std::function<std::unique_ptr<merrow::ProtectedStore>()> protectedStore;
        std::function<std::unique_ptr<merrow::DeviceEnvironment>(merrow::Clock &)> deviceEnvironment;
        std::function<std::unique_ptr<merrow::WindowChannel>()> windowChannel;
        std::function<std::unique_ptr<merrow::WindowControl>()> windowControl;
        std::function<std::unique_ptr<merrow::ProcessStarter>()> processStarter;
        std::optional<QLocale> deviceLocale; // the system's when none
        std::optional<CloudSettings> cloud;  // the settings file beside the executable when none
        // The folder that holds logs/, databases/ and crashes/: the executable's folder when none.
        std::optional<QString> baseDir;
    };

    // The object the container's metric-sampler entry makes at its first read (operations assistant).
    using MetricSamplerFactory = std::function<std::unique_ptr<QObject>(AppContainer &)>;
    // The crash details dialog's upload action (operations assistant).
    using UploadLogsAction = std::function<void(AppContainer &, QQuickItem *context)>;

    explicit AppContainer(QObject *parent = nullptr);
    explicit AppContainer(Platform platform, QObject *parent = nullptr);
    ~AppContainer() override;

    merrow::Clock &clock() const { return *m_clock; }
    ServiceLocator &locator() { return m_locator; }
    const std::optional<QString> &baseDir() const { return m_platform.baseDir; }
    const CloudSettings &cloudSettings();

    // The preferences store, loaded in full at its first use.
    merrow::PreferencesStore &preferences();
    merrow::ProtectedStore &protectedStore();
    merrow::DeviceInfoService &deviceInfo();
    merrow::WindowUtils &windowUtils();
    KdsTexts &texts() { return *m_texts; }

    // The database facade of the service locator; the base database must be open (configureDependencies).
    KdsDatabase &database();
    DisplayScopeSync &displayScopes();

    // kdsConfigProvider: the first read makes the holder, which loads the configuration and starts the
    // display-scope load. The texts follow its language from then on.
    KdsConfigNotifier &config();
    // kdsStateProvider.
    KdsStateNotifier &state();
    // The link; its pushes go to the order engine from its first use on.
    KdsWsService &ws();
    KdsConnectionNotifier &connection();
    // kqdStateProvider, ksmStateProvider, kdmStateProvider: the customer displays' states.
    KqdStateNotifier &kqdState();
    KsmStateNotifier &ksmState();
    KdmStateNotifier &kdmState();
    // kdsShoppingServiceProvider: the order engine.
    KdsShoppingService &shopping();
    KdsPushHandler &pushes();
    // kdsRefreshServiceProvider: the 10 s board refresh (started by the home screen and the boards).
    KdsRefreshService &refresh();
    DailyMaintenanceService &dailyMaintenance();
    // Made by registerKdsTokenRefresh.
    KdsTokenRefresher &tokenRefresher();

    // metricSamplerRunnerProvider: the first read makes the sampler with the installed factory; without
    // one there is nothing to start.
    void readMetricSamplerRunner();
    QObject *metricSamplerRunner() const { return m_metricSampler.get(); }
    void setMetricSamplerFactory(MetricSamplerFactory factory) { m_metricSamplerFactory = std::move(factory); }

    void setUploadLogsAction(UploadLogsAction action) { m_uploadLogsAction = std::move(action); }
    const UploadLogsAction &uploadLogsAction() const { return m_uploadLogsAction; }

private:
    Platform m_platform;
    merrow::Clock *m_clock;
    ServiceLocator m_locator;
    std::optional<CloudSettings> m_cloud;
    std::unique_ptr<merrow::PreferencesStore> m_preferences;
    std::unique_ptr<merrow::ProtectedStore> m_protectedStore;
    std::unique_ptr<merrow::DeviceEnvironment> m_deviceEnvironment;
    std::unique_ptr<merrow::DeviceInfoService> m_deviceInfo;
    std::unique_ptr<merrow::WindowChannel> m_windowChannel;
    std::unique_ptr<merrow::WindowControl> m_windowControl;
    std::unique_ptr<merrow::ProcessStarter> m_processStarter;
    std::unique_ptr<merrow::WindowUtils> m_windowUtils;
    std::unique_ptr<KdsTexts> m_texts;
    std::unique_ptr<DisplayScopeSync> m_displayScopes;
    std::unique_ptr<KdsStateNotifier> m_state;
    std::unique_ptr<KdsConfigNotifier> m_config;
    std::unique_ptr<KdsWsService> m_ws;
    std::unique_ptr<KdsConnectionNotifier> m_connection;
    std::unique_ptr<KqdStateNotifier> m_kqd;
    std::unique_ptr<KsmStateNotifier> m_ksm;
    std::unique_ptr<KdmStateNotifier> m_kdm;
    // Until the voice and printing services are attached: nothing spoken, no ticket printed.
    std::unique_ptr<KdsAnnouncements> m_announcements;
    std::unique_ptr<KdsTicketPrinting> m_ticketPrinting;
    std::unique_ptr<KdsShoppingService> m_shopping;
    std::unique_ptr<KdsPushHandler> m_pushes;
    std::unique_ptr<KdsRefreshService> m_refresh;
    std::unique_ptr<DailyMaintenanceService> m_dailyMaintenance;
    std::unique_ptr<KdsTokenRefresher> m_tokenRefresher;
    MetricSamplerFactory m_metricSamplerFactory;
    std::unique_ptr<QObject> m_metricSampler;
    bool m_metricSamplerRead = false;
    UploadLogsAction m_uploadLogsAction;
};

} // namespace kds
