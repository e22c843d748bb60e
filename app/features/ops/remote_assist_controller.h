/*
 * Declares the controller behind the remote-assistance screen, which turns a few flags and two
 * progress values into ready-made texts and area names for QML. The invokable methods guard
 * against a second run and start the Task methods, which do the work and write the fields. A
 * single changed() signal serves every property that can change, so a write to a field must be
 * followed by it to reach the screen. After construction, start() has to be called to get the
 * first status.
 */
#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/ops/remote_assist_service.h"

#include <QObject>
#include <QQmlEngine>

namespace merrow {
// Held by reference only, so the name is enough and the header needs no further include.
class ProcessStarter;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;

// The remote-assistance screen: whether the tool can run here and is present, its download with progress, its
// start, and the touch keyboard's installer. It checks again when the application comes back to the front.
class KDS_APP_EXPORT RemoteAssistController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool blackBackground READ blackBackground NOTIFY changed)
    // "support_agent", "download" or "desktop_access_disabled"
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // "downloading", "none", "installed" or "absent"
    Q_PROPERTY(QString toolArea READ toolArea NOTIFY changed)
    Q_PROPERTY(double toolProgress READ toolProgress NOTIFY changed)
    Q_PROPERTY(QString toolProgressText READ toolProgressText NOTIFY changed)
    Q_PROPERTY(bool launching READ launching NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool supported READ supported NOTIFY changed)
    // "downloading", "downloaded" or "absent"
    Q_PROPERTY(QString keyboardArea READ keyboardArea NOTIFY changed)
    Q_PROPERTY(double keyboardProgress READ keyboardProgress NOTIFY changed)
    Q_PROPERTY(QString keyboardProgressText READ keyboardProgressText NOTIFY changed)
    Q_PROPERTY(bool keyboardLaunching READ keyboardLaunching NOTIFY changed)
    Q_PROPERTY(QString launchText READ launchText NOTIFY changed)
    Q_PROPERTY(QString openFolderText READ openFolderText NOTIFY changed)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    Q_PROPERTY(QString installHint READ installHint NOTIFY changed)
    Q_PROPERTY(QString openPageText READ openPageText NOTIFY changed)
    Q_PROPERTY(QString recheckText READ recheckText NOTIFY changed)
    Q_PROPERTY(QString keyboardTitle READ keyboardTitle CONSTANT)
    Q_PROPERTY(QString keyboardSubtitle READ keyboardSubtitle CONSTANT)
    Q_PROPERTY(QString keyboardStartText READ keyboardStartText CONSTANT)
    Q_PROPERTY(QString keyboardRedownloadText READ keyboardRedownloadText CONSTANT)

public:
    // Connects signals but asks the service nothing; that waits for start().
    RemoteAssistController(ScreenTools tools, RemoteAssistService &service, KdsConfigNotifier &config,
                           merrow::ProcessStarter &starter, QObject *parent = nullptr);

    // The first check, and the listening to the application's return to the front.
    void start();

    QString title() const;
    bool blackBackground() const;
    QString icon() const;
    QString statusText() const;
    QString toolArea() const;
    double toolProgress() const { return m_toolProgress; }
    QString toolProgressText() const;
    bool launching() const { return m_launching; }
    bool checking() const { return m_checking; }
    bool supported() const { return m_supported; }
    QString keyboardArea() const;
    double keyboardProgress() const { return m_keyboardProgress; }
    QString keyboardProgressText() const;
    bool keyboardLaunching() const { return m_keyboardLaunching; }
    QString launchText() const;
    QString openFolderText() const;
    QString downloadText() const;
    QString installHint() const;
    QString openPageText() const;
    QString recheckText() const;
    QString keyboardTitle() const { return QStringLiteral("触屏键盘"); }
    QString keyboardSubtitle() const { return QStringLiteral("Windows 触摸屏输入法（安装程序）"); }
    QString keyboardStartText() const { return QStringLiteral("启动安装"); }
    QString keyboardRedownloadText() const { return QStringLiteral("重新下载"); }

    // The share received, 0 without a total; the percentage text rounds halves up.
    static double progressOf(const merrow::DownloadProgress &p);
    // Takes a share, not a percentage: 0.5 gives "50%". The value is not clamped.
    static QString percentText(double progress);

    // With silent set, the previous status stays visible until the new one is there; without it
    // the status text says "checking" meanwhile. These tasks hold no guard against running twice,
    // so whoever awaits one directly must see to that; the invokable methods below do it for the
    // screen.
    [[nodiscard]] merrow::Task<void> check(bool silent = false);
    [[nodiscard]] merrow::Task<void> runLaunch();
    [[nodiscard]] merrow::Task<void> runDownload();
    [[nodiscard]] merrow::Task<void> runKeyboardDownload();
    [[nodiscard]] merrow::Task<void> runKeyboardLaunch();

    // The invokables return at once. How the work went shows up later through changed() or an
    // error notice.
    Q_INVOKABLE void launch();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void downloadTool();
    Q_INVOKABLE void openDownloadPage();
    Q_INVOKABLE void recheck();
    Q_INVOKABLE void downloadKeyboard();
    Q_INVOKABLE void launchKeyboard();

Q_SIGNALS:
    // Tells that some shown value may have changed, without saying which; during a download it
    // comes with every progress report.
    void changed();

private:
    void showFailure(const QString &text);

    ScreenTools m_tools;
    // The three references are borrowed, so the service, the configuration and the starter must
    // outlive the controller.
    RemoteAssistService &m_service;
    KdsConfigNotifier &m_config;
    merrow::ProcessStarter &m_starter;
    // True from the start, so the screen opens with "checking" instead of a status nobody has
    // asked for yet. Until the first check ends, recheck() does nothing.
    bool m_checking = true;
    // Assumed until the first check answers, so that the "disabled" icon does not flash up on
    // opening.
    bool m_supported = true;
    bool m_installed = false;
    // Covers the installation after the download as well, not just the transfer.
    bool m_downloading = false;
    double m_toolProgress = 0;
    bool m_launching = false;
    // Written only by check(), so a finished download shows up here after the check that follows
    // it.
    bool m_keyboardDownloaded = false;
    // Kept apart from the tool's flag, so both downloads can run side by side, each with its own
    // progress.
    bool m_keyboardDownloading = false;
    double m_keyboardProgress = 0;
    bool m_keyboardLaunching = false;
};

} // namespace kds
