#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"

#include <QDateTime>
#include <QStringList>

namespace kds {

// The outcome of a print job, stored as 0, 1, 2.
enum class PrintJobStatus { success, failed, printing };

// One ticket sent to a local printer, as kept in the print_jobs table.
struct KDS_APP_EXPORT PrintJob
{
    QString id;
    QDateTime time; // local; stored as epoch milliseconds
    QString docType;
    QString salesNo;
    QString channel;
    PrintJobStatus status = PrintJobStatus::success;
    qint64 copies = 1;
    QString printerName;
    QString driverName;
    QString ip;
    qint64 port = 0;
    QString mac;
    QString bleMac;
    QString cloudId;
    QString linkType;
    QStringList detailLines; // stored as one JSON array text
    QString error;
    qint64 reprintCount = 0;
    qint64 paperFeed = 0;
    qint64 beep = 1;
    QString templateId;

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

    bool operator==(const PrintJob &) const = default;
};

// The print_jobs table.
class KDS_APP_EXPORT PrintJobDao final : public merrow::BaseDao<PrintJob>
{
public:
    static constexpr qint64 kRecentLimit = 200;

    explicit PrintJobDao(std::shared_ptr<merrow::DatabaseAdapter> adapter)
        : BaseDao(std::move(adapter), "print_jobs")
    {
    }
    Json toMap(const PrintJob &record) const override { return record.toMap(); }
    PrintJob fromMap(const Json &row) const override { return PrintJob::fromMap(row); }

    // The 200 newest jobs, newest first.
    [[nodiscard]] QCoro::Task<QList<PrintJob>> getRecent();
    // Deletes the jobs whose time (epoch milliseconds) is earlier than the cut-off.
    [[nodiscard]] QCoro::Task<qint64> deleteOlderThan(qint64 cutoffMs);
};

} // namespace kds
