/*
 * Packs collected logs, and on request the database files, into zip archives and posts each one to
 * object storage. upload() drives the run: it gathers both groups, then hands each non-empty group
 * to compressAndUpload(), which writes the archive with compressPack(), sends it with
 * uploadToOss() and deletes it. The two groups go one after the other, and the databases are
 * skipped once the logs have failed. Errors inside a group are logged and become a false result,
 * so listeners see only a general failure text for them.
 */
#include "log_upload_service.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/network/network_call.h"
#include "merrow/utils/clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace merrow {

QString phaseName(UploadPhase phase)
{
    // Indexed by the enum's value, so the order must match UploadPhase; a new phase needs its name
    // at the same position.
    static const char *const names[] = {"collecting", "compressing", "uploading", "done", "failed"};
    return QString::fromLatin1(names[int(phase)]);
}

QString textForm(UploadPhase phase)
{
    return QStringLiteral("UploadPhase.") + phaseName(phase);
}

namespace {
// Carries a UTF-8 message to the nearest handler for std::exception, in compressAndUpload() or
// uploadToOss().
struct UploadFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
} // namespace

// m_tokenProvider is declared before m_options, so options.tokenProvider is read before options is
// moved from. Without one, the bridge's provider is looked up once, here; one registered later is
// not seen by this service.
LogUploadService::LogUploadService(std::shared_ptr<LogFileCollector> collector,
                                   std::shared_ptr<OssPathProvider> pathProvider, Clock &clock,
                                   LogUploadOptions options, QObject *parent)
    : QObject(parent)
    , m_collector(std::move(collector))
    , m_pathProvider(std::move(pathProvider))
    , m_tokenProvider(options.tokenProvider ? options.tokenProvider : effectiveOssTokenProvider())
    , m_clock(clock)
    , m_options(std::move(options))
    , m_manager(std::make_unique<QNetworkAccessManager>())
{
    if (m_options.tempFolder.isEmpty())
        m_options.tempFolder = QDir::tempPath();
}

LogUploadService::~LogUploadService() = default;

void LogUploadService::emitStatus(UploadStatus status)
{
    Q_EMIT statusChanged(status);
}

// The unit is chosen before rounding, so 1048575 bytes give "1024.0 KB" and one byte more gives
// "1.0 MB". Larger sizes stay in MB.
QString LogUploadService::formatSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes >= 1048576)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString LogUploadService::timeStamp(const QDateTime &local)
{
    return local.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString LogUploadService::stampedEntryName(const QString &fileName, const QString &stamp)
{
    // Only the last extension stays behind the stamp: "app_2026-12-13.log.gz" becomes
    // "app_2026-12-13.log_<stamp>.gz". A name without a dot, or with its only dot in front, gets
    // the stamp at the end.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return fileName + u'_' + stamp;
    return fileName.left(dot) + u'_' + stamp + fileName.mid(dot);
}

QByteArray LogUploadService::policyDocument(const std::optional<QString> &expiration, const QDateTime &nowUtc)
{
    // A given expiration is used as it stands, without parsing. Otherwise 10:00:00.000Z gives
    // 11:00:00.000Z; the conversion to UTC is what puts the "Z" at the end.
    const QString expires = expiration ? *expiration : nowUtc.toUTC().addSecs(3600).toString(Qt::ISODateWithMs);
    Json policy = Json::object();
    policy["expiration"] = expires;
    // The upper bound is 5 * 1024^3 bytes, that is 5 GiB.
    policy["conditions"] = Json::array({Json::array({"content-length-range", 0, 5368709120LL})});
    return jsonDump(policy).toUtf8();
}

// Signs the base64 text, not the JSON behind it, so the form must carry exactly the same string.
// QMessageAuthenticationCode::hash takes the message first and the key second.
QString LogUploadService::signPolicy(const QString &accessKeySecret, const QString &policyBase64)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(policyBase64.toUtf8(), accessKeySecret.toUtf8(), QCryptographicHash::Sha1)
            .toBase64());
}

QByteArray LogUploadService::formBody(const QString &boundary, const QString &key, const QString &policyBase64,
                                      const OssToken &token, const QString &signature, const QByteArray &archive)
{
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("key"), key},
        {QStringLiteral("name"), key},
        {QStringLiteral("policy"), policyBase64},
        {QStringLiteral("OSSAccessKeyId"), token.accessKeyId},
        {QStringLiteral("signature"), signature},
        {QStringLiteral("success_action_status"), QStringLiteral("200")},
        {QStringLiteral("x-oss-security-token"), token.securityToken},
    };
    QByteArray body;
    const QByteArray crlf = "\r\n";
    const QByteArray dashBoundary = "--" + boundary.toUtf8();
    for (const auto &[name, value] : fields) {
        body += dashBoundary + crlf;
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"" + crlf;
        body += crlf;
        body += value.toUtf8() + crlf;
    }
    // The last part of the key names the file: "a/b/x.zip" gives "x.zip". The file part must come
    // last, because the storage service ignores form fields after it.
    const QString fileName = key.section(u'/', -1);
    body += dashBoundary + crlf;
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8() + "\"" + crlf;
    body += "Content-Type: application/octet-stream" + crlf;
    body += crlf;
    body += archive + crlf;
    // The two extra dashes mark the end of the whole body; without them the form is incomplete.
    body += dashBoundary + "--" + crlf;
    return body;
}

merrow::Task<bool> LogUploadService::upload(int days, bool includeDb)
{
    // Becomes null if the service is deleted while this coroutine is suspended; checked before the
    // closing status is emitted.
    QPointer<LogUploadService> self(this);
    emitStatus({UploadPhase::collecting, QStringLiteral("正在收集文件..."), 0, 0, 0, std::nullopt});
    std::optional<QString> failure;
    try {
        const CollectedFiles collected = co_await m_collector->collectLogs(days, includeDb);
        QList<QFileInfo> files;
        for (const QFileInfo &f : collected.files)
            if (f.isFile())
                files.append(f);

        QList<QFileInfo> dbFiles;
        qint64 dbSize = 0;
        if (includeDb) {
            // Only ".db" files are packed, so changes still sitting in a write-ahead log would be
            // absent from the archive. A failed checkpoint is just logged, and the files are then
            // taken as they are.
            if (m_options.checkpointDatabases) {
                try {
                    co_await m_options.checkpointDatabases();
                } catch (const std::exception &e) {
                    ToolkitBridge::logger()->warning(QStringLiteral("上传前 WAL checkpoint 失败(可忽略): ")
                                                     + QString::fromUtf8(e.what()));
                }
            }
            const QString dbFolder = co_await ToolkitBridge::dbPathProvider()->basePath();
            const QDir dir(dbFolder);
            if (dir.exists()) {
                for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
                    // The ending also leaves out SQLite's side files, such as "x.db-wal" and
                    // "x.db-shm".
                    if (!f.fileName().endsWith(QStringLiteral(".db")))
                        continue;
                    dbFiles.append(f);
                    dbSize += f.size();
                }
            }
        }
        if (files.isEmpty() && dbFiles.isEmpty()) {
            emitStatus({UploadPhase::failed, std::nullopt, 0, 0, 0, QStringLiteral("没有找到符合条件的数据")});
            co_return false;
        }

        // Starts true so that the databases are still sent when there are no log files. bytes adds
        // up archive sizes, not source sizes: 3 logs in 1048576 bytes and 2 databases in 524288
        // bytes are reported as 5 files and "1.5 MB".
        bool ok = true;
        int count = 0;
        qint64 bytes = 0;
        if (!files.isEmpty()) {
            // The collector's own total is passed on for the status message only; it does not
            // steer the upload.
            const PackResult r = co_await compressAndUpload(files, QStringLiteral("logs"), collected.totalSize);
            ok = r.ok;
            bytes = r.bytes;
            count = int(files.size());
        }
        if (!dbFiles.isEmpty() && ok) {
            const PackResult r = co_await compressAndUpload(dbFiles, QStringLiteral("db"), dbSize);
            count += int(dbFiles.size());
            ok = r.ok;
            bytes += r.bytes;
        }
        if (!self)
            co_return ok;
        if (ok)
            emitStatus(
                {UploadPhase::done,
                 QStringLiteral("上传成功: ") + QString::number(count) + QStringLiteral(" 文件, ") + formatSize(bytes),
                 count, 0, bytes, std::nullopt});
        else
            emitStatus({UploadPhase::failed, std::nullopt, 0, 0, 0, QStringLiteral("上传失败")});
        co_return ok;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Reached only through the handler above, since every path through the try block returns, so
    // failure holds a text. The logger comes from the bridge and does not depend on the service
    // still being there.
    if (self)
        emitStatus({UploadPhase::failed, std::nullopt, 0, 0, 0, *failure});
    ToolkitBridge::logger()->error(QStringLiteral("日志上传异常: ") + *failure, std::nullopt, QString());
    co_return false;
}

// Turns a standard exception into {false, 0}, so upload() goes on to its own failure status. In
// the uploading status totalSize is the size of the sources and size that of the finished archive.
merrow::Task<LogUploadService::PackResult> LogUploadService::compressAndUpload(QList<QFileInfo> files, QString tag,
                                                                               qint64 totalSize)
{
    try {
        const QString stamp = timeStamp(clock().now());
        const QString archive = compressPack(files, stamp);
        const qint64 size = QFileInfo(archive).size();
        emitStatus({UploadPhase::uploading,
                    QStringLiteral("上传") + tag + QStringLiteral(" (") + formatSize(size) + QStringLiteral(")..."),
                    int(files.size()), totalSize, size, std::nullopt});
        const QString key = co_await m_pathProvider->buildPath();
        const bool ok = co_await uploadToOss(archive, key);
        // Runs for a refused archive too, because uploadToOss() reports standard exceptions as
        // false instead of passing them on.
        QFile::remove(archive);
        co_return PackResult{ok, size};
    } catch (const std::exception &e) {
        ToolkitBridge::logger()->error(QStringLiteral("压缩上传[") + tag + QStringLiteral("]异常: ")
                                           + QString::fromUtf8(e.what()),
                                       std::nullopt, QString());
    }
    co_return PackResult{};
}

// Builds the archive synchronously and reads each source whole into memory, so the largest file
// sets the memory needed. One unreadable file fails the whole pack. The archive's name comes from
// the clock in milliseconds, and its entries share one stamp and one date.
QString LogUploadService::compressPack(const QList<QFileInfo> &files, const QString &stamp)
{
    const QString path =
        QDir(m_options.tempFolder)
            .filePath(QStringLiteral("upload_pack_") + QString::number(clock().nowMs()) + QStringLiteral(".zip"));
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        throw UploadFailure("无法创建压缩包: " + path.toStdString());
    const QDateTime packedAt = clock().now();
    for (const QFileInfo &info : files) {
        QFile source(info.absoluteFilePath());
        if (!source.open(QIODevice::ReadOnly))
            throw UploadFailure("无法读取文件: " + info.absoluteFilePath().toStdString());
        const QByteArray content = source.readAll();
        QuaZipNewInfo entry(stampedEntryName(info.fileName(), stamp));
        entry.dateTime = packedAt;
        // Equals rw-r--r--. An entry without permission bits can come out unreadable when unpacked
        // on Unix systems.
        entry.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                             | QFile::ReadGroup | QFile::ReadOther);
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, entry) || out.write(content) != content.size()) {
            throw UploadFailure("无法写入压缩包: " + info.fileName().toStdString());
        }
        // Closing the entry flushes the compressed data, so an error may show only now.
        out.close();
        if (out.getZipError() != 0)
            throw UploadFailure("无法写入压缩包: " + info.fileName().toStdString());
    }
    // Closing writes the zip's central directory, without which the archive can't be read. It is
    // done explicitly because the destructor could not report a failure.
    zip.close();
    if (zip.getZipError() != 0)
        throw UploadFailure("无法关闭压缩包: " + path.toStdString());
    return path;
}

// Fetches a fresh token for each archive, signs a policy with it and posts the form. An absent
// token, a failed request and any status but 200 all give false; they differ only in what is
// logged.
merrow::Task<bool> LogUploadService::uploadToOss(QString archivePath, QString key)
{
    const auto logger = ToolkitBridge::logger();
    try {
        const std::optional<OssToken> token = co_await m_tokenProvider->fetchToken();
        if (!token) {
            logger->warning(QStringLiteral("获取OSS Token失败"));
            co_return false;
        }
        const QString policy = QString::fromLatin1(policyDocument(token->expiration, clock().now().toUTC()).toBase64());
        const QString signature = signPolicy(token->accessKeySecret, policy);
        // The same boundary goes into the body and the Content-Type header; the server can't split
        // the parts if the two differ.
        const QString boundary = QStringLiteral("boundary") + QString::number(clock().nowMs());
        QFile archive(archivePath);
        if (!archive.open(QIODevice::ReadOnly))
            throw UploadFailure("无法读取压缩包: " + archivePath.toStdString());
        const QByteArray body = formBody(boundary, key, policy, *token, signature, archive.readAll());

        // The braces keep this from being parsed as a function declaration.
        QNetworkRequest request{QUrl(m_options.endpoint)};
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
        request.setRawHeader("Content-Length", QByteArray::number(body.size()));
        const NetworkReplyData reply =
            co_await sendNetworkRequest(*m_manager, request, "POST", body, clock(), m_options.postTimeoutMs);
        if (!reply.replied)
            throw UploadFailure(reply.error.toStdString());
        if (reply.statusCode == 200)
            co_return true;
        logger->warning(QStringLiteral("OSS返回: ") + QString::number(reply.statusCode));
        co_return false;
    } catch (const std::exception &e) {
        logger->error(QStringLiteral("OSS上传失败: ") + QString::fromUtf8(e.what()), std::nullopt, QString());
    }
    co_return false;
}

} // namespace merrow
