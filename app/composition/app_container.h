#pragma once

#include "composition/guarded_zone.h"
#include "composition/lazy.h"
#include "composition/service_locator.h"
#include "core/app_export.h"
#include "core/l10n/kds_texts.h"
#include "core/log/app_log_queue.h"
#include "core/network/cloud_settings.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/boards/customer_display_states.h"
#include "engine/boards/kdm_state_notifier.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/boards/ksm_state_notifier.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "engine/config/display_scope_sync.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/daily_maintenance_service.h"
#include "engine/ops/diagnostics_upload_service.h"
#include "engine/ops/metric_sampler.h"
#include "engine/ops/ops_status.h"
#include "engine/ops/remote_assist_service.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/orders/kds_push_handler.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/printing/kds_print_provider.h"
#include "engine/printing/local_printers.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/printing/print_job_provider.h"
#include "engine/printing/print_service.h"
#include "engine/printing/printer_bluetooth_status_provider.h"
#include "engine/printing/printer_self_check.h"
#include "engine/printing/printer_status_provider.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/session/kds_init_notifier.h"
#include "engine/session/kds_login_session.h"
#include "engine/session/kds_token_refresher.h"
#include "engine/state/kds_state_notifier.h"
#include "link/discovery/mdns_scanner.h"
#include "link/kds_ws_service.h"
#include "link/web_socket_manager.h"
#include "link/ws_api_service.h"
#include "merrow/device/bluetooth_printer_links.h"
#include "merrow/device/device_environment.h"
#include "merrow/device/device_info_service.h"
#include "merrow/device/peripheral_scanner.h"
#include "merrow/device/printer_connector_native.h"
#include "merrow/platform/command_runner.h"
#include "merrow/platform/exe_launcher.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"
#include "merrow/platform/spooler_printing.h"
#include "merrow/platform/system_services.h"
#include "merrow/platform/window_channel.h"
#include "merrow/platform/window_utils.h"
#include "merrow/updater/app_updater.h"
#include "merrow/utils/clock.h"
#include "records/log_dao.h"

#include <QLocale>
#include <QObject>
#include <QSizeF>
#include <QStandardPaths>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QQuickItem;

namespace kds {

class KdsDatabase;

// The one state container of the process: created at start-up, alive until the process ends, it owns every
// state holder and service of the application and the service locator. The start-up reads holders through
// it before the screen tree exists, and the screens are given this same container, so a holder made during
// start-up (the configuration) is the one the screens see.
//
// Every service is a member, declared below in dependency order and made at its first use; so they are
// destroyed in the reverse order of declaration. Adding a service is one member and its accessor:
//
//     Lazy<PrintFailHub> m_printFailHub{[this] { return std::make_unique<PrintFailHub>(m_clock); }};
//     PrintFailHub &printFailHub() { return m_printFailHub.get(); }
//
// declared after everything its make function uses. A service takes references to what it uses, never the
// container or the locator.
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
        // Checks the code signature of a downloaded installer: the system's check when none.
        std::function<std::unique_ptr<merrow::CodeSignatureVerifier>()> signatureVerifier;
        // The datagrams of the LAN search for the cashier PC: multicast UDP when none.
        std::function<std::unique_ptr<mdns::MdnsTransport>()> mdnsTransport;
        // System commands (the printer queues' listing and raw jobs of driver printers).
        std::function<std::unique_ptr<merrow::CommandRunner>(merrow::Clock &)> commandRunner;
        // Classic Bluetooth and BLE printer links: Qt Bluetooth when none.
        std::function<std::unique_ptr<merrow::WirelessPrinterLink>(merrow::Clock &)> bluetoothPrinterLink;
        std::function<std::unique_ptr<merrow::WirelessPrinterLink>(merrow::Clock &)> blePrinterLink;
        std::function<void(int)> endProcess; // ends the process with an exit code: std::exit when none
        // The cashier link's transport: the container's own one, on its clock, when none.
        WebSocketManager *transport = nullptr;
        // The cashier PC's link port: cashierLinkPort() when none (a test's fake cashier listens elsewhere).
        std::optional<int> cashierPort;
        std::optional<QLocale> deviceLocale; // the system's when none
        std::optional<CloudSettings> cloud; // the settings file beside the executable when none
        // The logical size of the screen for the configuration's grid defaults: the first display's when none.
        std::function<std::optional<QSizeF>()> screenSize;
        // The folder that holds logs/, databases/ and crashes/: the executable's folder when none.
        std::optional<QString> baseDir;
        // The speech engine and the alarm player: Qt TextToSpeech and Qt Multimedia when none.
        KdsAudioService::Platform audio;
    };

    // The crash details dialog's upload action (operations assistant).
    using UploadLogsAction = std::function<void(AppContainer &, QQuickItem *context)>;

    // The product's name at the maker's version service ("-windows" is added).
    static inline const QString updaterSystemName = QStringLiteral("brolt");

    explicit AppContainer(QObject *parent = nullptr);
    explicit AppContainer(Platform platform, QObject *parent = nullptr);
    ~AppContainer() override;

    merrow::Clock &clock() const { return m_clock; }
    // The located services: the preferences store, KdsDatabase and WsApiService (configureDependencies).
    ServiceLocator &locator() { return m_locator; }
    const std::optional<QString> &baseDir() const { return m_platform.baseDir; }
    const CloudSettings &cloudSettings() { return m_cloud.get(); }

    // The preferences store, loaded in full at its first use.
    merrow::PreferencesStore &preferences() { return m_preferences.get(); }
    merrow::ProtectedStore &protectedStore() { return m_protectedStore.get(); }
    merrow::DeviceInfoService &deviceInfo() { return m_deviceInfo.get(); }
    merrow::WindowUtils &windowUtils() { return m_windowUtils.get(); }
    // Starting programs and opening outside links with the system's handler.
    merrow::ProcessStarter &processStarter() { return m_processStarter.get(); }
    // The application's updater: version check, download, and the start of a verified installer.
    merrow::AppUpdater &updater() { return m_updater.get(); }
    // The LAN search for the cashier PC.
    mdns::MdnsScanner &mdnsScanner() { return m_mdnsScanner.get(); }
    KdsTexts &texts() { return m_texts; }
    // The application's log queue of structured entries (AppLogger writes the printer's into it).
    AppLogQueue &logQueue() { return m_logQueue; }
    // The cashier link's facade over the transport.
    WsApiService &wsApi() { return m_wsApi.get(); }

    // The second phase of the start-up, once the base database is open (configureDependencies): makes the
    // services over it and hands them to the order engine and the configuration, at once when they exist
    // already, else as they are made. Only the first call counts.
    void databaseOpened(KdsDatabase &database);
    // The database facade of the service locator; the base database must be open (configureDependencies).
    KdsDatabase &database();
    // The services over the open base database; they throw std::logic_error before databaseOpened.
    DisplayScopeSync &displayScopes() { return databaseServices().displayScopes; }
    DailyMaintenanceService &dailyMaintenance() { return databaseServices().maintenance; }

    // kdsStateProvider.
    KdsStateNotifier &state() { return m_state.get(); }
    // kdsConfigProvider: the first read makes the holder, which loads the configuration; the display-scope
    // load starts then when the base database is open, else when it opens. The texts follow its language.
    KdsConfigNotifier &config() { return m_config.get(); }
    // kdsInitProvider: the splash screen's paced progress.
    KdsInitNotifier &init() { return m_init.get(); }
    // The link; making it makes the order engine's push handler, so pushes are merged from its first use.
    KdsWsService &ws()
    {
        KdsWsService &link = m_ws.get();
        m_pushes.get();
        return link;
    }
    KdsConnectionNotifier &connection() { return m_connection.get(); }
    // What a successful login stores and the session it opens.
    KdsLoginSession &loginSession() { return m_loginSession.get(); }
    // kqdStateProvider, ksmStateProvider, kdmStateProvider: the customer displays' states.
    KqdStateNotifier &kqdState() { return m_kqd.get(); }
    KsmStateNotifier &ksmState() { return m_ksm.get(); }
    KdmStateNotifier &kdmState() { return m_kdm.get(); }
    // kdsShoppingServiceProvider: the order engine, in its three parts (redisplay, loads and pushes, writes).
    KdsOrderDisplay &orderDisplay() { return m_orderDisplay.get(); }
    KdsOrderLoads &orderLoads() { return m_orderLoads.get(); }
    KdsOrderWrites &orderWrites() { return m_orderWrites.get(); }
    KdsPushHandler &pushes() { return m_pushes.get(); }
    // kdsRefreshServiceProvider: the 10 s board refresh (started by the home screen and the boards).
    KdsRefreshService &refresh() { return m_refresh.get(); }
    // tvCallSettingsProvider: the queue-calling board's settings.
    TvCallSettingsNotifier &tvCallSettings() { return m_tvCallSettings.get(); }
    // kdsAudioServiceProvider: the one voice and sound service of every mode.
    KdsAudioService &audio() { return m_audio.get(); }
    // Made by registerKdsTokenRefresh.
    KdsTokenRefresher &tokenRefresher() { return m_tokenRefresher.get(); }

    // Ticket printing. The connector is the one way to the printers; the printer sender (PrintService) is
    // the located one.
    merrow::UnifiedPrintConnector &printConnector() { return m_printConnector.get(); }
    merrow::PeripheralScannerHub &peripheralScanner() { return m_peripheralScanner.get(); }
    PrintService &printSender() { return m_printSender.get(); }
    PrintFailHub &printFailHub() { return m_printFailHub.get(); }
    PrintJobListNotifier &printJobs() { return m_printJobs.get(); }
    // The status holders poll only while asked (the printer management page).
    PrinterStatusNotifier &printerStatus() { return m_printerStatus.get(); }
    PrinterBluetoothStatusNotifier &bluetoothPrinterStatus() { return m_bluetoothPrinterStatus.get(); }
    // The kitchen print service; the order engine prints through it as its KdsTicketPrinting.
    KdsPrintService &kdsPrint() { return m_kdsPrint.get(); }
    KdsTicketPrinting &ticketPrinting() { return m_kdsPrint.get(); }
    // The same printing, reached at its first call: for screens that may be made before the database opens.
    KdsTicketPrinting &deferredTicketPrinting() { return m_ticketPrinting.get(); }
    PrinterSelfCheck &printerSelfCheck() { return m_printerSelfCheck.get(); }
    // The printers this display drives itself, read into the display state and written; over the base
    // database of the service locator, which must be open.
    LocalPrinters &localPrinters() { return m_localPrinters.get(); }

    // metricSamplerProvider: the health sampler, following the configuration's sampler settings.
    MetricSamplerController &metricSampler() { return m_metricSampler.get(); }
    // metricSamplerRunnerProvider: the first read starts the sampler's schedule and opens its samples table
    // in the log database (the first sample is taken once the table is there).
    void readMetricSamplerRunner();
    // opsAssistantProvider: the operations snapshot, kept for the life of the process.
    OpsAssistantNotifier &opsAssistant() { return m_opsAssistant.get(); }
    // diagnosticsUploadServiceProvider: the three diagnostics upload jobs, to the deployment's bucket.
    DiagnosticsUploadService &diagnosticsUpload() { return m_diagnosticsUpload.get(); }
    // RemoteAssistService::instance: the remote-desktop tool and the touch keyboard.
    RemoteAssistService &remoteAssist() { return m_remoteAssist.get(); }

    void setUploadLogsAction(UploadLogsAction action) { m_uploadLogsAction = std::move(action); }
    const UploadLogsAction &uploadLogsAction() const { return m_uploadLogsAction; }

private:
    // A platform factory's object, or the production default.
    template <typename T, typename Make, typename... A>
    static std::unique_ptr<T> madeBy(const std::function<std::unique_ptr<T>(A...)> &given, Make orElse,
                                     std::type_identity_t<A>... args)
    {
        if (given)
            return given(args...);
        return orElse();
    }
    // What is made over the base database once it is open.
    struct DatabaseServices
    {
        DatabaseServices(KdsDatabase &database, merrow::PreferencesStore &preferences, merrow::Clock &clock)
            : database(database)
            , displayScopes(database, clock)
            , maintenance(database, preferences, clock)
        { }

        KdsDatabase &database;
        DisplayScopeSync displayScopes;
        DailyMaintenanceService maintenance;
    };
    DatabaseServices &databaseServices();
    void attachDatabase(KdsOrderLoads &loads);
    void loadDisplayScopes(KdsConfigNotifier &config);
    std::unique_ptr<KdsConfigNotifier> makeConfig();
    std::unique_ptr<KdsWsService> makeWs();
    std::unique_ptr<KdsTokenRefresher> makeTokenRefresher();
    std::unique_ptr<KdsOrderLoads> makeOrderLoads();
    std::unique_ptr<KdsConnectionNotifier> makeConnection();
    std::unique_ptr<KdsTicketPrinting> makeTicketPrinting();

    Platform m_platform;
    merrow::SystemClock m_systemClock;
    merrow::Clock &m_clock;
    ServiceLocator m_locator;

    // The machine.
    Lazy<CloudSettings> m_cloud{[this] {
        return std::make_unique<CloudSettings>(
            m_platform.cloud ? *m_platform.cloud : CloudSettings::load(CloudSettings::defaultFilePath()));
    }};
    Lazy<merrow::PreferencesStore> m_preferences{[this] {
        return madeBy(m_platform.preferences, [this] {
            return std::make_unique<merrow::FilePreferencesStore>(merrow::FilePreferencesStore::defaultFilePath(),
                                                                  m_clock);
        });
    }};
    Lazy<merrow::ProtectedStore> m_protectedStore{
        [this] { return madeBy(m_platform.protectedStore, [] { return merrow::createSystemProtectedStore(); }); }};
    Lazy<merrow::DeviceEnvironment> m_deviceEnvironment{[this] {
        return madeBy(
            m_platform.deviceEnvironment, [this] { return std::make_unique<merrow::SystemDeviceEnvironment>(m_clock); },
            m_clock);
    }};
    Lazy<merrow::DeviceInfoService> m_deviceInfo{
        [this] { return std::make_unique<merrow::DeviceInfoService>(m_deviceEnvironment.get(), preferences()); }};
    Lazy<merrow::WindowChannel> m_windowChannel{[this] {
        return madeBy(m_platform.windowChannel, [] { return std::make_unique<merrow::QtWindowChannel>(); });
    }};
    Lazy<merrow::WindowControl> m_windowControl{[this] {
        return madeBy(m_platform.windowControl, [] { return std::make_unique<merrow::QtWindowControl>(); });
    }};
    Lazy<merrow::ProcessStarter> m_processStarter{
        [this] { return madeBy(m_platform.processStarter, [] { return merrow::createSystemProcessStarter(); }); }};
    Lazy<merrow::WindowUtils> m_windowUtils{[this] {
        return std::make_unique<merrow::WindowUtils>(m_windowChannel.get(), m_windowControl.get(),
                                                     m_processStarter.get(), m_clock, m_platform.endProcess);
    }};
    Lazy<merrow::CodeSignatureVerifier> m_signatureVerifier{[this] {
        return madeBy(m_platform.signatureVerifier, [] { return merrow::createSystemCodeSignatureVerifier(); });
    }};
    Lazy<merrow::ExeLauncher> m_exeLauncher{
        [this] { return std::make_unique<merrow::ExeLauncher>(m_processStarter.get(), m_signatureVerifier.get()); }};
    Lazy<merrow::DownloadService> m_downloads{[this] { return std::make_unique<merrow::DownloadService>(m_clock); }};
    Lazy<merrow::AppUpdater> m_updater{[this] {
        return std::make_unique<merrow::AppUpdater>(
            merrow::AppUpdaterSettings{cloudSettings().apiBaseUrl, updaterSystemName}, m_clock, m_downloads.get(),
            m_exeLauncher.get(), m_signatureVerifier.get(), m_processStarter.get());
    }};
    Lazy<mdns::MdnsScanner> m_mdnsScanner{[this] {
        auto transports = m_platform.mdnsTransport ? m_platform.mdnsTransport
                                                   : std::function<std::unique_ptr<mdns::MdnsTransport>()>(
                                                       [] { return std::make_unique<mdns::UdpMdnsTransport>(); });
        return std::make_unique<mdns::MdnsScanner>(m_clock, std::move(transports),
                                                   [this] { return m_deviceEnvironment.get().networkInterfaces(); });
    }};
    KdsTexts m_texts;
    AppLogQueue m_logQueue{m_clock, [](QList<LogEntry> entries) { return LogDao::insertBatch(std::move(entries)); }};
    // The one cashier link of the process (the container lives as long as the process).
    Lazy<WebSocketManager> m_wsTransport{[this] { return std::make_unique<WebSocketManager>(m_clock); }};
    Lazy<WsApiService> m_wsApi{[this] {
        return std::make_unique<WsApiService>(m_platform.transport ? *m_platform.transport : m_wsTransport.get());
    }};

    // The second phase (databaseOpened): nothing while the base database is not open.
    std::unique_ptr<DatabaseServices> m_databaseServices;

    // The application's holders and services.
    Lazy<KdsStateNotifier> m_state{[] { return std::make_unique<KdsStateNotifier>(); }};
    Lazy<KdsConfigNotifier> m_config{[this] { return makeConfig(); }};
    Lazy<KdsInitNotifier> m_init{[this] { return std::make_unique<KdsInitNotifier>(m_clock, config()); }};
    Lazy<KdsWsService> m_ws{[this] { return makeWs(); }};
    Lazy<KqdStateNotifier> m_kqd{[] { return std::make_unique<KqdStateNotifier>(); }};
    Lazy<KsmStateNotifier> m_ksm{[] { return std::make_unique<KsmStateNotifier>(); }};
    Lazy<KdmStateNotifier> m_kdm{[] { return std::make_unique<KdmStateNotifier>(); }};
    Lazy<TvCallSettingsNotifier> m_tvCallSettings{
        [this] { return std::make_unique<TvCallSettingsNotifier>(preferences()); }};
    Lazy<KdsAudioService> m_audio{[this] {
        return std::make_unique<KdsAudioService>(config(), tvCallSettings(), state(), m_clock, m_platform.audio);
    }};
    // Ticket printing.
    Lazy<merrow::CommandRunner> m_commandRunner{[this] {
        return madeBy(
            m_platform.commandRunner, [this] { return std::make_unique<merrow::ProcessCommandRunner>(m_clock); },
            m_clock);
    }};
    Lazy<merrow::SpoolerPrinting> m_spooler{[this] { return merrow::createSystemSpooler(m_commandRunner.get()); }};
    Lazy<merrow::WirelessPrinterLink> m_bluetoothPrinterLink{[this] {
        return madeBy(
            m_platform.bluetoothPrinterLink,
            [this] { return std::make_unique<merrow::QtBluetoothPrinterLink>(m_clock); }, m_clock);
    }};
    Lazy<merrow::WirelessPrinterLink> m_blePrinterLink{[this] {
        return madeBy(
            m_platform.blePrinterLink, [this] { return std::make_unique<merrow::QtBlePrinterLink>(m_clock); }, m_clock);
    }};
    Lazy<merrow::UnifiedPrintConnector> m_printConnector{[this] {
        return std::make_unique<merrow::UnifiedPrintConnector>(m_clock, m_bluetoothPrinterLink.get(),
                                                               m_blePrinterLink.get(), m_spooler.get());
    }};
    Lazy<merrow::PeripheralScannerHub> m_peripheralScanner{
        [this] { return std::make_unique<merrow::PeripheralScannerHub>(printConnector(), m_spooler.get()); }};
    Lazy<PrintService> m_printSender{[this] { return std::make_unique<PrintService>(printConnector(), m_clock); }};
    Lazy<PrintFailHub> m_printFailHub{[this] { return std::make_unique<PrintFailHub>(m_clock); }};
    Lazy<PrintJobListNotifier> m_printJobs{[] { return std::make_unique<PrintJobListNotifier>(); }};
    Lazy<PrinterStatusNotifier> m_printerStatus{
        [this] { return std::make_unique<PrinterStatusNotifier>(state(), printConnector(), m_clock, m_logQueue); }};
    Lazy<PrinterBluetoothStatusNotifier> m_bluetoothPrinterStatus{[this] {
        return std::make_unique<PrinterBluetoothStatusNotifier>(state(), printConnector(), peripheralScanner(), m_clock,
                                                                m_logQueue);
    }};
    Lazy<KdsPrintService> m_kdsPrint{[this] {
        return std::make_unique<KdsPrintService>(KdsPrintService::Deps{config(), state(), printJobs(), printerStatus(),
                                                                       printSender(), printFailHub(), database(),
                                                                       preferences(), m_logQueue, m_clock});
    }};
    Lazy<PrinterSelfCheck> m_printerSelfCheck{
        [this] { return std::make_unique<PrinterSelfCheck>(printConnector(), peripheralScanner(), m_clock); }};
    // What the engine prints through: the kitchen print service, looked up at the first ticket (the engine is
    // made with the link, before the local database that the print service records its jobs in is open).
    Lazy<KdsTicketPrinting> m_ticketPrinting{[this] { return makeTicketPrinting(); }};
    Lazy<LocalPrinters> m_localPrinters{[this] {
        return std::make_unique<LocalPrinters>(
            LocalPrinters::Deps{database(), state(), config(), m_ticketPrinting.get(), m_clock});
    }};
    // The engine and its push handler are made with the link (see ws()), so they use m_ws directly.
    Lazy<KdsOrderDisplay> m_orderDisplay{[this] {
        return std::make_unique<KdsOrderDisplay>(
            KdsOrderDisplay::Deps{state(), config(), audio(), kqdState(), ksmState(), kdmState(), m_clock});
    }};
    Lazy<KdsOrderLoads> m_orderLoads{[this] { return makeOrderLoads(); }};
    Lazy<KdsOrderWrites> m_orderWrites{[this] {
        return std::make_unique<KdsOrderWrites>(KdsOrderWrites::Deps{state(), config(), m_ws.get(), orderLoads(),
                                                                     orderDisplay(), audio(), m_ticketPrinting.get(),
                                                                     m_clock, crashHandlerSink()});
    }};
    Lazy<KdsPushHandler> m_pushes{[this] {
        return std::make_unique<KdsPushHandler>(orderLoads(), config(), m_ws.get(), kqdState(), crashHandlerSink());
    }};
    Lazy<KdsRefreshService> m_refresh{[this] { return std::make_unique<KdsRefreshService>(orderDisplay(), m_clock); }};
    Lazy<KdsConnectionNotifier> m_connection{[this] { return makeConnection(); }};
    Lazy<KdsLoginSession> m_loginSession{
        [this] { return std::make_unique<KdsLoginSession>(state(), config(), connection()); }};
    Lazy<KdsTokenRefresher> m_tokenRefresher{[this] { return makeTokenRefresher(); }};

    // The operations assistant.
    Lazy<MetricSamplerController> m_metricSampler{
        [this] { return std::make_unique<MetricSamplerController>(config(), deviceInfo(), m_clock); }};
    bool m_metricSamplerRead = false;
    Lazy<OpsAssistantNotifier> m_opsAssistant{
        [this] { return std::make_unique<OpsAssistantNotifier>(deviceInfo(), m_logQueue, m_clock); }};
    Lazy<DiagnosticsUploadService> m_diagnosticsUpload{[this] {
        return std::make_unique<DiagnosticsUploadService>(
            state(), m_clock, DiagnosticsUploadService::Settings{cloudSettings().ossUploadUrl, nullptr, QString()});
    }};
    Lazy<RemoteAssistService> m_remoteAssist{[this] {
        return std::make_unique<RemoteAssistService>(RemoteAssistService::Deps{
            m_downloads.get(), m_exeLauncher.get(), m_windowChannel.get(), m_processStarter.get(), m_clock,
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), RemoteAssistService::currentPlatform(),
            RemoteAssistSources::builtIn()});
    }};
    UploadLogsAction m_uploadLogsAction;
};

} // namespace kds
