/*
 * Drives the remote-assistance screen by asking a service about the tool and the touch keyboard
 * and by running their downloads and launches as coroutines. The launch, download and recheck
 * calls test a busy flag and then start the matching coroutine detached; it raises the flag,
 * awaits the service, lowers the flag and emits changed(), which makes the screen read the getters
 * again. Those compute what is shown from the flags and from the results check() stored last. The
 * controller can be destroyed during a wait, so each coroutine tests a QPointer to it before it
 * touches members again.
 */
#include "features/ops/remote_assist_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "merrow/core/awaitables.h"
#include "merrow/network/network_call.h"
#include "merrow/platform/system_services.h"

#include <QGuiApplication>
#include <QPointer>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

RemoteAssistController::RemoteAssistController(ScreenTools tools, RemoteAssistService &service,
                                               KdsConfigNotifier &config, merrow::ProcessStarter &starter,
                                               QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_service(service)
    , m_config(config)
    , m_starter(starter)
{
    // Uses the member, since the parameter has been moved from. A new language or configuration
    // changes no field here; the getters read both live, so a plain changed() is enough.
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, &RemoteAssistController::changed);
    connect(&m_config, &KdsConfigNotifier::changed, this, &RemoteAssistController::changed);
}

void RemoteAssistController::start()
{
    // Listening ends with the screen: the connection dies with this controller.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Call start() once: each call would add another connection, and so another check per
        // activation. The check is silent so that the status does not flip to "checking" whenever
        // the window is focused. It is left out during a tool download, which runs its own check
        // after installing.
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !m_downloading)
                merrow::runDetached(check(true), m_tools.errors);
        });
    }
    merrow::runDetached(check(false), m_tools.errors);
}

QString RemoteAssistController::title() const
{
    return m_tools.texts.current().text(tk::drawer_remote_assist);
}

bool RemoteAssistController::blackBackground() const
{
    return m_config.state().bgBlack;
}

QString RemoteAssistController::icon() const
{
    // Support goes before presence: an unsupported device shows the disabled icon even if the tool
    // is reported as installed.
    if (!m_supported)
        return u"desktop_access_disabled"_s;
    return m_installed ? u"support_agent"_s : u"download"_s;
}

QString RemoteAssistController::statusText() const
{
    const KdsLocalizations &t = m_tools.texts.current();
    // A running non-silent check hides the last result, so the order of these tests matters:
    // checking, then unsupported, then installed or not.
    if (m_checking)
        return t.text(tk::remote_assist_checking);
    if (!m_supported)
        return t.text(tk::remote_assist_unsupported);
    return t.text(m_installed ? tk::remote_assist_installed : tk::remote_assist_not_installed);
}

QString RemoteAssistController::toolArea() const
{
    // The download is tested first, so a recheck that ends in the meantime cannot take the
    // progress display away.
    if (m_downloading)
        return u"downloading"_s;
    if (!m_supported)
        return u"none"_s;
    return m_installed ? u"installed"_s : u"absent"_s;
}

QString RemoteAssistController::keyboardArea() const
{
    if (m_keyboardDownloading)
        return u"downloading"_s;
    return m_keyboardDownloaded ? u"downloaded"_s : u"absent"_s;
}

double RemoteAssistController::progressOf(const merrow::DownloadProgress &p)
{
    // The cast comes before the division, as whole numbers would give 0 until the end: 50 of 200
    // gives 0.25. A total of 0 or below means the size is not known, and the share stays 0.
    return p.total < 1 ? 0 : double(p.received) / double(p.total);
}

QString RemoteAssistController::percentText(double progress)
{
    // Adding 0.5 before the floor rounds to the nearest whole: 0.125 becomes 12.5, then 13, shown
    // as "13%".
    return QString::number(qint64(std::floor(progress * 100 + 0.5))) + u'%';
}

QString RemoteAssistController::toolProgressText() const
{
    return m_tools.texts.current().text(tk::remote_assist_downloading) + u' ' + percentText(m_toolProgress);
}

QString RemoteAssistController::keyboardProgressText() const
{
    return m_tools.texts.current().text(tk::remote_assist_downloading) + u' ' + percentText(m_keyboardProgress);
}

QString RemoteAssistController::launchText() const
{
    return m_tools.texts.current().text(tk::remote_assist_launch);
}

QString RemoteAssistController::openFolderText() const
{
    return m_tools.texts.current().text(tk::remote_assist_open_folder);
}

QString RemoteAssistController::downloadText() const
{
    return m_tools.texts.current().text(tk::remote_assist_download_install);
}

QString RemoteAssistController::installHint() const
{
    return m_tools.texts.current().text(tk::remote_assist_install_hint);
}

QString RemoteAssistController::openPageText() const
{
    return m_tools.texts.current().text(tk::remote_assist_open_download_page);
}

QString RemoteAssistController::recheckText() const
{
    return m_tools.texts.current().text(tk::remote_assist_recheck);
}

void RemoteAssistController::showFailure(const QString &text)
{
    m_tools.dialogs.showNotice(Notice{text, NoticeTone::error});
}

merrow::Task<void> RemoteAssistController::check(bool silent)
{
    // Lives in the coroutine's frame, not in the controller, so it can still be asked after the
    // controller is gone.
    QPointer<RemoteAssistController> self(this);
    if (!silent) {
        m_checking = true;
        Q_EMIT changed();
    }
    const RemoteAssistStatus status = co_await m_service.check();
    if (!self)
        co_return;
    // Both answers are collected before a field is written, so the screen never shows a new tool
    // status beside an old keyboard status from the same check.
    const bool keyboard = co_await m_service.isKeyboardDownloaded();
    if (!self)
        co_return;
    // Lowered after a silent check too, which did not raise it.
    m_checking = false;
    m_supported = status.supported();
    m_installed = status.installed;
    m_keyboardDownloaded = keyboard;
    Q_EMIT changed();
}

merrow::Task<void> RemoteAssistController::runLaunch()
{
    QPointer<RemoteAssistController> self(this);
    // Raised before the first wait, so that a second launch() is ignored while this one is
    // pending.
    m_launching = true;
    Q_EMIT changed();
    const bool ok = co_await m_service.launch();
    if (!self)
        co_return;
    m_launching = false;
    Q_EMIT changed();
    if (!ok)
        showFailure(m_tools.texts.current().text(tk::remote_assist_launch_failed));
}

merrow::Task<void> RemoteAssistController::runDownload()
{
    QPointer<RemoteAssistController> self(this);
    m_downloading = true;
    m_toolProgress = 0;
    Q_EMIT changed();
    // The callback holds its own copy of the QPointer, because progress may still be reported
    // after the screen has closed. Each report emits changed(), which moves both the bar and the
    // percentage text.
    const merrow::DownloadResult result = co_await m_service.download([self](merrow::DownloadProgress p) {
        if (!self)
            return;
        self->m_toolProgress = progressOf(p);
        Q_EMIT self->changed();
    });
    if (!self)
        co_return;
    if (result.ok) {
        // The download flag stays up during the installation, so toolArea() keeps saying
        // "downloading" and downloadTool() starts nothing new.
        const bool installed = co_await m_service.install(result.path);
        // The result is not used: the check below asks the service afresh, and its answer decides
        // what is shown.
        Q_UNUSED(installed);
        if (!self)
            co_return;
        // Lowered before the check, since toolArea() would otherwise go on showing the download
        // while the status is being read.
        m_downloading = false;
        Q_EMIT changed();
        co_await check(false);
        co_return;
    }
    m_downloading = false;
    Q_EMIT changed();
    showFailure(m_tools.texts.current().text(tk::remote_assist_download_failed));
}

merrow::Task<void> RemoteAssistController::runKeyboardDownload()
{
    QPointer<RemoteAssistController> self(this);
    m_keyboardDownloading = true;
    m_keyboardProgress = 0;
    Q_EMIT changed();
    const merrow::DownloadResult result = co_await m_service.downloadKeyboard([self](merrow::DownloadProgress p) {
        if (!self)
            return;
        self->m_keyboardProgress = progressOf(p);
        Q_EMIT self->changed();
    });
    if (!self)
        co_return;
    if (!result.ok) {
        m_keyboardDownloading = false;
        Q_EMIT changed();
        showFailure(m_tools.texts.current().text(tk::remote_assist_download_failed));
        co_return;
    }
    // A finished download starts the installer at once, with the flag still up. The result is
    // dropped, so no notice appears here, unlike in runKeyboardLaunch().
    const bool started = co_await m_service.launchKeyboard();
    Q_UNUSED(started);
    if (!self)
        co_return;
    m_keyboardDownloading = false;
    Q_EMIT changed();
    // Reads the keyboard's presence again, which moves keyboardArea() to "downloaded" if the
    // service now finds the file. Silent, so the tool's status text does not flicker.
    co_await check(true);
}

merrow::Task<void> RemoteAssistController::runKeyboardLaunch()
{
    QPointer<RemoteAssistController> self(this);
    m_keyboardLaunching = true;
    Q_EMIT changed();
    const bool ok = co_await m_service.launchKeyboard();
    if (!self)
        co_return;
    m_keyboardLaunching = false;
    Q_EMIT changed();
    if (!ok)
        showFailure(m_tools.texts.current().text(tk::remote_assist_launch_failed));
}

void RemoteAssistController::launch()
{
    // Further clicks are dropped, not queued, until the running launch has ended.
    if (!m_launching)
        merrow::runDetached(runLaunch(), m_tools.errors);
}

void RemoteAssistController::openFolder()
{
    merrow::runDetached(m_service.openDownloadFolder(), m_tools.errors);
}

void RemoteAssistController::downloadTool()
{
    if (!m_downloading)
        merrow::runDetached(runDownload(), m_tools.errors);
}

void RemoteAssistController::openDownloadPage()
{
    // An address that is refused here is told with the same notice as a failed download.
    const QUrl url(m_service.downloadUrl());
    // Only the program's own https address is opened; a browser that answers no is not reported.
    if (!merrow::isSecureTransferUrl(url)) {
        showFailure(m_tools.texts.current().text(tk::remote_assist_download_failed));
        return;
    }
    m_starter.openWithSystemHandler(url);
}

void RemoteAssistController::recheck()
{
    if (!m_checking)
        merrow::runDetached(check(false), m_tools.errors);
}

void RemoteAssistController::downloadKeyboard()
{
    if (!m_keyboardDownloading)
        merrow::runDetached(runKeyboardDownload(), m_tools.errors);
}

void RemoteAssistController::launchKeyboard()
{
    if (!m_keyboardLaunching)
        merrow::runDetached(runKeyboardLaunch(), m_tools.errors);
}

} // namespace kds
