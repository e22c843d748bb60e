#include "composition/shell_assembly.h"

#include "app_entry.h"
#include "composition/app_container.h"
#include "composition/app_screens.h"
#include "composition/guarded_zone.h"
#include "composition/print_failure_feedback.h"
#include "composition/screens/screen_list.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/theme/app_settings.h"
#include "core/theme/app_theme.h"
#include "core/ui/dialog_service.h"
#include "core/ui/shell_root.h"
#include "core/utils/media_address.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/ops/disk_alert.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/state/kds_state_notifier.h"
#include "features/shared/diagnostics/diagnostics_dialogs.h"
#include "features/shared/disk_alert/disk_space_alert_dialog.h"
#include "merrow/core/awaitables.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QUrl>
#include <stdexcept>

namespace kds {

ShellAssembly::ShellAssembly(AppContainer &container, QObject *parent)
    : ShellAssembly(container, Options(), parent)
{ }

ShellAssembly::ShellAssembly(AppContainer &container, Options options, QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_dialogs(std::make_unique<DialogService>(container.clock()))
{
    KdsStateNotifier &state = container.state();
    m_router = std::make_unique<Router>(container.clock(), [&state] { return state.state().isAuthenticated; });
    m_router->observeDialogs(*m_dialogs);
    m_router->installCrashHooks();
    // The login guard follows the display state's login flag.
    onPublish(
        m_router.get(), [router = m_router.get()] { router->refreshAuth(); },
        KdsStateSlices{state, unsigned(KdsStateSlice::session)});
    m_settings =
        std::make_unique<SettingsNotifier>(std::make_unique<PreferencesSettingsRepository>(container.preferences()));
    m_theme = std::make_unique<AppTheme>(m_settings.get());
    m_diskAlertDialog = std::make_unique<DiskSpaceAlertDialog>(*m_dialogs, container.texts());
    m_diskAlert =
        std::make_unique<DiskAlertNotifier>(container.deviceInfo(), *m_router, *m_diskAlertDialog, container.clock());

    m_diagnostics = std::make_unique<DiagnosticsDialogs>(*m_dialogs, container.texts(), container.diagnosticsUpload(),
                                                         container.preferences(), container.windowUtils());
    // The crash details' upload action opens the same dialogs over the screen that showed the crash.
    container.setUploadLogsAction([diagnostics = m_diagnostics.get()](AppContainer &, QQuickItem *context) {
        merrow::runDetached(diagnostics->handleUploadLogWithDialog(QPointer<QObject>(context)),
                            merrow::logErrors(QStringLiteral("[DiagnosticsUpload] 崩溃详情上传")));
    });

    ScreenTools tools{*m_router, *m_dialogs, container.texts(),
                      options.errors ? std::move(options.errors) : crashHandlerSink()};
    m_registry = std::make_unique<ScreenRegistry>(
        *m_router, ScreenContext{std::move(tools), container, *m_diskAlert, *m_settings, *m_diagnostics});
    (options.registerScreens ? options.registerScreens : registerAppScreens)(*m_registry);
    m_root = std::make_unique<ShellRoot>(*m_router, *m_dialogs);
    m_printFailure = std::make_unique<PrintFailureFeedback>(m_registry->context().tools, container);

    // A setting that cannot be written would be asked again at the next start: said once (the store logs
    // every failure). The store may outlive the assembly and the reverse (both belong to the engine, the
    // container first): the handler checks that the assembly is still there instead of the assembly
    // reaching into a container that may be gone when it is destroyed.
    container.preferences().setFirstWriteFailureHandler(
        [this, alive = QPointer<ShellAssembly>(this)](const QString &error) {
            if (!alive)
                return;
            const KdsLocalizations &texts = m_container.texts().current();
            DialogOptions notice;
            notice.kind = QStringLiteral("PreferencesSaveFailedDialog");
            notice.title = texts.text(tk::operation_failed);
            notice.text =
                texts.format(tk::save_failed, QStringLiteral("设置无法写入磁盘，下次启动时可能需要重新设置: ") + error);
            notice.buttons = {{texts.text(tk::i_know), DialogButtonStyle::text}};
            merrow::runDetached(
                [](DialogService &dialogs, DialogOptions options) -> merrow::Task<void> {
                    co_await dialogs.open(std::move(options));
                }(*m_dialogs, std::move(notice)),
                crashHandlerSink());
        });

    // Speech that was dropped is said once, on whatever screen is shown (the voice settings keep the mark).
    connect(&container.audio(), &KdsAudioService::speechDropped, m_dialogs.get(), [this] {
        if (!m_router->current())
            return;
        m_dialogs->showNotice(Notice{.text = m_container.texts().current().text(tk::speech_dropped),
                                     .tone = NoticeTone::error,
                                     .icon = QStringLiteral("volume_off"),
                                     .durationMs = 6000});
    });

    // The cashier PC's answer to a number call, for the cook who called it, on whatever screen is shown.
    connect(&container.orderWrites(), &KdsOrderWrites::callResult, m_dialogs.get(), [this](bool success) {
        if (!m_router->current())
            return;
        m_dialogs->showNotice(Notice{.text = KdsOrderWrites::callResultText(success),
                                     .tone = success ? NoticeTone::plain : NoticeTone::error});
    });
}

ShellAssembly::~ShellAssembly() = default;

AppDrawerController *ShellAssembly::createDrawer(QObject *parent)
{
    return createAppDrawer(m_registry->context(), parent);
}

void ShellAssembly::prepare(QQmlEngine &engine)
{
    KdsTexts::install(&engine, &m_container.texts());
    AppTheme::install(&engine, m_theme.get());
    media::installTimeLimitedNetwork(engine);
    kdsRegisterQmlModule(&engine);
}

void ShellAssembly::load(QQmlApplicationEngine &engine)
{
    prepare(engine);
    engine.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(m_root.get())}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kds/Main.qml")));
    if (engine.rootObjects().isEmpty())
        throw std::runtime_error("the root of the screen tree could not be created");
    m_router->start();
}

void ShellAssembly::buildApp(AppContainer &container, QQmlApplicationEngine &engine)
{
    auto *assembly = new ShellAssembly(container, &engine);
    try {
        assembly->load(engine);
    } catch (...) {
        delete assembly;
        throw;
    }
}

} // namespace kds
