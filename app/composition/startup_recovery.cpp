/*
 * Carries out the two recovery actions offered after a failed start. install() hands both to the
 * crash handler, and each runs as a detached task. Clearing empties the preferences, moves the
 * database files aside and then ends in the same restart as a plain retry, even when the earlier
 * steps report failures.
 */
#include "composition/startup_recovery.h"

#include "composition/app_container.h"
#include "core/log/log.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/window_utils.h"
#include "merrow/utils/clock.h"

#include <QDir>

namespace kds {

namespace {

// Nothing awaits the detached tasks, so an exception that leaves one is logged here.
merrow::ErrorSink recoveryErrorSink()
{
    return [](std::exception_ptr error) {
        Log::error(QStringLiteral("[APP] 启动恢复失败"), Json{{"error", merrow::exceptionText(error)}});
    };
}

} // namespace

StartupRecovery::StartupRecovery(AppContainer &container, QObject *parent)
    : QObject(parent)
    , m_container(container)
{ }

void StartupRecovery::install()
{
    // Both handlers keep a bare pointer to this object, so it must live as long as they can be
    // called.
    merrow::CrashHandler::setRetryStartHandler([this] { merrow::runDetached(retryStart(), recoveryErrorSink()); });
    merrow::CrashHandler::setClearDataHandler(
        [this] { merrow::runDetached(clearDataAndRetry(), recoveryErrorSink()); });
}

QString StartupRecovery::databaseFolder() const
{
    const QString base = m_container.baseDir() ? *m_container.baseDir() : merrow::executableDir();
    return base + QStringLiteral("/databases");
}

merrow::Task<void> StartupRecovery::retryStart()
{
    Log::info(QStringLiteral("[APP] 重试启动：重新启动程序"));
    co_await m_container.windowUtils().restartApp();
}

merrow::Task<void> StartupRecovery::clearDataAndRetry()
{
    merrow::PreferencesStore &preferences = m_container.preferences();
    if (preferences.clear())
        Log::info(QStringLiteral("[APP] 清除数据：偏好设置已全部清除"));
    else
        Log::warning(QStringLiteral("[APP] 清除数据：偏好设置清除失败: ") + preferences.lastError());

    QStringList failed;
    const QString aside = setFilesAside(databaseFolder(), m_container.clock().now(), &failed);
    // An empty result means no files or no target folder; only the failed list tells the two
    // apart.
    if (!aside.isEmpty())
        Log::info(QStringLiteral("[APP] 清除数据：数据库文件已移至 ") + aside);
    if (!failed.isEmpty())
        Log::warning(QStringLiteral("[APP] 清除数据：以下数据库文件无法移动: ") + failed.join(QStringLiteral(", ")));
    co_await retryStart();
}

QString StartupRecovery::setFilesAside(const QString &folder, const QDateTime &now, QStringList *failed)
{
    QDir dir(folder);
    // Only files are listed, hidden ones included, so cleared- folders from earlier runs stay in
    // place.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    if (files.isEmpty())
        return QString();
    const QString stamp = QStringLiteral("cleared-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stamp;
    // Two runs within one second get the same stamp: the second folder ends in -2, a third in -3.
    for (int n = 2; dir.exists(name); ++n)
        name = stamp + u'-' + QString::number(n);
    if (!dir.mkdir(name)) {
        if (failed)
            *failed = files;
        return QString();
    }
    for (const QString &file : files)
        if (!dir.rename(file, name + u'/' + file) && failed)
            failed->append(file);
    return dir.filePath(name);
}

} // namespace kds
