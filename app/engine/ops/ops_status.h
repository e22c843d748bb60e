#pragma once

#include "core/app_export.h"
#include "merrow/device/device_records.h"

#include "merrow/core/task.h"
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <limits>
#include <optional>

namespace merrow {
class Clock;
class DeviceInfoService;
} // namespace merrow

namespace kds {

class AppLogQueue;

// The three steps of a health figure: its colour and the default text of its badge.
enum class MetricLevel { normal, warning, critical };

// One row of a latency rating table: below upperMs (exclusive) a latency gets this label, level and hint.
struct KDS_APP_EXPORT NetworkLatencyRating
{
    double upperMs = std::numeric_limits<double>::infinity();
    QString label;
    MetricLevel level = MetricLevel::normal;
    QString hint;

    // The public network's table (public DNS latency) and the local network's (gateway latency).
    static const QList<NetworkLatencyRating> &publicTable();
    static const QList<NetworkLatencyRating> &lanTable();
    static NetworkLatencyRating classify(double ms);
    static NetworkLatencyRating classifyLan(double ms);
    // "NetworkLatencyRating(极快, <20 ms)"
    QString textForm() const;

    bool operator==(const NetworkLatencyRating &o) const { return upperMs == o.upperMs && label == o.label; }
};

// The size of one folder (or of one file, as a child).
struct KDS_APP_EXPORT DirSizeEntry
{
    QString label;
    qint64 bytes = 0;
    int fileCount = 0;
    QList<DirSizeEntry> children;

    QString sizeLabel() const { return formatBytes(bytes); }
    // "0 B", "512 B", "1.5 KB", "150 KB", "1.0 MB": one decimal below 100 of a unit above bytes.
    static QString formatBytes(qint64 bytes);
    bool operator==(const DirSizeEntry &) const = default;
};

struct KDS_APP_EXPORT OpsStorageSnapshot
{
    DirSizeEntry crash;
    DirSizeEntry logs;
    DirSizeEntry database;

    QString totalLabel() const { return DirSizeEntry::formatBytes(crash.bytes + logs.bytes + database.bytes); }
    bool operator==(const OpsStorageSnapshot &) const = default;
};

// The folder sizes of the crash files, the run logs and the databases.
class KDS_APP_EXPORT DirectorySizeProbe
{
public:
    // The crash and log folders fall back to an empty entry when they cannot be read; the database folder
    // does not (its failure fails the collection).
    static OpsStorageSnapshot probeAll(const QString &crashDir, const QString &dbDir, const QString &logDir);
    // Every file below path, links followed.
    static DirSizeEntry probeDir(const QString &label, const QString &path);
    // The database files (.db, .db-wal, .db-shm) below path, one child each.
    static DirSizeEntry probeFilesBySuffix(const QString &path);
};

// What the operations assistant shows of the device. Immutable; the holder replaces it whole.
struct KDS_APP_EXPORT OpsAssistantState
{
    std::optional<merrow::DeviceInfo> device;
    std::optional<OpsStorageSnapshot> storage;
    bool isLoading = false;
    bool networkLatencyPending = false;
    std::optional<QString> error;
    std::optional<QDateTime> lastUpdated;

    bool operator==(const OpsAssistantState &) const = default;
};

// Collects the operations snapshot in two stages: the device without latency probes and the folder sizes
// first, so that the screen fills quickly, then the latency probes, merged when they end. The holder and its
// last snapshot outlive the screen.
class KDS_APP_EXPORT OpsAssistantNotifier : public QObject
{
    Q_OBJECT
public:
    OpsAssistantNotifier(merrow::DeviceInfoService &device, AppLogQueue &logQueue, merrow::Clock &clock,
                         QObject *parent = nullptr);

    const OpsAssistantState &state() const { return m_state; }

    // Ignored while a collection runs. Never throws: a failure becomes the state's error.
    [[nodiscard]] merrow::Task<void> refresh();

    // The text of the log snapshot of one collection.
    static QString snapshotText(const merrow::DeviceInfo &device, const std::optional<OpsStorageSnapshot> &storage);

Q_SIGNALS:
    void changed();

private:
    void setState(OpsAssistantState state);
    [[nodiscard]] merrow::Task<void> fillNetworkLatency(int seq);
    void logSnapshot(const merrow::DeviceInfo &device, const std::optional<OpsStorageSnapshot> &storage);

    merrow::DeviceInfoService &m_device;
    AppLogQueue &m_logQueue;
    merrow::Clock &m_clock;
    OpsAssistantState m_state;
    int m_refreshSeq = 0;
};

} // namespace kds
