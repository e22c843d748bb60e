/*
 * Checks a server for a newer version, downloads its installer and starts it. The check turns the
 * reply into a result that stays empty unless the offered version is newer than the running one.
 * Installing goes through existence, signature and launch in that order, with the browser as
 * fallback for a missing file or a failed launch. A refused signature blocks that fallback, and
 * the refused url is remembered so that later attempts cannot open it either.
 */
#include "app_updater.h"

#include "merrow/log/log_service.h"
#include "merrow/network/network_call.h"
#include "merrow/platform/exe_launcher.h"
#include "merrow/platform/system_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUrlQuery>

namespace merrow {

namespace {

// A missing key and an explicit null both give nullopt, so callers treat them alike.
std::optional<QString> textOf(const Json &map, const char *key)
{
    const Json *v = jsonFind(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    return jsonTextForm(*v);
}

// Drops everything but digits and dots, then reads each part as a number: "v2.10.3" gives 2, 10,
// 3. An empty or overflowing part counts as 0 and keeps its place, so the later parts stay
// aligned.
QList<qint64> versionParts(const QString &version)
{
    static const QRegularExpression notDigitOrDot(QStringLiteral("[^0-9.]"));
    QString cleaned = version;
    cleaned.remove(notDigitOrDot);
    QList<qint64> parts;
    for (const QString &p : cleaned.split(u'.')) {
        bool ok = false;
        const qint64 n = p.toLongLong(&ok);
        parts.append(ok ? n : 0);
    }
    return parts;
}

} // namespace

AppUpdater::AppUpdater(AppUpdaterSettings settings, Clock &clock, DownloadService &downloads, ExeLauncher &launcher,
                       CodeSignatureVerifier &verifier, ProcessStarter &starter)
    : m_settings(std::move(settings))
    , m_clock(clock)
    , m_downloads(downloads)
    , m_launcher(launcher)
    , m_verifier(verifier)
    , m_starter(starter)
    , m_manager(std::make_unique<QNetworkAccessManager>())
{ }

AppUpdater::~AppUpdater() = default;

void AppUpdater::setVersionSource(std::function<QString()> source)
{
    m_versionSource = std::move(source);
}

// An empty version becomes "1.0.0". When a source is set, its empty answer leads straight to that
// default and the application version is not consulted.
merrow::Task<QString> AppUpdater::getCurrentVersion()
{
    const QString version = m_versionSource ? m_versionSource() : QCoreApplication::applicationVersion();
    co_return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

// Compares part by part as numbers, so "1.10" is newer than "1.9". Missing parts count as 0, which
// makes "1.2" and "1.2.0" equal, and equal versions are not newer.
bool AppUpdater::isNewer(const QString &candidate, const QString &current)
{
    const QList<qint64> a = versionParts(candidate);
    const QList<qint64> b = versionParts(current);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = a.value(i, 0);
        const qint64 y = b.value(i, 0);
        if (x != y)
            return x > y;
    }
    return false;
}

AppUpdateResult AppUpdater::readVersionReply(const Json &reply, const QString &current)
{
    if (!reply.is_object())
        return {};
    // The version entry may be the first element of a data array, the data object itself, or the
    // reply's top level. An empty array still lets the top level be tried; an array whose first
    // element is not an object leaves the entry empty, so no update is reported.
    Json version = Json::object();
    const Json *data = jsonFind(reply, "data");
    if (data && data->is_array() && !data->empty()) {
        if (data->front().is_object())
            version = data->front();
    } else if (data && data->is_object()) {
        version = *data;
    } else if (jsonFind(reply, "versionNum")) {
        version = reply;
    }
    AppUpdateResult result;
    result.versionNum = textOf(version, "versionNum");
    // Nothing else is read unless the version is newer, so a result with a versionNum always means
    // an available update.
    if (!result.versionNum || !isNewer(*result.versionNum, current))
        return {};
    result.outDownUrl = textOf(version, "outDownUrl");
    result.verDesc = textOf(version, "verDesc");
    const Json *force = jsonFind(version, "forceUpdate");
    if (force && !force->is_null()) {
        const QString text = jsonTextForm(*force);
        // Accepts the boolean true and any value whose text form is exactly "1" or "true"; the
        // match is case-sensitive.
        result.forceUpdate = (force->is_boolean() && force->get<bool>()) || text == u"1" || text == u"true";
    }
    result.manifestUrl = textOf(version, "manifestUrl");
    // Without a manifest address the download address stands in; if both are absent, the field
    // stays unset.
    if (!result.manifestUrl)
        result.manifestUrl = result.outDownUrl;
    return result;
}

// A failed request, a status other than 200, an unreadable body and an exception during the check
// all give the same empty result as "no newer version", so callers cannot tell them apart.
merrow::Task<AppUpdateResult> AppUpdater::checkUpdate()
{
    const QString current = co_await getCurrentVersion();
    try {
        QUrl url(m_settings.baseUrl + QStringLiteral("/ucenter/TavuVerMgr/versions"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("sysNames"), m_settings.systemName + QStringLiteral("-windows"));
        url.setQuery(query);
        // The check carries no credentials: it goes out on the updater's own connection.
        const NetworkReplyData reply =
            co_await sendNetworkRequest(*m_manager, QNetworkRequest(url), "GET", QByteArray(), m_clock, checkTimeoutMs);
        if (!reply.replied || reply.statusCode != 200)
            co_return AppUpdateResult{};
        const std::optional<Json> body = jsonParse(decodeBody(reply.body, reply.contentType));
        if (!body || !body->is_object())
            co_return AppUpdateResult{};
        co_return readVersionReply(*body, current);
    } catch (const std::exception &) {
        co_return AppUpdateResult{};
    }
}

// The installer is requested under the same fixed file name whatever the url.
merrow::Task<DownloadResult> AppUpdater::downloadUpdate(std::function<void(DownloadProgress)> onProgress, QString url)
{
    return m_downloads.download(QString::fromLatin1(installerFileName), std::move(onProgress), std::move(url));
}

// The outcome's error is set on every path except a started installer, even when the browser was
// opened, so openedInBrowser has to be read alongside it.
merrow::Task<InstallOutcome> AppUpdater::installUpdate(QString path, QString url)
{
    LogService &log = LogService::instance();
    log.info(QStringLiteral("[Update] 开始安装更新包"), Json{{"path", path}, {"platform", platformName()}});
    InstallOutcome outcome;
    // Tested before the signature, so a missing file is reported as missing and may use the
    // browser, instead of counting as a refused installer.
    if (!QFile::exists(path)) {
        log.warning(QStringLiteral("[Update] 安装包不存在，回退浏览器直链"), Json{{"path", path}});
        outcome.openedInBrowser = openInBrowser(url);
        outcome.error = QStringLiteral("安装包不存在");
        co_return outcome;
    }
    const SignatureCheck signature = m_verifier.verify(path);
    if (!signature.trusted) {
        // An installer the system does not vouch for is never run, nor offered again through the browser.
        const bool removed = QFile::remove(path);
        // Recorded even if the deletion failed. Once the file is gone, another call with this url
        // takes the missing-file branch above, and only this entry keeps it from opening the
        // browser.
        m_refusedUrls.insert(url);
        log.warning(QStringLiteral("[Update] 安装包签名校验失败，已删除"),
                    Json{{"path", path}, {"error", signature.error}, {"deleted", removed}});
        outcome.error = QStringLiteral("安装包签名校验失败");
        co_return outcome;
    }
    const ExeLaunchResult launched = co_await m_launcher.launch(path, QStringLiteral("UpdateInstaller"));
    if (launched.success) {
        log.info(QStringLiteral("[Update] 安装包已启动"),
                 Json{{"path", path}, {"method", methodName(launched.method)}});
        outcome.installerStarted = true;
        co_return outcome;
    }
    log.warning(QStringLiteral("[Update] 安装包启动失败，回退浏览器直链"),
                Json{{"path", path}, {"error", launched.error.value_or(QStringLiteral("(unknown)"))}});
    outcome.openedInBrowser = openInBrowser(url);
    outcome.error = launched.error.value_or(QStringLiteral("安装包启动失败"));
    co_return outcome;
}

// Gives false without opening anything when the url was refused before or does not pass
// isSecureTransferUrl. Refused urls are matched by their exact text.
bool AppUpdater::openInBrowser(const QString &url)
{
    const QUrl address(url);
    if (m_refusedUrls.contains(url) || !isSecureTransferUrl(address))
        return false;
    return m_starter.openWithSystemHandler(address);
}

} // namespace merrow
