/*
 * Downloads two helper programs, checks them against SHA-256 digests, starts them and brings their
 * windows to the front. Both go through the same fetch, digest, activation and start steps, and
 * each has its own folder below supportDir. A file must match its digest when it is stored and
 * again right before it is started, so an empty digest blocks both. Failures inside the guarded
 * steps come back as false or as a result that is not ok, with the reason in the result or the
 * log.
 */
#include "engine/ops/remote_assist_service.h"

#include "core/log/log.h"
#include "merrow/core/exception_text.h"
#include "merrow/network/network_call.h"
#include "merrow/platform/exe_launcher.h"
#include "merrow/platform/system_services.h"
#include "merrow/platform/window_channel.h"
#include "merrow/utils/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

void logInfo(const QString &text)
{
    // Also called from catch blocks, where an exception from the log would escape the coroutine
    // instead of letting it answer false.
    try {
        Log::info(u"[RemoteAssist] "_s + text);
    } catch (...) { }
}

void logWarning(const QString &text)
{
    try {
        Log::warning(u"[RemoteAssist] "_s + text);
    } catch (...) { }
}

merrow::DownloadResult failed(const QString &error)
{
    return merrow::DownloadResult{QString(), false, error};
}

} // namespace

RemoteAssistSources RemoteAssistSources::builtIn()
{
    // The maker publishes both programs with their digests at each release; none are known to this build, so it
    // downloads and starts nothing until they are filled in here.
    return RemoteAssistSources{};
}

RemoteAssistService::RemoteAssistService(Deps deps)
    : m_deps(std::move(deps))
{ }

RemoteAssistPlatform RemoteAssistService::currentPlatform()
{
#ifdef Q_OS_WIN
    return RemoteAssistPlatform::windows;
#else
    return RemoteAssistPlatform::unsupported;
#endif
}

QString RemoteAssistService::ensureDir(const QString &path)
{
    // mkpath() also succeeds when the folder already exists. Its result is not passed on; a folder
    // that could not be made shows later, when the copy into it fails.
    QDir().mkpath(path);
    return path;
}

QString RemoteAssistService::windowsDirectory() const
{
    // Asking for the path creates the folder, so even a plain check() leaves it behind.
    return ensureDir(QDir(m_deps.supportDir).filePath(u"RemoteAssist"_s));
}

QString RemoteAssistService::windowsExePath() const
{
    return QDir(windowsDirectory()).filePath(toolFileName);
}

QString RemoteAssistService::keyboardDirectory() const
{
    return ensureDir(QDir(m_deps.supportDir).filePath(u"TouchKeyboard"_s));
}

QString RemoteAssistService::keyboardExePath() const
{
    return QDir(keyboardDirectory()).filePath(keyboardFileName);
}

QString RemoteAssistService::sha256Of(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty digest, which digestMatches() treats as a mismatch.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the device to its end piece by piece, so a large program is not held in memory as a
    // whole.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool RemoteAssistService::digestMatches(const QString &path, const QString &expected)
{
    const QString actual = sha256Of(path);
    // Both emptiness tests are needed: without them a digest that is not set would equal the empty
    // result of an unreadable file. toHex() yields lower case, so ignoring case and outer spaces
    // accepts a digest written in capitals.
    return !expected.isEmpty() && !actual.isEmpty() && actual.compare(expected.trimmed(), Qt::CaseInsensitive) == 0;
}

merrow::Task<RemoteAssistStatus> RemoteAssistService::check()
{
    // Leaves before windowsExePath() is called, so no folder is created on other platforms.
    if (m_deps.platform == RemoteAssistPlatform::unsupported)
        co_return RemoteAssistStatus{RemoteAssistPlatform::unsupported, false};
    try {
        const QString exe = windowsExePath();
        // Only the file's presence is tested. launch() can still refuse an installed file whose
        // digest does not match.
        const bool installed = QFileInfo::exists(exe);
        logInfo(u"检测完成 installed="_s + (installed ? u"true"_s : u"false"_s) + u" exe="_s + exe);
        co_return RemoteAssistStatus{RemoteAssistPlatform::windows, installed};
    } catch (...) {
        logWarning(u"检测异常: "_s + merrow::exceptionText(std::current_exception()));
    }
    co_return RemoteAssistStatus{RemoteAssistPlatform::windows, false};
}

merrow::Task<bool> RemoteAssistService::isKeyboardDownloaded()
{
    try {
        co_return QFileInfo::exists(keyboardExePath());
    } catch (...) {
        co_return false;
    }
}

merrow::Task<merrow::DownloadResult>
RemoteAssistService::download(std::function<void(merrow::DownloadProgress)> onProgress)
{
    co_return co_await fetch(m_deps.sources.toolUrl, m_deps.sources.toolSha256, windowsDirectory(), toolFileName,
                             std::move(onProgress));
}

merrow::Task<merrow::DownloadResult>
RemoteAssistService::downloadKeyboard(std::function<void(merrow::DownloadProgress)> onProgress)
{
    co_return co_await fetch(m_deps.sources.keyboardUrl, m_deps.sources.keyboardSha256, keyboardDirectory(),
                             keyboardFileName, std::move(onProgress));
}

// The strings are taken by value so that the coroutine's own frame keeps them alive across the
// download.
merrow::Task<merrow::DownloadResult>
RemoteAssistService::fetch(QString url, QString digest, QString folder, QString fileName,
                           std::function<void(merrow::DownloadProgress)> onProgress)
{
    try {
        if (!merrow::isSecureTransferUrl(QUrl(url)))
            co_return failed(u"下载地址不是 https 地址"_s);
        if (digest.isEmpty())
            co_return failed(u"缺少文件校验值，拒绝下载"_s);
        // The file lands in the temporary folder under a name of its own, so a working copy in place is not
        // touched until the new one has been checked.
        const merrow::DownloadResult fetched =
            co_await m_deps.downloads.download(u"remote_assist_"_s + fileName, std::move(onProgress), url);
        if (!fetched.ok)
            co_return fetched;
        if (!digestMatches(fetched.path, digest)) {
            QFile::remove(fetched.path);
            logWarning(u"文件校验值不符，已删除: "_s + fileName);
            co_return failed(u"文件校验值不符"_s);
        }
        const QString target = QDir(folder).filePath(fileName);
        // The partial file sits beside the target, so the final rename stays on one volume. The
        // temporary folder may be on another, where a move would be a copy that can stop halfway.
        const QString part = target + u".part"_s;
        // QFile::copy() refuses to overwrite, so a partial file left by an interrupted run would
        // block every later download.
        QFile::remove(part);
        if (!QFile::copy(fetched.path, part)) {
            QFile::remove(fetched.path);
            co_return failed(u"无法写入工具文件夹"_s);
        }
        QFile::remove(fetched.path);
        // Checked again in its folder, then put in place in one step.
        if (!digestMatches(part, digest)) {
            QFile::remove(part);
            co_return failed(u"文件校验值不符"_s);
        }
        std::error_code error;
        // Unlike QFile::rename(), this replaces an existing target. The overload with an error
        // code reports a failure, such as a target in use, without throwing, so the partial file
        // can be removed.
        std::filesystem::rename(std::filesystem::path(part.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), error);
        if (error) {
            QFile::remove(part);
            co_return failed(QString::fromStdString(error.message()));
        }
        co_return merrow::DownloadResult{target, true, QString()};
    } catch (...) {
        const QString text = merrow::exceptionText(std::current_exception());
        logWarning(u"下载异常: "_s + text);
        co_return failed(text);
    }
}

merrow::Task<bool> RemoteAssistService::install(QString)
{
    co_return false;
}

merrow::Task<bool> RemoteAssistService::activateWindow(QString path, QStringList processNames)
{
    QVariantMap argument{{u"processNames"_s, processNames}, {u"dir"_s, QFileInfo(path).absolutePath()}};
    const merrow::ChannelReply reply =
        co_await m_deps.channel.invokeMethod(QString::fromLatin1(merrow::WindowChannel::activateProcess), argument);
    // Success means only that the host answered; the value in the reply decides the result. Every
    // other outcome is logged and gives false, which callers take as "no window yet".
    switch (reply.kind) {
    case merrow::ChannelReply::Kind::success:
        co_return reply.isTrue();
    case merrow::ChannelReply::Kind::error:
        logWarning(u"窗口置前失败 code="_s + reply.errorCode + u" message="_s + reply.errorMessage);
        co_return false;
    case merrow::ChannelReply::Kind::notImplemented:
        break;
    }
    logWarning(u"宿主未提供 activateProcess，无法置前窗口"_s);
    co_return false;
}

merrow::Task<bool> RemoteAssistService::startExe(QString path)
{
    const merrow::ExeLaunchResult result = co_await m_deps.launcher.launch(path, u"RemoteAssist"_s);
    if (!result.success)
        logWarning(u"启动失败（所有方式均异常）: "_s + result.error.value_or(QString()));
    co_return result.success;
}

merrow::Task<bool> RemoteAssistService::launch()
{
    try {
        const QString exe = windowsExePath();
        const bool exists = QFileInfo::exists(exe);
        logInfo(u"启动开始 exe="_s + exe + u" exists="_s + (exists ? u"true"_s : u"false"_s));
        if (!exists)
            co_return false;
        // A file put there by hand, or changed since, is never started.
        if (!digestMatches(exe, m_deps.sources.toolSha256)) {
            logWarning(u"工具文件校验值不符，拒绝启动"_s);
            co_return false;
        }
        // A process under either name counts as the running tool.
        const QStringList names{toolFileName, u"rustdesk.exe"_s};
        // A copy that is already running is only brought forward. This comes after the digest
        // check, so a mismatching file is refused even when its window is open.
        if (co_await activateWindow(exe, names)) {
            logInfo(u"已在运行，原生置前完成"_s);
            co_return true;
        }
        // The log texts below state 3 rounds and 6 s as fixed words, so a change of launchRounds,
        // pollsPerRound or pollMs has to be carried into them.
        for (int round = 1; round <= launchRounds; ++round) {
            // A slow window may appear after the last poll of the round before; looking first
            // avoids starting a second copy. Round 1 skips this because the same look was taken
            // just above.
            if (round > 1 && co_await activateWindow(exe, names)) {
                logInfo(u"第"_s + QString::number(round) + u"轮开始前检测到窗口，置前成功"_s);
                co_return true;
            }
            logInfo(u"第"_s + QString::number(round) + u"次启动尝试"_s);
            // Checked again right before every start: the file may have been replaced since the last check
            // (a start that showed no window is tried again seconds later).
            if (!digestMatches(exe, m_deps.sources.toolSha256)) {
                logWarning(u"工具文件校验值不符，拒绝启动"_s);
                co_return false;
            }
            // A start that fails outright uses up its round without polling, and the next round
            // follows at once.
            if (!co_await startExe(exe)) {
                logWarning(u"第"_s + QString::number(round) + u"次启动失败：CreateProcess 与 Shell 均异常"_s);
                continue;
            }
            // Each poll sleeps before it looks, since a new process needs time to show a window. A
            // round without one therefore waits pollsPerRound times pollMs, plus the time the host
            // takes to answer.
            for (int poll = 1; poll <= pollsPerRound; ++poll) {
                co_await m_deps.clock.sleep(pollMs);
                if (co_await activateWindow(exe, names)) {
                    logInfo(u"启动并置前成功（第"_s + QString::number(round) + u"轮，第"_s + QString::number(poll)
                            + u"次轮询）"_s);
                    co_return true;
                }
            }
            logWarning(u"第"_s + QString::number(round) + u"轮启动后 6s 内未检测到可见窗口"_s);
        }
        logWarning(u"3 轮启动尝试均未见到窗口，放弃"_s);
    } catch (...) {
        logWarning(u"启动流程异常: "_s + merrow::exceptionText(std::current_exception()));
    }
    co_return false;
}

merrow::Task<bool> RemoteAssistService::launchKeyboard()
{
    try {
        const QString exe = keyboardExePath();
        if (!QFileInfo::exists(exe))
            co_return false;
        if (!digestMatches(exe, m_deps.sources.keyboardSha256)) {
            logWarning(u"触屏键盘文件校验值不符，拒绝启动"_s);
            co_return false;
        }
        const QStringList names{keyboardFileName};
        if (co_await activateWindow(exe, names)) {
            logInfo(u"触屏键盘已在运行，置前完成"_s);
            co_return true;
        }
        // Checked again right before the start: the window check before it waits on the host.
        if (!digestMatches(exe, m_deps.sources.keyboardSha256)) {
            logWarning(u"触屏键盘文件校验值不符，拒绝启动"_s);
            co_return false;
        }
        // Started once only, with no further rounds: a start without a visible window already
        // counts as success below, so there is nothing to repeat.
        if (!co_await startExe(exe)) {
            logWarning(u"触屏键盘启动失败"_s);
            co_return false;
        }
        for (int poll = 1; poll <= pollsPerRound; ++poll) {
            co_await m_deps.clock.sleep(pollMs);
            if (co_await activateWindow(exe, names)) {
                logInfo(u"触屏键盘启动并置前成功（第"_s + QString::number(poll) + u"次轮询）"_s);
                co_return true;
            }
        }
        // An installer that started counts, window or not.
        logWarning(u"触屏键盘已启动，但未检测到可见窗口"_s);
        co_return true;
    } catch (...) {
        logWarning(u"触屏键盘启动异常: "_s + merrow::exceptionText(std::current_exception()));
    }
    co_return false;
}

merrow::Task<bool> RemoteAssistService::openDownloadFolder()
{
    // The folder is created by this call, so it can be opened before anything has been downloaded.
    const QString dir = windowsDirectory();
    logInfo(u"打开工具文件夹 dir="_s + dir);
    try {
        // A refusal and an exception both lead on to the explorer start below; only a confirmed
        // opening returns here.
        if (m_deps.starter.openWithSystemHandler(QUrl::fromLocalFile(dir))) {
            logInfo(u"打开工具文件夹成功（系统文件浏览器）"_s);
            co_return true;
        }
        logInfo(u"系统打开失败，改用 explorer 直启"_s);
    } catch (...) {
        logWarning(u"系统打开异常，改用 explorer 直启: "_s + merrow::exceptionText(std::current_exception()));
    }
    // Last resort: its failure arrives in the result, so the error text is logged and the answer
    // is false.
    const merrow::StartResult started = m_deps.starter.startDetached(u"explorer.exe"_s, {dir}, dir);
    if (started.ok) {
        logInfo(u"打开工具文件夹成功（explorer 直启）"_s);
        co_return true;
    }
    logWarning(u"explorer 直启失败: "_s + started.error);
    co_return false;
}

} // namespace kds
