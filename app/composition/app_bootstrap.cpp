#include "composition/app_bootstrap.h"

#include "app_entry.h"

#include "composition/app_container.h"
#include "composition/configure_dependencies.h"
#include "composition/guarded_zone.h"
#include "composition/log_service_toolkit_logger.h"
#include "composition/startup_recovery.h"
#include "core/crash/kds_crash_strings.h"
#include "core/l10n/kds_texts.h"
#include "core/l10n/qt_translations.h"
#include "core/log/log.h"
#include "core/theme/app_settings.h"
#include "core/window/window_manager.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/app_oss_token_provider.h"
#include "engine/ops/daily_maintenance_service.h"
#include "engine/session/kds_token_refresher.h"
#include "merrow/core/merrow.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/device/device_info_service.h"
#include "merrow/log/log_service.h"
#include "merrow/network/http_framework.h"
#include "merrow/utils/clock.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

namespace kds {

namespace {

merrow::Task<void> logDeviceSummary(merrow::DeviceInfoService &service)
{
    merrow::DeviceInfoLogger logger(service);
    co_await logger.log();
}

} // namespace

AppBootstrap::AppBootstrap(AppContainer &container, QQmlApplicationEngine &engine, QObject *parent)
    : AppBootstrap(container, engine, Options(), parent)
{ }

AppBootstrap::AppBootstrap(AppContainer &container, QQmlApplicationEngine &engine, Options options, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_engine(&engine)
    , m_options(std::move(options))
    , m_recovery(std::make_unique<StartupRecovery>(container))
{
    if (!m_options.buildApp)
        m_options.buildApp = &AppBootstrap::defaultBuildApp;
    m_windowManager = m_options.windowManager;
    if (!m_windowManager) {
        m_ownWindowManager = std::make_unique<QtWindowManager>();
        m_windowManager = m_ownWindowManager.get();
        QtWindowManager *manager = m_ownWindowManager.get();
        connect(&engine, &QQmlApplicationEngine::objectCreated, this, [manager](QObject *object, const QUrl &) {
            if (auto *window = qobject_cast<QWindow *>(object); window && !manager->window())
                manager->attachWindow(window);
        });
    }
}

AppBootstrap::~AppBootstrap() = default;

merrow::CrashAppInfo AppBootstrap::crashAppInfo()
{
    return merrow::CrashAppInfo{appDisplayName(), QStringLiteral("qt"), readAppVersion()};
}

void AppBootstrap::start()
{
    merrow::CrashHandler::setAppInfo(crashAppInfo());
    QPointer<KdsTexts> texts = &m_container.texts();
    // Qt's own texts (the file dialog's) in the screens' language, for the rest of the process: a translator
    // taken away while the window's engine goes would make it translate itself again as it is destroyed.
    new QtTranslations(m_container.texts(), {}, QCoreApplication::instance());
    merrow::CrashHandler::setStringsProvider(
        [texts](QObject *context) { return kdsCrashStringsOf(context && texts ? &texts->current() : nullptr); });
    if (m_container.baseDir())
        merrow::CrashHandler::setBaseDir(*m_container.baseDir());
    // The start-up error page's retry and clear-data buttons start the program afresh.
    m_recovery->install();
    merrow::CrashHandler::install();
    if (m_engine) {
        merrow::CrashHandler::attachEngine(m_engine);
        // Once the main window exists, the start-up error page takes its place rather than opening
        // a window of its own.
        connect(m_engine.data(), &QQmlApplicationEngine::objectCreated, this, [](QObject *object, const QUrl &) {
            if (auto *window = qobject_cast<QQuickWindow *>(object))
                merrow::CrashHandler::setPageWindow(window);
        });
    }
    runGuarded(bootstrap());
}

void AppBootstrap::finish(bool succeeded)
{
    m_finished = true;
    m_succeeded = succeeded;
    Q_EMIT finished(succeeded);
}

merrow::Task<void> AppBootstrap::bootstrap()
{
    QPointer<AppBootstrap> self(this);
    merrow::Clock &clock = m_container.clock();
    const QDateTime startTime = clock.now();
    const qint64 startMs = clock.monotonicMs();
    // The application object exists before the library is entered, so the platform's channels are
    // ready here already.
    co_await initWindowManager();

    try {
        if (m_container.baseDir())
            merrow::CrashFileWriter::cachePaths(*m_container.baseDir());
        else
            merrow::CrashFileWriter::cachePaths();
        co_await initMerrow();
        co_await configureDependencies(m_container);
        const qint64 retentionDays = m_container.config().state().printJobRetentionDays;
        co_await m_container.dailyMaintenance().runIfNeeded(int(retentionDays));
        registerKdsTokenRefresh(m_container.tokenRefresher());
        const QString crashDir = merrow::CrashFileWriter::cachedCrashDir();
        Log::info(QStringLiteral("[APP] 崩溃日志目录: ")
                  + (crashDir.isEmpty() ? QStringLiteral("未初始化") : crashDir));
        m_container.readMetricSamplerRunner();
        Json data = Json::object();
        data["time"] = startTime.toString(Qt::ISODateWithMs);
        data["initCostMs"] = clock.monotonicMs() - startMs;
        Log::info(QStringLiteral("[APP] 应用启动"), data);
        Log::info(QStringLiteral("[APP] merrow 初始化完成"));
        merrow::CrashHandler::resetCrashCount();
    } catch (...) {
        reportUncaught(std::current_exception());
        if (self)
            finish(false);
        co_return;
    }
    if (!self || !m_engine)
        co_return;

    try {
        m_options.buildApp(m_container, *m_engine);
        // The root window is made hidden; without a window manager to show it, it is shown as it is.
        if (!m_windowManagerReady)
            for (QObject *root : m_engine->rootObjects())
                if (auto *window = qobject_cast<QWindow *>(root))
                    window->show();
    } catch (...) {
        // Past the steps' catch: the guarded scope's handling, and still no started flag.
        reportUncaught(std::current_exception());
        if (self)
            finish(false);
        co_return;
    }
    // The screen tree installs the upload action (its dialogs live there).
    if (const AppContainer::UploadLogsAction &action = m_container.uploadLogsAction()) {
        AppContainer *container = &m_container;
        merrow::CrashHandler::setUploadLogsHandler(
            [container, action](QQuickItem *context) { action(*container, context); });
    }
    merrow::CrashHandler::setStarted(true);
    if (self)
        finish(true);
}

merrow::Task<void> AppBootstrap::initWindowManager()
{
    WindowManager &wm = *m_windowManager;
    try {
        wm.ensureInitialized();
        co_await wm.waitUntilReadyToShow();
        wm.hideTitleBarKeepButtons();
        if (wm.isFullScreen())
            wm.setFullScreen(false);
        if (wm.isMaximized())
            wm.unmaximize();
        if (wm.isMinimized())
            wm.restore();
        wm.setSize(QSize(1280, 720));
        wm.center();
        wm.setFullScreen(true);
        wm.setTransparentBackground();
        wm.setSkipTaskbar(false);
    } catch (...) {
        // Without a window manager the window is shown as the root made it, once it exists.
        co_return;
    }
    m_windowManagerReady = true;
    // Not awaited: its errors go to the guarded scope like any other uncaught error.
    runGuarded([](WindowManager &w) -> merrow::Task<void> {
        w.show();
        w.focus();
        w.setFullScreen(true);
        co_return;
    }(wm));
}

merrow::Task<void> AppBootstrap::initMerrow()
{
    merrow::MerrowConfig config;
    if (m_container.baseDir())
        config.logDirProvider =
            std::make_shared<merrow::FixedDirProvider>(*m_container.baseDir() + QStringLiteral("/logs"));
    else
        config.logDirProvider = std::make_shared<merrow::DefaultLogDirProvider>();
    config.enableFileLog = true;
    config.dbEncryption = merrow::DbEncryptionConfig::enabledWithDefaultKey();
    AppContainer *container = &m_container;
    // A courtesy line of the start-up, not awaited; it never fails the start-up.
    merrow::Merrow::setDeviceSummaryLogger([container] {
        merrow::runDetached(logDeviceSummary(container->deviceInfo()),
                            merrow::logErrors(QStringLiteral("[DEVICE] 设备信息记录失败")));
    });
    co_await merrow::Merrow::init(config);
    co_await initToolkitBridgeExtras();
}

merrow::Task<void> AppBootstrap::initToolkitBridgeExtras()
{
    merrow::LogService &log = merrow::LogService::instance();
    if (!log.outputsInstalled())
        co_await log.initialize(true);

    const CloudSettings &cloud = m_container.cloudSettings();
    merrow::HttpFrameworkConfig http;
    http.apiBaseUrl = cloud.apiBaseUrl;
    if (!cloud.clientCredential.isEmpty())
        http.tokenAuthorization = QStringLiteral("Basic ") + cloud.clientCredential;
    co_await merrow::HttpFramework::instance().initialize(http);

    merrow::ToolkitBridge::InitArgs bridge;
    bridge.logger = std::make_shared<LogServiceToolkitLogger>();
    bridge.ossTokenProvider = std::make_shared<AppOssTokenProvider>();
    merrow::ToolkitBridge::init(std::move(bridge)); // also the default database folder
}

void AppBootstrap::defaultBuildApp(AppContainer &container, QQmlApplicationEngine &engine)
{
    KdsTexts::install(&engine, &container.texts());
    kdsRegisterQmlModule(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kds/Main.qml")));
    if (engine.rootObjects().isEmpty())
        throw std::runtime_error("the root of the screen tree could not be created");
}

} // namespace kds
