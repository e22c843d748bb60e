/*
 * Picks the files for a diagnostics upload by listing one folder, without its subfolders, and
 * summing the sizes of the files that fit. The log collector gets its folder from the bridge and
 * filters by name and date; the crash collector gets it from a callback and filters by prefix
 * alone. An unknown or absent folder gives an empty result, not an error.
 */
#include "log_file_collector.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/utils/clock.h"

#include <QDir>
#include <QRegularExpression>

namespace merrow {

LogDirFileCollector::LogDirFileCollector(QString prefix, QStringList suffixes, QString name, Clock &clock)
    : m_prefix(std::move(prefix))
    , m_suffixes(std::move(suffixes))
    , m_name(std::move(name))
    , m_clock(clock)
{ }

// Only the first date in the name counts. A match that is no real date, such as
// "app_2026-13-40.log", is kept like a name without a date. An empty suffix list accepts nothing.
bool LogDirFileCollector::accepts(const QString &fileName, const QDateTime &cutoff) const
{
    if (!fileName.startsWith(m_prefix))
        return false;
    if (std::none_of(m_suffixes.begin(), m_suffixes.end(), [&](const QString &s) { return fileName.endsWith(s); }))
        return false;
    static const QRegularExpression datePattern(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
    const QRegularExpressionMatch m = datePattern.match(fileName);
    if (!m.hasMatch())
        return true;
    const QDate date = QDate::fromString(m.captured(0), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return true;
    return QDateTime(date, QTime(0, 0)) >= cutoff;
}

merrow::Task<CollectedFiles> LogDirFileCollector::collectLogs(int days, bool)
{
    const auto logger = ToolkitBridge::logger();
    const auto provider = ToolkitBridge::logDirProvider();
    if (!provider) {
        logger->warning(u'[' + m_name + QStringLiteral("] 未配置 LogDirProvider，无法定位日志目录"));
        co_return CollectedFiles{};
    }
    const QString folder = co_await provider->logDirPath();
    logger->info(u'[' + m_name + QStringLiteral("] 日志目录: ") + folder + QStringLiteral(", days=")
                 + QString::number(days));
    const QDir dir(folder);
    if (!dir.exists())
        co_return CollectedFiles{};
    // The cutoff keeps the time of day. With days = 3 at 15:00 on 2026-12-13 it is 15:00 on
    // 2026-12-10, so the file dated 12-10 (midnight) is left out and 12-11 to 12-13 are taken. The
    // cast comes first so that the product is computed in 64 bits.
    const QDateTime cutoff = m_clock.now().addSecs(-qint64(days) * 24 * 3600);
    CollectedFiles result;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!accepts(entry.fileName(), cutoff))
            continue;
        result.files.append(entry);
        result.totalSize += entry.size();
    }
    logger->info(u'[' + m_name + QStringLiteral("] 收集到 ") + QString::number(result.files.size())
                 + QStringLiteral(" 个文件, totalSize=") + QString::number(result.totalSize) + QStringLiteral(" 字节"));
    co_return result;
}

CrashDirFileCollector::CrashDirFileCollector(QString prefix, std::function<QString()> crashDir)
    : m_prefix(std::move(prefix))
    , m_crashDir(std::move(crashDir))
{ }

// Ignores the day limit, so crash files of any age are taken.
merrow::Task<CollectedFiles> CrashDirFileCollector::collectLogs(int, bool)
{
    const QString folder = m_crashDir ? m_crashDir() : QString();
    CollectedFiles result;
    // The empty check must come before QDir, since QDir with an empty path means the current
    // directory.
    if (folder.isEmpty() || folder == u"未初始化" || !QDir(folder).exists())
        co_return result;
    const QString prefix = m_prefix.toLower();
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!entry.fileName().toLower().startsWith(prefix))
            continue;
        result.files.append(entry);
        result.totalSize += entry.size();
    }
    co_return result;
}

} // namespace merrow
