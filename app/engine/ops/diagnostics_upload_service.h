#pragma once

#include "core/app_export.h"
#include "merrow/upload/log_upload_service.h"
#include "merrow/upload/oss_token.h"
#include "merrow/utils/json.h"
#include "records/store_master.h"

#include "merrow/core/task.h"
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace merrow {
class Clock;
} // namespace merrow

namespace kds {

class KdsStateNotifier;

// What one upload job saw while it ran, kept for the dialog's failure details.
struct KDS_APP_EXPORT UploadDiagnostics
{
    QStringList lines;
    std::optional<QString> failureReason;
    bool reachedUpload = false;

    // The lines, then "失败原因: " and the reason, trimmed.
    QString toReadable() const;
};

struct KDS_APP_EXPORT UploadResult
{
    bool ok = false;
    UploadDiagnostics diagnostics;
};

// The object key of one diagnostics archive:
// "BROLTLOGS/<yyyy-MM-dd>/<KDS | windows_<store>_<sysCode>_<user>_<storeId>>/BROLT-<yyyyMMddHHmmss>-<suffix>.zip".
class KDS_APP_EXPORT AppOssPathProvider final : public merrow::OssPathProvider
{
public:
    static inline const QString prefix = QStringLiteral("BROLTLOGS");

    AppOssPathProvider(KdsStateNotifier &state, merrow::Clock &clock, QString suffix);
    merrow::Task<QString> buildPath() override;

    // The key for a store (none without a login) at that local time.
    static QString keyFor(const std::optional<StoreInfo> &store, const QDateTime &local, const QString &suffix);
    // The store's names come from the cashier: a part keeps letters, digits, "-" and "_" and nothing else
    // (every other character becomes "_"), so no name can add a folder or leave the fixed prefix.
    static QString safeKeyPart(const QString &text);

private:
    KdsStateNotifier &m_state;
    merrow::Clock &m_clock;
    QString m_suffix;
};

// The three diagnostics upload jobs (run logs, databases, crash files) over the toolkit's upload engine. Each
// job reports every status of the engine to its caller, keeps its own diagnostics and never throws.
class KDS_APP_EXPORT DiagnosticsUploadService
{
public:
    using StatusCallback = std::function<void(const merrow::UploadStatus &)>;
    // The phrase of the engine's failure when it found nothing to send.
    static inline const QString nothingToSend = QStringLiteral("没有找到符合条件的数据");

    struct Settings
    {
        QString endpoint; // the bucket's form-upload address
        std::shared_ptr<merrow::OssTokenProvider> tokenProvider; // the toolkit's registered one when null
        QString tempFolder; // the system's temporary folder when empty
    };

    DiagnosticsUploadService(KdsStateNotifier &state, merrow::Clock &clock, Settings settings);

    [[nodiscard]] merrow::Task<UploadResult> uploadLogs(int days, StatusCallback onStatus);
    [[nodiscard]] merrow::Task<UploadResult> uploadDatabase(StatusCallback onStatus);
    [[nodiscard]] merrow::Task<UploadResult> uploadCrash(StatusCallback onStatus);

    // The line a status leaves in the diagnostics: "[phase] message | error=...".
    static QString statusLine(const merrow::UploadStatus &status);
    // Where a job that failed without a reason most likely stopped.
    static QString failureStageInference(bool reachedUpload);

private:
    [[nodiscard]] merrow::Task<UploadResult> run(QString job, std::shared_ptr<merrow::LogFileCollector> collector,
                                                 QString suffix, int days, bool includeDb, QString startLine,
                                                 StatusCallback onStatus);

    KdsStateNotifier &m_state;
    merrow::Clock &m_clock;
    Settings m_settings;
};

} // namespace kds
