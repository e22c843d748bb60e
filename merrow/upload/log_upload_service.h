#pragma once

#include "log_file_collector.h"
#include "oss_token.h"

#include "merrow/core/task.h"
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace merrow {

class Clock;

// compressing is declared for listeners but never emitted.
enum class UploadPhase { collecting, compressing, uploading, done, failed };
QString phaseName(UploadPhase phase); // "collecting", ...
QString textForm(UploadPhase phase); // "UploadPhase.collecting", ...

struct UploadStatus
{
    UploadPhase phase = UploadPhase::collecting;
    std::optional<QString> message;
    int fileCount = 0;
    qint64 totalBytes = 0;
    qint64 uploadedBytes = 0;
    std::optional<QString> error;
};

struct LogUploadOptions
{
    QString endpoint; // HTTPS root of the diagnostics bucket (a deployment setting)
    // The credential source; the bridge's registered one (or the refusing default) when null.
    std::shared_ptr<OssTokenProvider> tokenProvider;
    // Checkpoints the write-ahead log of every open database before their files are taken.
    std::function<merrow::Task<void>()> checkpointDatabases;
    QString tempFolder; // the system's temporary folder when empty
    qint64 postTimeoutMs = 60000;
};

// Sends diagnostics to the cloud object storage: collects files, packs each group into one zip archive,
// and posts it as a form upload with a signed policy (PostObject, signature version 1). Progress goes
// out as statusChanged; the result is a bool. One service per upload.
class LogUploadService final : public QObject
{
    Q_OBJECT
public:
    LogUploadService(std::shared_ptr<LogFileCollector> collector, std::shared_ptr<OssPathProvider> pathProvider,
                     Clock &clock, LogUploadOptions options, QObject *parent = nullptr);
    ~LogUploadService() override;

    // True when every archive was accepted. Never throws.
    merrow::Task<bool> upload(int days, bool includeDb = false);

    // "1023 B", "1.0 KB", "1.0 MB"
    static QString formatSize(qint64 bytes);
    // yyyyMMddHHmmss
    static QString timeStamp(const QDateTime &local);
    // "app_2026-12-13.log" + stamp -> "app_2026-12-13_<stamp>.log"
    static QString stampedEntryName(const QString &fileName, const QString &stamp);
    // The compact policy JSON; without an expiration, nowUtc + 3600 s.
    static QByteArray policyDocument(const std::optional<QString> &expiration, const QDateTime &nowUtc);
    // base64 of HMAC-SHA1(secret, policyBase64)
    static QString signPolicy(const QString &accessKeySecret, const QString &policyBase64);
    // The multipart body of the form upload.
    static QByteArray formBody(const QString &boundary, const QString &key, const QString &policyBase64,
                               const OssToken &token, const QString &signature, const QByteArray &archive);

Q_SIGNALS:
    void statusChanged(const merrow::UploadStatus &status);

private:
    struct PackResult
    {
        bool ok = false;
        qint64 bytes = 0;
    };
    void emitStatus(UploadStatus status);
    merrow::Task<PackResult> compressAndUpload(QList<QFileInfo> files, QString tag, qint64 totalSize);
    QString compressPack(const QList<QFileInfo> &files, const QString &stamp);
    merrow::Task<bool> uploadToOss(QString archivePath, QString key);
    Clock &clock() const { return m_clock; }

    std::shared_ptr<LogFileCollector> m_collector;
    std::shared_ptr<OssPathProvider> m_pathProvider;
    std::shared_ptr<OssTokenProvider> m_tokenProvider;
    Clock &m_clock;
    LogUploadOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace merrow

Q_DECLARE_METATYPE(merrow::UploadStatus)
