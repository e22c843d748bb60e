#pragma once

#include "core/app_export.h"
#include "merrow/updater/download_service.h"

#include "merrow/core/task.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace merrow {
class Clock;
class ExeLauncher;
class ProcessStarter;
class WindowChannel;
} // namespace merrow

namespace kds {

enum class RemoteAssistPlatform { windows, unsupported };

struct KDS_APP_EXPORT RemoteAssistStatus
{
    RemoteAssistPlatform platform = RemoteAssistPlatform::unsupported;
    bool installed = false;

    bool supported() const { return platform != RemoteAssistPlatform::unsupported; }
};

// Where the two helper programs come from and the SHA-256 digest each file must have. They are the program's
// own constants, never a setting that a cashier push could change: a program fetched from elsewhere would be
// started on this machine.
struct KDS_APP_EXPORT RemoteAssistSources
{
    QString toolUrl;
    QString toolSha256;
    QString keyboardUrl;
    QString keyboardSha256;

    // The release's values. A release without a digest refuses to download or start that program.
    static RemoteAssistSources builtIn();
};

// Remote assistance: downloads the remote-desktop tool and the touch keyboard into the per-user folder, checks
// their digests, starts them with an argument vector (no shell) and raises their windows over the host's window
// channel. Every operation catches its own failures, logs them and answers false or a failed result.
class KDS_APP_EXPORT RemoteAssistService
{
public:
    static inline const QString toolFileName = QStringLiteral("vazzikrustdesk-1.2.4-x86_64.exe");
    static inline const QString keyboardFileName = QStringLiteral("输入法.exe");
    static constexpr int launchRounds = 3;
    static constexpr int pollsPerRound = 12;
    static constexpr qint64 pollMs = 500;

    struct Deps
    {
        merrow::DownloadService &downloads;
        merrow::ExeLauncher &launcher;
        merrow::WindowChannel &channel;
        merrow::ProcessStarter &starter;
        merrow::Clock &clock;
        QString supportDir; // the per-user application folder
        RemoteAssistPlatform platform;
        RemoteAssistSources sources;
    };

    explicit RemoteAssistService(Deps deps);

    // The platform this build runs on: windows only where the tool can run.
    static RemoteAssistPlatform currentPlatform();

    [[nodiscard]] merrow::Task<RemoteAssistStatus> check();
    [[nodiscard]] merrow::Task<bool> isKeyboardDownloaded();
    QString downloadUrl() const { return m_deps.sources.toolUrl; }
    // Fetches the file, checks its digest, and only then replaces the file in place; a failure keeps the file
    // that was there.
    [[nodiscard]] merrow::Task<merrow::DownloadResult>
    download(std::function<void(merrow::DownloadProgress)> onProgress);
    [[nodiscard]] merrow::Task<merrow::DownloadResult>
    downloadKeyboard(std::function<void(merrow::DownloadProgress)> onProgress);
    // There is no installation step: the tool runs as downloaded.
    [[nodiscard]] merrow::Task<bool> install(QString path);
    // Raises a running tool, else starts it (up to three rounds) until its window shows.
    [[nodiscard]] merrow::Task<bool> launch();
    [[nodiscard]] merrow::Task<bool> launchKeyboard();
    [[nodiscard]] merrow::Task<bool> openDownloadFolder();

    QString windowsDirectory() const;
    QString windowsExePath() const;
    QString keyboardDirectory() const;
    QString keyboardExePath() const;

    // Lower-case hexadecimal SHA-256 of the file, empty when it cannot be read.
    static QString sha256Of(const QString &path);
    // Whether the file has the expected digest (compared ignoring case); an empty expectation never matches.
    static bool digestMatches(const QString &path, const QString &expected);

private:
    [[nodiscard]] merrow::Task<merrow::DownloadResult> fetch(QString url, QString digest, QString folder,
                                                             QString fileName,
                                                             std::function<void(merrow::DownloadProgress)> onProgress);
    [[nodiscard]] merrow::Task<bool> activateWindow(QString path, QStringList processNames);
    [[nodiscard]] merrow::Task<bool> startExe(QString path);
    static QString ensureDir(const QString &path);

    Deps m_deps;
};

} // namespace kds
