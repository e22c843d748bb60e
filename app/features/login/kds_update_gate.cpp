/*
 * Looks up the running version, asks for a newer release and, when there is one, opens the dialog
 * from which it can be downloaded and installed. start() runs the lookup and then the check as one
 * detached coroutine; updateNow() later starts the download from the address the check stored in
 * m_update. The getters read members or build a text from them, and one changed() signal covers
 * them all. The gate may be destroyed during a wait, so each coroutine tests a QPointer to itself
 * before touching a member again.
 */
#include "features/login/kds_update_gate.h"

#include "core/l10n/kds_texts.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

KdsUpdateGate::KdsUpdateGate(merrow::AppUpdater &updater, KdsTexts &texts, merrow::ErrorSink errors, QObject *parent)
    : QObject(parent)
    , m_updater(updater)
    , m_texts(texts)
    , m_errors(std::move(errors))
{
    // The titles and labels are looked up on each read, so passing the signal on is enough to have
    // them read again in the new language.
    connect(&m_texts, &KdsTexts::localeChanged, this, &KdsUpdateGate::changed);
}

void KdsUpdateGate::set(auto &field, auto value)
{
    // Writing an equal value emits nothing, which is why updateNow() clears m_notice before
    // setting the same text.
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT changed();
}

void KdsUpdateGate::start()
{
    merrow::runDetached(initVersionInfo(), m_errors);
}

merrow::Task<void> KdsUpdateGate::initVersionInfo()
{
    QPointer<KdsUpdateGate> self(this);
    try {
        const QString version = co_await m_updater.getCurrentVersion();
        if (!self)
            co_return;
        set(m_versionLabel, u"v"_s + version);
    } catch (const std::exception &) {
        // The exception can arrive after the gate is gone, so the test is repeated before the
        // fallback label is set.
        if (!self)
            co_return;
        set(m_versionLabel, u"v1.0.0"_s);
    }
    // Outside the try: an exception from the check must not be taken for a failed lookup and
    // replace the label.
    co_await checkVersionUpdate();
}

merrow::Task<void> KdsUpdateGate::checkVersionUpdate()
{
    QPointer<KdsUpdateGate> self(this);
    set(m_checking, true);
    merrow::AppUpdateResult result = co_await m_updater.checkUpdate();
    if (!self)
        co_return;
    // Every newer release blocks the login, whatever the server says of forcing it.
    m_update = std::move(result);
    // Written without set(), so the result, the end of the check and the open dialog are announced
    // by one signal.
    m_checking = false;
    if (m_update.versionNum)
        m_dialogOpen = true;
    Q_EMIT changed();
}

QString KdsUpdateGate::title() const
{
    return m_texts.current().text(tk::new_version_found);
}

QString KdsUpdateGate::currentVersionText() const
{
    return m_texts.current().format(tk::current_version_label, m_versionLabel);
}

QString KdsUpdateGate::latestVersionText() const
{
    return m_texts.current().format(tk::latest_version, u"v"_s + m_update.versionNum.value_or(QString()));
}

QString KdsUpdateGate::releaseNotesTitle() const
{
    return m_texts.current().text(tk::update_content);
}

QString KdsUpdateGate::requiredText() const
{
    return m_texts.current().text(tk::update_required);
}

QString KdsUpdateGate::updateNowText() const
{
    return m_texts.current().text(tk::update_now);
}

QString KdsUpdateGate::downloadTitle() const
{
    return m_texts.current().text(tk::downloading_update);
}

QString KdsUpdateGate::percentText() const
{
    return QString::number(m_progress * 100, 'f', 1) + u'%';
}

QString KdsUpdateGate::autoInstallText() const
{
    return m_texts.current().text(tk::auto_install_after_download);
}

QString KdsUpdateGate::errorTitle() const
{
    return m_texts.current().text(tk::error);
}

QString KdsUpdateGate::confirmText() const
{
    return m_texts.current().text(tk::confirm);
}

double KdsUpdateGate::fractionOf(qint64 received, qint64 total)
{
    // A total of 0 or less gives 0 and avoids the division; 512 of 2048 gives 0.25.
    return total < 1 ? 0.0 : double(received) / double(total);
}

void KdsUpdateGate::updateNow()
{
    if (!m_dialogOpen || m_downloading)
        return;
    if (m_update.outDownUrl.value_or(QString()).isEmpty()) {
        m_notice.clear(); // the same notice again is still news
        set(m_notice, m_texts.current().text(tk::no_download_url));
        return;
    }
    merrow::runDetached(downloadAndInstall(), m_errors);
}

void KdsUpdateGate::closeError()
{
    set(m_error, QString());
}

void KdsUpdateGate::clearNotice()
{
    set(m_notice, QString());
}

merrow::Task<void> KdsUpdateGate::downloadAndInstall()
{
    QPointer<KdsUpdateGate> self(this);
    // One copy serves both the download and the installer, so a change of m_update between them
    // has no effect.
    const QString address = m_update.outDownUrl.value_or(QString());
    m_progress = 0;
    m_error.clear();
    m_downloading = true;
    Q_EMIT changed();
    // Named before the wait: g++ 12 destroys a converted temporary inside a co_await twice.
    std::function<void(merrow::DownloadProgress)> onProgress = [self](merrow::DownloadProgress p) {
        if (self)
            self->set(self->m_progress, fractionOf(p.received, p.total));
    };
    const merrow::DownloadResult download = co_await m_updater.downloadUpdate(std::move(onProgress), address);
    if (!self)
        co_return;
    set(m_downloading, false);
    if (!download.ok) {
        set(m_error, u"下载失败: "_s + download.error);
        co_return;
    }
    try {
        const merrow::InstallOutcome installed = co_await m_updater.installUpdate(download.path, address);
        if (!self)
            co_return;
        // A refused or unstartable installer is a failure, not a silent end.
        if (!installed.ok())
            set(m_error, u"安装失败: "_s + installed.error);
    } catch (const std::exception &e) {
        if (self)
            set(m_error, u"安装失败: "_s + QString::fromUtf8(e.what()));
    }
}

} // namespace kds
