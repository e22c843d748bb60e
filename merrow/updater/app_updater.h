#pragma once

#include "download_service.h"
#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace merrow {

class Clock;
class CodeSignatureVerifier;
class ExeLauncher;
class ProcessStarter;

struct AppUpdateResult
{
    std::optional<QString> versionNum; // absent: no update
    std::optional<QString> outDownUrl;
    std::optional<QString> verDesc;
    bool forceUpdate = false;
    std::optional<QString> manifestUrl;

    bool hasUpdate() const { return versionNum.has_value(); }
    bool operator==(const AppUpdateResult &) const = default;
};

// What became of an installer: started, handed to the browser instead, or neither (error says why).
struct InstallOutcome
{
    bool installerStarted = false;
    bool openedInBrowser = false;
    QString error;

    bool ok() const { return installerStarted || openedInBrowser; }
};

// Installation settings of the updater.
struct AppUpdaterSettings
{
    QString baseUrl; // the cloud API's base address
    QString systemName; // the product's system name; "-windows" is appended
};

// Asks the cloud whether a newer version exists, downloads the installer and starts it once the system
// has verified its code signature.
class AppUpdater
{
public:
    static inline const char *const installerFileName = "brolt_update.exe";
    static constexpr qint64 checkTimeoutMs = 10000;

    AppUpdater(AppUpdaterSettings settings, Clock &clock, DownloadService &downloads, ExeLauncher &launcher,
               CodeSignatureVerifier &verifier, ProcessStarter &starter);
    ~AppUpdater();

    // The running version (the application's version, "1.0.0" when unknown); tests replace the source.
    void setVersionSource(std::function<QString()> source);

    merrow::Task<QString> getCurrentVersion();
    merrow::Task<AppUpdateResult> checkUpdate();
    merrow::Task<DownloadResult> downloadUpdate(std::function<void(DownloadProgress)> onProgress, QString url);
    // Starts the installer once the system has verified its signature; a refused installer is deleted and
    // never started.
    merrow::Task<InstallOutcome> installUpdate(QString path, QString url);

    // True when candidate is a later version than current (digits and dots only, part by part).
    static bool isNewer(const QString &candidate, const QString &current);
    // Reads a version reply; the no-update result unless it names a version newer than current.
    static AppUpdateResult readVersionReply(const Json &reply, const QString &current);

private:
    bool openInBrowser(const QString &url);

    AppUpdaterSettings m_settings;
    Clock &m_clock;
    DownloadService &m_downloads;
    ExeLauncher &m_launcher;
    CodeSignatureVerifier &m_verifier;
    ProcessStarter &m_starter;
    std::function<QString()> m_versionSource;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    // Addresses whose download failed verification: never offered through the browser again.
    QSet<QString> m_refusedUrls;
};

} // namespace merrow
