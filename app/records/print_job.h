#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"
#include "records/field_table.h"

#include <QDateTime>
#include <QStringList>

namespace kds {

// The outcome of a print job, stored as 0, 1, 2.
enum class PrintJobStatus { success, failed, printing };

// The columns of print_jobs in order: X(type, member, initial value, codec, key). Integer columns must be
// numbers; texts read leniently.
#define KDS_PRINT_JOB_FIELDS(X)                                                                                        \
    X(QString, id, QString(), LenientTextOr, "id")                                                                     \
    X(QDateTime, time, QDateTime(), EpochMs, "time")                                                                   \
    X(QString, docType, QString(), LenientTextOr, "docType")                                                           \
    X(QString, salesNo, QString(), LenientTextOr, "salesNo")                                                           \
    X(QString, channel, QString(), LenientTextOr, "channel")                                                           \
    X(PrintJobStatus, status, PrintJobStatus::success, StatusCode, "status")                                           \
    X(qint64, copies, 1, StrictTruncatedOr, "copies")                                                                  \
    X(QString, printerName, QString(), LenientTextOr, "printerName")                                                   \
    X(QString, driverName, QString(), LenientTextOr, "driverName")                                                     \
    X(QString, ip, QString(), LenientTextOr, "ip")                                                                     \
    X(qint64, port, 0, StrictTruncatedOr, "port")                                                                      \
    X(QString, mac, QString(), LenientTextOr, "mac")                                                                   \
    X(QString, bleMac, QString(), LenientTextOr, "bleMac")                                                             \
    X(QString, cloudId, QString(), LenientTextOr, "cloudId")                                                           \
    X(QString, linkType, QString(), LenientTextOr, "linkType")                                                         \
    X(QStringList, detailLines, QStringList(), LinesText, "detailLines")                                               \
    X(QString, error, QString(), LenientTextOr, "error")                                                               \
    X(qint64, reprintCount, 0, StrictTruncatedOr, "reprint_count")                                                     \
    X(qint64, paperFeed, 0, StrictTruncatedOr, "paperFeed")                                                            \
    X(qint64, beep, 1, StrictTruncatedOr, "beep")                                                                      \
    X(QString, templateId, QString(), LenientTextOr, "templateId")

// One ticket sent to a local printer, as kept in the print_jobs table: the time is local and stored as
// epoch milliseconds, the detail lines as one JSON array text.
struct KDS_APP_EXPORT PrintJob
{
#define KDS_PRINT_JOB_DECLARE(type, member, init, Codec, key) type member = init;
    KDS_PRINT_JOB_FIELDS(KDS_PRINT_JOB_DECLARE)
#undef KDS_PRINT_JOB_DECLARE

    static const FieldTable<PrintJob> &fields();
    // Integer columns must be numbers (TypeError otherwise); unreadable detail lines read as none.
    static PrintJob fromMap(const Json &row);
    // The 21 columns.
    Json toMap() const;
    // The status of a stored number, clamped to the known ones.
    static PrintJobStatus codeToStatus(qint64 code);
    // "yyyy-MM-dd HH:mm:ss" of time.
    QString timeText() const;
    // One line naming the printer: cloud id, "网口 ip[:port]", "蓝牙 mac", "BLE mac", "驱动 name", the
    // printer's name, else the link type.
    QString printerSummary() const;

    // A stored detail line as a line map: {"type": "text" | "imgRef" | "img", ...}; texts that are no
    // such JSON object read in the older plain form ("[x]" large, "*x*" bold).
    static Json decodeDetailLine(const QString &text);
    static Json decodeLegacyDetailLine(const QString &text);
    // What a job card shows of a detail line: "[图片]" for pictures, else the text.
    static QString detailLineText(const QString &text);

    bool operator==(const PrintJob &other) const;
};

// The print_jobs table.
class KDS_APP_EXPORT PrintJobDao final : public merrow::BaseDao<PrintJob>
{
public:
    static constexpr qint64 kRecentLimit = 200;

    explicit PrintJobDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "print_jobs")
    { }
    Json toMap(const PrintJob &record) const override { return record.toMap(); }
    PrintJob fromMap(const Json &row) const override { return PrintJob::fromMap(row); }

    // The 200 newest jobs, newest first.
    [[nodiscard]] merrow::Task<QList<PrintJob>> getRecent();
    // Deletes the jobs whose time (epoch milliseconds) is earlier than the cut-off.
    [[nodiscard]] merrow::Task<qint64> deleteOlderThan(qint64 cutoffMs);
};

} // namespace kds
