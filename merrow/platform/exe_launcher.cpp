/*
 * Starts a program by trying three ways in a fixed order and returns at the first that works: a
 * direct start, the system's file handler, then an elevated start. The last is attempted only
 * after the signature verifier accepts the file. Starting and verifying are left to the two
 * services passed in, which are held by reference and must outlive the launcher. Each step logs
 * its outcome under the caller's tag, and the result names the way that succeeded or carries an
 * error text.
 */
#include "exe_launcher.h"

#include "merrow/log/log_service.h"
#include "system_services.h"

#include <QFileInfo>
#include <QUrl>

namespace merrow {

QString methodName(ExeLaunchMethod method)
{
    // Indexed by the enum's value, so the order must follow ExeLaunchMethod exactly: failed is 4
    // and picks the fifth name. A new enumerator needs its name at the same position.
    static const char *const names[] = {"createProcess", "shellExecute", "cmdStart", "elevated", "failed"};
    return QString::fromLatin1(names[int(method)]);
}

QString ExeLaunchResult::toString() const
{
    return QStringLiteral("ExeLaunchResult(success=") + (success ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(", method=") + methodName(method) + QStringLiteral(", error=")
        + (error ? *error : QStringLiteral("null")) + u')';
}

ExeLauncher::ExeLauncher(ProcessStarter &starter, CodeSignatureVerifier &verifier)
    : m_starter(starter)
    , m_verifier(verifier)
{ }

// The strings are taken by value so that the coroutine holds its own copies instead of references
// to the caller's.
merrow::Task<ExeLaunchResult> ExeLauncher::launch(QString path, QString tag)
{
    LogService &log = LogService::instance();
    const QFileInfo file(path);
    if (!file.exists() || !file.isFile()) {
        log.warning(tag + QStringLiteral(" 目标文件不存在: ") + path);
        co_return ExeLaunchResult{false, ExeLaunchMethod::failed, QStringLiteral("file not found")};
    }
    const QString workingDir = file.absolutePath();

    // The program starts without arguments, in its own folder rather than in this process's
    // current one.
    const StartResult direct = m_starter.startDetached(path, {}, workingDir);
    if (direct.ok) {
        log.info(tag + QStringLiteral(" CreateProcess 启动成功: ") + path);
        co_return ExeLaunchResult{true, ExeLaunchMethod::createProcess, std::nullopt};
    }
    log.warning(tag + QStringLiteral(" CreateProcess 启动失败: ") + direct.error
                + QStringLiteral("，尝试 ShellExecute"));

    // The absolute path is needed because a relative one would not make a complete file URL.
    if (m_starter.openWithSystemHandler(QUrl::fromLocalFile(file.absoluteFilePath()))) {
        log.info(tag + QStringLiteral(" ShellExecute 启动成功: ") + path);
        co_return ExeLaunchResult{true, ExeLaunchMethod::shellExecute, std::nullopt};
    }
    log.warning(tag + QStringLiteral(" ShellExecute 返回 false，尝试提权启动"));

    // Elevation is asked only for a file the system vouches for, and only through its own verb.
    QString error;
    const SignatureCheck signature = m_verifier.verify(path);
    if (!signature.trusted) {
        error = QStringLiteral("signature not trusted: ") + signature.error;
        log.warning(tag + QStringLiteral(" 签名校验未通过，不提权启动: ") + path);
    } else {
        const StartResult elevated = m_starter.startElevated(path, workingDir);
        if (elevated.ok) {
            log.info(tag + QStringLiteral(" 提权启动已发出: ") + path);
            co_return ExeLaunchResult{true, ExeLaunchMethod::elevated, std::nullopt};
        }
        error = elevated.error;
        log.warning(tag + QStringLiteral(" 提权启动失败: ") + error);
    }
    log.warning(tag + QStringLiteral(" 所有启动方式均失败: ") + path);
    // The error is that of the last stage, either the signature check or the elevated start; the
    // direct start's error is found only in the log.
    co_return ExeLaunchResult{false, ExeLaunchMethod::failed, error};
}

} // namespace merrow
